/*
 * Writes the IR8S file: a header naming the employer, then a 1200-character detail for each
 * employee who needs an IR8S. writeIr8sFile settles the selection and the header's data first,
 * creates the file, and lets forEachIr8sEmployee call Ir8sWriter for one employee after another.
 * The writer fills a Record by field number, so the numbers in buildDetail and those in the
 * writer's set calls must change together. A completed run without a single detail drops the file
 * again.
 */
#include "submission/ir8s_file.h"

#include "submission/ir8s_figures.h"
#include "submission/itf_common.h"
#include "submission/itf_writer.h"
#include "submission/writer_support.h"

#include <array>

namespace ye::submission {

// Built at the first call and kept for the whole run of the program, so the reference may be held.
const Layout& ir8sHeaderLayout() {
  static const Layout layout = employerHeaderLayout("IR8S header", 1200);
  return layout;
}

namespace {

constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
// The order is that of the columns in Ir8sMonths, since the same column number picks the title
// here and the figure in the writer.
constexpr const char* kMonthTitles[6] = {"ordinary wages",
                                         "employer's contribution on ordinary wages",
                                         "employee's contribution on ordinary wages",
                                         "additional wages",
                                         "employer's contribution on additional wages",
                                         "employee's contribution on additional wages"};
struct RefundItem {
  int width;
  Encoding encoding;
  const char* title;
};
// One refund group, in record order. The widths add up to 75, and the writer's refunds() sets the
// items by their place in this table, counted from 1.
constexpr RefundItem kRefundItems[10] = {{7, Encoding::Digits, "additional wages"},
                                         {8, Encoding::Date, "wages from"},
                                         {8, Encoding::Date, "wages to"},
                                         {8, Encoding::Date, "wages paid on"},
                                         {7, Encoding::Digits, "employer's refund"},
                                         {7, Encoding::Digits, "employer's interest"},
                                         {8, Encoding::Date, "employer refunded on"},
                                         {7, Encoding::Digits, "employee's refund"},
                                         {7, Encoding::Digits, "employee's interest"},
                                         {8, Encoding::Date, "employee refunded on"}};

Layout buildDetail() {
  Layout l = detailLayoutStart("IR8S detail", 1200);
  // The fields before position 95 come from detailLayoutStart. The 72 month fields of 9 characters
  // then fill 95 to 742, so the totals start at 743.
  int position = 95;
  for (int m = 1; m <= 12; ++m) {
    for (int c = 1; c <= 6; ++c) {
      l.fields.push_back({ir8sMonthField(m, c), position, 9, Encoding::Cents,
                          keptTitle(std::string(kMonthNames[m - 1]) + " " + kMonthTitles[c - 1])});
      position += 9;
    }
  }
  const FieldSpec middle[] = {
      {7, 743, 7, Encoding::Dollars, "Total ordinary wages"},
      {8, 750, 7, Encoding::Dollars, "Total employer contribution on ordinary wages"},
      {9, 757, 7, Encoding::Dollars, "Total employee contribution on ordinary wages"},
      {10, 764, 7, Encoding::Dollars, "Total additional wages"},
      {11, 771, 7, Encoding::Dollars, "Total employer contribution on additional wages"},
      {12, 778, 7, Encoding::Dollars, "Total employee contribution on additional wages"},
      {13, 785, 8, Encoding::Date, "Overseas posting from"},
      {14, 793, 8, Encoding::Date, "Overseas posting to"},
      {15, 801, 1, Encoding::Text, "Obligatory overseas contribution"},
      {16, 802, 1, Encoding::Text, "Contributions capped"},
      {17, 803, 1, Encoding::Text, "Permanent resident for less than two years"},
      {18, 804, 1, Encoding::Text, "Full rates for the permanent resident"},
      // Blank unless there is an excess contribution or a payment in lieu: text, not amount.
      {19, 805, 7, Encoding::Text, "Payment in lieu of notice"},
      {20, 812, 7, Encoding::Dollars, "Employee's voluntary contribution"}};
  for (const FieldSpec& f : middle) l.fields.push_back(f);
  // Field 20 ends at 818. Three groups of 75 characters take up 819 to 1043, which is why the
  // filler starts at 1044; a changed width in the table moves everything after it.
  position = 819;
  for (int g = 1; g <= 3; ++g) {
    for (int i = 1; i <= 10; ++i) {
      const RefundItem& item = kRefundItems[i - 1];
      l.fields.push_back(
          {ir8sRefundField(g, i), position, item.width, item.encoding,
           keptTitle("Refund " + std::to_string(g) + " " + std::string(item.title))});
      position += item.width;
    }
  }
  l.fields.push_back({22, 1044, 107, Encoding::Blank, "Filler"});
  // The last filler covers 1151 to 1200 and so completes the record.
  l.fields.push_back({23, 1151, 50, Encoding::Blank, "Filler"});
  return l;
}

// Keeps references only, so the context and the file must outlive it. Nothing is carried from one
// employee to the next.
class Ir8sWriter {
 public:
  Ir8sWriter(WriterContext& ctx, OutputFile& file) : m_ctx(ctx), m_file(file) {}

