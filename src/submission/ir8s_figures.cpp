/*
 * Reads the database rows an IR8S draws on, a block of employees at a time, and works out from
 * them who needs one and which figures and flags it carries. forEachIr8sEmployee drives the run:
 * for each block readIr8sInputs fills one Ir8sInputs, and the caller's callback then gets each
 * employee together with it. The decision and the figures are plain lookups in those inputs,
 * without database access, so they hold only for employees of the block last read.
 */
#include "submission/ir8s_figures.h"

#include "base/periods.h"
#include "submission/ir8s_file.h"
#include "submission/year_end_data.h"

namespace ye::submission {

// Whatever needsIr8s, fullRatesFlag and the file writer read from an employee's row must be listed
// here. The IR8AR columns come from the rows of type "C" that forEachIr8sEmployee asks for.
const QString kIr8sEmployeeColumns = QStringLiteral(
    "EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.NEW_IC, EMPLOYEE.INCOME_TAX_AC_NO, "
    "EMPLOYEE.EMP_PASS_AC_NO, EMPLOYEE.PASSPORT_NO, EMPLOYEE.PR_APPROVE_DATE, "
    "EMPLOYEE.FUND_LEVY, IR8AR.PAYMENT_IN_LIEU, IR8AR.VARIANCE, IR8AR.VOLEMPEE");

// The pointer leads into the appendix rows of these inputs, so it must not be kept past the block:
// the next read replaces them.
const data::Row* Ir8sInputs::appendixOf(const QString& empNo) const {
  const data::Rows& rows = rowsOf(appendix, empNo);
  return rows.empty() ? nullptr : &rows.front();
}

Result<Ir8sInputs> readIr8sInputs(const data::Database& db, const session::YearContext& c,
                                  const EmployeeBlock& block) {
  // N2 reaches to December of the year after, for the bonuses alone: with 2023 as the year, P1 is
  // 202301, P2 202312 and N2 202412.
  const data::Params params{{QStringLiteral("YEAR"), c.yearText()},
                            {QStringLiteral("P1"), c.firstPeriod()},
                            {QStringLiteral("P2"), c.lastPeriod()},
                            {QStringLiteral("N2"), c.assessmentYear() + QStringLiteral("12")}};
  // Picks the named parameters, so that a statement is given just those its text mentions.
  auto only = [&](std::initializer_list<const char*> names) {
    data::Params p;
    for (const char* n : names) {
      const QString name = QString::fromLatin1(n);
      p.insert(name, params.value(name));
    }
    return p;
  };
  const QString sums = QStringLiteral(
      "SUM(CPFOWWAGE) AS CPFOWWAGE, SUM(OWCPFEMPER) AS OWCPFEMPER, SUM(OWCPFEMPEE) AS "
      "OWCPFEMPEE, SUM(CPFAWWAGE) AS CPFAWWAGE, SUM(AWCPFEMPER) AS AWCPFEMPER, SUM(AWCPFEMPEE) "
      "AS AWCPFEMPEE");
  Ir8sInputs in;
  struct Read {
    RowsByEmployee* into;
    QString select, column, tail;
    data::Params params;
  };
  // The tails carry rules that later code relies on: appendixOf takes the first row, where a blank
  // REC_COUNT_ID ranks as 1, and bonusAdjustment stops at the first later period. The IR8S sums
  // are grouped by period, so a month has one row for an employee.
  const Read reads[] = {
      {&in.appendix,
       QStringLiteral("SELECT EMPCODE, OVERSEA_FROM, OVERSEA_TO, OVERSEA_CONTRIBUTE, IS_CAPPING, "
                      "PR_CONT_STATUS FROM IRDX8A WHERE YEAR = :YEAR AND REC_ID = 'O'"),
       QStringLiteral("EMPCODE"), QStringLiteral("ORDER BY EMPCODE, COALESCE(REC_COUNT_ID, 1)"),
       only({"YEAR"})},
      {&in.refunds, QStringLiteral("SELECT * FROM IRREFUND WHERE YEAR1 = :YEAR"),
       QStringLiteral("EMPCODE"), QStringLiteral("ORDER BY EMPCODE, RECNO"), only({"YEAR"})},
      {&in.ir8s,
       QStringLiteral("SELECT EMPCODE, PERIOD, ") + sums +
           QStringLiteral(" FROM IR8S WHERE PERIOD >= :P1 AND PERIOD <= :P2"),
       QStringLiteral("EMPCODE"), QStringLiteral("GROUP BY EMPCODE, PERIOD"), only({"P1", "P2"})},
      {&in.monthly,
       submission::monthlyCpfTotalsSelect(db.dialect()),
       QStringLiteral("EMPCODE"),
       QStringLiteral("GROUP BY EMPCODE, PERIOD"),
       {{QStringLiteral("PERIOD1"), c.firstPeriod()}, {QStringLiteral("PERIOD2"), c.lastPeriod()}}},
      {&in.bonuses,
       QStringLiteral("SELECT EMPCODE, PERIOD, BONUS FROM EMPBONUS WHERE PERIOD >= :P1 AND "
                      "PERIOD <= :N2"),
       QStringLiteral("EMPCODE"), QStringLiteral("ORDER BY EMPCODE, PERIOD, CYCLE"),
       only({"P1", "N2"})},
      {&in.pay,
       QStringLiteral("SELECT EMPCODE, COUNT(*) AS N FROM P_HTRX WHERE PERIOD >= :P1 AND "
                      "PERIOD <= :P2"),
       QStringLiteral("EMPCODE"), QStringLiteral("GROUP BY EMPCODE"), only({"P1", "P2"})},
  };
  for (const Read& r : reads) {
    auto rows = rowsOfBlock(db, r.select, r.column, r.params, block, r.tail);
    if (!rows) return rows.error();
    *r.into = std::move(*rows);
  }
  return in;
}

Result<FileCount> forEachIr8sEmployee(
    WriterContext& ctx, int employees,
    const std::function<Result<bool>(const data::Row&, const Ir8sInputs&)>& write) {
  FileCount count;
  ctx.progress.show(employees, ir8s_messages::kProgress);
  SelectionBlocks blocks(ctx, kIr8sEmployeeColumns, QStringLiteral("C"));
  Ir8sInputs in;
  // Both callbacks share `in`: the first refills it when a block begins, the second hands it on
  // with each employee of that block.
  Status s = forEachEmployee(
      ctx, blocks, ir8s_messages::kProgress,
      [&](const EmployeeBlock& block) -> Status {
        auto read = readIr8sInputs(ctx.db, ctx.context, block);
        if (!read) return read.error();
        in = std::move(*read);
        return {};
      },
      [&](const data::Row& e) -> Result<qint64> {
        auto written = write(e, in);
        if (!written) return written.error();
        // The 1 or 0 is what the count of written employees is made of.
        return *written ? 1 : 0;
      },
      count);
  if (!s) return s.error();
  return count;
}

// The sizes of the two refunds are added without their signs, so that 100 to the employer and -100
// to the employee still count. The IR8AR amounts matter only with pay history, while a refund or
// an overseas start date is enough by itself.
bool needsIr8s(const data::Row& e, const Ir8sInputs& in) {
  const QString empNo = e.text(u"EMP_NO");
  for (const data::Row& r : rowsOf(in.refunds, empNo))
    if (!(r.money(u"ER_REFUND").abs() + r.money(u"EE_REFUND").abs()).isZero()) return true;
  if (in.pay.contains(empNo) && (!e.money(u"PAYMENT_IN_LIEU").isZero() ||
                                 !e.money(u"VARIANCE").isZero() || !e.money(u"VOLEMPEE").isZero()))
    return true;
  const data::Row* appendix = in.appendixOf(empNo);
  return appendix && appendix->date(u"OVERSEA_FROM").isValid();
}

namespace {

// The bonus that the monthly totals count as additional wages of a month although it belongs
// to another year: a month's own bonus rows are taken off; December also adds what was paid
// in the following year.
Money bonusAdjustment(const data::Rows& bonuses, const QString& period, bool december,
                      const QString& year) {
  Money adjustment;
  // With 2023 as the year, bonuses of 1,000.60 in 202312 and 500 in 202403 give December -1,000 +
  // 500 = -500. June looks at the rows of 202306 alone and can only take off.
  for (const data::Row& b : bonuses) {
    const QString p = b.text(u"PERIOD");
    if (p < period) continue;
    // Leaving the loop here is right only because the bonuses were read in period order.
    if (!december && p != period) break;
    const Money bonus = b.money(u"BONUS").cutDollar();
    if (p.startsWith(year))
      adjustment -= bonus;
    else
      adjustment += bonus;
  }
  return adjustment;
}

}  // namespace

Ir8sMonths ir8sMonths(const QString& empNo, const Ir8sInputs& in, const session::YearContext& c) {
  const data::Rows& edited = rowsOf(in.ir8s, empNo);
  // The months come from the IR8S table as edited when it holds January, else from the
  // payroll's monthly totals.
  bool fromEdited = false;
  // Without a January row the edited months are passed over altogether, even if later months are
  // there; the two sources are never mixed.
  for (const data::Row& m : edited)
    if (m.text(u"PERIOD") == c.firstPeriod()) fromEdited = true;
  const data::Rows& source = fromEdited ? edited : rowsOf(in.monthly, empNo);
  const data::Rows& bonuses = rowsOf(in.bonuses, empNo);

  Ir8sMonths months{};
  for (int month = 1; month <= 12; ++month) {
    const QString period = periodOf(c.year, month);
    const data::Row* row = nullptr;
    for (const data::Row& m : source)
      if (m.text(u"PERIOD") == period) row = &m;
    for (int column = 1; column <= 6; ++column) {
      const QString name = QString::fromLatin1(kIr8sMonthColumns[column - 1]);
      Money value = row ? row->money(name).cutDollar() : Money();
      // Column 4 is the additional wages. Edited months are taken as they stand, without the bonus
      // adjustment.
      if (!fromEdited && column == 4)
        value += bonusAdjustment(bonuses, period, month == 12, c.yearText());
      // A negative figure loses its sign and is not raised to zero: wages of 200 with an
      // adjustment of -500 give 300.
      months[month - 1][column - 1] = value.abs().cutDollar();
    }
  }
  return months;
}

// Unlike the monthly figures, which are cut, 12.50 becomes 13 here.
Money refundDollars(Money amount) { return amount.roundDollar(); }

// A status entered in the appendix decides first, even for an employee without an approval date.
// Without either the flag stays empty, which is not the same as "N".
QString fullRatesFlag(const data::Row& e, const data::Row* appendix) {
  const QString status = appendix ? appendix->text(u"PR_CONT_STATUS").trimmed() : QString();
  if (!status.isEmpty()) return yesNo(status);
  if (!e.date(u"PR_APPROVE_DATE").isValid()) return {};
  return e.text(u"FUND_LEVY").trimmed() == QLatin1String("PR_ER") ? QStringLiteral("Y")
                                                                  : QStringLiteral("N");
}

}  // namespace ye::submission
