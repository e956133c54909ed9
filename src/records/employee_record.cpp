/*
 * Opens, edits, checks and saves an employee's yearly Appendix 8A data in IRDX8A, held as two
 * rows: the main one and a second place of residence. Opening fills both rows from the table or
 * from defaults and keeps a copy of each; edits change the working rows, and the difference from
 * the copies decides what counts as touched and which columns an update writes. Saving
 * recalculates, runs checkPlace, stops on an error finding, and otherwise writes the main row and
 * a touched second place in one transaction before the copies are renewed. The other functions
 * list employees by the rows they have for the year, delete or re-check stored rows, and correct
 * items in IR8ATBL.
 */
#include "records/employee_record.h"

#include "base/dates.h"
#include "compute/residence.h"
#include "data/table_io.h"

namespace ye::records {

namespace m = emprec_messages;
using data::Dialect;

namespace {

const QString kTable = QStringLiteral("IRDX8A");

// Precondition: requireTable knows IRDX8A, as its result is unwrapped here on that assumption.
const data::Table& table() { return **data::requireTable(kTable); }

// Null when the table has no such column; set and setText turn that into an error before they
// touch the row.
const data::Column* columnOf(const QString& name) {
  return data::findColumn(table(), name.toStdString());
}

// The columns that identify a row. Edits refuse them, and an update uses them in its WHERE clause,
// not in its SET list.
bool isKey(const QString& column) {
  return column == QLatin1String("EMPCODE") || column == QLatin1String("YEAR") ||
         column == QLatin1String("REC_ID") || column == QLatin1String("REC_COUNT_ID");
}

// Two values of a column as the user sees them: an empty amount is 0, an empty text is "".
bool same(const data::Column& c, const QVariant& a, const QVariant& b) {
  // A null or absent QVariant converts to 0, false, an invalid date or an empty string. So a NULL
  // column and its zero form count as equal, and an update leaves the stored NULL alone.
  switch (c.type) {
    case data::ColType::Money:
    case data::ColType::Real:
      return Money::fromDouble(a.toDouble()) == Money::fromDouble(b.toDouble());
    case data::ColType::Integer:
    case data::ColType::Short:
      return a.toLongLong() == b.toLongLong();
    case data::ColType::Logical:
      return a.toBool() == b.toBool();
    case data::ColType::Date:
      return a.toDate() == b.toDate();
    default:
      return a.toString() == b.toString();
  }
}

// An absent or NULL column reads as zero, so the checks below need no null test of their own.
Money moneyOf(const QVariantMap& row, const char* column) {
  return Money::fromDouble(row.value(QString::fromLatin1(column)).toDouble());
}
QString textOf(const QVariantMap& row, const char* column) {
  return row.value(QString::fromLatin1(column)).toString();
}
QDate dateOf(const QVariantMap& row, const char* column) {
  return row.value(QString::fromLatin1(column)).toDate();
}

}  // namespace

// The starting main row for an employee with none stored: key REC_ID "O" with count 1, indicator
// columns at their first codes, and "NA" in the remark and description columns. Columns not named
// here stay absent from the map and read as zero or blank.
QVariantMap newMainRow(const QString& empNo, const QString& year) {
  QVariantMap row{{QStringLiteral("EMPCODE"), empNo},
                  {QStringLiteral("YEAR"), year},
                  {QStringLiteral("REC_ID"), QStringLiteral("O")},
                  {QStringLiteral("REC_COUNT_ID"), 1},
                  {QStringLiteral("RETRENCH_APPROVED"), QStringLiteral("N")},
                  {QStringLiteral("OTHER_CONTRIBUTE"), QStringLiteral("F")},
                  {QStringLiteral("S45"), QStringLiteral("N")},
                  {QStringLiteral("RECORD_INDICATOR"), QStringLiteral("F")},
                  {QStringLiteral("ID_TYPE"), QStringLiteral("F")},
                  {QStringLiteral("INCOME_TAX"), QStringLiteral("N")}};
  for (const char* c : {"GRATUITY_REMARK", "DETAIL_SHARE", "REMARK", "RETIRE_NAME",
                        "BENEFIT_REMARK", "LUMPSUM_DESC1", "LUMPSUM_DESC2", "TAX_REMARK"})
    row.insert(QString::fromLatin1(c), QStringLiteral("NA"));
  return row;
}

namespace {

// The starting second place holds nothing but its key, REC_ID "P" with count 2. It compares as
// untouched until another column is filled in, so the save skips an unused second place.
QVariantMap secondDefaults(const QString& empNo, const QString& year) {
  return {{QStringLiteral("EMPCODE"), empNo},
          {QStringLiteral("YEAR"), year},
          {QStringLiteral("REC_ID"), QStringLiteral("P")},
          {QStringLiteral("REC_COUNT_ID"), 2}};
}

bool inYear(const QDate& d, int year) { return d.isValid() && d.year() == year; }

}  // namespace

int daysOfYear(int year) { return isLeapYear(year) ? 366 : 365; }

// Gathers all findings instead of stopping at the first. Warnings let a save go on, errors stop
// it. The address, occupancy and furniture rules run for both places; home leave, overseas
// contributions, tax and hotel rules run for the main row alone.
Findings checkPlace(const QVariantMap& row, bool mainRow, const QString& pickedEmpNo, int year) {
  Findings out;
  const QString emp = textOf(row, "EMPCODE");
  auto warn = [&](const QString& text) {
    out.push_back({emp, Severity::Warning, m::employee(emp, text)});
  };
  auto error = [&](const QString& text) { out.push_back({emp, Severity::Error, text}); };
  const QString addr1 = textOf(row, "ADDR1");
  const bool addressGiven = !addr1.trimmed().isEmpty();
  const Money days = moneyOf(row, "NO_OF_DAY"), av = moneyOf(row, "AV/RENT_EMPLOYER");
  const QDate from = dateOf(row, "OCCP_FROM"), to = dateOf(row, "OCCP_TO");
  const QString furniture = textOf(row, "FURNITURE_INDICATOR").trimmed();

  if (mainRow) {
    if (emp != pickedEmpNo) error(m::unableToLocate(pickedEmpNo));
    const QString ohq = textOf(row, "QHQ_STATUS").trimmed();
    // A home cost or a passage without Y or N draws a warning. With Y or N set, the home cost must
    // not be zero, and where it is not, at least one of the three passages must be given. A blank
    // status with zero amounts passes.
    const bool ohqSet = ohq == QLatin1String("Y") || ohq == QLatin1String("N");
    const bool noPassages = moneyOf(row, "HOME_PASSAGE_SELF").isZero() &&
                            moneyOf(row, "HOME_PASSAGE_WIFE").isZero() &&
                            moneyOf(row, "HOME_PASSAGE_CHILD").isZero();
    const Money home = moneyOf(row, "COST_OF_HOME");
    if (!ohqSet && (!home.isZero() || !noPassages))
      warn(QStringLiteral(" OHQ status must be Yes or No !"));
    if (ohqSet && !home.isZero() && noPassages)
      warn(QStringLiteral(" Home Leave passage for self/wife/children cannot be zero !"));
    if (ohqSet && home.isZero()) warn(QStringLiteral(" Home Leave passage cannot be zero !"));
  }
  // This check and the next are counterparts: any residence figure needs a first address line, and
  // a first address line needs both dates and a day count.
  if ((!days.isZero() || !moneyOf(row, "RESIDENCE_VALUE").isZero() || !av.isZero()) &&
      !addressGiven)
    warn(QStringLiteral(" Address 1 cannot be blank !"));
  if (addressGiven && (!from.isValid() || !to.isValid() || days.isZero()))
    warn(QStringLiteral(" Occp From & Occp To & Day cannot be zero !"));
  if (from.isValid() || to.isValid()) {
    // An invalid date is in no year, so a period with only one end filled in is warned about here
    // as well.
    if (!inYear(from, year) || !inYear(to, year))
      warn(QStringLiteral(" Occp From & Occp To must be same basis year !"));
    if (from.isValid() && to.isValid() && to < from)
      warn(QStringLiteral(" Occp From Date cannot be greater than Occp To Date !"));
  }
  if (mainRow) {
    const QString overseas = textOf(row, "OVERSEA_CONTRIBUTE").trimmed();
    const QDate oFrom = dateOf(row, "OVERSEA_FROM"), oTo = dateOf(row, "OVERSEA_TO");
    if (!overseas.isEmpty() && (!oFrom.isValid() || !oTo.isValid()))
      warn(QStringLiteral(" Oversea From & To date must not be blank !"));
    // One overseas date is enough to require both within the year and an answer in
    // OVERSEA_CONTRIBUTE. The check above covers the opposite case, an answer without dates.
    if (oFrom.isValid() || oTo.isValid()) {
      if (!inYear(oFrom, year) || !inYear(oTo, year))
        warn(QStringLiteral(" Oversea From & To must be same basis year !"));
      if (oFrom.isValid() && oTo.isValid() && oTo < oFrom)
        warn(QStringLiteral(" Oversea From Date cannot be greater than Oversea To Date !"));
      if (overseas.isEmpty())
        warn(
            QStringLiteral(" Oversea Voluntary CPF contributions are obligatory by contract of "
                           "employment must be Yes or No !"));
    }
    if (!textOf(row, "FUND_DESC").trimmed().isEmpty() && moneyOf(row, "ACCRUED_1").isZero() &&
        moneyOf(row, "ACCRUED_2").isZero())
      warn(QStringLiteral(" Accured amount cannot be blank !"));
    const QDate approval = dateOf(row, "DIRECTOR_APPROVAL");
    if (approval.isValid() && approval.year() != year)
      warn(QStringLiteral(" Bonus Declaration Date must within ") + QString::number(year) +
           QStringLiteral(" !"));
    const QString tax = textOf(row, "INCOME_TAX").trimmed();
    // Code "P" needs the employer's amount and "H" the employee's. These are errors, not warnings,
    // so they hold up the save.
    if (tax == QLatin1String("P") && moneyOf(row, "INC_BORNE_ER").isZero())
      error(QStringLiteral(
          "zero amount of employment income for which tax is borne by employer not allowed!"));
    if (tax == QLatin1String("H") && moneyOf(row, "INC_BORNE_EE").isZero())
      error(
          QStringLiteral("zero Fixed Amount of income tax liability for which tax borne by "
                         "employee not allowed!"));
    if (moneyOf(row, "HOTEL_AMT") > moneyOf(row, "HOTEL_ACCOMMODATION"))
      error(
          QStringLiteral("Value in Hotel amount paid by the employee cannot larger than Actual "
                         "Hotel accommodation amount."));
  }
  // An annual value needs a furniture type and a sharer count, while a furniture rent needs the
  // type blank. A row with both a value and a rent therefore draws an error whichever way the type
  // is set.
  if (!av.isZero() && furniture.isEmpty())
    error(m::employee(
        emp, QStringLiteral(" Please select Furniture Type to Partially/Fully Furnished")));
  if (!av.isZero() && row.value(QStringLiteral("NO_OF_EMP_SHARE")).toLongLong() == 0)
    error(m::employee(
        emp, QStringLiteral(" Number of employee sharing the Quarter cannot be blank or zero")));
  const Money rent = moneyOf(row, "FURNITURE_RENT");
  if (!rent.isZero() && !furniture.isEmpty())
    error(m::employee(emp, QStringLiteral(" Please select Furniture Type to NA")));
  // The second place looks at the address as typed, blanks included.
  const bool landlordAddress = mainRow ? addressGiven : !addr1.isEmpty();
  // FURNITURE_VALUE is partly a computed figure, so the save calls calculate before this check; on
  // an earlier figure the check could give another answer.
  if (landlordAddress && moneyOf(row, "FURNITURE_VALUE").isZero() && rent.isZero())
    error(m::employee(
        emp, QStringLiteral(" Employer AV rent or Rent paid to landlord cannot be zero.")));
  return out;
}

// Loads the employee first, because the default rows are built from the stored EMP_NO. An unknown
// employee is a failure; a missing IRDX8A row is not, and gives a default row whose stored flag is
// not set, so the save will insert it.
Result<EmployeeRecord> EmployeeRecord::open(const data::Database& db,
                                            const session::YearContext& context,
                                            const QString& empNo) {
  EmployeeRecord r;
  r.m_year = context.year;
  const QString emp = empNo.trimmed();
  auto facts = db.selectOne(
      QStringLiteral("SELECT EMP_NO, EMP_NAME, ADDR1, ADDR2, ADDR3, POSTAL_CODE, HIRED_DATE, "
                     "LAST_PAYMENT_DATE, TERMINATION_DATE FROM EMPLOYEE WHERE EMP_NO = :EMP"),
      {{QStringLiteral("EMP"), emp}});
  if (!facts) return facts.error();
  if (!*facts) return fail(m::unableToLocate(emp));
  const data::Row& f = **facts;
  r.m_employee = {f.text(u"EMP_NO"),          f.text(u"EMP_NAME"),
                  f.text(u"ADDR1"),           f.text(u"ADDR2"),
                  f.text(u"ADDR3"),           f.text(u"POSTAL_CODE"),
                  f.date(u"HIRED_DATE"),      f.date(u"LAST_PAYMENT_DATE"),
                  f.date(u"TERMINATION_DATE")};

  const QString where = QStringLiteral("SELECT * FROM IRDX8A WHERE %1 = :YEAR AND EMPCODE = :EMP ")
                            .arg(Dialect::quote("YEAR"));
  const data::Params params{{QStringLiteral("YEAR"), context.yearText()},
                            {QStringLiteral("EMP"), emp}};
  // The NULL alternative lets a row without a count open as the main row. A second place must have
  // a count of exactly 2.
  const QString selections[2] = {
      where + QStringLiteral("AND (REC_COUNT_ID = 1 OR REC_COUNT_ID IS NULL) ORDER BY REC_ID"),
      where + QStringLiteral("AND REC_COUNT_ID = 2 ORDER BY REC_ID")};
  for (int i = 0; i < 2; ++i) {
    auto row = db.selectOne(selections[i], params);
    if (!row) return row.error();
    if (*row) {
      r.m_rows[i] = data::typedRow(table(), **row);
      r.m_stored[i] = true;
      // Kept for the WHERE clause of updatePlace. The count stays a QVariant so that NULL and 1
      // remain distinct.
      r.m_storedRecId[i] = r.m_rows[i].value(QStringLiteral("REC_ID")).toString();
      r.m_storedRecCount[i] = r.m_rows[i].value(QStringLiteral("REC_COUNT_ID"));
    } else {
      r.m_rows[i] = i == 0 ? newMainRow(r.m_employee.empNo, context.yearText())
                           : secondDefaults(r.m_employee.empNo, context.yearText());
    }
    // The baseline for isTouched, isChanged and revert, and for the column list of an update.
    // Default rows are copied too, so a new record does not count as changed until something is
    // edited.
    r.m_opened[i] = r.m_rows[i];
  }
  return r;
}

QVariant EmployeeRecord::value(Place place, const QString& column) const {
  return m_rows[index(place)].value(column);
}
QString EmployeeRecord::text(Place place, const QString& column) const {
  return value(place, column).toString();
}
Money EmployeeRecord::money(Place place, const QString& column) const {
  return Money::fromDouble(value(place, column).toDouble());
}

// Decides whether the save writes the second place. The sharer count is passed over, so a change
// to NO_OF_EMP_SHARE alone does not make a place touched, though isChanged reports it.
bool EmployeeRecord::isTouched(Place place) const {
  const QVariantMap& now = m_rows[index(place)];
  const QVariantMap& was = m_opened[index(place)];
  for (const data::Column& c : table().columns) {
    const QString name = QString::fromUtf8(c.name);
    if (isKey(name) || name == QLatin1String("NO_OF_EMP_SHARE")) continue;
    if (!same(c, now.value(name), was.value(name))) return true;
  }
  return false;
}

// Compares both places over the whole table, the sharer count included. Values that differ only as
// NULL and zero are not a change.
bool EmployeeRecord::isChanged() const {
  for (int i = 0; i < 2; ++i)
    for (const data::Column& c : table().columns) {
      const QString name = QString::fromUtf8(c.name);
      if (!same(c, m_rows[i].value(name), m_opened[i].value(name))) return true;
    }
  return false;
}

// Both end days count, hence the + 1: for 1 to 31 January daysTo gives 30, so the result is 31.
// With either date missing the day count stays as it was.
void EmployeeRecord::recountDays(Place place) {
  QVariantMap& row = m_rows[index(place)];
  const QDate from = dateOf(row, "OCCP_FROM"), to = dateOf(row, "OCCP_TO");
  if (!from.isValid() || !to.isValid()) return;
  // A period that ends before it starts has no days; the save warns about the dates.
  const qint64 days = qMax<qint64>(0, from.daysTo(to) + 1);
  row.insert(QStringLiteral("NO_OF_DAY"), static_cast<double>(days));
}

// Applies one edit together with its side effects, or returns an error and leaves the row as it
// was. The value goes in first and the rules then look at the whole row, so a refusal restores the
// copy, derived columns included.
Status EmployeeRecord::set(Place place, const QString& column, const QVariant& value) {
  const data::Column* c = columnOf(column);
  if (!c) return fail(QStringLiteral("The employee record has no field %1.").arg(column));
  if (isKey(column)) return fail(QStringLiteral("The field %1 is not edited.").arg(column));
  QVariantMap& row = m_rows[index(place)];
  // An equal value returns here and skips the side effects below. The contains test lets a first
  // explicit 0 or blank into a row that lacks the column, although it compares as equal.
  if (same(*c, row.value(column), value) && row.contains(column)) return {};
  const QVariantMap before = row;
  row.insert(column, value);
  const int d = days();
  if (column == QLatin1String("OCCP_FROM") || column == QLatin1String("OCCP_TO")) {
    recountDays(place);
    // With a limit of 365, a period from 1 January to 1 January of the next year counts 366 days
    // and is refused. The restored row has the former date and the former day count.
    if (moneyOf(row, "NO_OF_DAY") > Money::fromDollars(d)) {
      row = before;
      return fail(m::noOfDay(d));
    }
  } else if (column == QLatin1String("NO_OF_DAY")) {
    const Money days = moneyOf(row, "NO_OF_DAY");
    if (days > Money::fromDollars(d)) {
      row = before;
      return fail(m::noOfDay(d));
    }
    if (days < Money()) {
      row = before;
      return fail(m::kNegativeDays);
    }
  } else if (column == QLatin1String("NO_OF_EMP_SHARE")) {
    if (value.toLongLong() < 0) {
      row = before;
      return fail(QStringLiteral("Number of employee sharing the Quarter cannot be negative."));
    }
  } else if (column == QLatin1String("AV/RENT_EMPLOYER")) {
    // Annual value and furniture rent exclude each other: a positive value sets the type to "P"
    // and clears the rent, any other value clears the furniture value and the type. The inserts go
    // straight to the row and not through set, so they do not start one another's rules.
    if (moneyOf(row, "AV/RENT_EMPLOYER") > Money()) {
      row.insert(QStringLiteral("FURNITURE_INDICATOR"), QStringLiteral("P"));
      row.insert(QStringLiteral("FURNITURE_RENT"), 0.0);
    } else {
      row.insert(QStringLiteral("FURNITURE_VALUE"), 0.0);
      row.insert(QStringLiteral("FURNITURE_INDICATOR"), QString());
    }
  } else if (column == QLatin1String("FURNITURE_INDICATOR")) {
    // Blanking the type takes the annual value with it, since checkPlace refuses a value that has
    // no furniture type.
    if (value.toString().trimmed().isEmpty()) {
      row.insert(QStringLiteral("AV/RENT_EMPLOYER"), 0.0);
      row.insert(QStringLiteral("FURNITURE_VALUE"), 0.0);
    }
  }
  return {};
}

// Turns typed text into the column's own type and hands it to set, which applies the rules. Empty
// input means 0 for numbers and a null value for dates. Text that cannot be converted fails before
// set is called, so the row is not touched.
Status EmployeeRecord::setText(Place place, const QString& column, const QString& typed) {
  const data::Column* c = columnOf(column);
  if (!c) return fail(QStringLiteral("The employee record has no field %1.").arg(column));
  const QString t = typed.trimmed();
  switch (c->type) {
    case data::ColType::Money:
    case data::ColType::Real: {
      QString plain = t;
      // Commas are taken as thousands separators and dropped wherever they stand: "12,500.50" is
      // parsed as 12500.50.
      plain.remove(QLatin1Char(','));
      if (plain.isEmpty()) return set(place, column, 0.0);
      const auto amount = Money::parse(plain.toStdString());
      if (!amount) return fail(QStringLiteral("%1 is not an amount.").arg(typed));
      return set(place, column, data::stored(*amount));
    }
    case data::ColType::Integer:
    case data::ColType::Short: {
      if (t.isEmpty()) return set(place, column, 0);
      bool ok = false;
      const qlonglong n = t.toLongLong(&ok);
      if (!ok) return fail(QStringLiteral("%1 is not a whole number.").arg(typed));
      return set(place, column, n);
    }
    case data::ColType::Date: {
      if (t.isEmpty()) return set(place, column, QVariant());
      const QDate d = parseDate(t);
      if (!d.isValid()) return fail(QStringLiteral("%1 is not a date (DD/MM/YYYY).").arg(typed));
      return set(place, column, d);
    }
    case data::ColType::Logical:
      // Only a capital T means true; other text, empty included, means false.
      return set(place, column, t == QLatin1String("T"));
    default:
      // Plain text keeps its outer blanks, so the width is measured on the text as typed and not
      // on the trimmed copy. A width of 0 sets no limit.
      if (c->width > 0 && typed.size() > c->width)
        return fail(QStringLiteral("%1 holds at most %2 characters.").arg(column).arg(c->width));
      return set(place, column, typed);
  }
}

// Ticking fills in the employee's address, one sharer and the part of the year he was employed.
// Unticking blanks the same columns, including an address or dates typed by hand. Both write
// directly to the row, past the checks in set.
void EmployeeRecord::setAddressFromEmployee(Place place, bool on) {
  // Without an employee there is nothing to copy.
  if (m_employee.empNo.isEmpty()) on = false;
  m_addressTicked[index(place)] = on;
  QVariantMap& row = m_rows[index(place)];
  if (on) {
    const QDate start(m_year, 1, 1), end(m_year, 12, 31);
    row.insert(QStringLiteral("ADDR1"), m_employee.addr1);
    row.insert(QStringLiteral("ADDR2"), m_employee.addr2);
    row.insert(QStringLiteral("ADDR3"), m_employee.addr3);
    row.insert(QStringLiteral("POSTAL"), m_employee.postal);
    row.insert(QStringLiteral("NO_OF_EMP_SHARE"), 1);
    // Only a date inside the year narrows the period. Hired on 15 March and not leaving gives 15
    // March to 31 December, 292 days; hired in an earlier year gives the whole year from 1
    // January.
    const bool hiredInYear = inYear(m_employee.hired, m_year);
    const bool leftInYear = inYear(m_employee.terminated, m_year);
    row.insert(QStringLiteral("OCCP_FROM"), hiredInYear ? m_employee.hired : start);
    row.insert(QStringLiteral("OCCP_TO"), leftInYear ? m_employee.terminated : end);
    recountDays(place);
  } else {
    for (const char* c : {"ADDR1", "ADDR2", "ADDR3", "POSTAL"})
      row.insert(QString::fromLatin1(c), QString());
    row.insert(QStringLiteral("OCCP_FROM"), QVariant());
    row.insert(QStringLiteral("OCCP_TO"), QVariant());
    row.insert(QStringLiteral("NO_OF_DAY"), 0.0);
    row.insert(QStringLiteral("NO_OF_EMP_SHARE"), 0);
  }
}

// Works out the residence and furniture values from the place's current figures and puts them in
// the row. With OVERWRITE set both stay as they are. Edits through set do not call this; the save
// does, ahead of its checks.
void EmployeeRecord::calculate(Place place) {
  QVariantMap& row = m_rows[index(place)];
  if (row.value(QStringLiteral("OVERWRITE")).toBool()) return;
  compute::Residence r;
  r.annualValue = moneyOf(row, "AV/RENT_EMPLOYER");
  r.daysOccupied = moneyOf(row, "NO_OF_DAY");
  r.sharers = static_cast<int>(row.value(QStringLiteral("NO_OF_EMP_SHARE")).toLongLong());
  r.furniture = textOf(row, "FURNITURE_INDICATOR").trimmed();
  r.furnitureRent = moneyOf(row, "FURNITURE_RENT");
  r.paidByEmployee = moneyOf(row, "AV/RENT_EMPLOYEE");
  r.paidByEmployee1 = moneyOf(row, "AVRENT_EMPLOYEE1");
  const compute::ResidenceValue v = compute::residenceValue(r, days());
  // The furniture value is the computed one only for a shared residence; a furniture rent
  // leaves what the user has.
  if (r.annualValue > Money() && r.sharers > 0)
    row.insert(QStringLiteral("FURNITURE_VALUE"), data::stored(v.furniture));
  row.insert(QStringLiteral("RESIDENCE_VALUE"), data::stored(v.residence));
}

// Goes back to the rows as opened or, after a save, as last saved, because markSaved moves the
// baseline. The address ticks are cleared rather than restored.
void EmployeeRecord::revert() {
  for (int i = 0; i < 2; ++i) {
    m_rows[i] = m_opened[i];
    m_addressTicked[i] = false;
  }
}

// Makes the present rows the new baseline. It belongs after a successful commit; any earlier,
// unsaved edits would no longer show as changes.
void EmployeeRecord::markSaved() {
  for (int i = 0; i < 2; ++i) m_opened[i] = m_rows[i];
}

namespace {

// The place's changes since it was opened, to its stored row; a row stored before is found by
// the key it was read with (an older main row has no count).
Status updatePlace(data::Database& db, const EmployeeRecord& record, Place place,
                   const QVariantMap& opened) {
  const QVariantMap& row = record.row(place);
  data::Params params;
  QStringList sets;
  int n = 0;
  for (const data::Column& c : table().columns) {
    const QString name = QString::fromUtf8(c.name);
    // Unchanged columns stay out of the statement, so a value written to them by someone else in
    // the meantime is not overwritten.
    if (isKey(name) || same(c, row.value(name), opened.value(name))) continue;
    auto v = data::toStorage(c, row.value(name));
    if (!v) return fail(QStringLiteral("%1: %2").arg(name, v.message()));
    // Parameters are numbered V0, V1 and so on because a column name such as AV/RENT_EMPLOYER
    // cannot serve as a parameter name. The number advances only for columns that are written.
    const QString p = QStringLiteral("V%1").arg(n++);
    params.insert(p, *v);
    sets << Dialect::quote(c.name) + QStringLiteral(" = :") + p;
  }
  // An UPDATE with an empty SET list is not valid SQL, so a row without changes counts as done.
  if (sets.isEmpty()) return {};
  params.insert(QStringLiteral("K_EMP"), record.employee().empNo);
  params.insert(QStringLiteral("K_YEAR"), QString::number(record.year()));
  params.insert(QStringLiteral("K_REC"), record.storedRecId(place));
  QString where = QStringLiteral(" WHERE EMPCODE = :K_EMP AND %1 = :K_YEAR AND REC_ID = :K_REC")
                      .arg(Dialect::quote("YEAR"));
  const QVariant count = record.storedRecCount(place);
  // In SQL an equals test does not match NULL, so a row read without a count needs its own
  // condition.
  if (count.isNull()) {
    where += QStringLiteral(" AND REC_COUNT_ID IS NULL");
  } else {
    where += QStringLiteral(" AND REC_COUNT_ID = :K_COUNT");
    params.insert(QStringLiteral("K_COUNT"), count.toLongLong());
  }
  auto changed = db.exec(
      QStringLiteral("UPDATE IRDX8A SET ") + sets.join(QStringLiteral(", ")) + where, params);
  if (!changed) return changed.error();
  if (*changed == 0)
    return fail(QStringLiteral("The record of employee# %1 was deleted meanwhile; nothing was "
                               "saved. Close the screen and open the record again.")
                    .arg(record.employee().empNo));
  return {};
}

// Unlike an update, this writes the whole row, key columns included; null values are left out of
// the insert.
Status insertPlace(data::Database& db, const EmployeeRecord& record, Place place) {
  QVariantMap values;
  const QVariantMap& row = record.row(place);
  for (auto it = row.constBegin(); it != row.constEnd(); ++it)
    if (!it.value().isNull()) values.insert(it.key(), it.value());
  return data::insertRow(db, kTable, values);
}

}  // namespace

// There are three ways out: an error when the right, the employee or the database fails; an
// outcome returned before anything is written when a check found an error; and a saved outcome,
// which may still carry warnings. Calculated figures stay in the record even when the save is
// refused.
Result<SaveOutcome> saveEmployeeRecord(data::Database& db, const session::YearContext& context,
                                       EmployeeRecord& record) {
  if (Status s = session::requireChangeRight(context, QStringLiteral("saving the employee record"));
      !s)
    return s.error();
  if (record.employee().empNo.isEmpty()) return fail(m::kSelectEmployee);
  record.calculate(Place::First);
  // Decided before the second place is calculated, so that it is written because of edits and not
  // because of a recomputed figure.
  const bool second = record.isTouched(Place::Second);
  if (second) record.calculate(Place::Second);

  SaveOutcome outcome;
  outcome.findings =
      checkPlace(record.row(Place::First), true, record.employee().empNo, record.year());
  if (second) {
    Findings more =
        checkPlace(record.row(Place::Second), false, record.employee().empNo, record.year());
    outcome.findings.insert(outcome.findings.end(), more.begin(), more.end());
  }
  if (hasError(outcome.findings)) return outcome;

  QVariantMap& main = record.editRow(Place::First);
  const QString tax = main.value(QStringLiteral("INCOME_TAX")).toString().trimmed();
  // An amount that does not belong to the chosen code is zeroed: with "H" the employer's amount
  // goes and the employee's stays, with "N" both go. This follows the checks, so a refused save
  // leaves the typed amounts in place.
  if (tax != QLatin1String("P")) main.insert(QStringLiteral("INC_BORNE_ER"), 0.0);
  if (tax != QLatin1String("H")) main.insert(QStringLiteral("INC_BORNE_EE"), 0.0);

  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  for (Place place : {Place::First, Place::Second}) {
    if (place == Place::Second && !second) continue;
    Status s = record.isStored(place) ? updatePlace(db, record, place, record.openedRow(place))
                                      : insertPlace(db, record, place);
    // The commit is reached only when each place has been written, so a failure at the second does
    // not commit the first by itself.
    if (!s) return s.error();
  }
  if (Status s = tx.commit(); !s) return s.error();
  // Marked after the commit, because the stored flag chooses between insert and update: set too
  // early, the next save would try to update a row that was not there.
  for (Place place : {Place::First, Place::Second})
    if (place == Place::First || second) record.setStored(place);
  record.markSaved();
  outcome.saved = true;
  outcome.places = second ? 2 : 1;
  return outcome;
}

// Sets the descriptions of items G-1 and E-3 and adds D-5 when it is absent, in one transaction.
// It can be run again: the same texts are set once more and D-5 is inserted only at a count of 0.
// A missing G-1 or E-3 is neither added nor reported.
Status fixBenefitItems(data::Database& db) {
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s;
  const QString rename = QStringLiteral("UPDATE IR8ATBL SET %1 = :DESC WHERE CODE = :CODE")
                             .arg(Dialect::quote("DESC"));
  for (const auto& [code, desc] :
       {std::pair{"G-1", "Swimming Pool"}, {"E-3", "surveillance system"}})
    if (auto r = db.exec(rename, {{QStringLiteral("DESC"), QString::fromLatin1(desc)},
                                  {QStringLiteral("CODE"), QString::fromLatin1(code)}});
        !r)
      return r.error();
  auto found = db.selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM IR8ATBL WHERE CODE = :CODE"),
                            {{QStringLiteral("CODE"), QStringLiteral("D-5")}});
  if (!found) return found.error();
  if (!*found || (**found).integer(u"N") == 0)
    if (Status s = data::insertRow(db, QStringLiteral("IR8ATBL"),
                                   {{QStringLiteral("CODE"), QStringLiteral("D-5")},
                                    {QStringLiteral("ID"), 5},
                                    {QStringLiteral("DESC"), QStringLiteral("Air Purifier")},
                                    {QStringLiteral("RATE"), 10.0}});
        !s)
      return s;
  return tx.commit();
}