  // Writes the employee's record when he needs an IR8S; says whether he did.
  Result<bool> employee(const data::Row& e, const Ir8sInputs& in);

 private:
  void months(Record& r, const QString& empNo, const Ir8sInputs& in) const;
  void refunds(Record& r, const QString& empNo, const data::Rows& rows) const;

  WriterContext& m_ctx;
  OutputFile& m_file;
};

// The totals add up the whole-dollar figures that are written, not the payroll's cents: twelve
// months of 1,000.90 are written as 1,000 each and total 12,000, not 12,010. The record therefore
// agrees with itself.
void Ir8sWriter::months(Record& r, const QString& empNo, const Ir8sInputs& in) const {
  const Ir8sMonths figures = ir8sMonths(empNo, in, m_ctx.context);
  std::array<Money, 6> totals{};
  for (int month = 1; month <= 12; ++month) {
    for (int column = 1; column <= 6; ++column) {
      const Money value = figures[month - 1][column - 1];
      r.set(ir8sMonthField(month, column), value);
      totals[column - 1] += value;
    }
  }
  // Columns 1 to 6 go to the total fields 7 to 12.
  for (int column = 1; column <= 6; ++column) r.set(6 + column, totals[column - 1]);
}

void Ir8sWriter::refunds(Record& r, const QString& empNo, const data::Rows& rows) const {
  // The record has room for three refunds. Further rows are logged and left out, and the
  // employee's record is still written with the first three in the order of entry.
  if (rows.size() > 3) m_ctx.log.log(ir8s_messages::tooManyRefunds(empNo));
  for (int g = 1; g <= 3; ++g) {
    // A group without a refund row is still set, with zero amounts and empty dates.
    const data::Row* row = g <= static_cast<int>(rows.size()) ? &rows[g - 1] : nullptr;
    auto amount = [&](const char16_t* column) -> FieldValue {
      // These fields take a plain number of dollars. The amount is rounded before the division, so
      // nothing is lost in it: 120.50 is written as 121.
      return row ? refundDollars(row->money(column)).units() / Money::kUnitsPerDollar : qint64{0};
    };
    auto day = [&](const char16_t* column) -> FieldValue {
      return row ? row->date(column) : QDate();
    };
    r.set(ir8sRefundField(g, 1), amount(u"ADD_WAGES"))
        .set(ir8sRefundField(g, 2), day(u"ADD_FROM_DATE"))
        .set(ir8sRefundField(g, 3), day(u"ADD_TO_DATE"))
        .set(ir8sRefundField(g, 4), day(u"ADD_PAY_DATE"))
        .set(ir8sRefundField(g, 5), amount(u"ER_REFUND"))
        .set(ir8sRefundField(g, 6), amount(u"ER_INT"))
        .set(ir8sRefundField(g, 7), day(u"REFUND_ER_DATE"))
        .set(ir8sRefundField(g, 8), amount(u"EE_REFUND"))
        .set(ir8sRefundField(g, 9), amount(u"EE_INT"))
        .set(ir8sRefundField(g, 10), day(u"REFUND_EE_DATE"));
  }
}

Result<bool> Ir8sWriter::employee(const data::Row& e, const Ir8sInputs& in) {
  const QString empNo = e.text(u"EMP_NO");
  const data::Row* appendix = in.appendixOf(empNo);
  const data::Rows& refundRows = rowsOf(in.refunds, empNo);
  // Asked before the identity is looked up, so that an employee who needs no IR8S leaves no
  // message in the log.
  if (!needsIr8s(e, in)) return false;

  const QString who = QStringLiteral("Employee ") + empNo;
  Record r(ir8sDetailLayout());
  const Identity id = identityOf(e, empNo, m_ctx.log, false, itf_messages::noIdentity(empNo));
  r.set(1, QStringLiteral("1")).set(2, id.type).set(3, id.number).set(4, e.text(u"EMP_NAME"));
  months(r, empNo, in);

  const QString none;
  auto fromAppendix = [&](const char16_t* column) {
    return appendix ? appendix->text(column) : none;
  };
  // An employee may be here for a refund or a contribution alone, without an appendix row; the
  // overseas fields then get empty dates and texts.
  r.set(13, appendix ? appendix->date(u"OVERSEA_FROM") : QDate())
      .set(14, appendix ? appendix->date(u"OVERSEA_TO") : QDate())
      .set(15, yesNo(fromAppendix(u"OVERSEA_CONTRIBUTE")))
      .set(16, yesNo(fromAppendix(u"IS_CAPPING")));

  const QDate pr = e.date(u"PR_APPROVE_DATE");
  // Counts from 1 January two years before the file's year: for 2023 an approval on 1 January 2021
  // gives "Y", one on 31 December 2020 gives "N". An employee without an approval date gets "N"
  // too, whereas field 18 can stay blank for him.
  const bool recentPr = pr.isValid() && pr >= QDate(m_ctx.context.year - 2, 1, 1);
  r.set(17, recentPr ? QStringLiteral("Y") : QStringLiteral("N"));
  r.set(18, fullRatesFlag(e, appendix));

  const Money inLieu = e.money(u"PAYMENT_IN_LIEU");
  const FieldSpec* lieuField = ir8sDetailLayout().field(19);
  // The field is text, so the amount is formatted here, to the width the layout gives. With a
  // variance but no payment in lieu the amount is still written, as zero; only when both are zero
  // is the field blank.
  r.set(19, inLieu.isZero() && e.money(u"VARIANCE").isZero()
                ? QString()
                : amountText(dollars(inLieu, lieuField->width), m_ctx.log, who, lieuField->title));
  r.set(20, e.money(u"VOLEMPEE"));
  refunds(r, empNo, refundRows);

  // A failed write ends the run with its error, while true makes the employee count as written.
  if (Status s = writeRecord(m_file, r, m_ctx.log, who); !s) return s.error();
  return true;
}

}  // namespace

const Layout& ir8sDetailLayout() {
  static const Layout layout = buildDetail();
  return layout;
}

Result<FileCount> writeIr8sFile(WriterContext& ctx, OutputFiles& files, const QString& target) {
  const session::YearContext& c = ctx.context;
  // The checks that can fail come before the file is created, so that too large a selection or
  // missing header data leaves no file behind.
  auto employees = employeesWithinLimit(ctx);
  if (!employees) return employees.error();
  auto source = headerSource(ctx.db, c);
  if (!source) return source.error();
  auto file = files.create(target);
  if (!file) return file.error();

  Record h(ir8sHeaderLayout());
  // A blank payer ID type is only logged; the header and the details are written all the same.
  if (source->payerIdType.trimmed().isEmpty()) ctx.log.log(ir8s_messages::kNoPayerIdType);
  // The batch indicator says original also in an amendment run.
  setEmployerHeader(h, *source, ctx, QStringLiteral("O"), QStringLiteral("IR8S"));
  if (Status s = writeRecord(**file, h, ctx.log, QStringLiteral("IR8S header")); !s)
    return s.error();

  Ir8sWriter writer(ctx, **file);
  auto count = forEachIr8sEmployee(
      ctx, static_cast<int>(*employees),
      [&](const data::Row& e, const Ir8sInputs& in) { return writer.employee(e, in); });
  if (!count) return count.error();
  // A cancelled run returns its count as it stands, without the drop and the closing message
  // below.
  if (count->cancelled) return *count;
  // Without details the file would hold just the header.
  if (count->details == 0) files.drop(target);
  ctx.progress.message(ir8s_messages::kDone);
  return *count;
}

}  // namespace ye::submission
