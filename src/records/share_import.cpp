/*
 * Turns a comma-separated file of exercised share grants into one year's APPD8B rows. importShares
 * first checks the file: LineReader turns each line into a Line or into entries in the problem
 * list, and one entry is enough to stop before the database is touched. The accepted lines are
 * then laid out on numbered pages per employee. Last, one transaction deletes the year's rows and
 * inserts whole pages, empty rows included, so a return before the commit leaves the stored rows
 * as they were.
 */
#include "records/share_import.h"

#include "data/csv.h"
#include "data/dialect.h"
#include "data/table_io.h"
#include "records/share_options.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <array>
#include <map>

namespace ye::records {

QString ShareImportProblem::describe() const {
  QString where = QStringLiteral("%1 line %2").arg(file).arg(line);
  if (field > 0) where += QStringLiteral(", field %1").arg(field);
  return where + QStringLiteral(": ") + text;
}

namespace {

// What each field holds, for the messages (fields counted from 1).
const char* const kFieldNames[kShareImportFields] = {"section",
                                                     "employee number",
                                                     "(not used)",
                                                     "plan type",
                                                     "(not used)",
                                                     "grant date",
                                                     "exercise date",
                                                     "exercise price",
                                                     "market value at grant",
                                                     "market value at exercise",
                                                     "number of shares",
                                                     "gross amount not qualifying (not read)",
                                                     "gross gain (not read)",
                                                     "remark 1",
                                                     "remark 2"};

// Counted in UTF-16 units after trimming. A longer remark is reported as a problem; it is not cut
// to fit.
constexpr int kRemarkWidth = 100;

struct Line {
  int lineNo = 0;
  int section = 0;  // index into kShareSections
  QString empNo, shareType;
  QDate granted, exercised;
  Scaled9 price, atGrant, atExercise, shares;
  ShareGains gains;
  QString remark1, remark2;
};

// One page of one employee during the layout. filledBy is indexed by section, in the order of
// kShareSections, then by row; a null entry is a row no line took. The pointers lead into the
// vector of lines in importShares, so that vector must not grow or move while pages are in use.
struct Page {
  int number = 1;
  QString creatorShareType;  // the plan type the rows left empty take
  std::array<std::array<const Line*, kRowsPerSection>, 4> filledBy{};
  QString remark1, remark2;
  // The first empty row of the section, or -1.
  int freeSlot(int section) const {
    for (int i = 0; i < kRowsPerSection; ++i)
      if (!filledBy[section][i]) return i;
    return -1;
  }
};

// Goes on after a bad field, so one run can report several problems of the same line. The employee
// set is held by reference and must outlive the reader; m_line and m_problems are set anew by each
// read for the helpers it calls.
class LineReader {
 public:
  LineReader(QString file, const QSet<QString>& employees)
      : m_file(std::move(file)), m_employees(employees) {}