namespace {

enum class HasRecord { MainRecord, None, Any };

// The query behind the three lists below. It takes the employees tied to the session's user
// through EMPSERV, keeps those with or without rows of the year as asked, and adds the context's
// own employee condition.
Result<std::vector<BenefitListRow>> userEmployeeRows(const data::Database& db,
                                                     const session::YearContext& context,
                                                     HasRecord which, bool notLeftBefore) {
  data::Params params{{QStringLiteral("USERID"), context.user},
                      {QStringLiteral("YEAR"), context.yearText()}};
  QString sql = QStringLiteral(
      "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.PAY_GROUP, EMPLOYEE.DEPARTMENT_CODE, "
      "EMPLOYEE.LAST_PAYMENT_DATE, EMPLOYEE.HIRED_DATE, EMPLOYEE.TERMINATION_DATE, "
      "EMPLOYEE.ADDR1, EMPLOYEE.ADDR2, EMPLOYEE.ADDR3, EMPLOYEE.POSTAL_CODE "
      "FROM EMPLOYEE, EMPSERV WHERE EMPLOYEE.EMP_NO = EMPSERV.EMP_NO "
      "AND EMPSERV.USERID = :USERID");
  // One row an employee, whatever rows of the year he has.
  const QString records =
      QStringLiteral(
          "EXISTS (SELECT 1 FROM IRDX8A WHERE IRDX8A.EMPCODE = EMPLOYEE.EMP_NO AND "
          "IRDX8A.%1 = :YEAR")
          .arg(Dialect::quote("YEAR"));
  // The records text ends with its parenthesis still open. MainRecord puts the count condition
  // inside the subquery before closing it; the other cases close it at once.
  switch (which) {
    case HasRecord::MainRecord:
      sql += QStringLiteral(" AND ") + records +
             QStringLiteral(" AND (IRDX8A.REC_COUNT_ID = 1 OR IRDX8A.REC_COUNT_ID IS NULL))");
      break;
    case HasRecord::Any:
      sql += QStringLiteral(" AND ") + records + QStringLiteral(")");
      break;
    case HasRecord::None:
      sql += QStringLiteral(" AND NOT ") + records + QStringLiteral(")");
      break;
  }
  // An employee without a termination date stays in, and so does one whose termination falls on
  // the start date itself.
  if (notLeftBefore) {
    sql += QStringLiteral(
        " AND (EMPLOYEE.TERMINATION_DATE IS NULL OR EMPLOYEE.TERMINATION_DATE >= :START)");
    params.insert(QStringLiteral("START"), context.yearStart());
  }
  sql += context.employeeCondition().appendTo(db.dialect(), params) +
         QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO");
  std::vector<BenefitListRow> out;
  Status s = db.forEach(sql, params, [&](const data::Row& r) {
    // Filled by position, so the order here must match the fields of BenefitListRow.
    out.push_back({r.text(u"EMP_NO"), r.text(u"EMP_NAME"), r.text(u"PAY_GROUP"),
                   r.text(u"DEPARTMENT_CODE"), r.text(u"ADDR1"), r.text(u"ADDR2"), r.text(u"ADDR3"),
                   r.text(u"POSTAL_CODE"), r.date(u"LAST_PAYMENT_DATE"), r.date(u"HIRED_DATE"),
                   r.date(u"TERMINATION_DATE")});
    return true;
  });
  if (!s) return s.error();
  return out;
}

}  // namespace

