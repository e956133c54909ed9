/*
 * Turns the APPD8B rows of a year into the landscape stock option form, printed as Appendix 8B or
 * 8E, and checks those rows for duplicates. One table of columns and one of sections drive the
 * bands: the band builders take positions from them, and print hooks look up the row's TYPE to
 * show, hide or hatch a cell. appendix8bReport puts the bands into nested groups, which depend on
 * the row order that reportSelect asks for. The print run and the document run share that report
 * and the same row selection. Duplicate messages wait in ERRORLOG until the error listing prints
 * and clears them.
 */
#include "reports/appendix8b.h"

#include "reports/display_format.h"
#include "reports/e_forms.h"
#include "reports/listings.h"
#include "reports/render.h"
#include "reports/year_parameters.h"

namespace ye::reports {

namespace {

// The values of APPD8B.TYPE. Their alphabetical order is also the printing order of the sections,
// since the query sorts on TYPE. The duplicate check spells the same four values out in its SQL,
// so a change here has to be made there too.
const QString kSectionA = QStringLiteral("A_ESOP");
const QString kSectionB = QStringLiteral("B_EESOP");
const QString kSectionC = QStringLiteral("C_CSOP");
const QString kSectionD = QStringLiteral("D_ERIS");

// The '#' in these patterns has a second use: detail() right-aligns a column whose format contains
// one and left-aligns the rest.
const QString kPrice = QStringLiteral("#,##0.0000");
const QString kAmount = QStringLiteral("#,##0.00");
const QString kGain = QStringLiteral("##,##0.00");

// An employee's page holds three rows a section; with its headings and declaration it fits one
// sheet when each row is two lines high, room for a long company name or UEN.
constexpr double kRow = 5.8;        // mm, a detail row: two lines of kRowPoints
constexpr double kRowPoints = 6.5;  // the rows and the section totals
constexpr double kHeadingTop = 9;   // mm, the column headings' boxes within the employee header
constexpr double kHeadingHeight = 23;

// The field serves three ends: it is the APPD8B column that is read, the name of the detail item
// and the key by which column() finds the entry. The heading's strings are printed one below the
// other, and an empty format leaves the text as it is.
struct Column {
  const char* letter;
  QStringList heading;
  const char* field;
  QString format;
  double x, width;
};

// The columns (a) to (m), left to right.
const std::vector<Column>& columns() {
  // The columns abut: each x is the previous x plus the previous width, for example 21 + 40 = 61,
  // and the last ends at 263 + 24 = 287, which is kWidth. Widening one means moving every column
  // to its right and kWidth. The table is static, so the references column() hands out stay valid.
  static const std::vector<Column> all = {
      {"(a)", {QStringLiteral("Company Registration Number / UEN")}, "RCB_NO", {}, 0, 21},
      {"(b)", {QStringLiteral("Name of Company  ")}, "COMPY_NAME", {}, 21, 40},
      {"(c1)",
       {QStringLiteral("Indicate Type of Plan Granted"), QStringLiteral("1) ESOP        or"),
        QStringLiteral("2) ESOW")},
       "SHARE_TYPE",
       {},
       61,
       14},
      {"(c2)", {QStringLiteral("Date of grant")}, "DATE_SOG", QStringLiteral("DD/MM/YYYY"), 75, 15},
      {"(d)",
       {QStringLiteral("Date of Exercise of ESOP or date of vesting of ESOW Plan (if "
                       "applicable)"),
        QStringLiteral("If moratorium (i.e. Selling Restriction) is imposed, state the date the "
                       "moratorium is lifted for the ESOP/ESOW Plans.")},
       "DATE_ESO",
       QStringLiteral("DD/MM/YYYY"),
       90,
       28},
      {"(e)",
       {QStringLiteral("Exercise Price of ESOP/ or Price Paid / payable per share under ESOW "
                       "Plans($)")},
       "PRICE_SO",
       kPrice,
       118,
       18},
      {"(f)",
       {QStringLiteral(
           "Open Market Value per share as at the date of Grant of ESOP/ ESOW Plan($)")},
       "MKT_VAL_SOG",
       kPrice,
       136,
       18},
      {"(g)",
       {QStringLiteral("Open Market Value Per share as at the date reflected at column (d) of "
                       "this form ($)")},
       "MKT_VAL_ESO",
       kPrice,
       154,
       18},
      {"(h)", {QStringLiteral("Number of Shares Acquired")}, "NUM_SHARE_ACQ", kAmount, 172, 18},
      {"(i)", {QStringLiteral("*ERIS (SME)")}, "EESOP", kGain, 190, 17},
      {"(j)", {QStringLiteral("**ERIS (All Corporations)")}, "CSOP", kGain, 207, 17},
      {"(k)", {QStringLiteral("***ERIS (Start-ups)")}, "ERIS", kGain, 224, 17},
      {"(l)",
       {QStringLiteral("*****Gross Amount Not Qualifying for   Tax Exemption ($)")},
       "GROSS_NQTE",
       kAmount,
       241,
       22},
      {"(m)",
       {QStringLiteral("Gross Amount of gains from ESOP/ESOW Plan ($)")},
       "GROSS_SOG",
       kAmount,
       263,
       24},
  };
  return all;
}

// Compares the text of the names, not the pointers. A name that is not in the table yields column
// (a), so a misspelt field shows up as an item printed at the left edge and not as an error.
const Column& column(const char* field) {
  for (const Column& c : columns())
    if (QLatin1String(c.field) == QLatin1String(field)) return c;
  return columns().front();
}

constexpr double kWidth = 287;  // mm, to the right of column (m)

// The captions are the formulas printed in the section's heading line: openCaption over the open
// column, the other two over (l) and (m). The pointer in `open` must name one of the fields that
// opensIn tests, or be null for a section that opens none of them.
struct Section {
  QString type, title, total;
  const char* open;  // the one open column among (i) to (k), or none
  QString openCaption, notQualifyingCaption, grossCaption;
};

// Looked up by type, so the order of the entries has no effect on the printed order; that comes
// from the query. Section A opens none of (i) to (k) and therefore has an empty openCaption.
const std::vector<Section>& sections() {
  static const std::vector<Section> all = {
      {kSectionA,
       QStringLiteral("SECTION A: EMPLOYEE EQUITY-BASED REMUNERATION (EEBR) SCHEME"),
       QStringLiteral("(I)   TOTAL OF GROSS ESOP/ESOW GAINS IN SECTION A "),
       nullptr,
       {},
       QStringLiteral("(i)=(g-e)xh"),
       QStringLiteral("(m)=(i)")},
      {kSectionB, QStringLiteral("SECTION B: EQUITY REMUNERATION INCENTIVE SCHEME (ERIS) SMEs"),
       QStringLiteral("(II)  TOTAL OF GROSS ESOP/ESOW IN SECTION B "), "EESOP",
       QStringLiteral("(i)=(g-f)xh"), QStringLiteral("(i)=(f-e)xh"), QStringLiteral("(m)=(i)+(l)")},
      {kSectionC,
       QStringLiteral("SECTION C: EQUITY REMUNERATION INCENTIVE SCHEME (ERIS) ALL CORPORATION"),
       QStringLiteral("(III) TOTAL OF GROSS ESOP/ESOW GAINS IN SECTION C "), "CSOP",
       QStringLiteral("(j)=(g-f)xh"), QStringLiteral("(i)=(f-e)xh"), QStringLiteral("(m)=(j)+(i)")},
      {kSectionD,
       QStringLiteral("SECTION D: EQUITY REMUNERATION INCENTIVE SCHEME (ERIS) START-UPs"),
       QStringLiteral("(IV) TOTAL OF GROSS ESOP/ESOW GAINS IN SECTION D "), "ERIS",
       QStringLiteral("(k)=(g-f)xh"), QStringLiteral("(i)=(f-e)xh"), QStringLiteral("(m)=(k)+(i)")},
  };
  return all;
}

// Null when there is no current row or its TYPE is none of the four, so callers have to test the
// result. The pointer leads into the static table and needs no owner.
const Section* sectionOf(const PrintContext& ctx) {
  if (!ctx.row()) return nullptr;
  const QString type = ctx.row()->text(u"TYPE");
  for (const Section& s : sections())
    if (s.type == type) return &s;
  return nullptr;
}

// Whether a column prints in the row's section: (f) not in section A, and of (i) to (k) only
// the section's own.
bool opensIn(const Section* section, const char* field) {
  // For a row of type B_EESOP, (f) and (i) are open while (j) and (k) are closed; for A_ESOP all
  // four are closed. Without a section, (f) counts as open and (i) to (k) as closed. Any other
  // field is open everywhere.
  const QLatin1String f(field);
  if (f == QLatin1String("MKT_VAL_SOG")) return !section || section->type != kSectionA;
  if (f == QLatin1String("EESOP") || f == QLatin1String("CSOP") || f == QLatin1String("ERIS"))
    return section && section->open && f == QLatin1String(section->open);
  return true;
}

// Must name the same four fields that opensIn can close. A field closed there but absent here
// would keep its ordinary text and get no hatching.
bool hatchable(const char* field) {
  const QLatin1String f(field);
  return f == QLatin1String("MKT_VAL_SOG") || f == QLatin1String("EESOP") ||
         f == QLatin1String("CSOP") || f == QLatin1String("ERIS");
}

// The hook keeps the pointer and not a copy of the name, and it runs long after this call. The
// argument must therefore be a string that lives as long as the program, as the literals in the
// column table do.
ItemHook onlyWhereOpen(const char* field) {
  return [field](const PrintContext& ctx, ItemState& state) {
    state.visible = opensIn(sectionOf(ctx), field);
  };
}

// The exact opposite of onlyWhereOpen, so of the value and the hatching that share a cell just one
// shows in each row.
ItemHook onlyWhereHatched(const char* field) {
  return [field](const PrintContext& ctx, ItemState& state) {
    state.visible = !opensIn(sectionOf(ctx), field);
  };
}

Item small(Item item, double points, bool bold = false) {
  return sized(std::move(item), points, bold);
}

Item wrapped(Item item) {
  item.wrap = true;
  return item;
}

// Top-aligned, so that short and long column headings begin at the same height in their boxes.
Item centred(Item item) {
  item.align = Qt::AlignHCenter | Qt::AlignTop;
  return item;
}

// Gives the footer's total and the sum it shows the same name: "section" and "EESOP" make
// "sectionEESOP" both in sectionFooter and in appendix8bReport. If the two differed, the total
// would have no sum to show.
QString sumName(const char* prefix, const char* field) {
  return QString::fromLatin1(prefix) + QString::fromLatin1(field);
}

// The rows of the report: the user's employees within the range, the year's section rows (the
// remark rows never print). Binds what it names into `params`.
QString reportFromWhere(const data::Database& db, const session::YearContext& context,
                        const QString& fromEmp, const QString& toEmp, data::Params& params) {
  // The join with EMPSERV is what limits the rows to the employees listed for the user. A row
  // whose TYPE is null is left out along with the remarks, because in SQL a comparison with null
  // is not true.
  QString sql = QStringLiteral(
                    " FROM APPD8B, EMPLOYEE, EMPSERV WHERE APPD8B.EMP_NO = EMPLOYEE.EMP_NO AND "
                    "EMPLOYEE.EMP_NO = EMPSERV.EMP_NO AND EMPSERV.USERID = :USERID AND APPD8B.%1 "
                    "= :YEAR AND APPD8B.%2 <> 'REM'")
                    .arg(data::Dialect::quote("YEAR"), data::Dialect::quote("TYPE"));
  params.insert(QStringLiteral("USERID"), context.user);
  params.insert(QStringLiteral("YEAR"), context.yearText());
  // An empty bound leaves that end of the range open and binds no parameter. Both bounds are
  // inclusive, so the same number given twice selects one employee.
  if (!fromEmp.isEmpty()) {
    sql += QStringLiteral(" AND EMPLOYEE.EMP_NO >= :EMP_NO1");
    params.insert(QStringLiteral("EMP_NO1"), fromEmp);
  }
  if (!toEmp.isEmpty()) {
    sql += QStringLiteral(" AND EMPLOYEE.EMP_NO <= :EMP_NO2");
    params.insert(QStringLiteral("EMP_NO2"), toEmp);
  }
  // Adds the text of the condition and its parameters together, so the caller has to run the query
  // with this same `params`.
  sql += context.employeeCondition().appendTo(db.dialect(), params);
  return sql;
}

// The sort keeps the rows of one employee, page and section next to each other, as the report's
// groups need; INC_NO then orders the rows within a section. The call fills `params` while it
// builds the text. The arg() at the end works on the ORDER BY part alone, so a percent sign in the
// conditions before it is left untouched.
QString reportSelect(const data::Database& db, const session::YearContext& context,
                     const QString& fromEmp, const QString& toEmp, bool byName,
                     data::Params& params) {
  // Two employees of the same name stay apart: the number follows the name.
  return QStringLiteral(
             "SELECT APPD8B.*, EMPLOYEE.INCOME_TAX_AC_NO, EMPLOYEE.NEW_IC, EMPLOYEE.EMP_NAME, "
             "EMPLOYEE.DOB, EMPLOYEE.NATIONAL_CODE, EMPLOYEE.SEX") +
         reportFromWhere(db, context, fromEmp, toEmp, params) +
         (byName ? QStringLiteral(" ORDER BY EMPLOYEE.EMP_NAME, APPD8B.EMP_NO, APPD8B.GRPID, "
                                  "APPD8B.%1, APPD8B.INC_NO")
                 : QStringLiteral(" ORDER BY APPD8B.EMP_NO, APPD8B.GRPID, APPD8B.%1, "
                                  "APPD8B.INC_NO"))
             .arg(data::Dialect::quote("TYPE"));
}

// Gives an empty text when the parameter row is missing or its date is not valid, so the form
// prints the bare label, ready to be filled in by hand.
QString dateText(const std::optional<data::Row>& row, const char* column) {
  if (!row) return {};
  const QDate d = row->date(QString::fromLatin1(column));
  return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Accepts a null row, because the employer, company or parameter row of the year may not exist.
QString textOf(const data::Row* row, const char* column) {
  return row ? row->text(QString::fromLatin1(column)) : QString();
}

Band pageHeader(const session::YearContext& context, const Appendix8bOptions& options) {
  Band b;
  // The instruction box begins at 10.5 mm and is 7 mm high, which gives the 17.5.
  b.height = 17.5;
  Item revised =
      rightAligned(small(labelItem(QStringLiteral("revised"), QRectF(kWidth - 60, 0, 60, 6),
                                   QStringLiteral("REVISED COPY")),
                         12, true));
  // The flag is copied into the hook, since the options belong to the caller and may be gone by
  // the time the page is printed.
  revised.onPrint = [on = options.revised](const PrintContext&, ItemState& s) { s.visible = on; };
  // In the instruction's choice of text the plus signs bind more tightly than the question mark,
  // so the assessment year and the closing sentence belong to the 8B wording alone.
  b.items = {
      small(labelItem(QStringLiteral("assessmentYear"), QRectF(0, 0, 30, 6),
                      context.assessmentYear()),
            14, true),
      small(
          labelItem(QStringLiteral("appendix"), QRectF(30, 0, 80, 6),
                    options.form8e ? QStringLiteral("Appendix 8E") : QStringLiteral("Appendix 8B")),
          14, true),
      revised,
      small(wrapped(labelItem(
                QStringLiteral("title"), QRectF(0, 6, kWidth, 4),
                QStringLiteral("DETAILS OF GAIN AND PROFITS FROM STOCK OPTIONS(ESOP)/OTHER FORMSOF "
                               "EMPLOYEE SHARE OWNERSHIP(ESOW) PLANS FOR THE YEAR ENDED") +
                    QStringLiteral(" 31 DEC ") + context.yearText())),
            9, true),
      small(wrapped(labelItem(
                QStringLiteral("instruction"), QRectF(0, 10.5, kWidth, 7),
                options.form8e
                    ? QStringLiteral(
                          "The Information printed on this statement is NOT REQUIRED to be "
                          "reported in your tax form.It will be automatically included in your "
                          "Income Tax notice of Assesment. This statement is for your retention.")
                    : QStringLiteral("Fill in this form and give it to your employee / submit to "
                                     "IRAS ( if required) - see paragraph 2 of the explanatory "
                                     "notes) by 1 Mar ") +
                          context.assessmentYear() +
                          QStringLiteral(". Please read the explanatory notes when completing "
                                         "this form."))),
            8),
  };
  return b;
}

Band employeeHeader() {
  const Column& gains = column("EESOP");
  // From 190 to 241, thus 51 mm: the three columns (i) to (k) of 17 mm each.
  const double qualifying = column("GROSS_NQTE").x - gains.x;  // over (i) to (k)
  Band b;
  b.height = kHeadingTop + kHeadingHeight;
  Item taxRef =
      small(fieldItem(QStringLiteral("taxRef"), QRectF(62, 0, 60, 4.5), QStringLiteral("NEW_IC")),
            8, true);
  taxRef.font.underline = true;
  // Falls back to the income tax number when NEW_IC is empty or blank. The second number is taken
  // from the row directly, as the item itself is bound to NEW_IC.
  taxRef.onPrint = [](const PrintContext& ctx, ItemState& s) {
    if (s.text.trimmed().isEmpty() && ctx.row()) s.text = ctx.row()->text(u"INCOME_TAX_AC_NO");
  };
  Item name = small(
      fieldItem(QStringLiteral("empName"), QRectF(62, 4.5, 120, 4.5), QStringLiteral("EMP_NAME")),
      8, true);
  name.font.underline = true;
  b.items = {
      small(labelItem(QStringLiteral("taxRefTitle"), QRectF(0, 0, 62, 4.5),
                      QStringLiteral("Tax Ref.(NRIC/FIN) :")),
            8),
      taxRef,
      small(labelItem(QStringLiteral("empNameTitle"), QRectF(0, 4.5, 62, 4.5),
                      QStringLiteral("Full Name of employee as per NRIC/FIN:")),
            8),
      name,
      rectItem(QStringLiteral("gainsBox"), QRectF(gains.x, 2, kWidth - gains.x, 3.5)),
      centred(
          small(labelItem(QStringLiteral("gainsTitle"), QRectF(gains.x, 2, kWidth - gains.x, 3.5),
                          QStringLiteral("Gains from ESOP / ESOW Plans")),
                6, true)),
      centred(small(wrapped(labelItem(QStringLiteral("qualifyingTitle"),
                                      QRectF(gains.x, 5.8, qualifying, kHeadingTop - 5.8),
                                      QStringLiteral("Gross Amount Qualifing for IncomeTax "
                                                     "Exemption under:-    "))),
                    5)),
  };
  // Each column gets a box, its letter in the top 3 mm and the heading text below. The text is
  // inset by half a millimetre at the sides and ends 0.3 mm above the bottom line: 3.3 + (23 -
  // 3.6) = 22.7 of 23.
  for (const Column& c : columns()) {
    b.items.push_back(
        rectItem(QStringLiteral("headingBox"), QRectF(c.x, kHeadingTop, c.width, kHeadingHeight)));
    b.items.push_back(centred(
        small(labelItem(QStringLiteral("letter"), QRectF(c.x, kHeadingTop + 0.3, c.width, 3),
                        QString::fromLatin1(c.letter)),
              6, true)));
    b.items.push_back(centred(small(
        wrapped(labelItem(QStringLiteral("heading"),
                          QRectF(c.x + 0.5, kHeadingTop + 3.3, c.width - 1, kHeadingHeight - 3.6),
                          c.heading.join(u'\n'))),
        5.5)));
  }
  return b;
}

Band sectionHeader() {
  // The title and the captions of the open columns share one line: the title ends well before
  // the first column that may be hatched.
  Band b;
  b.height = 4.5;
  Item title = small(fieldItem(QStringLiteral("sectionTitle"),
                               QRectF(0, 0.5, column("MKT_VAL_SOG").x, 4), QStringLiteral("TYPE")),
                     7, true);
  // The item is bound to TYPE, but the hook replaces the stored code with the section's title, or
  // with nothing for an unknown type.
  title.onPrint = [](const PrintContext& ctx, ItemState& s) {
    const Section* section = sectionOf(ctx);
    s.text = section ? section->title : QString();
  };
  b.items.push_back(title);
  // Places one caption over a column; the member pointer says which of the section's three
  // formulas to print. The hook captures the field and the member pointer by value because it runs
  // after this function has returned.
  auto caption = [&](const char* field, QString Section::*text) {
    const Column& c = column(field);
    Item item =
        centred(small(labelItem(QStringLiteral("caption"), QRectF(c.x, 1, c.width, 3.5), {}), 6));
    item.onPrint = [field, text](const PrintContext& ctx, ItemState& s) {
      const Section* section = sectionOf(ctx);
      // The test for a section is needed besides opensIn, which answers true for (l) and (m) even
      // without one.
      s.visible = section && opensIn(section, field);
      if (section) s.text = section->*text;
    };
    b.items.push_back(item);
  };
  // All three columns are given the same openCaption, and the hook lets it appear over the
  // section's own column only. In section C that is (j); in section A none of the three shows.
  for (const char* f : {"EESOP", "CSOP", "ERIS"}) caption(f, &Section::openCaption);
  caption("GROSS_NQTE", &Section::notQualifyingCaption);
  caption("GROSS_SOG", &Section::grossCaption);
  // Where a column is closed, the hatching takes the place of the caption on the heading line too,
  // so it runs on into the detail rows below.
  for (const Column& c : columns())
    if (hatchable(c.field)) {
      Item hatch = hatchItem(QStringLiteral("hatch"), QRectF(c.x, 0.5, c.width, 4));
      hatch.onPrint = onlyWhereHatched(c.field);
      b.items.push_back(hatch);
    }
  return b;
}

Band detail() {
  Band b;
  b.height = kRow;
  for (const Column& c : columns()) {
    const QString field = QString::fromLatin1(c.field);
    // A long company name or UEN takes the row's second line; the others sit in its middle.
    Item item = wrapped(
        small(fieldItem(field, QRectF(c.x + 0.5, 0.3, c.width - 1, kRow - 0.6), field, c.format),
              kRowPoints));
    // The table has no alignment of its own: a '#' in the format marks a number, as in (e) to (m),
    // and texts and dates go to the left.
    item.align = Qt::AlignVCenter | (c.format.contains(u'#') ? Qt::AlignRight : Qt::AlignLeft);
    if (field == QLatin1String("DATE_SOG") || field == QLatin1String("DATE_ESO")) {
      // Read as a date whatever the engine keeps it as (SQLite keeps text).
      item.onPrint = [field, format = c.format](const PrintContext& ctx, ItemState& s) {
        if (ctx.row()) s.text = formatDate(ctx.row()->date(field), format);
      };
    } else if (field == QLatin1String("RCB_NO") || field == QLatin1String("COMPY_NAME")) {
      // An empty slot of the page names no company.
      item.onPrint = [](const PrintContext& ctx, ItemState& s) {
        // Zero shares acquired is the sign of an unused slot. The row still prints with its cell
        // borders, so the section keeps its height on the form.
        if (ctx.row() && ctx.row()->money(u"NUM_SHARE_ACQ").isZero()) s.text.clear();
      };
    } else if (hatchable(c.field)) {
      // An item has a single onPrint hook, hence the chain of else-ifs: the date columns, the
      // company columns and the hatchable ones must not overlap, or one rule would be lost.
      item.onPrint = onlyWhereOpen(c.field);
      Item hatch = hatchItem(QStringLiteral("hatch"), QRectF(c.x, 0, c.width, kRow));
      hatch.onPrint = onlyWhereHatched(c.field);
      b.items.push_back(hatch);
    }
    b.items.push_back(item);
    // The border takes the full width of the column while the text is inset by half a millimetre
    // on each side, so that it does not touch the lines.
    b.items.push_back(rectItem(QStringLiteral("cell"), QRectF(c.x, 0, c.width, kRow)));
  }
  return b;
}

Band sectionFooter() {
  Band b;
  b.height = 4.5;
  Item title = small(fieldItem(QStringLiteral("sectionTotalTitle"),
                               QRectF(0, 0.5, column("EESOP").x, 4), QStringLiteral("TYPE")),
                     7, true);
  title.onPrint = [](const PrintContext& ctx, ItemState& s) {
    const Section* section = sectionOf(ctx);
    s.text = section ? section->total : QString();
  };
  b.items.push_back(title);
  // The totals of (i) to (k) appear in the section that opens the column, those of (l) and (m) in
  // every section. There is no hatching in this band; a closed column is left blank.
  for (const char* f : {"EESOP", "CSOP", "ERIS", "GROSS_NQTE", "GROSS_SOG"}) {
    const Column& c = column(f);
    Item total = rightAligned(
        small(sumItem(QStringLiteral("sectionTotal"), QRectF(c.x + 0.5, 0.5, c.width - 1, 4),
                      sumName("section", f), kAmount),
              kRowPoints, true));
    if (hatchable(f)) total.onPrint = onlyWhereOpen(f);
    b.items.push_back(total);
  }
  return b;
}

// Everything taken from `year` is copied into the labels as they are built, so the caller's
// parameters need not outlive the call. The pointers below are null for a missing row, which
// textOf turns into an empty text.
Band employeeFooter(const session::YearContext& context, const YearParameters& year) {
  const data::Row* employer = year.employer();
  const data::Row* company = year.company ? &*year.company : nullptr;
  const data::Row* params = year.params ? &*year.params : nullptr;
  Band b;
  // The last line starts at 43.5 mm and is 3 mm high, so it ends at 46.5, just inside the band.
  b.height = 47;
  const Column& m = column("GROSS_SOG");
  // One line of text at a given place, always 3 mm high. The y values in the list below are fixed
  // by hand, so a note that wraps further than its box allows does not push the next one down.
  auto line = [](const char* name, double x, double y, double w, const QString& text,
                 double points = 6, bool bold = false) {
    return small(wrapped(labelItem(QString::fromLatin1(name), QRectF(x, y, w, 3), text)), points,
                 bold);
  };
  b.items = {
      line("sectionETitle", 0, 1, 250,
           QStringLiteral("SECTION E : TOTAL GROSS AMOUNT OF ESOP/ESW GAINS(I+ II + III + IV)   "
                          "(THIS AMOUNT IS TO BE REFLECTED IN ITEM d(8) OF FORM IR8A)"),
           7, true),
      rightAligned(small(sumItem(QStringLiteral("sectionE"), QRectF(m.x + 0.5, 1, m.width - 1, 4),
                                 QStringLiteral("employeeGross"), kAmount),
                         7, true)),
      line("note", 0, 5.5, kWidth,
           QStringLiteral("*EIRS (SMEs) - This is only applicable to gains derived from the "
                          "exercise of ESOP granted on after 1 June 2000/ restricted ESOW granted "
                          "on after 1 Jan 2002 by a qualifying company under ERIS (SME)#")),
      line("note", 0, 8.1, kWidth,
           QStringLiteral("** ERIS ( All CORPORATIONs) - This is only applicable to gains derived "
                          "from the exercise of ESOP granted on or after 1 April 2001/ restricted "
                          "ESOW granted on or after 1 Jan 2002 by a qualifying company under ERIS "
                          "(ALL CORPORATIONS) #")),
      line("note", 0, 10.7, kWidth,
           QStringLiteral("*** ERIS (START-UPs) - This is only applicable to gains derived from "
                          "the exercise of ESOP / restricted ESOW granted on or after 16 Feb 2008 "
                          "to 15 Feb 2013 and within 3 years' of the qualifting company "
                          "incorporation.#")),
      line("note", 0, 13.3, kWidth,
           QStringLiteral("**** Including any amount of discount enjoyed by an employee on ESOP / "
                          "ESOW Plan.#")),
      line("note", 0, 15.9, kWidth,
           QStringLiteral("#See paragraph 4 of the Explanatory Notes of Appendix 8B")),
      line("declaration", 0, 19, 60, QStringLiteral("DECLARATION"), 8, true),
      line("certificate", 0, 23, kWidth,
           QStringLiteral("We certify that on the date of grant of ESOP / ESOW plan, all the "
                          "conditions (with reference to each respective scheme) stated in "
                          "paragraph 4 and 5 of the Explanatory notes has been met."),
           7),
      line("employerRef", 0, 27, 140,
           QStringLiteral("Tax Ref. (Company Registration No.) : ") + textOf(employer, "CO_REG"),
           7),
      line("employerName", 145, 27, 140,
           QStringLiteral("Name of Employer : ") + textOf(employer, "COMPANY"), 7),
      line("incorporation", 0, 31, 140,
           QStringLiteral("Date of Incorporation ( For ERIS (Start-ups only)) :") +
               dateText(year.params, "ERIS_DATE"),
           7),
      line("authorised", 0, 35, 140,
           QStringLiteral("Name & Signature of authorised person making the declaration : ") +
               textOf(params, "AUTHORISED_PERSON"),
           7),
      small(
          labelItem(QStringLiteral("dateTitle"), QRectF(145, 35, 12, 3), QStringLiteral("Date : ")),
          7),
      small(systemItem(QStringLiteral("printDate"), QRectF(157, 35, 30, 3), SystemValue::PrintDate,
                       QStringLiteral("DD/MM/YYYY")),
            7),
      line("designation", 0, 39, 140,
           QStringLiteral("Designation :") + textOf(params, "DESIGNATION"), 7),
      line("tel", 145, 39, 100, QStringLiteral("Tel :") + textOf(company, "CTEL_NO"), 7),
      line("formCode", 0, 43.5, 60,
           QStringLiteral("App8B (1/") + context.assessmentYear() + QStringLiteral(")"), 7),
  };
  // Built apart from the list because line() can set the size and bold but not italics.
  Item penalty = line("penalty", 60, 43.5, 200,
                      QStringLiteral("There are penalties for failing to give a return or "
                                     "furnishing an incorrect or late return.    "),
                      7, true);
  penalty.font.italic = true;
  b.items.push_back(penalty);
  return b;
}

}  // namespace

// Any type other than B, C or D gets the wording of section A. The duplicate query returns the
// four section types alone, so no other type reaches this from there.
QString appendix8b_messages::duplicate(const QString& empNo, const QString& section) {
  QString which = QStringLiteral("A (EEBR)");
  if (section == kSectionB) which = QStringLiteral("B (ERIS)");
  if (section == kSectionC) which = QStringLiteral("C (ERIS)");
  if (section == kSectionD) which = QStringLiteral("D (ERIS)");
  return QStringLiteral("Employee No ") + empNo + QStringLiteral(" Section ") + which +
         QStringLiteral(
             " - Duplicate sub-record exists. Please combine the same transaction in one record.");
}

// Lists the user's employees whether or not they have APPD8B rows, in order of number. It applies
// the same user and employee conditions as the report, so the two agree on who may be seen.
Result<std::vector<std::pair<QString, QString>>> appendix8bEmployees(
    const data::Database& db, const session::YearContext& context) {
  data::Params params{{QStringLiteral("USERID"), context.user}};
  const QString sql = QStringLiteral(
                          "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME FROM EMPLOYEE, EMPSERV WHERE "
                          "EMPLOYEE.EMP_NO = EMPSERV.EMP_NO AND EMPSERV.USERID = :USERID") +
                      context.employeeCondition().appendTo(db.dialect(), params) +
                      QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO");
  std::vector<std::pair<QString, QString>> out;
  Status s = db.forEach(sql, params, [&](const data::Row& r) {
    out.emplace_back(r.text(u"EMP_NO"), r.text(u"EMP_NAME"));
    return true;
  });
  if (!s) return s.error();
  return out;
}

Result<QStringList> checkAppendix8bDuplicates(data::Database& db,
                                              const session::YearContext& context,
                                              const Appendix8bOptions& options) {
  // Filled by reportFromWhere for the inner query and then used for the whole statement; the :YEAR
  // of the outer query relies on the value bound there.
  data::Params params;
  const QString employees = QStringLiteral("SELECT EMPLOYEE.EMP_NO") +
                            reportFromWhere(db, context, options.fromEmp, options.toEmp, params);
  // One grouping over the four sections: TYPE is part of the key, so a group never mixes them.
  const QString type = data::Dialect::quote("TYPE");
  // Rows are duplicates when all the grouped columns agree; the page number is not among them, so
  // the same grant entered on page 1 and again on page 2 is found with a count of 2. The amounts
  // worked out for (i) to (m) are not compared. Rows without shares are skipped, or the empty
  // slots would match one another. The three-argument arg() fills its places in one pass, so
  // percent signs within the inner query are not replaced.
  const QString sql =
      QStringLiteral(
          "SELECT D.EMP_NO, D.%1 FROM APPD8B D WHERE D.%2 = :YEAR AND D.NUM_SHARE_ACQ <> 0 AND "
          "D.GRPID BETWEEN 1 AND 9999 AND D.%1 IN ('A_ESOP', 'B_EESOP', 'C_CSOP', 'D_ERIS') AND "
          "D.EMP_NO IN (%3) GROUP BY D.EMP_NO, D.SHARE_TYPE, D.COMPY_NAME, D.RCB_NO, D.PRICE_SO, "
          "D.MKT_VAL_ESO, D.MKT_VAL_SOG, D.DATE_ESO, D.DATE_SOG, D.NUM_SHARE_ACQ, D.%1 HAVING "
          "COUNT(*) > 1 ORDER BY D.EMP_NO, D.%1")
          .arg(type, data::Dialect::quote("YEAR"), employees);
  QStringList messages;
  Status s = db.forEach(sql, params, [&](const data::Row& r) {
    // The number is trimmed so that padding from the database neither shows in the message nor
    // makes two equal messages look different.
    const QString message =
        appendix8b_messages::duplicate(r.text(u"EMP_NO").trimmed(), r.text(u"TYPE"));
    // Two groups of one employee and section say the same thing once.
    if (!messages.contains(message)) messages << message;
    return true;
  });
  if (!s) return s.error();
  if (messages.isEmpty()) return messages;
  // The commit is reached only when every insert has succeeded, so a failure part way does not
  // leave a partial list committed. Messages the user already has in ERRORLOG are not removed
  // here.
  data::Transaction tx(db);
  if (Status b = tx.begin(); !b) return b.error();
  for (const QString& m : messages) {
    auto r = db.exec(QStringLiteral("INSERT INTO ERRORLOG (USERID, MSG) VALUES (:USERID, :MSG)"),
                     {{QStringLiteral("USERID"), context.user}, {QStringLiteral("MSG"), m}});
    if (!r) return r.error();
  }
  if (Status c = tx.commit(); !c) return c.error();
  return messages;
}

// Prints the user's messages once: they are read into memory first and then deleted, so the
// listing does not depend on the table any more and a second call starts from an empty log. If the
// read fails nothing is deleted, and if the delete fails the error is returned in place of the
// listing.
Result<ReportRun> appendix8bErrorListing(data::Database& db, const session::YearContext& context) {
  const data::Params user{{QStringLiteral("USERID"), context.user}};
  auto rows = db.select(
      QStringLiteral("SELECT USERID, MSG FROM ERRORLOG WHERE USERID = :USERID ORDER BY ID"), user);
  if (!rows) return rows.error();
  auto gone = db.exec(QStringLiteral("DELETE FROM ERRORLOG WHERE USERID = :USERID"), user);
  if (!gone) return gone.error();
  LayoutOptions options;
  options.printDate = context.printDate;
  // The function at the end builds the layout again for the paper chosen later; the rows stay the
  // same.
  return ReportRun{errorListingReport(QPageSize::A4, appendix8b_messages::kListingTitle),
                   std::make_shared<RowsSource>(std::move(*rows)), options,
                   [](const PageSetup& page) {
                     return errorListingReport(page.paper, appendix8b_messages::kListingTitle);
                   }};
}

Result<Report> appendix8bReport(const data::Database& db, const session::YearContext& context,
                                const Appendix8bOptions& options) {
  auto year = loadYearParameters(db, context);
  if (!year) return year.error();
  Report r;
  r.name = options.form8e ? QStringLiteral("Appendix 8E") : QStringLiteral("Appendix 8B");
  r.page.orientation = QPageLayout::Landscape;
  // On a sheet of 297 by 210 mm these leave 289.38 by 204.92 mm. A full page takes 17.5 for the
  // page header, 32 for the employee header, 4 x (4.5 + 3 x 5.8 + 4.5) = 105.6 for the sections
  // and 47 for the footer, 202.1 in all. Less than 3 mm is left, so a higher band or row would
  // push the footer to another sheet.
  r.page.margins = QMarginsF(5.08, 2.54, 2.54, 2.54);
  r.pageHeader = pageHeader(context, options);
  r.detail = detail();

  // Each page of an employee's records is a form of its own: a new page whenever the page
  // number or the employee changes.
  Group page;
  page.name = QStringLiteral("page");
  // The separator keeps the two parts apart: without it employee 1 with page 11 and employee 11
  // with page 1 would both give "111" and share a form.
  page.key = [](const data::Row& row) {
    return row.text(u"EMP_NO") + QLatin1Char('\x1f') + row.text(u"GRPID");
  };
  page.newPage = true;
  page.header.height = 0.01;  // a header, however thin, is what starts the page
  Group employee;
  employee.name = QStringLiteral("employee");
  employee.keyField = QStringLiteral("EMP_NO");
  employee.header = employeeHeader();
  employee.footer = employeeFooter(context, *year);
  Group section;
  section.name = QStringLiteral("section");
  section.keyField = QStringLiteral("TYPE");
  section.header = sectionHeader();
  section.footer = sectionFooter();
  // From the outermost to the innermost. The numbers at the end of the sums below are positions in
  // this list, counted from 0: 1 is the employee and 2 the section. Reordering the groups means
  // changing those numbers as well.
  r.groups = {page, employee, section};
  for (const char* f : {"EESOP", "CSOP", "ERIS", "GROSS_NQTE", "GROSS_SOG"})
    r.sums.push_back({sumName("section", f), QString::fromLatin1(f), {}, Sum::Reset::Group, 2});
  // The figure of Section E: it adds up column (m) over the four sections, starting again with the
  // employee group and not with each section.
  r.sums.push_back(
      {QStringLiteral("employeeGross"), QStringLiteral("GROSS_SOG"), {}, Sum::Reset::Group, 1});
  return r;
}

Result<ReportRun> appendix8bRun(const data::Database& db, const session::YearContext& context,
                                const Appendix8bOptions& options) {
  auto report = appendix8bReport(db, context, options);
  if (!report) return report.error();
  data::Params params;
  // Has to come before the source is made, because building the text is what fills `params`.
  const QString sql =
      reportSelect(db, context, options.fromEmp, options.toEmp, options.byName, params);
  LayoutOptions layout;
  layout.printDate = context.printDate;
  return ReportRun{std::move(*report), std::make_shared<QuerySource>(db, sql, params), layout};
}

Result<ERunResult> runEAppendix8b(data::Database& db, const session::YearContext& context,
                                  const QString& fromEmp, const QString& toEmp,
                                  Progress& progress) {
  // The right to change, the font and the report itself are settled first, so that a failure in
  // any of them ends the run before a document is stored.
  if (Status s = session::requireChangeRight(context, QStringLiteral("the Appendix 8B documents"));
      !s)
    return s.error();
  if (Status s = ensureReportFont(); !s) return s.error();
  auto report = appendix8bReport(db, context, Appendix8bOptions{});
  if (!report) return report.error();
  // Only the employees with rows get a document; their rows are read a slice at a time.
  data::Params params;
  // Sorted by number because the slices are later read as ranges: a slice's first and last
  // employee enclose just its own members only if the list is in order.
  const QString sql = QStringLiteral("SELECT DISTINCT APPD8B.EMP_NO") +
                      reportFromWhere(db, context, fromEmp, toEmp, params) +
                      QStringLiteral(" ORDER BY APPD8B.EMP_NO");
  QStringList employees;
  Status listed = db.forEach(sql, params, [&](const data::Row& r) {
    employees << r.text(u"EMP_NO");
    return true;
  });
  if (!listed) return listed.error();
  // Taken once for the whole run, so all its documents carry the same date and time.
  const LayoutOptions layout{context.printDate, QTime::currentTime()};
  // Lays out one employee's rows and returns the PDF bytes, or the layout's error. The report is
  // built once and serves every document. It and the layout are captured by reference, so the
  // renderer must not be kept beyond this function.
  const EDocumentRenderer render = [&](const EDocumentJob& job) -> Result<QByteArray> {
    auto doc = layoutReport(*report, RowsSource(job.rows), layout);
    if (!doc) return doc.error();
    return pdfBytes(*doc);
  };
  return storeEDocumentsInSlices(
      db, context, e_form::kAppendix8b, QStringLiteral("Appendix 8B"), employees, kESlice,
      [&](const QStringList& slice) -> Result<ESlice> {
        // The slice's bounds as stored, so that the range takes in exactly its employees.
        data::Params sliceParams;
        // Ordered by number and not by name, in step with the employee list. The slice needs at
        // least one employee, since first() and last() may not be called on an empty list.
        auto jobs = jobsByEmployee(
            db, reportSelect(db, context, slice.first(), slice.last(), false, sliceParams),
            sliceParams);
        if (!jobs) return jobs.error();
        return ESlice{std::move(*jobs), render};
      },
      progress);
}

}  // namespace ye::reports
