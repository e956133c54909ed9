/*
 * Reads the employer's particulars and the year's employees for the submission writers and builds
 * the parts of records that several files share. A writer first checks the size of the selection,
 * then fills its header, then lets forEachEmployee pull blocks from a SelectionBlocks and hand
 * each employee to the writer's callbacks. Within onBlock, rowsOfBlock can fetch another table's
 * rows for the whole block, and rowsOf then finds one employee's share without a query. A
 * SelectionMemo, when the context has one, carries employee numbers and block ranges from one file
 * to the next. Database errors travel back as results, while doubtful data goes to the error log
 * and the run continues.
 */
#include "submission/writer_support.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace ye::submission {

// Only a failed read is an error. A year without a parameter row leaves the texts empty and the
// date null, and the employer is still read.
Result<HeaderSource> headerSource(const data::Database& db, const session::YearContext& context) {
  HeaderSource h;
  auto params = yearParameters(db, context.yearText());
  if (!params) return params.error();
  if (*params) {
    const data::Row& r = **params;
    h.companyType = r.text(u"COMPANY_TYPE");
    h.payerIdType = r.text(u"PAYER_ID");
    h.authorisedPerson = r.text(u"AUTHORISED_PERSON");
    h.designation = r.text(u"DESIGNATION");
    h.email = r.text(u"EMAIL_ADDR");
    h.erisDate = r.date(u"ERIS_DATE");
  }
  auto employer = employerOf(db, context);
  if (!employer) return employer.error();
  h.employer = *employer;
  return h;
}

// Blanks alone count as missing, but the text is returned untrimmed. Each call with a blank name
// logs again, so call it once per header.
QString authorisedPerson(const HeaderSource& source, ErrorLog& log) {
  if (source.authorisedPerson.trimmed().isEmpty()) log.log(itf_messages::kAuthorisedPerson);
  return source.authorisedPerson;
}

// Each position is the previous position plus its width, so changing one width moves all that
// follow. The fixed fields end at 268 (259 + 10 - 1) and the filler takes the rest: a length of
// 300 gives it 32. The length must therefore exceed 268.
Layout employerHeaderLayout(const char* name, int length) {
  return {name,
          length,
          {{1, 1, 1, Encoding::Text, "Record type"},
           {2, 2, 1, Encoding::Text, "Source"},
           {3, 3, 4, Encoding::Text, "Basis year"},
           {4, 7, 1, Encoding::Text, "Payer ID type"},
           {5, 8, 12, Encoding::Text, "Payer ID number"},
           {6, 20, 30, Encoding::Text, "Authorised person"},
           {7, 50, 30, Encoding::Text, "Designation"},
           {8, 80, 60, Encoding::Text, "Employer name"},
           {9, 140, 20, Encoding::Text, "Telephone"},
           {10, 160, 60, Encoding::Text, "E-mail"},
           {11, 220, 1, Encoding::Text, "Batch indicator"},
           {12, 221, 8, Encoding::Date, "Batch date"},
           {13, 229, 30, Encoding::Blank, "Division or branch"},
           {14, 259, 10, Encoding::Text, "Form name"},
           {15, 269, length - 268, Encoding::Blank, "Filler"}}};
}

// Fields 13 and 15 are left unset because their encoding is Blank. Filling the header may write to
// the log, so do it once per file.
void setEmployerHeader(Record& header, const HeaderSource& source, WriterContext& ctx,
                       const QString& batch, const QString& form) {
  header.set(1, QStringLiteral("0"))
      .set(2, source.companyType)
      .set(3, ctx.context.yearText())
      .set(4, source.payerIdType)
      .set(5, payerIdNumber(source.employer.registration, ctx.log))
      .set(6, authorisedPerson(source, ctx.log))
      .set(7, source.designation)
      .set(8, source.employer.name)
      .set(9, source.employer.telephone)
      .set(10, source.email)
      .set(11, batch)
      .set(12, ctx.today)
      .set(14, form);
}

// These fields end at 94 (55 + 40 - 1), so the first field a caller adds must start at 95 and
// carry a number above 5.
Layout detailLayoutStart(const char* name, int length) {
  return {name,
          length,
          {{1, 1, 1, Encoding::Text, "Record type"},
           {2, 2, 1, Encoding::Text, "ID type"},
           {3, 3, 12, Encoding::Text, "ID number"},
           {4, 15, 40, Encoding::Text, "Name line 1"},
           {5, 55, 40, Encoding::Blank, "Name line 2"}}};
}