// An employee who has only a second place is not in this list, though employeesWithRecord has him.
Result<std::vector<BenefitListRow>> benefitList(const data::Database& db,
                                                const session::YearContext& context) {
  return userEmployeeRows(db, context, HasRecord::MainRecord, false);
}

// A second place alone is enough to keep an employee out. Of the three lists, this one alone drops
// those who left before the year.
Result<std::vector<BenefitListRow>> employeesWithoutRecord(const data::Database& db,
                                                           const session::YearContext& context) {
  return userEmployeeRows(db, context, HasRecord::None, true);
}

Result<std::vector<BenefitListRow>> employeesWithRecord(const data::Database& db,
                                                        const session::YearContext& context) {
  return userEmployeeRows(db, context, HasRecord::Any, false);
}

// The count is not in the condition, so the main row and the second place go together. The result
// is the number of rows deleted; 0 means there were none.
Result<qint64> deleteEmployeeRecord(data::Database& db, const session::YearContext& context,
                                    const QString& empNo) {
  if (Status s = session::requireChangeRight(context, QStringLiteral("deleting the record")); !s)
    return s.error();
  return db.exec(
      QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = :EMPCODE AND %1 = :YEAR")
          .arg(Dialect::quote("YEAR")),
      {{QStringLiteral("EMPCODE"), empNo.trimmed()}, {QStringLiteral("YEAR"), context.yearText()}});
}

