/*
 * Selects IR8A rows and writes them as the single sheet of a workbook, driven by one column table
 * that supplies the select list, the headings, the widths and the way a cell is written.
 * exportIr8aXlsx checks the range and reads the rows before it touches the disk, then fills a
 * temporary file held by OutputFile. Closing the workbook is what writes that file, so the close
 * has to come before the commit that puts it in the target's place. An error at an earlier step
 * returns without committing.
 */
#include "reports/ir8a_xlsx.h"

#include "base/output_file.h"

#include <xlsxwriter.h>

#include <memory>

namespace ye::reports {

namespace {

// Decides both how the value is read from the row and how the cell is written. Text and Date leave
// the cell empty when there is no value; Number and Money write a figure even when it is zero. A
// new kind needs its own case in the switch of exportIr8aXlsx.
enum class Kind { Text, Date, Number, Money };

struct XlsxColumn {
  const char* name;  // the heading and the column of the selection
  // A table-qualified column put into the select list, so its table has to be one that formQuery's
  // statement joins.
  const char* source;
  Kind kind;
};

// Array order is sheet order, and moving an entry into or out of the first four changes what stays
// visible while scrolling. Names serve as SQL aliases and must stay distinct; they may differ from
// the source, as with PROFIT, which is headed SHARE_OPTION.
const XlsxColumn kColumns[] = {
    {"BATCH_IND", "IR8AR.BATCH_IND", Kind::Text},
    {"TYPE", "IR8AR.TYPE", Kind::Text},
    {"EMP_NO", "EMPLOYEE.EMP_NO", Kind::Text},
    {"EMP_NAME", "EMPLOYEE.EMP_NAME", Kind::Text},
    {"COMPANY_CODE", "EMPLOYEE.COMPANY_CODE", Kind::Text},
    {"NEW_IC", "EMPLOYEE.NEW_IC", Kind::Text},
    {"INCOME_TAX_AC_NO", "EMPLOYEE.INCOME_TAX_AC_NO", Kind::Text},
    {"PR_APPROVE_DATE", "EMPLOYEE.PR_APPROVE_DATE", Kind::Date},
    {"EMP_PASS_AC_NO", "EMPLOYEE.EMP_PASS_AC_NO", Kind::Text},
    {"FUND_AC_NO", "EMPLOYEE.FUND_AC_NO", Kind::Text},
    {"PASSPORT_NO", "EMPLOYEE.PASSPORT_NO", Kind::Text},
    {"DOB", "EMPLOYEE.DOB", Kind::Date},
    {"HIRED_DATE", "EMPLOYEE.HIRED_DATE", Kind::Date},
    {"TERMINATION_DATE", "EMPLOYEE.TERMINATION_DATE", Kind::Date},
    {"LAST_PAYMENT_DATE", "EMPLOYEE.LAST_PAYMENT_DATE", Kind::Date},
    {"MARITAL_STATUS", "EMPLOYEE.MARITAL_STATUS", Kind::Text},
    {"OCCUPATION_CODE", "EMPSERV.OCCUPATION", Kind::Text},
    {"DEPARTMENT_CODE", "EMPLOYEE.DEPARTMENT_CODE", Kind::Text},
    {"COST_CENTRE_CODE", "EMPLOYEE.COST_CENTRE_CODE", Kind::Text},
    {"SEX", "EMPLOYEE.SEX", Kind::Text},
    {"LEN_OF_SVS_YRS", "EMPLOYEE.LEN_OF_SVS_YRS", Kind::Number},
    {"LEN_OF_SVS_MTH", "EMPLOYEE.LEN_OF_SVS_MTH", Kind::Number},
    {"ADDR1", "EMPLOYEE.ADDR1", Kind::Text},
    {"ADDR2", "EMPLOYEE.ADDR2", Kind::Text},
    {"ADDR3", "EMPLOYEE.ADDR3", Kind::Text},
    {"POSTAL_CODE", "EMPLOYEE.POSTAL_CODE", Kind::Text},
    {"GROSSWAGE", "IR8AR.GROSSWAGE", Kind::Money},
    {"BONUS", "IR8AR.BONUS", Kind::Money},
    {"ENTERAMT", "IR8AR.ENTERAMT", Kind::Money},
    {"TRANSAMT", "IR8AR.TRANSAMT", Kind::Money},
    {"OTHERAMT", "IR8AR.OTHERAMT", Kind::Money},
    {"SHARE_OPTION", "IR8AR.PROFIT", Kind::Money},
    {"PROFIT_BEFORE_2003", "IR8AR.PROFIT_BEFORE_2003", Kind::Money},
    {"NSPAMT", "IR8AR.NSPAMT", Kind::Money},
    {"GRATUITYAMT", "IR8AR.GRATUITYAMT", Kind::Money},
    {"GRATUITY1", "IR8AR.GRATUITY1", Kind::Money},
    {"GRATUITY2", "IR8AR.GRATUITY2", Kind::Money},
    {"GRATUITY3", "IR8AR.GRATUITY3", Kind::Money},
    {"GRATUITY4", "IR8AR.GRATUITY4", Kind::Money},
    {"GRATUITY5", "IR8AR.GRATUITY5", Kind::Money},
    {"RETIREAMT", "IR8AR.RETIREAMT", Kind::Money},
    {"PENSIONAMT", "IR8AR.PENSIONAMT", Kind::Money},
    {"COMMISSIONAMT", "IR8AR.COMMISSIONAMT", Kind::Money},
    {"TOTAL", "IR8AR.TOTAL", Kind::Money},
    {"VALUEINKIND", "IR8AR.VALUEINKIND", Kind::Money},
    {"DIRECTORFEE", "IR8AR.DIRECTORFEE", Kind::Money},
    {"VARIANCE", "IR8AR.VARIANCE", Kind::Money},
    {"CPFEE", "IR8AR.CPFEE", Kind::Money},
    {"FUNDAMT", "IR8AR.FUNDAMT", Kind::Money},
    {"MOSQ", "IR8AR.MOSQ", Kind::Money},
};

// The columns that stay in view beside the figures: batch, type, number and name.
constexpr lxw_col_t kFrozenColumns = 4;

// Closes the workbook on early returns, where the result of closing no longer matters because an
// error is already being reported. workbook_close also frees the workbook, so a pointer closed by
// hand must not reach this deleter.
struct WorkbookCloser {
  void operator()(lxw_workbook* w) const {
    if (w) workbook_close(w);
  }
};

Status failed(const QString& fileName, const char* doing, lxw_error error) {
  return fail(
      QStringLiteral("The spreadsheet %1 could not be written (%2): %3")
          .arg(fileName, QString::fromLatin1(doing), QString::fromLatin1(lxw_strerror(error))));
}

}  // namespace

// Built on the first call from the table that also drives the sheet, so the two cannot drift
// apart.
const QStringList& ir8aXlsxColumns() {
  static const QStringList names = [] {
    QStringList out;
    for (const XlsxColumn& c : kColumns) out << QString::fromLatin1(c.name);
    return out;
  }();
  return names;
}

Result<int> exportIr8aXlsx(const data::Database& db, const session::YearContext& context,
                           const FormSelection& selection, const QString& batch,
                           const QString& fileName) {
  if (Status s = checkRange(selection); !s) return s.error();
  // A column is fetched under its heading, for example IR8AR.PROFIT AS SHARE_OPTION, which lets
  // the row loop look values up by heading alone.
  QStringList columns;
  for (const XlsxColumn& c : kColumns)
    columns << QStringLiteral("%1 AS %2").arg(QLatin1String(c.source), QLatin1String(c.name));
  // Works on a copy, so the caller's selection keeps its own type and Form E settings.
  FormSelection own = selection;
  own.types = FormTypes::Both;
  own.formE = false;
  FormQuery q = formQuery(db, context, own, columns.join(QStringLiteral(", ")));
  // The export has its own order: the type, then the name.
  q.sql.truncate(q.sql.lastIndexOf(QStringLiteral(" ORDER BY ")));
  // Appended where the ORDER BY was cut off, so formQuery's statement must end in a WHERE clause
  // followed by its ordering. The parentheses matter: AND binds tighter than OR, and without them
  // rows of batch R would escape the earlier conditions. EMP_NO settles the order of people with
  // equal names.
  q.sql += QStringLiteral(
      " AND (IR8AR.BATCH_IND = :BATCH_IND OR IR8AR.BATCH_IND = :BATCH_IND2) ORDER BY IR8AR.TYPE, "
      "EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO");
  q.params.insert(QStringLiteral("BATCH_IND"), batch);
  q.params.insert(QStringLiteral("BATCH_IND2"), QStringLiteral("R"));
  auto rows = db.select(q.sql, q.params);
  if (!rows) return rows.error();

  // Declared before the workbook, so on an early return the workbook is closed before this object
  // is destroyed.
  OutputFile out(fileName);
  if (Status s = out.open(); !s) return s.error();
  // The workbook goes into the temporary, which takes the target's place once it is complete.
  const QByteArray temporary = out.temporary().toLocal8Bit();
  std::unique_ptr<lxw_workbook, WorkbookCloser> book(workbook_new(temporary.constData()));
  if (!book) return failed(fileName, "create", LXW_ERROR_CREATING_XLSX_FILE).error();
  lxw_worksheet* sheet = workbook_add_worksheet(book.get(), "IR8A");
  lxw_format* heading = workbook_add_format(book.get());
  format_set_bold(heading);
  lxw_format* money = workbook_add_format(book.get());
  format_set_num_format(money, "#,##0.00");
  lxw_format* date = workbook_add_format(book.get());
  format_set_num_format(date, "dd/mm/yyyy");

  lxw_error e = LXW_NO_ERROR;
  for (lxw_col_t c = 0; c < std::size(kColumns) && !e; ++c) {
    e = worksheet_write_string(sheet, 0, c, kColumns[c].name, heading);
    if (!e)
      e = worksheet_set_column(sheet, c, c, kColumns[c].kind == Kind::Text ? 16 : 12, nullptr);
  }
  if (e) return failed(fileName, "heading", e).error();
  worksheet_freeze_panes(sheet, 1, kFrozenColumns);

  // Sheet rows count from 0 and the heading holds row 0, so the first record goes to row 1.
  lxw_row_t line = 1;
  for (const data::Row& r : *rows) {
    for (lxw_col_t c = 0; c < std::size(kColumns) && !e; ++c) {
      const QString name = QString::fromLatin1(kColumns[c].name);
      switch (kColumns[c].kind) {
        case Kind::Text: {
          const QString text = r.text(name);
          if (!text.isEmpty())
            e = worksheet_write_string(sheet, line, c, text.toUtf8().constData(), nullptr);
          break;
        }
        case Kind::Date: {
          const QDate d = r.date(name);
          if (d.isValid()) {
            lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
            e = worksheet_write_datetime(sheet, line, c, &when, date);
          }
          break;
        }
        case Kind::Number:
          e = worksheet_write_number(sheet, line, c, r.real(name), nullptr);
          break;
        case Kind::Money:
          e = worksheet_write_number(sheet, line, c, r.money(name).toDouble(), money);
          break;
      }
    }
    if (e) return failed(fileName, "row", e).error();
    ++line;
  }
  // Ownership is given up first because workbook_close frees the workbook; the deleter would
  // otherwise close it a second time. Closing by hand makes the error available, which matters
  // since the file is assembled only here.
  lxw_workbook* done = book.release();
  if (lxw_error closed = workbook_close(done); closed)
    return failed(fileName, "close", closed).error();
  if (Status s = out.commit(); !s) return s.error();
  return static_cast<int>(rows->size());
}

}  // namespace ye::reports
