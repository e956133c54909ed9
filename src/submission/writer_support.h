#pragma once
// What the IR8S and appendix files share beyond the field rules: the employer's particulars of
// their headers, the employee selection read a block of employees at a time, and the rows of
// other tables for the employees of a block. A file thus takes a few statements per block of
// employees and holds one block in memory, however many employees the company has.

#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"
#include "submission/error_log.h"
#include "submission/itf_common.h"
#include "submission/itf_fields.h"
#include "submission/itf_writer.h"
#include "submission/record_layout.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ye::submission {

// The particulars of the employer that the headers carry.
struct HeaderSource {
  QString companyType;  // IR8APARA.COMPANY_TYPE as stored
  QString payerIdType;  // IR8APARA.PAYER_ID
  QString authorisedPerson;
  QString designation;
  QString email;
  QDate erisDate;  // the incorporation date of a start-up under ERIS
  Employer employer;
};
// The IR8APARA row of the year (blanks without one) and the employer.
Result<HeaderSource> headerSource(const data::Database& db, const session::YearContext& context);
// The authorised person as a header writes it; a blank one is logged.
QString authorisedPerson(const HeaderSource& source, ErrorLog& log);

// The header of the IR8S and Appendix 8A files (the same fields at the same places): record
// type, source, year, payer, authorised person, designation, employer, telephone, e-mail, batch,
// date, division, form name and the filler up to `length`.
Layout employerHeaderLayout(const char* name, int length);
// Its fields from the year's parameters; `batch` is the indicator the file writes.
void setEmployerHeader(Record& header, const HeaderSource& source, WriterContext& ctx,
                       const QString& batch, const QString& form);

// The first fields of every detail of these files: record type, ID type and number, and the
// two name lines; the caller adds the rest.
Layout detailLayoutStart(const char* name, int length);

// How many employees the selection holds; more than a file may hold fail the writer before it
// creates its file.
Result<qint64> employeesWithinLimit(const WriterContext& ctx);

// The numbers of the selection's employees (of every IR8AR type) as stored, in order, read into
// `memo` the first time; one more than a file holds at most, so that too many are seen.
Result<const QStringList*> selectionNumbers(const data::Database& db,
                                            const session::YearContext& context,
                                            SelectionMemo& memo);

// Consecutive employees of the selection, in employee-number order.
struct EmployeeBlock {
  data::Rows employees;
  QString first, last;  // their first and last numbers
  bool isEmpty() const { return employees.empty(); }
};

// The employee selection of the files read a block at a time: `columns` is the select list over
// EMPLOYEE, EMPSERV and IR8AR (EMPLOYEE.EMP_NO among them), `type` the IR8AR type as
// selectionFrom takes it. The selection's numbers are read once, keeping only where each block
// starts and ends; each block is then read by its range of numbers. (A block read as "the next
// `size` rows after the last number" leaves it to the server's planner to stop early, and on
// PostgreSQL a user's selection made it read and sort the rest of the selection for every block.)
class SelectionBlocks {
 public:
  static constexpr int kSize = 1000;

  SelectionBlocks(const data::Database& db, const session::YearContext& context, QString columns,
                  QString type, int size = kSize);
  // The selection of a writer of `ctx`, its blocks found once for the run.
  SelectionBlocks(const WriterContext& ctx, QString columns, QString type, int size = kSize);
  // The next block; an empty one once every employee was read.
  Result<EmployeeBlock> next();

 private:
  const data::Database& m_db;
  const session::YearContext& m_context;
  QString m_columns, m_type;
  int m_size;
  // The first and last numbers of each block, read with the first block.
  std::vector<std::pair<QString, QString>> m_ranges;
  size_t m_next = 0;
  bool m_started = false;
  SelectionMemo* m_memo = nullptr;
};

using RowsByEmployee = QHash<QString, data::Rows>;
// The rows of `select` for the employees of a block, by employee number in the order `tail`
// gives them. `select` ends in its WHERE clause, which gets the block's range of `column`
// appended; `tail` (GROUP BY, ORDER BY) follows the range.
Result<RowsByEmployee> rowsOfBlock(const data::Database& db, const QString& select,
                                   const QString& column, data::Params params,
                                   const EmployeeBlock& block, const QString& tail = {});

// The rows of an employee, none when he has none.
const data::Rows& rowsOf(const RowsByEmployee& rows, const QString& empNo);

// Goes through the employees of `blocks`: `onBlock` reads what the block's employees need,
// then each employee shows `progressText` with his number, may be stopped there by a cancel,
// and `onEmployee` writes his records and says how many. The details are counted in `count`.
Status forEachEmployee(WriterContext& ctx, SelectionBlocks& blocks, const QString& progressText,
                       const std::function<Status(const EmployeeBlock&)>& onBlock,
                       const std::function<Result<qint64>(const data::Row&)>& onEmployee,
                       FileCount& count);

// A title made at run time for a generated field, kept for as long as the program runs.
const char* keptTitle(const std::string& title);

// A stored flag as the files write it: "T" gives "Y", "F" gives "N", anything else a blank.
QString yesNo(const QString& flag);

// The text of an amount for a field that some rules leave blank, so that the record sees text:
// what did not fit is logged here for `who`, as the record would have done.
QString amountText(const Fit& fit, ErrorLog& log, const QString& who, const char* title);

}  // namespace ye::submission
