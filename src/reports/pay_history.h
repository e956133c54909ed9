#pragma once
// The pay history report: for each employee, what the payroll paid and deducted month by month
// over up to twelve periods, one line per pay item and one column per period, with the line's
// total. The lines are worked out in memory from the pay history tables; nothing is written.

#include "base/money.h"
#include "base/progress.h"
#include "base/result.h"
#include "data/database.h"
#include "reports/layout.h"
#include "session/year_context.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>

#include <array>
#include <vector>

namespace ye::reports {

namespace pay_history_messages {
inline const QString kTooLong =
    QStringLiteral("Sorry,Period Selected cannot greater than 12 month !");
inline const QString kInvalidEmployeeRange = QStringLiteral("Invalid Employee code Range !");
inline const QString kInvalidPeriodRange = QStringLiteral("Invalid Period Range ! ");
inline const QString kPreparing = QStringLiteral("Process History file");
inline const QString kProcessing = QStringLiteral("Process Trx Record : ");
}  // namespace pay_history_messages

// Caption of the parameter window and of its preview.
inline const QString kPayHistoryCaption = QStringLiteral("Reports  Parameter");
inline const QString kPayHistoryPreviewCaption = QStringLiteral("Pay History Report");

enum class PayHistoryFormat { Portrait, Landscape };

struct PayHistoryParameters {
  QString fromPeriod;    // YYYYMM
  QString toPeriod;      // YYYYMM
  QString fromEmployee;  // empty: from the first
  QString toEmployee;    // empty: to the last
  PayHistoryFormat format = PayHistoryFormat::Portrait;
  bool sortByName = false;
  bool newPageForSecondHalf = false;
  bool hideEmployeeHeader = false;
};

// The choices of the period lists: the income year's twelve periods, then the previous year's.
QStringList payHistoryPeriods(const session::YearContext& context);
// The defaults: the whole income year and the whole employee range.
PayHistoryParameters defaultPayHistoryParameters(const session::YearContext& context);

// Refuses a span of more than twelve periods, an inverted employee range, an inverted period
// range and a period that is not one of the lists'.
Status checkPayHistory(const session::YearContext& context, const PayHistoryParameters& p);

// The twelve consecutive periods of the columns, from the first one on.
QStringList payHistoryColumns(const QString& fromPeriod);
// The column headings: the first three letters of each column's month.
QStringList payHistoryHeadings(const QString& fromPeriod);

struct PayHistoryEmployee {
  QString empNo, name, department, departmentDesc, occupation, occupationDesc, fundClass;
  QDate hired, born, ceased;
};

// One printed line: a pay item of one employee over one half-year (portrait, ID "1" and "2")
// or over the whole span (landscape, ID "1").
struct PayHistoryLine {
  QString empNo;
  QString id;
  QString code;               // the sort key within the employee and half
  QString label;              // as printed
  QString isFund, isTax;      // of the allowance code; blank for the other lines
  std::vector<Money> values;  // six or twelve columns
  Money total;
};

struct PayHistory {
  std::vector<PayHistoryEmployee> employees;  // in the order printed, with their lines only
  std::vector<PayHistoryLine> lines;          // by employee, ID and code
  bool cancelled = false;                     // the user stopped the preparation
};

// Works out the lines of the user's employees within the parameters' ranges. The progress is
// told of each employee and may stop the run (cancelled is then set and what was done is kept).
Result<PayHistory> preparePayHistory(const data::Database& db, const session::YearContext& context,
                                     const PayHistoryParameters& p, Progress* progress = nullptr);

// "PAY HISTORY BY EMPLOYEE FROM PERIOD " + from + " To " + to.
QString payHistoryTitle(const PayHistoryParameters& p);
// The layout: letter portrait in two halves, or A4 landscape with the twelve columns.
Report payHistoryReport(const session::YearContext& context, const PayHistoryParameters& p);
// The prepared lines as the layout reads them.
RowsSource payHistoryRows(const PayHistory& history, const PayHistoryParameters& p);
// The report over prepared lines.
ReportRun payHistoryRun(const session::YearContext& context, const PayHistoryParameters& p,
                        const PayHistory& history);

// The report over the user's employees, worked out when it is laid out (a failure or a refused
// choice fails the layout with its message).
ReportRun payHistoryRun(const data::Database& db, const session::YearContext& context,
                        const PayHistoryParameters& p);

// One employee's report as PDF bytes in memory, for the documents mailed to employees: empty
// when he has no pay history in the span (there is nothing to store).
Result<QByteArray> payHistoryPdf(const data::Database& db, const session::YearContext& context,
                                 const PayHistoryParameters& p, const QString& empNo);

}  // namespace ye::reports
