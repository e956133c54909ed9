/*
 * Imports benefit lines from comma-separated text into IRDX8A for the year of the context. The
 * work has two phases: all lines are first split, checked and converted by valueOf under one of
 * two layouts, and if any problem was found the run is returned with the problems and nothing is
 * written. Good lines are then written in one transaction, each as an update, an insert or a skip,
 * depending on sets of keys loaded at the start. Those sets, built by textSet and looked up
 * through keyOf, save a query per line.
 */
#include "records/benefit_imports.h"

#include "base/dates.h"
#include "base/money.h"
#include "base/text.h"
#include "data/csv.h"
#include "data/table_io.h"
#include "records/employee_record.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

namespace ye::records {

namespace m = benefit_import_messages;
using data::Dialect;

namespace {

// What a field of a line holds. The address import wants every amount and both dates; the
// details import reads an empty amount as 0 and an empty date as none.
enum class Kind { Text, Code, Date, RequiredDate, Amount, RequiredAmount, Whole };

// The index is the field's position in the split line, counted from 0, and the column must be one
// that IRDX8A declares, because valueOf uses the declaration without testing for it.
struct Field {
  int index;
  const char* column;
  Kind kind;
  const char* codes = nullptr;  // Kind::Code: the letters allowed besides an empty field
};

// Field 0 is the employee number in both layouts.
const std::vector<Field> kAddressFields = {
    {1, "ADDR1", Kind::Text},
    {2, "ADDR2", Kind::Text},
    {3, "ADDR3", Kind::Text},
    {4, "POSTAL", Kind::Text},
    {5, "OCCP_FROM", Kind::RequiredDate},
    {6, "OCCP_TO", Kind::RequiredDate},
    {7, "NO_OF_DAY", Kind::RequiredAmount},
    {8, "RESIDENCE_VALUE", Kind::RequiredAmount},
    {9, "AV/RENT_EMPLOYER", Kind::RequiredAmount},
    {10, "AVRENT_EMPLOYEE1", Kind::RequiredAmount},
    {11, "NO_OF_EMP_SHARE", Kind::Whole},
    {12, "FURNITURE_RENT", Kind::RequiredAmount},
    {13, "PUBLICUTILITIES", Kind::RequiredAmount},
    {14, "TEL", Kind::RequiredAmount},
    {15, "PAGER", Kind::RequiredAmount},
    {16, "SUITCASE", Kind::RequiredAmount},
    {17, "GOLFBAG", Kind::RequiredAmount},
    {18, "CAMERA", Kind::RequiredAmount},
    {19, "SERVANT", Kind::RequiredAmount},
    {20, "DRIVER", Kind::RequiredAmount},
    {21, "UPKEEP", Kind::RequiredAmount},
    {22, "TOTAL_BENEFIT", Kind::RequiredAmount},
    {23, "FURNITURE_VALUE", Kind::RequiredAmount},
};

// Field 41 is not read; the last field, the sharers, may be left off.
const std::vector<Field> kDetailsFields = {
    {1, "RESIDENCE_VALUE", Kind::Amount},
    {2, "ADDR1", Kind::Text},
    {3, "ADDR2", Kind::Text},
    {4, "ADDR3", Kind::Text},
    {5, "POSTAL", Kind::Text},
    {6, "OCCP_FROM", Kind::Date},
    {7, "OCCP_TO", Kind::Date},
    {8, "NO_OF_DAY", Kind::Amount},
    {9, "AV/RENT_EMPLOYER", Kind::Amount},
    {10, "AVRENT_EMPLOYEE1", Kind::Amount},
    {11, "TOTAL_OF_FURNITURE", Kind::Amount},
    {12, "VALUE_OF_FURNITURE", Kind::Amount},
    {13, "VALUE_SWIMMING", Kind::Amount},
    {14, "UNIT_SWIMMING", Kind::Amount},
    {15, "DAY_SWIMMING", Kind::Amount},
    {16, "PUBLICUTILITIES", Kind::Amount},
    {17, "TEL", Kind::Amount},
    {18, "PAGER", Kind::Amount},
    {19, "SUITCASE", Kind::Amount},
    {20, "GOLFBAG", Kind::Amount},
    {21, "CAMERA", Kind::Amount},
    {22, "SERVANT", Kind::Amount},
    {23, "DRIVER", Kind::Amount},
    {24, "UPKEEP", Kind::Amount},
    {25, "TOTAL_ACCUM", Kind::Amount},
    {26, "COST_OF_HOME", Kind::Amount},
    {27, "HOME_PASSAGE_SELF", Kind::Amount},
    {28, "HOME_PASSAGE_WIFE", Kind::Amount},
    {29, "HOME_PASSAGE_CHILD", Kind::Amount},
    {30, "QHQ_STATUS", Kind::Code, "YN"},
    {31, "INTEREST_PAYMENT1", Kind::Amount},
    {32, "LIFE_INSURANCE1", Kind::Amount},
    {33, "FREE_HOLIDAY1", Kind::Amount},
    {34, "EDUCATIOANL_EXPENSE1", Kind::Amount},
    {35, "NON_MONETORY_AWARD1", Kind::Amount},
    {36, "CLUD_FEE1", Kind::Amount},
    {37, "ASSET_GAIN1", Kind::Amount},
    {38, "VEHICLE_COST1", Kind::Amount},
    {39, "CAR_BENEFIT1", Kind::Amount},
    {40, "BENEFIT_REMARK", Kind::Text},
    {42, "OTHER_BENEFIT1", Kind::Amount},
    {43, "FURNITURE_RENT", Kind::Amount},
    {44, "FURNITURE_VALUE", Kind::Amount},
    {45, "HOTEL_ACCOMMODATION", Kind::Amount},
    {46, "HOTEL_AMT", Kind::Amount},
    {47, "FURNITURE_INDICATOR", Kind::Code, "FP"},
    {48, "NO_OF_EMP_SHARE", Kind::Whole},
};

constexpr int kMaxFields = 256;
constexpr int kMaxFieldLength = 254;  // a field is shorter than 255 characters

struct Layout {
  const std::vector<Field>& fields;
  int required;  // fields a line must have
  int known;     // fields the layout has
};

// The counts include field 0: the address layout ends at index 23, hence 24, and the details
// layout at index 48, hence 49 known and 48 required. A field added to either list needs its
// counts changed here as well.
Layout layoutOf(BenefitImport kind) {
  if (kind == BenefitImport::Address) return {kAddressFields, 24, 24};
  return {kDetailsFields, 48, 49};
}

// The values stand in the same order as the layout's fields, and the writing loops pair the two by
// position.
struct Line {
  int number = 0;
  QString empNo;
  std::vector<QVariant> values;  // by the layout's fields, as stored
};

// " (COLUMN)" of a field the layout reads, else nothing.
QString fieldName(const Layout& layout, int field) {
  for (const Field& f : layout.fields)
    if (f.index == field) return QStringLiteral(" (%1)").arg(QString::fromLatin1(f.column));
  return {};
}

QString decode(const QByteArray& content) { return data::decodeUtf8OrWindows1252(content); }

// The value of one field as its column stores it, or why it cannot be.
Result<QVariant> valueOf(const Field& f, const QString& raw) {
  // The trimmed text serves all kinds but Text, which drops trailing blanks alone and so keeps
  // leading ones.
  const QString t = raw.trimmed();
  const data::Column* column =
      data::findColumn(**data::requireTable(QStringLiteral("IRDX8A")), f.column);
  switch (f.kind) {
    // A text too long for its column is refused rather than cut, so no address is stored in part.
    case Kind::Text: {
      const QString text = trimTrailingBlanks(raw);
      if (text.size() > column->width)
        return fail(
            QStringLiteral("longer than the %1 characters the field holds").arg(column->width));
      return QVariant(text);
    }
    case Kind::Code: {
      if (t.isEmpty()) return QVariant(QString());
      // The length is tested first because contains() looks for a substring and would accept "YN"
      // among the letters YN. Case counts: "y" is refused. For the message the letters are split
      // one by one, so YN reads "Y, N".
      if (t.size() != 1 || !QString::fromLatin1(f.codes).contains(t))
        return fail(QStringLiteral("must be one of %1 or empty")
                        .arg(QString::fromLatin1(f.codes)
                                 .split(QString(), Qt::SkipEmptyParts)
                                 .join(QStringLiteral(", "))));
      return QVariant(t);
    }
    case Kind::Date:
    case Kind::RequiredDate: {
      if (t.isEmpty()) {
        if (f.kind == Kind::RequiredDate) return fail(QStringLiteral("a date is required"));
        return QVariant();
      }
      const QDate d = parseDate(t);
      if (!d.isValid()) return fail(QStringLiteral("is not a date (DD/MM/YYYY)"));
      return QVariant(d);
    }
    case Kind::Amount:
    // An empty optional amount becomes 0, not null, so importing it over an existing record sets
    // that column to 0.
    case Kind::RequiredAmount: {
      if (t.isEmpty()) {
        if (f.kind == Kind::RequiredAmount) return fail(QStringLiteral("an amount is required"));
        return QVariant(0.0);
      }
      const auto amount = Money::parse(t.toStdString());
      if (!amount) return fail(QStringLiteral("is not an amount"));
      return QVariant(data::stored(*amount));
    }
    // Empty reads as 0, and a negative number or one with decimals is refused.
    case Kind::Whole: {
      if (t.isEmpty()) return QVariant(qlonglong(0));
      bool ok = false;
      const qlonglong n = t.toLongLong(&ok);
      if (!ok || n < 0) return fail(QStringLiteral("is not a whole number"));
      return QVariant(n);
    }
  }
  return QVariant();
}

// Collects one key per row from the first column and, if there is one, the second, both trimmed so
// that padded values still match. The status must be checked before the set is used, since a
// failed read can leave it incomplete.
QSet<QString> textSet(const data::Database& db, const QString& sql, const data::Params& params,
                      Status& status) {
  QSet<QString> out;
  status = db.forEach(sql, params, [&](const data::Row& r) {
    out.insert(r.value(0).toString().trimmed() + QLatin1Char('\t') +
               (r.size() > 1 ? r.value(1).toString().trimmed() : QString()));
    return true;
  });
  return out;
}

// Must build the same text as textSet: employee, tab, record id. A one-column query leaves the
// part after the tab empty, as does the default here, so E1 is looked up as "E1" and a tab.
QString keyOf(const QString& empNo, const QString& recId = {}) {
  return empNo + QLatin1Char('\t') + recId;
}

}  // namespace

QString BenefitImportRun::summary() const {
  return QStringLiteral("Updated %1, inserted %2, skipped %3 line(s).")
      .arg(updated)
      .arg(inserted)
      .arg(skipped);
}

// Double quotes are removed so that a path given in quotes still opens. The cleaned path also
// serves as the file name in messages, and the checks and the writing are left to the overload
// below.
Result<BenefitImportRun> importBenefits(data::Database& db, const session::YearContext& context,
                                        BenefitImport kind, const QString& path,
                                        Progress& progress) {
  QString file = path;
  file.remove(QLatin1Char('"'));
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly))
    return fail(QStringLiteral("%1 cannot be read: %2").arg(file, in.errorString()));
  return importBenefits(db, context, kind, in.readAll(), file, progress);
}

