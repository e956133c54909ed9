/*
 * Lays out IR8A rows as fixed-column text pages and sends a selection's pages to a sink, to the
 * viewer's lines, or to both. printDosIr8a checks the selection, loads the shared context once,
 * counts the rows to size the progress and then reads them one at a time. dosIr8aPage turns each
 * row into a DosPage through a PageWriter, which collects printer bytes and viewer text side by
 * side. A value's place on the stationery comes from the order of the writer's calls and the
 * padded widths, so a field with nothing to show is still written as blanks.
 */
#include "reports/dos_ir8a.h"

#include "reports/display_format.h"
#include "reports/year_parameters.h"

namespace ye::reports {

namespace {

QString blanks(int n) { return QString(n, u' '); }
// Padded to n, never cut: a long value pushes the rest of its line to the right, as the
// stationery's typist would rather see than lose it.
QString left(const QString& s, int n) { return s.leftJustified(n, u' ', false); }
// The value ends at a fixed column. Like left() it never cuts: "12,345.67" has 9 characters, so in
// a width of 8 it moves the rest of the line by one.
QString right(const QString& s, int n) { return s.rightJustified(n, u' ', false); }
QString amount(Money m) { return formatMoney(m, u"##,##0.00"); }
// An invalid date becomes empty text, which left() and right() then pad to blanks, so the columns
// after it hold.
QString date(const QDate& d) { return d.isValid() ? formatDate(d, u"DD/MM/YYYY") : QString(); }
// "DD MM" of a date, blank without one.
QString dayMonth(const QDate& d) {
  return d.isValid() ? formatDate(d, u"DD") + u' ' + formatDate(d, u"MM") : QString();
}
// "YYYY/MM" of a period "YYYYMM".
QString period(const QString& p) { return p.left(4) + u'/' + p.mid(4, 2); }

// A blank code leaves the line as it is; "BLK 1" with code 123456 gives "BLK 1 POSTAL CODE
// (123456)".
QString withPostal(const QString& line, const QString& postal) {
  const QString code = postal.trimmed();
  return code.isEmpty() ? line : line + QStringLiteral(" POSTAL CODE (") + code + u')';
}

// The comparison is exact, so the caller trims the code first. Any other code, an empty one
// included, reads SINGLE.
QString maritalWord(const QString& status) {
  if (status == QLatin1String("M")) return QStringLiteral("MARRIED");
  if (status == QLatin1String("D")) return QStringLiteral("DIVORCED");
  if (status == QLatin1String("W")) return QStringLiteral("WIDOWED");
  if (status == QLatin1String("P")) return QStringLiteral("SEPARATED");
  return QStringLiteral("SINGLE");
}

// A page being put together: every line's bytes with its own ending, and its text for the
// viewer.
class PageWriter {
 public:
  static constexpr const char* kLfCr = "\n\r";
  static constexpr const char* kLf = "\n";
  void line(const QString& text, const char* end = kLfCr) {
    // Latin-1 gives one byte to a character, which keeps byte positions equal to text columns. A
    // character outside Latin-1 is lost in the bytes but stays in the viewer's line.
    m_page.bytes += text.toLatin1();
    m_page.bytes += end;
    m_page.lines << text;
  }
  void blank(int count = 1) {
    for (int i = 0; i < count; ++i) {
      // The printer gets the line end alone; only the viewer's copy carries the blanks.
      m_page.bytes += kLfCr;
      m_page.lines << blanks(80);
    }
  }
  // Printer codes: the viewer shows the line without them.
  void control(const QByteArray& bytes, const QString& shown = {}) {
    // Counts as one viewer line but adds no line end to the bytes, so codes that must also advance
    // the paper bring their own.
    m_page.bytes += bytes;
    m_page.lines << shown;
  }
  // Moves the page out of the writer, so this has to be the last call on it.
  DosPage take() { return std::move(m_page); }