  // The line's values, or none with its problems added.
  std::optional<Line> read(int lineNo, const QString& text,
                           std::vector<ShareImportProblem>& problems) {
    m_line = lineNo;
    m_problems = &problems;
    // The list already holds the problems of earlier lines, so this line is judged by whether the
    // list grew, not by whether it is empty.
    const std::size_t before = problems.size();
    const QStringList f = text.split(QLatin1Char(','));
    // The fields below are picked by position, so a wrong count ends the check at once: one comma
    // inside remark 1 gives 16 fields and shifts remark 2.
    if (f.size() != kShareImportFields) {
      problem(-1, QStringLiteral("%1 fields where %2 are expected (fields are separated by commas, "
                                 "which a value cannot hold)")
                      .arg(f.size())
                      .arg(kShareImportFields));
      return std::nullopt;
    }
    for (int i = 0; i < static_cast<int>(f.size()); ++i)
      if (data::holdsNonText(f[i])) problem(i, data::kNonTextReason);
    Line l;
    l.lineNo = lineNo;
    const QString section = f[0].trimmed().toUpper();
    l.section = static_cast<int>(kShareSections.indexOf(section));
    if (l.section < 0)
      problem(0, QStringLiteral("\"%1\" is not a section (A_ESOP, B_EESOP, C_CSOP or D_ERIS)")
                     .arg(f[0].trimmed()));
    l.empNo = f[1].trimmed();
    if (l.empNo.isEmpty())
      problem(1, QStringLiteral("the employee number is blank"));
    else if (!m_employees.contains(l.empNo))
      problem(1, QStringLiteral("employee \"%1\" is not in the employee master").arg(l.empNo));
    l.shareType = f[3].trimmed().toUpper();
    // A blank plan type passes and is stored blank. If the line has shares,
    // checkStoredShareOptions reports the row later.
    if (!l.shareType.isEmpty() && l.shareType != QLatin1String("ESOP") &&
        l.shareType != QLatin1String("ESOW"))
      problem(
          3, QStringLiteral("\"%1\" is not a plan type (ESOP, ESOW or blank)").arg(f[3].trimmed()));
    l.granted = date(5, f[5]);
    l.exercised = date(6, f[6]);
    l.price = number(7, f[7]);
    l.atGrant = number(8, f[8]);
    l.atExercise = number(9, f[9]);
    l.shares = number(10, f[10]);
    l.remark1 = remark(13, f[13]);
    l.remark2 = remark(14, f[14]);
    // This return also guards the next step: an unknown section left l.section at -1, which must
    // not be used as an index.
    if (problems.size() != before) return std::nullopt;
    auto gains = shareGains(kShareSections[l.section], l.price, l.atGrant, l.atExercise, l.shares);
    if (!gains) {
      problem(-1, gains.message());
      return std::nullopt;
    }
    l.gains = *gains;
    return l;
  }

 private:
  // `index` is the field's position counted from 0, as the layout lists them, or -1 for the line
  // as a whole; the messages count fields from 1.
  void problem(int index, const QString& text) {
    QString t = text;
    if (index >= 0)
      t = QStringLiteral("%1 (%2)").arg(text, QString::fromLatin1(kFieldNames[index]));
    m_problems->push_back({m_file, m_line, index + 1, t});
  }
  // The day comes first, so 3/4/2024 is 3 April. A failed parse returns the invalid date, which
  // read discards with the line because a problem was added.
  QDate date(int index, const QString& raw) {
    const QString t = raw.trimmed();
    const QDate d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
      problem(index, t.isEmpty() ? QStringLiteral("the date is blank")
                                 : QStringLiteral("\"%1\" is not a date day/month/year").arg(t));
    return d;
  }
  // An unreadable figure gives zero and a negative one is returned as it is. Both add a problem,
  // so read drops the line before either reaches the gains. Zero itself is accepted.
  Scaled9 number(int index, const QString& raw) {
    const QString t = raw.trimmed();
    auto n = Scaled9::parse(t.toStdString());
    if (!n) {
      problem(index, t.isEmpty() ? QStringLiteral("the number is blank")
                                 : QStringLiteral("\"%1\" is not a number (digits and a point, "
                                                  "at most nine decimals)")
                                       .arg(t));
      return {};
    }
    if (*n < Scaled9{}) problem(index, QStringLiteral("\"%1\" is negative").arg(t));
    return *n;
  }
  QString remark(int index, const QString& raw) {
    const QString t = raw.trimmed();
    if (t.size() > kRemarkWidth)
      problem(index, QStringLiteral("the remark is %1 characters long; at most %2 are kept")
                         .arg(t.size())
                         .arg(kRemarkWidth));
    return t;
  }

