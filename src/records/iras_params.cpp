/*
 * Keeps one year's tax parameters as a map of column values that is loaded, edited in memory and
 * written back as a whole. openParameters fills the map and takes a snapshot of it, set() and the
 * three setters change only the map, and closeParameters checks it and writes it. Comparing map
 * and snapshot tells whether the user changed anything, so code that alters the row on its own
 * account must alter the snapshot too. Opening and closing each run in their own transaction, and
 * an early error return leaves before the commit.
 */
#include "records/iras_params.h"

#include "base/periods.h"
#include "data/table_io.h"

namespace ye::records {

using data::Dialect;

namespace {

const QString kTable = QStringLiteral("IR8APARA");

// The name goes into the SQL text through arg(), since a bound parameter can stand for a value but
// not for a column.
QString yearColumn() { return Dialect::quote("YEAR"); }

// Three outcomes: an error when the query fails, an empty optional when the year has no row,
// otherwise the row converted by the table's column types. Callers test both levels before they
// dereference twice.
Result<std::optional<QVariantMap>> readRow(const data::Database& db, const QString& year) {
  auto row =
      db.selectOne(QStringLiteral("SELECT * FROM IR8APARA WHERE %1 = :YEAR").arg(yearColumn()),
                   {{QStringLiteral("YEAR"), year}});
  if (!row) return row.error();
  if (!*row) return std::optional<QVariantMap>();
  return std::optional<QVariantMap>(data::typedRow(**data::requireTable(kTable), **row));
}

// Text of spaces only counts as blank, while a stored 0 or "F" does not, so opening leaves those
// values alone.
bool isBlank(const QVariant& v) {
  return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// The comparison is case-sensitive. An empty string in the list is what lets a field be cleared.
bool oneOf(const QString& value, std::initializer_list<const char*> choices) {
  for (const char* c : choices)
    if (value == QLatin1String(c)) return true;
  return false;
}

}  // namespace

// A column absent from the map reads as empty text, the same as a NULL one, so callers need no
// separate test.
QString IrasParameters::text(const char* column) const {
  return row.value(QString::fromLatin1(column)).toString().trimmed();
}

// Ticking leaves INCLUDE1 as it was; only unticking touches it.
void IrasParameters::setPaidPreviousYearBonus(bool paid) {
  row[QStringLiteral("PAID_1997_1998")] = paid ? QStringLiteral("T") : QStringLiteral("F");
  if (!paid) row[QStringLiteral("INCLUDE1")] = QStringLiteral("F");
}

// INCLUDE2 is reset whichever way the question is answered, so a caller setting both fields must
// set INCLUDE2 second.
void IrasParameters::setBonusPaidNextYear(bool paid) {
  row[QStringLiteral("BONUS_PAID_1999")] = paid ? QStringLiteral("T") : QStringLiteral("F");
  row[QStringLiteral("INCLUDE2")] = QStringLiteral("F");
}

// The start moves only when PAID_1997_1998 is already "T", so that flag has to be set before the
// period. For 2023, "202306" moves BONUS_FROM to "202307", while "202312" leaves it alone because
// the following month lies outside the year.
void IrasParameters::setBonusPeriod(const QString& period) {
  row[QStringLiteral("BONUS_PERIOD")] = period;
  const QString last = QString::number(year) + QStringLiteral("12");
  if (text("PAID_1997_1998") == QLatin1String("T") && period != last && isPeriod(period))
    row[QStringLiteral("BONUS_FROM")] = nextPeriod(period);
}

// Checks run from the specific to the general: code lists, length, periods, flags, then conversion
// to the column's type. Each refusal returns before the row is touched, so a bad value leaves the
// old one in place.
Status IrasParameters::set(const QString& columnName, const QString& raw) {
  const QString column = columnName.trimmed().toUpper();
  const QString value = raw.trimmed();
  const data::Table& table = **data::requireTable(kTable);
  const data::Column* c = data::findColumn(table, column.toStdString());
  // YEAR is the key by which the row is found and updated, so it is refused like an unknown
  // column.
  if (!c || column == QLatin1String("YEAR"))
    return fail(QStringLiteral("The parameters have no field %1.").arg(columnName));
  auto bad = [&](const QString& why) { return fail(QStringLiteral("%1: %2").arg(column, why)); };
  const QString first = QString::number(year) + QStringLiteral("01");
  const QString last = QString::number(year) + QStringLiteral("12");
  static const QStringList periods = {
      QStringLiteral("COMM_PERIOD1"), QStringLiteral("COMM_PERIOD2"),
      QStringLiteral("BONUS_FROM"),   QStringLiteral("BONUS_TO"),
      QStringLiteral("BONUS_PERIOD"), QStringLiteral("CONVERTPERIOD")};
  static const QStringList flags = {
      QStringLiteral("INCOME_TAX"),      QStringLiteral("PAID_1997_1998"),
      QStringLiteral("BONUS_PAID_1999"), QStringLiteral("INCLUDE1"),
      QStringLiteral("INCLUDE2"),        QStringLiteral("IS_CONVERTED")};
  // closeParameters repeats this list and the payer list below; a new code has to be added in both
  // places.
  if (column == QLatin1String("COMPANY_TYPE") && !oneOf(value, {"1", "4", "5", "6", "9"}))
    return bad(param_messages::kInvalidType);
  if (column == QLatin1String("PAYER_ID") &&
      !oneOf(value, {"7", "8", "A", "I", "C", "M", "G", "U"}))
    return bad(param_messages::kInvalidPayer);
  if (column == QLatin1String("COMM_PAYMENT") && !oneOf(value, {"M", "O", "B", ""}))
    return bad(QStringLiteral("choose M (monthly), O (one-time), B (both) or nothing"));
  if (column == QLatin1String("METHOD") && !oneOf(value, {"O", "H", ""}))
    return bad(QStringLiteral("choose O (calendar days), H (months of service) or nothing"));
  if (column == QLatin1String("GROUPID") && !oneOf(value, {"N", ""}))
    return bad(QStringLiteral("choose N (normal staff) or nothing"));
  // Refused here because the general path at the end would cut long text to the column width
  // without telling the user.
  if (column == QLatin1String("EMAIL_ADDR") && value.size() > 50)
    return bad(QStringLiteral("at most 50 characters"));
  // Year-month texts of equal length sort in time order, so string comparison is enough: for 2023
  // the bounds are "202301" and "202312". An empty value passes and clears the field.
  if (periods.contains(column) && !value.isEmpty() &&
      (!isPeriod(value) || value < first || value > last))
    return bad(QStringLiteral("\"%1\" is not a period of %2 (%3 to %4)")
                   .arg(value)
                   .arg(year)
                   .arg(first, last));
  // Flags are stored in upper case, so "t" is accepted as "T". The two bonus questions go through
  // their setters to keep the include flags in step, and each flag returns here without reaching
  // the type conversion.
  if (flags.contains(column)) {
    const QString f = value.toUpper();
    if (!oneOf(f, {"T", "F"})) return bad(QStringLiteral("answer T or F"));
    if (column == QLatin1String("PAID_1997_1998")) {
      setPaidPreviousYearBonus(f == QLatin1String("T"));
      return {};
    }
    if (column == QLatin1String("BONUS_PAID_1999")) {
      setBonusPaidNextYear(f == QLatin1String("T"));
      return {};
    }
    row[column] = f;
    return {};
  }
  // The range check above has already passed, so the setter receives either an empty text or a
  // period of this year.
  if (column == QLatin1String("BONUS_PERIOD")) {
    setBonusPeriod(value);
    return {};
  }
  auto stored = data::toStorage(*c, value);
  if (!stored) return bad(stored.message());
  // The conversion serves text columns only as a check; what they store is the trimmed input, cut
  // to the column width.
  row[column] = c->type == data::ColType::Text ? QVariant(value.left(c->width)) : *stored;
  return {};
}

// Uses the same IS_TAX filter as the allowance pass in openParameters, trimmed so that padding in
// the column does not hide a match.
Result<QStringList> nationalServiceCodes(const data::Database& db, int year) {
  auto rows = db.select(QStringLiteral("SELECT ALLOW_CODE FROM ALLOWNCE WHERE %1 = :YEAR AND "
                                       "TRIM(IS_TAX) = '6' ORDER BY ALLOW_CODE")
                            .arg(yearColumn()),
                        {{QStringLiteral("YEAR"), QString::number(year)}});
  if (!rows) return rows.error();
  QStringList out;
  for (const auto& r : *rows) out << r.text(u"ALLOW_CODE");
  return out;
}

Result<IrasParameters> openParameters(data::Database& db, int year, bool write) {
  IrasParameters p;
  p.year = year;
  const QString y = QString::number(year);

  // Begun before the first read, so that creating rows, filling defaults and marking allowances
  // stand or fall together.
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();

  auto reference = readRow(db, kReferenceYear);
  if (!reference) return reference.error();
  if (!*reference) {
    if (Status s = data::insertRow(db, kTable,
                                   {{QStringLiteral("YEAR"), kReferenceYear},
                                    {QStringLiteral("INCLUDE2"), QStringLiteral("T")}});
        !s)
      return s.error();
    // Read again so that the map holds the columns of the stored row, not just the two inserted.
    reference = readRow(db, kReferenceYear);
    if (!reference) return reference.error();
  }
  p.reference = **reference;

  auto previous = readRow(db, QString::number(year - 1));
  if (!previous) return previous.error();
  auto current = readRow(db, y);
  if (!current) return current.error();
  // The new row is inserted with few columns; the remaining defaults come from the pass below,
  // which serves old and new rows alike.
  if (!*current) {
    QVariantMap fresh{{QStringLiteral("YEAR"), y},
                      {QStringLiteral("PAID_1997_1998"), QStringLiteral("F")},
                      {QStringLiteral("INCLUDE1"), QStringLiteral("F")},
                      {QStringLiteral("BONUS_PAID_1999"), QStringLiteral("F")},
                      {QStringLiteral("INCLUDE2"), QStringLiteral("F")},
                      {QStringLiteral("IS_CONVERTED"), QStringLiteral("F")},
                      {QStringLiteral("COMM_PAYMENT"), QStringLiteral("M")}};
    // Organisation type and payer carry over from the year before. A blank type still falls back
    // to "6" below, but the payer has no entry among those defaults.
    if (*previous) {
      fresh.insert(QStringLiteral("COMPANY_TYPE"),
                   (*previous)->value(QStringLiteral("COMPANY_TYPE")));
      fresh.insert(QStringLiteral("PAYER_ID"), (*previous)->value(QStringLiteral("PAYER_ID")));
    }
    if (Status s = data::insertRow(db, kTable, fresh); !s) return s.error();
    current = readRow(db, y);
    if (!current) return current.error();
  }
  p.row = **current;

  // Whatever is still empty gets its default.
  const QVariantMap defaults{{QStringLiteral("1997_BONUS_DECLARED"), QDate(year - 1, 12, 31)},
                             {QStringLiteral("1998_BONUS_DECLARED"), QDate(year, 12, 31)},
                             {QStringLiteral("DIRECTOR_APPROVAL"), QDate(year, 12, 31)},
                             {QStringLiteral("NSP1"), QStringLiteral("NSP")},
                             {QStringLiteral("COMPANY_TYPE"), QStringLiteral("6")},
                             {QStringLiteral("COMM_PERIOD1"), y + QStringLiteral("01")},
                             {QStringLiteral("BONUS_FROM"), y + QStringLiteral("01")},
                             {QStringLiteral("COMM_PERIOD2"), y + QStringLiteral("12")},
                             {QStringLiteral("BONUS_TO"), y + QStringLiteral("12")},
                             {QStringLiteral("PAID_1997_1998"), QStringLiteral("F")},
                             {QStringLiteral("BONUS_PAID_1999"), QStringLiteral("F")},
                             {QStringLiteral("INCOME_TAX"), QStringLiteral("F")}};
  // Only blank fields are filled, so stored choices survive each opening. Opening 2023 gives an
  // empty BONUS_FROM "202301", BONUS_TO "202312" and 1997_BONUS_DECLARED 31 December 2022.
  for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
    if (isBlank(p.row.value(it.key()))) p.row[it.key()] = it.value();
  // Set on each opening, whatever was stored; closeParameters clears it again when IS_CONVERTED is
  // not "T".
  p.row[QStringLiteral("CONVERTPERIOD")] = y + QStringLiteral("12");
  QVariantMap values = p.row;
  // The key selects the row to update, so it is left out of the values written.
  values.remove(QStringLiteral("YEAR"));
  auto written = data::updateRows(db, kTable, {{QStringLiteral("YEAR"), y}}, values);
  if (!written) return written.error();

  // Tax line 6 allowances: transport, entertainment or other.
  auto allowances = db.select(
      QStringLiteral(
          "SELECT ALLOW_CODE, IS_VOL FROM ALLOWNCE WHERE %1 = :YEAR AND TRIM(IS_TAX) = '6'")
          .arg(yearColumn()),
      {{QStringLiteral("YEAR"), y}});
  if (!allowances) return allowances.error();
  for (const auto& a : *allowances) {
    const QString code = a.text(u"ALLOW_CODE");
    QString kind = a.text(u"IS_VOL");
    const QString before = kind;
    // Only "F" is resolved by the allowance code: TRAN becomes "T", ENTE "E" and other codes "O".
    // A value already among those three is kept, so a second opening finds nothing to rewrite.
    if (kind == QLatin1String("F")) {
      const QString upper = code.toUpper();
      kind = upper == QLatin1String("TRAN")   ? QStringLiteral("T")
             : upper == QLatin1String("ENTE") ? QStringLiteral("E")
                                              : QStringLiteral("O");
    }
    if (!oneOf(kind, {"T", "E", "O"})) kind = QStringLiteral("O");
    if (kind != before) {
      auto r = data::updateRows(db, QStringLiteral("ALLOWNCE"),
                                {{QStringLiteral("ALLOW_CODE"), code}, {QStringLiteral("YEAR"), y}},
                                {{QStringLiteral("IS_VOL"), kind}});
      if (!r) return r.error();
    }
  }

  auto residence = db.selectOne(QStringLiteral("SELECT COMPUTE_RESIDENCE FROM PAYPARA"));
  if (!residence) return residence.error();
  // Without a PAYPARA row the setting reads as false; closeParameters inserts the row when it
  // saves.
  p.computeResidence = *residence && (*residence)->text(u"COMPUTE_RESIDENCE") == QLatin1String("T");

  // Not committed, the transaction is rolled back as it ends.
  if (write)
    if (Status s = tx.commit(); !s) return s.error();
  // The snapshot is taken after the defaults are in, so what opening filled in does not count as a
  // user's change.
  p.m_saved = p.row;
  p.m_savedResidence = p.computeResidence;
  return p;
}

// Changes made to the row on the way, such as the cleared cut-off, remain in memory even when the
// result is Stay. Database work starts only after the last check.
Result<CloseResult> closeParameters(data::Database& db, IrasParameters& p, Prompter& prompter,
                                    QString* focus) {
  auto stay = [&](const char* field) {
    if (focus) *focus = QString::fromLatin1(field);
    return CloseResult::Stay;
  };
  // Checked again because a value loaded from the database has not passed through set().
  if (!oneOf(p.text("COMPANY_TYPE"), {"1", "4", "5", "6", "9"})) {
    prompter.error(param_messages::kInvalidType);
    return stay("COMPANY_TYPE");
  }
  if (!oneOf(p.text("PAYER_ID"), {"7", "8", "A", "I", "C", "M", "G", "U"})) {
    prompter.error(param_messages::kInvalidPayer);
    return stay("PAYER_ID");
  }
  const QDate director = p.row.value(QStringLiteral("DIRECTOR_APPROVAL")).toDate();
  // A missing or out-of-year approval date only brings a notice and closing goes on. The bonus
  // date further down is more lenient: an empty one passes without a word.
  if (!director.isValid() || director.year() != p.year)
    prompter.inform(param_messages::kDirectorDate);
  if (p.text("IS_CONVERTED") != QLatin1String("T")) {
    // The cut-off means nothing without a conversion: cleared, but not a change of the user's
    // that "Save Record ?" would ask about (opening sets it every time).
    p.row[QStringLiteral("CONVERTPERIOD")] = QString();
    p.m_saved[QStringLiteral("CONVERTPERIOD")] = QString();
  } else if (p.text("CONVERTPERIOD").isEmpty()) {
    prompter.error(param_messages::kCutOff);
    return stay("CONVERTPERIOD");
  }
  const QDate declared = p.row.value(QStringLiteral("1998_BONUS_DECLARED")).toDate();
  if (declared.isValid() && declared.year() != p.year)
    prompter.inform(param_messages::bonusDate(p.year));
  // Answering no turns the flag off, which differs from the snapshot if it was on at opening, so
  // the save question then follows.
  if (p.text("INCOME_TAX") == QLatin1String("T") && !prompter.confirm(param_messages::kIncomeTax))
    p.row[QStringLiteral("INCOME_TAX")] = QStringLiteral("F");
  // Yes returns the user to the form; no ends the program before the transaction begins, so the
  // edits are not written.
  if (p.text("AUTHORISED_PERSON").isEmpty() || p.text("DESIGNATION").isEmpty() ||
      p.text("EMAIL_ADDR").isEmpty()) {
    if (prompter.confirm(param_messages::kItem5)) return stay("AUTHORISED_PERSON");
    return CloseResult::EndProgram;
  }
  // With nothing changed the question is skipped and save is true, yet the block below still
  // writes nothing because it tests for changes again.
  const bool save = !p.changedSinceOpen() || prompter.confirm(param_messages::kSave);
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  if (save && p.changedSinceOpen()) {
    if (p.text("INCLUDE2") == QLatin1String("T")) prompter.inform(param_messages::include2(p.year));
    QVariantMap values = p.row;
    values.remove(QStringLiteral("YEAR"));
    auto r =
        data::updateRows(db, kTable, {{QStringLiteral("YEAR"), QString::number(p.year)}}, values);
    if (!r) return r.error();
    const QString flag = p.computeResidence ? QStringLiteral("T") : QStringLiteral("F");
    auto n = data::updateRows(db, QStringLiteral("PAYPARA"), {},
                              {{QStringLiteral("COMPUTE_RESIDENCE"), flag}});
    if (!n) return n.error();
    // A count of zero means there was no PAYPARA row to update, so one is inserted with this field
    // alone.
    if (*n == 0)
      if (Status s = data::insertRow(db, QStringLiteral("PAYPARA"),
                                     {{QStringLiteral("COMPUTE_RESIDENCE"), flag}});
          !s)
        return s.error();
  }
  // The reference row takes no part in changedSinceOpen, so it is written back whatever the answer
  // to the save question.
  QVariantMap reference = p.reference;
  reference.remove(QStringLiteral("YEAR"));
  if (auto r = data::updateRows(db, kTable, {{QStringLiteral("YEAR"), kReferenceYear}}, reference);
      !r)
    return r.error();
  if (Status s = tx.commit(); !s) return s.error();
  // Moved only after the commit, so a failed or declined save still counts as changed.
  if (save) {
    p.m_saved = p.row;
    p.m_savedResidence = p.computeResidence;
  }
  return CloseResult::Closed;
}

}  // namespace ye::records