 private:
  DosPage m_page;
};

}  // namespace

// An error in either load is returned as it is. A year without a parameter row is not an error
// here: the note stays empty and its place prints blank.
Result<DosPageContext> loadDosPageContext(const data::Database& db,
                                          const session::YearContext& context) {
  auto page = loadIr8aPageContext(db, context);
  if (!page) return page.error();
  auto parameters = loadYearParameters(db, context);
  if (!parameters) return parameters.error();
  DosPageContext out{std::move(*page), {}};
  if (parameters->params) out.benefitsNote = parameters->params->text(u"DESC");
  return out;
}

// printDosIr8a selects these columns for the rows it hands to dosIr8aPage, so a row field newly
// read there must also be selected here.
const QString& dosIr8aColumns() {
  static const QString columns = ir8aPageColumns() + QStringLiteral(", EMPLOYEE.MARITAL_STATUS");
  return columns;
}

// Lines are written strictly from top to bottom and must add up to kDosPageLines, where blank(n)
// counts n and control() counts one. On lines that end in the right-hand amount the widths add up
// to 90, as 5 + 26 + 59 do for the bonus; a change to one width needs the opposite change in
// another.
DosPage dosIr8aPage(const data::Row& r, const DosPageContext& dos) {
  const Ir8aPageContext& page = dos.page;
  auto m = [&](const char16_t* column) { return r.money(column); };
  auto a = [&](const char16_t* column) { return amount(r.money(column)); };
  const bool supp = r.text(u"TYPE").trimmed() == QLatin1String("L");
  // The employee's row in irdx8a is optional. Without it x is null, xText gives empty text and
  // xMoney gives zero, so those fields print blank or 0.00 and the layout holds.
  const auto found = page.irdx8a.find(r.text(u"EMP_NO").trimmed());
  const data::Row* x = found == page.irdx8a.end() ? nullptr : &found->second;
  auto xText = [&](const char16_t* column) { return x ? x->text(column) : QString(); };
  auto xMoney = [&](const char16_t* column) { return x ? x->money(column) : Money(); };
  const bool taxBorne = page.taxBorne == QLatin1String("T");

  PageWriter w;
  constexpr const char* lf = PageWriter::kLf;
  // 1-3: reset the printer, set the line spacing.
  w.control(QByteArray("\x1b@\n"));
  // The literal is split because a hex escape takes in every hex digit after it, so "\x1b2" would
  // be read as a single number. These codes have no line end; the blank that follows supplies it.
  w.control(
      QByteArray("\x1b"
                 "2"
                 "\x1b:"));
  w.blank();
  // 4-9: the supplementary mark, the employer's and the employee's tax references.
  if (supp)
    w.line(blanks(5) + right(QStringLiteral("Supplementary"), 88), "\n\r\r");
  else
    w.blank();
  w.blank(2);
  w.line(blanks(4) + left(page.employerTaxRef, 50) + ir8aTaxReference(r).first, lf);
  w.blank(2);
  // 10-14: the employee.
  w.line(blanks(3) + left(r.text(u"EMP_NAME"), 50) + left(date(r.date(u"DOB")), 15) +
         (r.text(u"SEX").trimmed() == QLatin1String("M") ? QStringLiteral("MALE    ")
                                                         : QStringLiteral("FEMALE  ")) +
         left(maritalWord(r.text(u"MARITAL_STATUS").trimmed()), 10));
  w.blank();
  w.line(blanks(3) + left(r.text(u"ADDR1"), 83));
  w.line(blanks(3) + left(r.text(u"ADDR2"), 83));
  // The code is looked up in the list of occupations, and prints itself when the list does not
  // have it.
  const QString occupation = r.text(u"OCCUPATION_CODE").trimmed();
  w.line(blanks(3) + left(withPostal(r.text(u"ADDR3"), r.text(u"POSTAL_CODE")), 50) +
             left(page.occupations.value(occupation, occupation), 30),
         lf);
  w.blank(2);
  // 17: commencement and cessation, when they fall in the income year.
  const QDate hired = page.linkedHired.value(r.text(u"EMP_NO").trimmed(), r.date(u"HIRED_DATE"));
  const QDate ceased = r.date(u"TERMINATION_DATE");
  // A hire date in linkedHired takes the place of the row's own. An invalid QDate has year 0, so a
  // missing date prints blank just as one from another year does.
  w.line(blanks(5) + right(hired.year() == page.year ? date(hired) : QString(), 53) +
             right(ceased.year() == page.year ? date(ceased) : QString(), 22),
         lf);
  w.blank(2);
  // 20-28: salary, bonus, director's fee, commission, pension, allowances.
  const QString nsp = !supp && !m(u"NSPAMT").isZero()
                          ? QStringLiteral("(Less NSP ") + a(u"NSPAMT") + u')'
                          : QString();
  w.line(blanks(5) + blanks(30) + left(nsp, 27) + right(a(u"GROSSWAGE"), 28), lf);
  w.blank();
  w.line(blanks(5) + right(dayMonth(ir8aBonusDeclared(r, x, page)), 26) + right(a(u"BONUS"), 59),
         lf);
  w.blank();
  // The approval date shows only beside a fee that is not zero; the amount prints either way, as
  // 0.00 when there is none.
  const bool fee = !supp && !m(u"DIRECTORFEE").isZero();
  w.line(blanks(5) + right(fee ? dayMonth(page.directorApproval) : QString(), 37) +
             right(a(u"DIRECTORFEE"), 48),
         lf);
  w.blank();
  const bool commission = !supp && !m(u"COMMISSIONAMT").isZero();
  // The strikes take 7 + 11 = 18 characters, the same as the blanks set here, so the amount stays
  // in its column. "O" strikes the first part, "M" the second, and another value neither.
  QString from, to, strikes = blanks(18);
  if (commission) {
    from = period(page.commPeriod1);
    to = period(page.commPeriod2);
    // The payment that does not apply is struck through.
    strikes = (page.commPayment == QLatin1String("O") ? QStringLiteral("  -----") : blanks(7)) +
              (page.commPayment == QLatin1String("M") ? QStringLiteral(" ----------") : blanks(11));
  }
  w.line(blanks(5) + right(from, 28) + blanks(6) + left(to, 18) + strikes +
         right(a(u"COMMISSIONAMT"), 15));
  w.line(blanks(5) + right(a(u"PENSIONAMT"), 85));
  // A supplementary form carries no allowances: they read NA and count nothing.
  const Money allowances = supp ? Money() : m(u"TRANSAMT") + m(u"ENTERAMT") + m(u"OTHERAMT");
  // "NA" goes through the same padding as an amount, so the columns match on both kinds of form.
  auto allowance = [&](const char16_t* column) { return supp ? QStringLiteral("NA") : a(column); };
  w.line(blanks(5) + right(allowance(u"TRANSAMT"), 25) + right(allowance(u"ENTERAMT"), 20) +
             right(allowance(u"OTHERAMT"), 20) + right(amount(allowances), 20),
         lf);
  w.blank();
  // 30-34: the lump sum.
  w.line(blanks(5) + blanks(22) + left(supp ? QString() : xText(u"LUMPSUM_DESC1"), 40) +
         right(a(u"GRATUITYAMT"), 23));
  // Only the five parts decide whether a length of service shows; GRATUITYAMT is not looked at.
  // With a part present, 2.5 years reads "2.5 YRS".
  const bool lumpSum = !m(u"GRATUITY1").isZero() || !m(u"GRATUITY2").isZero() ||
                       !m(u"GRATUITY3").isZero() || !m(u"GRATUITY4").isZero() ||
                       !m(u"GRATUITY5").isZero();
  const QString service =
      lumpSum ? formatValue(r.value(u"LEN_OF_SVS_YRS"), u"0.##") + QStringLiteral(" YRS")
              : QStringLiteral("NA");
  w.line(blanks(5) + blanks(22) + left(supp ? QString() : xText(u"LUMPSUM_DESC2"), 40) +
         left(service, 8));
  w.line(blanks(5) + right(a(u"GRATUITY1"), 20) + right(a(u"GRATUITY2"), 35), lf);
  w.line(blanks(5) + right(a(u"GRATUITY3"), 20) + right(a(u"GRATUITY4"), 35) + blanks(28), lf);
  w.line(blanks(5) + right(a(u"GRATUITY5"), 30) + blanks(25) + blanks(18), lf);
  w.blank();
  // 36-42: the retirement fund, the fund outside Singapore, the excess CPF, share gains and
  // benefits in kind.
  const Money accrued1 = xMoney(u"ACCRUED_1"), accrued2 = xMoney(u"ACCRUED_2");
  // This governs the description alone. The accrued amounts below print in any case, on a
  // supplementary form too.
  const bool fund = !supp && (!accrued1.isZero() || !accrued2.isZero());
  w.line(blanks(5) + blanks(25) + (fund ? left(xText(u"FUND_DESC"), 40) : blanks(40)));
  w.line(blanks(5) + blanks(25) + right(amount(accrued1), 8) + right(amount(accrued2), 52));
  w.line(blanks(5) + right(amount(xMoney(u"FUND_PAID_EMPLOYER")), 85), lf);
  w.line(blanks(5) + right(a(u"VARIANCE"), 85));
  w.blank();
  w.line(blanks(5) + right(a(u"PROFIT"), 85));
  // Trimmed for the test only: a note of spaces counts as none, while a real one prints as stored,
  // between brackets.
  const QString note = dos.benefitsNote.trimmed();
  w.line(blanks(5) + blanks(33) +
             left(supp || note.isEmpty() ? QString() : u'(' + dos.benefitsNote + u')', 44) +
             right(a(u"VALUEINKIND"), 8),
         lf);
  w.blank(2);
  // 45-47: the total and the tax borne by the employer.
  w.line(blanks(5) + right(a(u"TOTAL"), 85));
  w.line(blanks(5) + blanks(31) + (taxBorne ? QStringLiteral("YES") : QStringLiteral("NO ")));
  w.line(blanks(5) + (!supp && taxBorne ? right(xText(u"TAX_REMARK"), 33) : blanks(33)) + u' ', lf);
  // 48-55: the deductions.
  w.line(blanks(5) + right(QStringLiteral("---------------------"), 46), lf);
  const bool cpf = !supp && !m(u"CPFEE").isZero();
  w.line(blanks(5) + (cpf ? right(QStringLiteral("CENTRAL PROVIDENT FUND"), 40) : blanks(40)), lf);
  w.line(blanks(5) + right(a(u"CPFEE"), 85), lf);
  w.blank(2);
  w.line(blanks(5) + right(a(u"FUNDAMT"), 85), lf);
  // The funds the employee does not give to are struck through; "X" marks the one he gives to.
  QString funds;
  const std::pair<const char16_t*, QString> marks[] = {
      {u"ISMOSQ", QStringLiteral("------------")},
      {u"ISCOMC", QStringLiteral(" --------------- ")},
      {u"ISSINDA", QStringLiteral("---- ")},
      {u"ISCDAC", QStringLiteral("---")},
      {u"ISEUCF", QStringLiteral("---")}};
  // The order of marks is the order across the line. A fund marked "X" gets blanks as long as its
  // strike, so the later strikes keep their places: with only ISCOMC marked, 12 dashes are
  // followed by 17 blanks and the other three strikes. A supplementary form has all five struck.
  for (const auto& [flag, strike] : marks)
    funds += supp || r.text(flag).trimmed() != QLatin1String("X") ? strike : blanks(strike.size());
  // The last strike belongs to no flag and prints on each page.
  w.line(blanks(5) + funds + QStringLiteral(" ------"), lf);
  w.line(blanks(3) + right(a(u"MOSQ"), 87));
  w.blank(2);
  // 58-62: the employer and who signs for him.
  w.line(blanks(3) + blanks(13) + page.employerName);
  w.line(blanks(3) + blanks(13) + page.employerAddr1);
  w.line(blanks(3) + blanks(13) + left(page.employerAddr2, 65));
  w.line(blanks(3) + blanks(13) + withPostal(page.employerAddr3, page.employerPostal));
  w.line(blanks(2) + left(page.authorisedPerson, 28) + blanks(2) + left(page.designation, 20) +
         left(page.employerTel, 28) + date(page.printDate));
  // 63: the form feed.
  w.control(QByteArray("   \x0c"), blanks(3));
  return w.take();
}

Result<DosPrintResult> printDosIr8a(const data::Database& db, const session::YearContext& context,
                                    const FormSelection& selection, DosSink* sink,
                                    Progress& progress, bool keepLines) {
  if (Status s = checkRange(selection); !s) return s.error();
  auto page = loadDosPageContext(db, context);
  if (!page) return page.error();
  DosPrintResult out;
  out.warnings = page->page.warnings;
  const FormQuery count = formCountQuery(db, context, selection);
  auto counted = db.selectOne(count.sql, count.params);
  if (!counted) return counted.error();
  // The count sizes the progress and is reported as rows; it does not limit the reading below.
  out.rows = *counted ? (*counted)->integer(u"N") : 0;
  // Shown only after the steps that can return early, so an error in them leaves no progress open.
  progress.show(static_cast<int>(out.rows), dos_print_messages::kProgress);
  const FormQuery rows = formQuery(db, context, selection, dosIr8aColumns());
  Status written;
  // Returning false ends the reading. The page is written and counted before the progress is asked
  // about a cancel, so a cancelled run ends on a whole page.
  Status read = db.forEach(rows.sql, rows.params, [&](const data::Row& r) {
    DosPage p = dosIr8aPage(r, *page);
    if (sink) {
      written = sink->write(p.bytes);
      if (!written) return false;
    }
    if (keepLines) out.lines += p.lines;
    ++out.printed;
    if (!progress.step()) {
      out.cancelled = true;
      return false;
    }
    return true;
  });
  // Closed before the results are looked at, so a failed read or write does not leave the progress
  // showing.
  progress.close();
  if (!read) return read.error();
  // Without a sink this status keeps its initial success. A cancel is not an error either: the
  // result comes back with cancelled set.
  if (!written) return written.error();
  return out;
}

}  // namespace ye::reports