  QString m_file;
  const QSet<QString>& m_employees;
  int m_line = 0;
  std::vector<ShareImportProblem>* m_problems = nullptr;
};

Result<QString> readText(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    return fail(QStringLiteral("Cannot read the file %1: %2").arg(file, f.errorString()));
  const QByteArray bytes = f.readAll();
  // readAll hands back whatever it got when reading breaks off, so the error state is checked
  // afterwards; otherwise a cut-off file could pass as a complete one.
  if (f.error() != QFileDevice::NoError)
    return fail(QStringLiteral("Cannot read the file %1: %2").arg(file, f.errorString()));
  // Files saved by spreadsheets are UTF-8 or in the Windows code page.
  return data::decodeUtf8OrWindows1252(bytes);
}

}  // namespace

Result<ShareImport> importShares(data::Database& db, const session::YearContext& context,
                                 const QString& file, Progress& progress) {
  if (Status s = session::requireChangeRight(context, QStringLiteral("the share option import"));
      !s)
    return s.error();
  auto text = readText(file);
  if (!text) return text.error();
  const QString name = QFileInfo(file).fileName();

  QSet<QString> employees;
  if (Status s = db.forEach(QStringLiteral("SELECT EMP_NO FROM EMPLOYEE"), {},
                            [&](const data::Row& r) {
                              employees.insert(r.text(u"EMP_NO"));
                              return true;
                            });
      !s)
    return s.error();
  // With false, the granter comes from the year's PAYPARA1 row. It is fetched once and written on
  // the section rows, the empty ones too.
  auto granter = shareGranter(db, context, false);
  if (!granter) return granter.error();

  QStringList lines = text->split(QLatin1Char('\n'));
  ShareImport out;
  progress.show(static_cast<int>(lines.size()), share_messages::kImporting);

  // Read and check every line; nothing is written until the whole file is known to be good.
  std::vector<Line> read;
  LineReader reader(name, employees);
  for (int i = 1; i < lines.size(); ++i) {  // the heading is line 1
    if (!progress.step()) {
      out.cancelled = true;
      progress.close();
      return out;
    }
    QString line = lines[i];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.trimmed().isEmpty()) continue;
    if (auto l = reader.read(i + 1, line, out.problems)) read.push_back(std::move(*l));
  }
  // A file with only a heading would otherwise go on to the DELETE and empty the year, so it is
  // turned into a problem of the file as a whole.
  if (read.empty() && out.problems.empty())
    out.problems.push_back(
        {name, 0, 0,
         QStringLiteral("the file holds no share option lines below its heading; "
                        "the share options were left as they were")});
  if (!out.problems.empty()) {
    progress.close();
    return out;
  }
  out.lines = static_cast<qint64>(read.size());

  // Lay the lines out on pages: each line takes the first empty row of its section on the
  // employee's pages in order, or opens the next page.
  std::map<QString, std::vector<Page>> pages;
  // Once the C_CSOP rows of page 1 are full, the employee's next C_CSOP line opens page 2, while a
  // later A_ESOP line still goes to page 1 if that section has an empty row there.
  for (const Line& l : read) {
    std::vector<Page>& mine = pages[l.empNo];
    Page* page = nullptr;
    for (Page& p : mine)
      if (p.freeSlot(l.section) >= 0) {
        page = &p;
        break;
      }
    if (!page) {
      Page fresh;
      fresh.number = mine.empty() ? 1 : mine.back().number + 1;
      fresh.creatorShareType = l.shareType;
      mine.push_back(fresh);
      page = &mine.back();
      ++out.pages;
    }
    // freeSlot finds a row here: the page was either chosen because it has an empty one or has
    // just been opened.
    page->filledBy[l.section][page->freeSlot(l.section)] = &l;
    if (!l.remark1.isEmpty()) page->remark1 = l.remark1;
    if (!l.remark2.isEmpty()) page->remark2 = l.remark2;
  }
  out.employees = static_cast<qint64>(pages.size());

