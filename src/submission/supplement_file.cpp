/*
 * Builds the detail records of an IR8A file for the year before the context's year and hands the
 * file itself to the shared IR8A writer. writeSupplementFile describes the file in an Ir8aFileKind
 * whose callback, supplementDetail, turns one employee row into a filled record and its amounts.
 * Problems in an employee's data go to the log while the record is still made.
 */
#include "submission/supplement_file.h"

#include "submission/ir8a_layouts.h"

namespace ye::submission {

namespace {

QString q(const char* s) { return QString::fromLatin1(s); }

// Fills one record and, through `amounts`, gives the caller the same figures after cut(). Fields
// left unset here are rendered as their encoding's empty value.
Record supplementDetail(const WriterContext& ctx, const Ir8aSetup& setup, const data::Row& e,
                        Ir8aAmounts& amounts) {
  ErrorLog& log = ctx.log;
  const QString no = e.text(u"EMP_NO");
  // With a context year of 2024 the record covers 1 January to 31 December 2023.
  const int year = ctx.context.year - 1;
  const auto r = [&](const char16_t* column) { return ir8aAmount(e, column); };

  Record d(kIr8aDetail);
  setIdentityAndName(d, e, log, false, ir8a_messages::supplementNoIdentity(no),
                     ir8a_messages::supplementNoName(no));
  setAddressFields(d, e, setup.codes, log);

  const QString nationality = e.text(u"NATIONAL_CODE").trimmed();
  const auto code = setup.codes.irasCode(nationality);
  // No code at all becomes 999 without a log entry here; a code that is found but empty is logged
  // and set as it is.
  if (code && code->isEmpty()) log.log(ir8a_messages::blankNationality(no, nationality));
  d.set(17, code.value_or(q("999")));
  setSexAndBirth(d, e, log);

  d.set(21, QDate(year, 1, 1));
  d.set(22, QDate(year, 12, 31));
  amounts = {};
  amounts.cpf = r(u"CPFEE");
  amounts.salary = r(u"GROSSWAGE");
  amounts.bonus = r(u"BONUS");
  amounts.fees = r(u"DIRECTORFEE");
  amounts.others = r(u"TOTAL");
  amounts.cut();
  amounts.setInto(d);

  d.set(35, r(u"VALUEINKIND").isZero() ? q("N") : q("Y"));
  d.set(36, appendixText(e, u"S45"));
  d.set(37, setup.parameter(u"INCOME_TAX") == QLatin1String("T") ? q("F") : q("N"));
  // GRATUITY2 is kept out of this sum because it has its own flag and amount: with 100, 50 and 20
  // in GRATUITY1 to 3, field 54 gets 120 and field 55 gets 50.
  const Money gratuity = r(u"GRATUITY1") + r(u"GRATUITY3") + r(u"GRATUITY4") + r(u"GRATUITY5");
  const Money compensation = r(u"GRATUITY2");
  d.set(38, gratuity.isZero() ? q("N") : q("Y"));
  d.set(39, compensation.isZero() ? q("N") : q("Y"));
  const QString approved = appendixText(e, u"RETRENCH_APPROVED");
  // A stored approval wins; without one, "N" is written only when there is compensation, and
  // otherwise the field stays unset.
  if (!approved.isEmpty())
    d.set(40, approved);
  else if (!compensation.isZero())
    d.set(40, q("N"));
  d.set(41, appendixDate(e, u"RETRENCH_APPR_DATE"));
  d.set(42, q("N")).set(43, q("N")).set(44, q("N"));

  const Money commission = r(u"COMMISSIONAMT");
  d.set(46, commission);
  // The commission amount is set even when zero, but its period and payment parameter only go with
  // a real amount.
  if (!commission.isZero()) {
    d.set(47, QDate(year, 1, 1));
    d.set(48, QDate(year, 12, 31));
    d.set(49, setup.parameter(u"COMM_PAYMENT"));
  }
  d.set(51, r(u"TRANSAMT"));
  d.set(52, r(u"ENTERAMT"));
  d.set(53, r(u"OTHERAMT"));
  d.set(54, gratuity);
  d.set(55, compensation);
  d.set(61, r(u"VALUEINKIND"));

  setDesignationAndFunds(d, e, setup.codes, log);
  // Commencement is reported for a cessation in the basis year, not in the supplement's year.
  if (e.date(u"TERMINATION_DATE").year() == ctx.context.year)
    d.set(64, setup.hires.of(no, e.date(u"HIRED_DATE")));
  const QDate declared = setup.parameterDate(u"1997_BONUS_DECLARED");
  // The test reads the row again, so it goes by the bonus before cut().
  if (declared.isValid() && !r(u"BONUS").isZero()) d.set(66, declared);
  if (!r(u"DIRECTORFEE").isZero()) d.set(67, setup.parameterDate(u"DIRECTOR_APPROVAL"));
  return d;
}

}  // namespace

Result<FileCount> writeSupplementFile(WriterContext& ctx, OutputFiles& files,
                                      const QString& target) {
  Ir8aFileKind kind;
  kind.supplement = true;
  kind.type = q("L");
  kind.name = q("IR8A supplement");
  kind.done = ir8a_messages::kSupplementDone;
  kind.detail = [&ctx](const Ir8aSetup& setup, const data::Row& e, Ir8aAmounts& amounts) {
    return supplementDetail(ctx, setup, e, amounts);
  };
  auto count = writeIr8aRecords(ctx, files, target, kind);
  // The file can only be judged empty after the writer has run. The count is still returned, so
  // the caller sees zero details.
  if (count && count->details == 0) files.drop(target);
  return count;
}

}  // namespace ye::submission
