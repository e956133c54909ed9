/*
 * Turns the shared form options into a selection and refuses the ones that make no sense. The
 * check must be called for itself, since building the selection reports no errors.
 */
#include "cli/form_choices.h"

namespace ye::cli {

namespace {

// An option that was not given reads as an empty string, the same as one given empty.
QString option(const QCommandLineParser& parser, const char* name) {
  return parser.value(QString::fromLatin1(name)).trimmed();
}

// Must agree with the names compared in formSelection(): a name added here alone would be accepted
// but would not change the order.
const char* const kSorts[] = {"number", "name", "department", "cost-centre"};

}  // namespace

// "number" has no line of its own: it leaves the sort that FormSelection starts with, as does an
// unknown name.
reports::FormSelection formSelection(const QCommandLineParser& parser) {
  reports::FormSelection selection;
  selection.fromEmp = option(parser, "from");
  selection.toEmp = option(parser, "to");
  selection.types = reports::FormTypes::Both;
  const QString sort = option(parser, "sort");
  if (sort == QLatin1String("name")) selection.sort = reports::FormSort::Name;
  if (sort == QLatin1String("department")) selection.sort = reports::FormSort::Department;
  if (sort == QLatin1String("cost-centre")) selection.sort = reports::FormSort::CostCentre;
  return selection;
}

Status checkFormSelection(const QCommandLineParser& parser) {
  // Without this guard a missing --sort would read as empty and be refused.
  if (parser.isSet(QStringLiteral("sort"))) {
    const QString sort = option(parser, "sort");
    bool known = false;
    for (const char* s : kSorts) known = known || sort == QLatin1String(s);
    if (!known)
      return fail(QStringLiteral("--sort takes number, name, department or cost-centre, not "
                                 "\"%1\".")
                      .arg(sort));
  }
  return reports::checkRange(formSelection(parser));
}

}  // namespace ye::cli