  auto money = [](Money m) { return QVariant(data::stored(m)); };
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  // The condition is the year alone, so employees who do not appear in the file lose their rows of
  // the year too. It runs inside the transaction, so a later failure brings the deleted rows back.
  if (auto r = db.exec(
          QStringLiteral("DELETE FROM APPD8B WHERE %1 = :YEAR").arg(data::Dialect::quote("YEAR")),
          {{QStringLiteral("YEAR"), context.yearText()}});
      !r)
    return r.error();
  // The values built below follow the order of these twenty columns: six common ones, then
  // fourteen that differ between a filled row and an empty one. The remark row lists all twenty
  // itself, so a new column needs a value in three places.
  auto insert = data::BatchedInsert::into(
      db, QStringLiteral("APPD8B"), {QStringLiteral("EMP_NO"),        QStringLiteral("YEAR"),
                                     QStringLiteral("GRPID"),         QStringLiteral("TYPE"),
                                     QStringLiteral("RCB_NO"),        QStringLiteral("COMPY_NAME"),
                                     QStringLiteral("SHARE_TYPE"),    QStringLiteral("DATE_SOG"),
                                     QStringLiteral("DATE_ESO"),      QStringLiteral("PRICE_SO"),
                                     QStringLiteral("MKT_VAL_SOG"),   QStringLiteral("MKT_VAL_ESO"),
                                     QStringLiteral("NUM_SHARE_ACQ"), QStringLiteral("EESOP"),
                                     QStringLiteral("CSOP"),          QStringLiteral("ERIS"),
                                     QStringLiteral("GROSS_NQTE"),    QStringLiteral("GROSS_SOG"),
                                     QStringLiteral("REMARK1"),       QStringLiteral("REMARK2")});
  if (!insert) return insert.error();
  progress.show(static_cast<int>(pages.size()), share_messages::kImporting);
  const QString year = context.yearText();
  // The map gives the employees in the order of their numbers. Each page is written section by
  // section with its remark row last, the order newSharePage uses as well.
  for (const auto& [empNo, mine] : pages) {
    if (!progress.step()) {
      insert->discard();
      out.cancelled = true;
      progress.close();
      return out;  // the transaction rolls back
    }
    for (const Page& p : mine) {
      for (int s = 0; s < static_cast<int>(kShareSections.size()); ++s) {
        const QString& section = kShareSections[s];
        for (const Line* l : p.filledBy[s]) {
          std::vector<QVariant> v{empNo, year, p.number, section, granter->rcbNo, granter->name};
          if (!l) {
            v.insert(v.end(), {p.creatorShareType, QVariant(), QVariant(), QVariant(), QVariant(),
                               QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                               QVariant(), QVariant(), QVariant(), QVariant()});
          } else {
            // The scheme gain goes into the one column of the row's section, matching
            // schemeGainColumn; an A_ESOP row leaves all three null.
            const QVariant scheme = money(l->gains.scheme);
            v.insert(v.end(),
                     {l->shareType, l->granted, l->exercised, l->price.toDouble(),
                      l->atGrant.toDouble(), l->atExercise.toDouble(), l->shares.toDouble(),
                      section == QLatin1String("B_EESOP") ? scheme : QVariant(),
                      section == QLatin1String("C_CSOP") ? scheme : QVariant(),
                      section == QLatin1String("D_ERIS") ? scheme : QVariant(),
                      money(l->gains.grossNotQualifying), money(l->gains.gross), QVariant(),
                      QVariant()});
          }
          if (Status st = insert->add(v); !st) return st.error();
        }
      }
      std::vector<QVariant> remark{empNo,      year,       p.number,   kRemarkType, QVariant(),
                                   QVariant(), QVariant(), QVariant(), QVariant(),  QVariant(),
                                   QVariant(), QVariant(), QVariant(), QVariant(),  QVariant(),
                                   QVariant(), QVariant(), QVariant(), p.remark1,   p.remark2};
      if (Status st = insert->add(remark); !st) return st.error();
    }
  }
  // Rows may still be waiting in the batch, so the flush has to come before the commit.
  if (Status s = insert->flush(); !s) return s.error();
  if (Status s = tx.commit(); !s) return s.error();
  progress.close();
  return out;
}

}  // namespace ye::records