// Runs the same checks as the save over the stored rows of the user's employees, but without
// recalculating first, so the figures are judged as they stand in the table. Nothing is written.
Result<Findings> checkStoredEmployeeRecords(const data::Database& db,
                                            const session::YearContext& context) {
  data::Params params{{QStringLiteral("USERID"), context.user},
                      {QStringLiteral("YEAR"), context.yearText()}};
  const QString sql =
      QStringLiteral(
          "SELECT IRDX8A.* FROM IRDX8A, EMPLOYEE, EMPSERV "
          "WHERE IRDX8A.EMPCODE = EMPLOYEE.EMP_NO AND EMPLOYEE.EMP_NO = EMPSERV.EMP_NO "
          "AND EMPSERV.USERID = :USERID AND IRDX8A.%1 = :YEAR")
          .arg(Dialect::quote("YEAR")) +
      context.employeeCondition().appendTo(db.dialect(), params) +
      QStringLiteral(" ORDER BY IRDX8A.EMPCODE, IRDX8A.REC_ID, IRDX8A.REC_COUNT_ID");
  Findings out;
  Status s = db.forEach(sql, params, [&](const data::Row& r) {
    const QVariantMap row = data::typedRow(table(), r);
    // A NULL count converts to 0, so a row without one is checked as a main row.
    const bool second = row.value(QStringLiteral("REC_COUNT_ID")).toLongLong() == 2;
    // The row's own EMPCODE is passed as the picked number, so the check that compares the two
    // cannot raise its error here.
    Findings found =
        checkPlace(row, !second, row.value(QStringLiteral("EMPCODE")).toString(), context.year);
    out.insert(out.end(), found.begin(), found.end());
    return true;
  });
  if (!s) return s.error();
  return out;
}

}  // namespace ye::records
