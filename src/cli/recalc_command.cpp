/*
 * Logs in for a change and recalculates the year for the user's employees, with three switches
 * copied into the options. Captions and prompts go to the error stream and the closing counts to
 * the output, so the counts can be captured on their own.
 */
#include "cli/commands.h"

#include "compute/period_init.h"

namespace ye::cli {

namespace {

// Each period and cycle as it starts, on stderr.
class CaptionProgress : public NullProgress {
 public:
  // Only a reference is kept, so the stream has to outlive this object.
  explicit CaptionProgress(QTextStream& err) : m_err(err) {}
  // The bar's position is dropped. Going through message means that a caption sent by both routes
  // in a row prints once.
  void show(int, const QString& text) override { message(text); }
  // The caption of a call comes as the bar's text; each is said once.
  void message(const QString& text) override {
    // Only an immediate repeat is dropped: A, A, B, A prints as A, B, A. As m_last starts empty,
    // an empty first caption prints nothing.
    if (text == m_last) return;
    m_last = text;
    // Qt::endl also flushes, so the caption is visible while its step is still running.
    m_err << text << Qt::endl;
  }

 private:
  QTextStream& m_err;
  QString m_last;
};

}  // namespace

QString RecalcCommand::name() const { return QStringLiteral("recalc"); }
QString RecalcCommand::summary() const {
  return QStringLiteral(
      "Recalculate the CPF split, voluntary contributions and bonus fields of the year for the "
      "user's employees.");
}
void RecalcCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addOption({QStringLiteral("recalculate-wages"),
                    QStringLiteral("Also rewrite the ordinary and additional wages and the paid "
                                   "contributions of the year-to-date rows.")});
  parser.addOption({QStringLiteral("clear-voluntary"),
                    QStringLiteral("Clear the voluntary amounts of months without voluntary "
                                   "rates.")});
  parser.addOption({QStringLiteral("exclude-bonusp"),
                    QStringLiteral("Leave the BONUSP employer field empty in the months of the "
                                   "income year.")});
}

int RecalcCommand::run(QCommandLineParser& parser) {
  int code = kOk;
  auto session = loginToChange(parser, &code, compute::recalc_messages::kRunName);
  if (!session) return failure(session.message(), code);
  compute::RecalcOptions options;
  options.recalculateWages = parser.isSet(QStringLiteral("recalculate-wages"));
  options.clearVoluntary = parser.isSet(QStringLiteral("clear-voluntary"));
  options.excludeBonusp = parser.isSet(QStringLiteral("exclude-bonusp"));
  CliPrompter prompter(err());
  CaptionProgress progress(err());
  const Site site = Site::forBase((*session)->context.baseDir);
  auto run = compute::runRecalculation(*(*session)->db, site, (*session)->context, options,
                                       prompter, progress);
  if (!run) return failure(run.message());
  out() << run->calls << " periods and cycles recalculated for " << run->employees << " employees; "
        << run->warnings << " warnings" << Qt::endl;
  // Warnings leave the exit code at kOk, so a script has to read the count to notice them.
  if (run->warnings > 0) out() << "See them with: yearend-cli print error-checking" << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