Result<BenefitImportRun> importBenefits(data::Database& db, const session::YearContext& context,
                                        BenefitImport kind, const QByteArray& content,
                                        const QString& fileName, Progress& progress) {
  // Comes before the database is touched, so a login without the right to change data gets nothing
  // but the error.
  if (Status s = session::requireChangeRight(
          context, kind == BenefitImport::Address ? m::kAddressCaption : m::kDetailsCaption);
      !s)
    return s.error();
  const Layout layout = layoutOf(kind);
  const QString year = context.yearText();

  // What the lines are checked and sorted against: the employees, the user's working set and
  // the records of the year.
  Status s;
  const QSet<QString> employees = textSet(db, QStringLiteral("SELECT EMP_NO FROM EMPLOYEE"), {}, s);
  if (!s) return s.error();
  const QSet<QString> workingSet =
      textSet(db, QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE USERID = :USERID"),
              {{QStringLiteral("USERID"), context.user}}, s);
  if (!s) return s.error();
  // Not const, unlike the other two sets, because keys inserted during the run are added to it.
  QSet<QString> records =
      textSet(db,
              QStringLiteral("SELECT EMPCODE, REC_ID FROM IRDX8A WHERE %1 = :YEAR")
                  .arg(Dialect::quote("YEAR")),
              {{QStringLiteral("YEAR"), year}}, s);
  if (!s) return s.error();

  BenefitImportRun run;
  std::vector<Line> lines;
  const QStringList texts = decode(content).split(QLatin1Char('\n'));
  for (int i = 1; i < texts.size(); ++i) {  // the first line is the heading
    QString text = texts.at(i);
    // Lines are split at the line feed, so a file with CR LF endings leaves a carriage return that
    // would otherwise become part of the last field.
    if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
    if (text.trimmed().isEmpty()) continue;
    const int number = i + 1;
    // A negative field means the line as a whole. Otherwise the field is reported by its index
    // from 0, with the column name when the layout reads it; field 0, the employee number, has
    // none.
    auto problem = [&](int field, const QString& what) {
      const QString where =
          field < 0 ? QString()
                    : QStringLiteral(", field %1").arg(field) + fieldName(layout, field);
      run.problems
          << QStringLiteral("%1, line %2%3: %4").arg(fileName).arg(number).arg(where, what);
    };
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() > kMaxFields) {
      problem(-1, QStringLiteral("has %1 fields; a line holds at most %2")
                      .arg(fields.size())
                      .arg(kMaxFields));
      continue;
    }
    bool bad = false;
    // Goes through all fields without stopping at the first bad one, so that one run reports as
    // much as possible for the user to correct.
    for (int f = 0; f < fields.size(); ++f)
      if (data::holdsNonText(fields.at(f))) {
        problem(f, data::kNonTextReason);
        bad = true;
      } else if (fields.at(f).size() > kMaxFieldLength) {
        problem(f, QStringLiteral("is %1 characters long; a field holds at most %2")
                       .arg(fields.at(f).size())
                       .arg(kMaxFieldLength));
        bad = true;
      }
    // A short line is dropped here, since checking its missing fields one by one would just repeat
    // the same problem many times.
    if (fields.size() < layout.required) {
      problem(-1,
              QStringLiteral("has %1 fields; the layout has %2")
                  .arg(fields.size())
                  .arg(layout.required == layout.known
                           ? QString::number(layout.known)
                           : QStringLiteral("%1 or %2").arg(layout.required).arg(layout.known)));
      continue;
    }
    // Trailing commas are harmless; more values than the layout has mean a different layout.
    for (int f = layout.known; f < fields.size(); ++f)
      if (!fields.at(f).trimmed().isEmpty()) {
        problem(f, QStringLiteral("is beyond the %1 fields of the layout").arg(layout.known));
        bad = true;
        // One report is enough to show that the line has another layout.
        break;
      }
    Line line;
    line.number = number;
    line.empNo = trimTrailingBlanks(fields.at(0));
    if (line.empNo.isEmpty()) {
      problem(0, QStringLiteral("the employee number is empty"));
      // The employee must be in the master even if the line would later be skipped, so an unknown
      // number stops the whole import.
      bad = true;
    } else if (!employees.contains(keyOf(line.empNo.trimmed()))) {
      problem(0, QStringLiteral("employee %1 is not in the employee master").arg(line.empNo));
      bad = true;
    }
    for (const Field& f : layout.fields) {
      // A details line of 48 fields has no index 48; it is read as empty and the number of sharers
      // becomes 0.
      auto v = valueOf(f, f.index < fields.size() ? fields.at(f.index) : QString());
      if (!v) {
        problem(f.index, v.message());
        bad = true;
      } else {
        // A refused field adds no value, so the list is out of step with the layout for a bad
        // line. That does no harm because bad lines are not kept.
        line.values.push_back(*v);
      }
    }
    if (!bad) lines.push_back(std::move(line));
  }
  // The counts are still zero here, so a caller has to look at the problems to tell this result
  // from an import that had nothing to do.
  if (!run.problems.isEmpty()) return run;

  // Every line is good: written in one transaction.
  QStringList columns, sets;
  // The size is read before the new entry is appended, so the placeholders run C0, C1, C2 in
  // layout order, and the update loop below binds its values under the same numbers.
  for (const Field& f : layout.fields) {
    columns << QString::fromLatin1(f.column);
    sets << Dialect::quote(f.column) + QStringLiteral(" = :C%1").arg(sets.size());
  }
  const bool details = kind == BenefitImport::Details;
  // Added after the numbered columns, so it does not shift their placeholders. The details layout
  // has no field for this column; an inserted details row gets 0 as well.
  if (details) sets << QStringLiteral("TOTAL_BENEFIT = 0");
  // Details go to the employee's O record and addresses to the P record, so the two imports do not
  // overwrite each other's rows.
  const QString recId = details ? QStringLiteral("O") : QStringLiteral("P");
  data::Transaction tx(db);
  if (Status b = tx.begin(); !b) return b.error();
  // Prepared once and run for each line with new parameters.
  auto update = db.prepare(QStringLiteral("UPDATE IRDX8A SET ") + sets.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE EMPCODE = :EMP AND %1 = :YEAR AND REC_ID = :REC")
                               .arg(Dialect::quote("YEAR")));
  if (!update) return update.error();
  const data::Table& irdx8a = **data::requireTable(QStringLiteral("IRDX8A"));

  progress.show(static_cast<int>(lines.size()), details ? m::kDetailsCaption : m::kAddressCaption);
  for (const Line& line : lines) {
    progress.message(m::updating(line.empNo));
    const QString emp = line.empNo.trimmed();
    // An existing record is updated whatever the other sets say. Otherwise details need the
    // employee in the user's working set, and an address needs an O record for the year to belong
    // to. A line that meets none of these is counted as skipped, not treated as an error.
    if (records.contains(keyOf(emp, recId))) {
      data::Params params{{QStringLiteral("EMP"), emp},
                          {QStringLiteral("YEAR"), year},
                          {QStringLiteral("REC"), recId}};
      // Sets all columns of the layout, so an empty field replaces what the record held before.
      for (size_t i = 0; i < line.values.size(); ++i) {
        const data::Column* c = data::findColumn(irdx8a, layout.fields[i].column);
        auto v = data::toStorage(*c, line.values[i]);
        if (!v)
          return fail(
              QStringLiteral("%1, line %2: %3").arg(fileName).arg(line.number).arg(v.message()));
        params.insert(QStringLiteral("C%1").arg(i), *v);
      }
      auto r = update->exec(params);
      if (!r)
        return fail(
            QStringLiteral("%1, line %2: %3").arg(fileName).arg(line.number).arg(r.message()));
      ++run.updated;
    } else if (details ? workingSet.contains(keyOf(emp))
                       : records.contains(keyOf(emp, QStringLiteral("O")))) {
      QVariantMap row;
      if (details) {
        // Starts from a complete new main row; the loop below then replaces those columns that the
        // line supplies, as inserting an existing key into the map overwrites its value.
        row = newMainRow(emp, year);
        row.insert(QStringLiteral("TOTAL_BENEFIT"), 0.0);
      } else {
        row = {{QStringLiteral("EMPCODE"), emp},
               {QStringLiteral("YEAR"), year},
               {QStringLiteral("REC_ID"), QStringLiteral("P")},
               {QStringLiteral("REC_COUNT_ID"), 2}};
      }
      for (size_t i = 0; i < line.values.size(); ++i)
        row.insert(columns.at(static_cast<int>(i)), line.values[i]);
      // Applies to a new details row. An update writes an empty remark as it is.
      if (details && row.value(QStringLiteral("BENEFIT_REMARK")).toString().trimmed().isEmpty())
        row.insert(QStringLiteral("BENEFIT_REMARK"), QStringLiteral("NA"));
      if (Status w = data::insertRow(db, QStringLiteral("IRDX8A"), row); !w)
        return fail(
            QStringLiteral("%1, line %2: %3").arg(fileName).arg(line.number).arg(w.message()));
      // Lets a later line for the same employee find the row just written: two details lines for a
      // new employee count as one insert and one update, and the second line's values remain.
      records.insert(keyOf(emp, recId));
      ++run.inserted;
    } else {
      ++run.skipped;
    }
    // Asked after the line is written, so stopping at any line, even the last, gives up all of
    // them. A fresh result is returned because the counts gathered so far describe changes that
    // are undone.
    if (!progress.step()) {
      // Rolled back as the transaction goes out of scope.
      progress.close();
      BenefitImportRun stopped;
      stopped.cancelled = true;
      return stopped;
    }
  }
  // The counts are returned after the commit has succeeded, so they describe rows that are really
  // stored.
  if (Status c = tx.commit(); !c) return c.error();
  progress.close();
  return run;
}

}  // namespace ye::records
