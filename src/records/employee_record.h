#pragma once
// The employee's year-end record (IRDX8A): the supplementary IR8A items and the Appendix 8A
// benefits for up to two places of residence. The first place is the main row ("O"), the second
// ("P") is stored only once the user filled something in. The residence value of a place comes
// from the one function the IR8A computation uses, so that both give the same cent.

#include "base/money.h"
#include "base/result.h"
#include "data/database.h"
#include "records/record_check.h"
#include "session/year_context.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <vector>

namespace ye::records {

namespace emprec_messages {
inline QString noOfDay(int days) { return QStringLiteral("No of Day cannot exceed %1").arg(days); }
inline const QString kSelectEmployee = QStringLiteral("Please select an Employee No.");
inline const QString kRecordSaved = QStringLiteral("Record Save.");
inline const QString kDeleteRecord = QStringLiteral("Delete Record?");
inline const QString kSaveRecord = QStringLiteral("Save record ?");
inline const QString kNegativeDays =
    QStringLiteral("No of Day cannot be negative: the period of occupation ends before it starts.");
inline QString unableToLocate(const QString& empNo) {
  return QStringLiteral("Error 1200. Unable to locate employee# ") + empNo;
}
inline QString employee(const QString& empNo, const QString& text) {
  return QStringLiteral("Employee# ") + empNo + text;
}
}  // namespace emprec_messages

// Days of the year: 366 in a leap year, else 365.
int daysOfYear(int year);

enum class Place { First = 0, Second = 1 };

// The employee master's facts the record screen shows and copies.
struct EmployeeFacts {
  QString empNo, name, addr1, addr2, addr3, postal;
  QDate hired, lastPayment, terminated;
};

// A new main row of the employee and year with its defaults.
QVariantMap newMainRow(const QString& empNo, const QString& year);

// The save checks of one place as it would be stored. `mainRow` selects the full list; the
// second place gets only its address, occupation, furniture, sharer and landlord-rent checks.
Findings checkPlace(const QVariantMap& row, bool mainRow, const QString& pickedEmpNo, int year);

class EmployeeRecord {
 public:
  // The employee's rows of the year as stored; a missing place is a new row with its defaults.
  static Result<EmployeeRecord> open(const data::Database& db, const session::YearContext& context,
                                     const QString& empNo);

  const EmployeeFacts& employee() const { return m_employee; }
  int year() const { return m_year; }
  int days() const { return daysOfYear(m_year); }

  QVariant value(Place place, const QString& column) const;
  QString text(Place place, const QString& column) const;
  Money money(Place place, const QString& column) const;
  const QVariantMap& row(Place place) const { return m_rows[index(place)]; }
  // The place as it was opened or last saved.
  const QVariantMap& openedRow(Place place) const { return m_opened[index(place)]; }
  bool isStored(Place place) const { return m_stored[index(place)]; }

  // Anything differs from the rows as opened (or last saved).
  bool isChanged() const;
  // A field of the place other than its key and its sharer count differs from the row as opened:
  // the second place is stored only then.
  bool isTouched(Place place) const;

  // Sets a field with the editing rules that tie fields together (days of occupation from the
  // dates, the annual value and furniture type rules). A refused value leaves the record as it
  // was.
  Status set(Place place, const QString& column, const QVariant& value);
  // The same from typed text, read by the column's type ("" clears the field).
  Status setText(Place place, const QString& column, const QString& typed);
  // "Address?": ticked copies the employee's address and period of the year, unticked clears them.
  void setAddressFromEmployee(Place place, bool on);
  bool addressTicked(Place place) const { return m_addressTicked[index(place)]; }

  // "Calculate": the residence value (and furniture value of a shared residence) of the place,
  // unless the user overwrites them.
  void calculate(Place place);

  // Drops every change since the rows were opened or saved.
  void revert();

  // After a successful store.
  void markSaved();
  void setStored(Place place) { m_stored[index(place)] = true; }
  QVariantMap& editRow(Place place) { return m_rows[index(place)]; }
  const QVariant& storedRecCount(Place place) const { return m_storedRecCount[index(place)]; }
  const QString& storedRecId(Place place) const { return m_storedRecId[index(place)]; }

 private:
  static int index(Place place) { return static_cast<int>(place); }
  void recountDays(Place place);

  EmployeeFacts m_employee;
  int m_year = session::kIncomeYear;
  QVariantMap m_rows[2], m_opened[2];
  bool m_stored[2] = {false, false};
  bool m_addressTicked[2] = {false, false};
  // The key the stored row has (an older main row has no count).
  QString m_storedRecId[2];
  QVariant m_storedRecCount[2];
};

struct SaveOutcome {
  Findings findings;   // warnings and errors, in the order the checks found them
  bool saved = false;  // false: an error refused the save, nothing was stored
  int places = 0;      // places stored: the main row, and the second place when touched
};

// "&Save": computes the residence values, checks both places, and stores the main row and the
// second place (when touched) in one transaction. An error stores nothing; the record keeps what
// the user typed.
Result<SaveOutcome> saveEmployeeRecord(data::Database& db, const session::YearContext& context,
                                       EmployeeRecord& record);

// The benefit item list's fix-ups each opening of the record screen makes.
Status fixBenefitItems(data::Database& db);

// A row of the benefit list and of the record screen's pickers.
struct BenefitListRow {
  QString empNo, name, payGroup, department, addr1, addr2, addr3, postal;
  QDate lastPayment, hired, terminated;
};

// The user's employees (user and extra conditions) with a main record of the year, by EMP_NO.
Result<std::vector<BenefitListRow>> benefitList(const data::Database& db,
                                                const session::YearContext& context);
// The new-mode picker: the user's employees without a record of the year who had not left
// before it started.
Result<std::vector<BenefitListRow>> employeesWithoutRecord(const data::Database& db,
                                                           const session::YearContext& context);
// The edit-mode picker: the user's employees with a record of the year.
Result<std::vector<BenefitListRow>> employeesWithRecord(const data::Database& db,
                                                        const session::YearContext& context);

// Deletes both places of the employee's record of the year.
Result<qint64> deleteEmployeeRecord(data::Database& db, const session::YearContext& context,
                                    const QString& empNo);

}  // namespace ye::records