// With a memo the numbers themselves are read, since the blocks can reuse them; without one a
// count is enough. A memo's list stops one past the limit, so its size still exceeds kMaxEmployees
// when there are too many, though it is then not the true total.
Result<qint64> employeesWithinLimit(const WriterContext& ctx) {
  qint64 employees = 0;
  if (ctx.memo) {
    auto numbers = selectionNumbers(ctx.db, ctx.context, *ctx.memo);
    if (!numbers) return numbers.error();
    employees = (*numbers)->size();
  } else {
    auto counted = selectionCount(ctx.db, ctx.context, QString());
    if (!counted) return counted.error();
    employees = *counted;
  }
  if (employees > kMaxEmployees) return fail(itf_messages::kTooMany);
  return employees;
}

// The result points into the memo, so it is valid only while the memo lives and its list is not
// replaced. A failed read stores nothing, and the next call reads again.
Result<const QStringList*> selectionNumbers(const data::Database& db,
                                            const session::YearContext& context,
                                            SelectionMemo& memo) {
  if (!memo.numbers) {
    data::Params params;
    const QString from = selectionFrom(db, context, params, QString());
    QStringList numbers;
    Status s = db.forEach(QStringLiteral("SELECT DISTINCT EMPLOYEE.EMP_NO ") + from +
                              QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO"),
                          params, [&](const data::Row& r) {
                            numbers << r.value(0).toString();
                            // The number that passes the limit is added before this turns false:
                            // with a limit of 3, the fourth is kept and ends the reading.
                            return numbers.size() <= kMaxEmployees;
                          });
    if (!s) return s.error();
    memo.numbers = std::move(numbers);
  }
  return &*memo.numbers;
}

namespace {

// The first and last of each `size` numbers in turn, the last block holding what is left.
std::vector<std::pair<QString, QString>> blockRanges(const QStringList& numbers, int size) {
  std::vector<std::pair<QString, QString>> ranges;
  // With 2500 numbers and a size of 1000 the ranges cover indexes 0-999, 1000-1999 and 2000-2499;
  // std::min keeps the last one inside the list. No numbers give no ranges. The size must be
  // positive or the loop would not advance.
  for (qsizetype i = 0; i < numbers.size(); i += size)
    ranges.emplace_back(numbers.at(i), numbers.at(std::min(i + size, numbers.size()) - 1));
  return ranges;
}

}  // namespace

SelectionBlocks::SelectionBlocks(const data::Database& db, const session::YearContext& context,
                                 QString columns, QString type, int size)
    : m_db(db),
      m_context(context),
      m_columns(std::move(columns)),
      m_type(std::move(type)),
      m_size(size) {}

// The object keeps references to the database and the year context and a pointer to the memo, so
// all three must outlive it. The memo may be null.
SelectionBlocks::SelectionBlocks(const WriterContext& ctx, QString columns, QString type, int size)
    : SelectionBlocks(ctx.db, ctx.context, std::move(columns), std::move(type), size) {
  m_memo = ctx.memo;
}

Result<EmployeeBlock> SelectionBlocks::next() {
  // Type and size both decide where blocks begin and end, so both are in the key: every type at
  // 1000 gives "/1000". The columns do not affect the ranges and are left out, which lets files
  // with different columns share them.
  const QString memoKey = m_type + QLatin1Char('/') + QString::number(m_size);
  if (!m_started && m_memo) {
    if (auto known = m_memo->blocks.constFind(memoKey); known != m_memo->blocks.constEnd()) {
      m_ranges = *known;
      m_started = true;
    }
  }
  if (!m_started && m_memo && m_type.isEmpty()) {
    // Every type's employees: the run's numbers, in blocks.
    auto numbers = selectionNumbers(m_db, m_context, *m_memo);
    if (!numbers) return numbers.error();
    m_ranges = blockRanges(**numbers, m_size);
    m_started = true;
  }
  if (!m_started) {
    m_started = true;
    data::Params params;
    const QString sql = QStringLiteral("SELECT DISTINCT EMPLOYEE.EMP_NO ") +
                        selectionFrom(m_db, m_context, params, m_type) +
                        QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO");
    QStringList numbers;
    Status s = m_db.forEach(sql, params, [&](const data::Row& r) {
      // As stored, trailing blanks and all, so that the block's range holds it.
      numbers << r.value(0).toString();
      return true;
    });
    if (!s) return s.error();
    m_ranges = blockRanges(numbers, m_size);
    if (m_memo) m_memo->blocks.insert(memoKey, m_ranges);
  }
  EmployeeBlock block;
  // A range whose employees have left the selection since gives no rows: the next one is read.
  while (block.isEmpty() && m_next < m_ranges.size()) {
    // Step past the range before reading it, so that an empty one is not tried again.
    const auto& [first, last] = m_ranges[m_next++];
    // The selection's conditions are repeated with the range, because numbers between its two ends
    // may belong to employees outside the selection.
    data::Params params;
    // The numbers compare bytewise on both engines, as they sort.
    const QString sql = QStringLiteral("SELECT DISTINCT ") + m_columns + QLatin1Char(' ') +
                        selectionFrom(m_db, m_context, params, m_type) +
                        QStringLiteral(
                            " AND EMPLOYEE.EMP_NO >= :BLOCK_FIRST AND EMPLOYEE.EMP_NO <= "
                            ":BLOCK_LAST ORDER BY EMPLOYEE.EMP_NO");
    params.insert(QStringLiteral("BLOCK_FIRST"), first);
    params.insert(QStringLiteral("BLOCK_LAST"), last);
    Status s = m_db.forEach(sql, params, [&](const data::Row& r) {
      block.employees.push_back(r);
      return true;
    });
    if (!s) return s.error();
  }
  if (block.isEmpty()) return block;
  // The bounds come from the rows just read, not from the planned range: if the range ended at
  // A100 and that employee has since gone, last is A099. The select list must therefore include
  // EMP_NO.
  block.first = block.employees.front().text(u"EMP_NO");
  block.last = block.employees.back().text(u"EMP_NO");
  return block;
}

// The range may also bring rows of employees who are not in the block; they sit in the hash under
// their own numbers and are not looked up. An empty block runs no query.
Result<RowsByEmployee> rowsOfBlock(const data::Database& db, const QString& select,
                                   const QString& column, data::Params params,
                                   const EmployeeBlock& block, const QString& tail) {
  RowsByEmployee rows;
  if (block.isEmpty()) return rows;
  const QString sql = select + QStringLiteral(" AND ") + column +
                      QStringLiteral(" >= :BLOCK_FIRST AND ") + column +
                      QStringLiteral(" <= :BLOCK_LAST ") + tail;
  params.insert(QStringLiteral("BLOCK_FIRST"), block.first);
  params.insert(QStringLiteral("BLOCK_LAST"), block.last);
  // The result column has no table prefix: "T.EMP_NO" gives "EMP_NO". Without a dot lastIndexOf
  // returns -1, and mid(0) keeps the whole name. The select must return the column under that
  // name.
  const QString key = column.mid(column.lastIndexOf(QLatin1Char('.')) + 1);
  data::Columns employee{key};
  Status s = db.forEach(sql, params, [&](const data::Row& r) {
    employee.bind(r);
    rows[r.text(employee[0])].push_back(r);
    return true;
  });
  if (!s) return s.error();
  return rows;
}

// A cancel returns success with count.cancelled set, so the caller must look at the flag before
// keeping the file. Details written before a cancel or an error stay counted.
Status forEachEmployee(WriterContext& ctx, SelectionBlocks& blocks, const QString& progressText,
                       const std::function<Status(const EmployeeBlock&)>& onBlock,
                       const std::function<Result<qint64>(const data::Row&)>& onEmployee,
                       FileCount& count) {
  for (;;) {
    auto block = blocks.next();
    if (!block) return block.error();
    if (block->isEmpty()) return {};
    if (Status s = onBlock(*block); !s) return s;
    for (const data::Row& e : block->employees) {
      ctx.progress.message(progressText + e.text(u"EMP_NO"));
      // Asked before onEmployee, so an employee's records are written whole or not at all when the
      // user cancels.
      if (!ctx.progress.step()) {
        count.cancelled = true;
        return {};
      }
      ctx.log.setEmployee(e.text(u"EMP_NO"));
      auto written = onEmployee(e);
      // Cleared before the result is checked, so that after a failure too, later log entries are
      // not put under this employee.
      ctx.log.setEmployee({});
      if (!written) return written.error();
      count.details += *written;
    }
  }
}

// The shared empty list gives a missing employee something lasting to refer to, without adding an
// entry to the hash. Otherwise the reference points into `rows` and must not outlive it.
const data::Rows& rowsOf(const RowsByEmployee& rows, const QString& empNo) {
  static const data::Rows none;
  auto it = rows.constFind(empNo);
  return it == rows.constEnd() ? none : *it;
}

// FieldSpec holds a bare pointer, so the text needs an owner that outlasts every layout. Each call
// stores another copy, even of a title already held: call it while building a layout, not for each
// record.
const char* keptTitle(const std::string& title) {
  static std::mutex guard;
  static std::deque<std::string> titles;  // a deque never moves what it holds
  std::lock_guard<std::mutex> lock(guard);
  titles.push_back(title);
  return titles.back().c_str();
}

// Blanks around the flag are ignored, so "T " gives "Y"; a lower-case "t" gives the empty text.
QString yesNo(const QString& flag) {
  const QString f = flag.trimmed();
  if (f == QLatin1String("T")) return QStringLiteral("Y");
  if (f == QLatin1String("F")) return QStringLiteral("N");
  return {};
}

// The text is returned even when it did not fit, so an overflow is reported but does not stop the
// record.
QString amountText(const Fit& fit, ErrorLog& log, const QString& who, const char* title) {
  if (fit.overflow) log.log(log_messages::tooWide(who, QString::fromLatin1(title)));
  return fit.text;
}

}  // namespace ye::submission
