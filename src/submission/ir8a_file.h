#pragma once
// The IR8A file of the Income Tax Format run: a header naming the employer, one detail per
// employee with the amounts of the form IR8A, and a trailer with the count and the column
// totals. The supplement file (the previous year's figures) is built from the same pieces, which
// this header shares with it.

#include "base/money.h"
#include "base/result.h"
#include "data/database.h"
#include "submission/itf_common.h"
#include "submission/itf_writer.h"
#include "submission/record_layout.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ye::submission {

namespace ir8a_messages {
inline const QString kProgress = QStringLiteral("IR8A Process Employee ");
inline const QString kDone = QStringLiteral("File(IR8A) have been generated.");
inline const QString kSupplementDone = QStringLiteral("File(IR8A) Supplement have been generated.");
inline const QString kUndefinedCompanyType = QStringLiteral("Undefined Company Type!");
inline const QString kNoPayerIdType = QStringLiteral(
    "Payer ID Type cannot be blank ! Please select Payer ID Type in Parameter Setup. ");
inline const QString kNoCompanyName =
    QStringLiteral("Company name cannot be blank!. Please specify company in Parameter Setup. ");
inline const QString kNoCommissionIndicator = QStringLiteral("Invalid blank commission indicator!");
inline QString noIr8ar(const QString& no) {
  return QStringLiteral("Employee ") + no + QStringLiteral(" Unable to locate IR8AR record.");
}
// A computed row that no employee of the selection carries into the file.
inline QString notWritten(const QString& no) {
  return no.isEmpty() ? QStringLiteral(
                            "An IR8AR record with a blank employee number is not in "
                            "the file: give the employee his number and compute again.")
                      : QStringLiteral("Employee ") + no +
                            QStringLiteral(
                                " has an IR8AR record but is not among the employees "
                                "of the file.");
}
inline QString noName(const QString& no) {
  return QStringLiteral("Employee ") + no + QStringLiteral(" Name cannot be blank !");
}
inline QString invalidPostalCode(const QString& no) {
  return QStringLiteral("ERR 1000. Employee No ") + no + QStringLiteral(" Invalid Postal code!");
}
inline QString postalCodeLength(const QString& no) {
  return QStringLiteral("Employee No ") + no +
         QStringLiteral(" Postal code must be 6 digits lengths!");
}
inline QString invalidCountry(const QString& no) {
  return QStringLiteral("Employee No ") + no + QStringLiteral("  Invalid Country Code!");
}
inline QString blankCountry(const QString& no, const QString& nationality) {
  return QStringLiteral("Employee # ") + no + QStringLiteral(" blank IRAS Country ID : ") +
         nationality;
}
inline QString invalidNationality(const QString& no) {
  return QStringLiteral("Employee No ") + no + QStringLiteral("  Invalid Nationality Code!");
}
using itf_messages::blankNationality;
using itf_messages::noBirthDate;
using itf_messages::noSex;
inline QString noApproval(const QString& no) {
  return QStringLiteral("ERR 1000 Employee # ") + no +
         QStringLiteral(
             " Kindly set the value for Approval obtained from IRAS for Compensation/Retrenchment "
             "benefits in Benefit In Kind.");
}
inline QString noApprovalDate(const QString& no) {
  return QStringLiteral("Employee # ") + no +
         QStringLiteral(
             " Approval date from IRAS, must not be blank if compensation/retrenchment is not "
             "blank");
}
inline QString noOccupation(const QString& no) {
  return QStringLiteral("Employee ") + no +
         QStringLiteral(" Occupation description cannot be blank!");
}
inline QString supplementNoIdentity(const QString& no) {
  return QStringLiteral(
             "NRIC, FIN/Income Tax No, Employment Pass & Passport Number is empty. Employee ID: ") +
         no;
}
inline QString supplementNoName(const QString& no) {
  return QStringLiteral("Employee Name# empty. Employee ID: ") + no;
}
}  // namespace ir8a_messages

// The one-character code of a bank's clearing code; "4" for any other bank, or none.
QString bankCode(const QString& bankId);

// What both IR8A files read once per run.
struct Ir8aSetup {
  Employer employer;
  std::optional<data::Row> parameters;  // IR8APARA of the year
  CodeBook codes;
  LinkedHireDates hires;

  static Result<Ir8aSetup> load(const data::Database& db, const session::YearContext& context);
  QString parameter(QStringView column) const;
  QDate parameterDate(QStringView column) const;
};

// Columns of an employee's row (see writeIr8aRecords): of his IR8A row, of his Appendix 8A
// record (zero or blank without one).
Money ir8aAmount(const data::Row& employee, const char16_t* column);
Money appendixAmount(const data::Row& employee, const char16_t* column);
QString appendixText(const data::Row& employee, const char16_t* column);
QDate appendixDate(const data::Row& employee, const char16_t* column);

// The income tax borne by the employer as the files report it: IRDX8A.INCOME_TAX when it is "F",
// "P" or "H", "N" for any other value; when blank, "F" if the year's parameters say the
// employer bears the tax, else "N".
QString taxBorneIndicator(const Ir8aSetup& setup, const data::Row& employee);

// The fields of the person both files write alike, with their checks, in field order: record
// type, identity (with or without the checks of its numbers) and name (1 to 4), the missing ones
// logged with the given texts; address (6 to 16); then sex and date of birth (18, 19).
void setIdentityAndName(Record& detail, const data::Row& employee, ErrorLog& log, bool checks,
                        const QString& noIdentity, const QString& noName);
void setAddressFields(Record& detail, const data::Row& employee, const CodeBook& codes,
                      ErrorLog& log);
void setSexAndBirth(Record& detail, const data::Row& employee, ErrorLog& log);
// Designation (63) and the names of the funds (68, 69).
void setDesignationAndFunds(Record& detail, const data::Row& employee, const CodeBook& codes,
                            ErrorLog& log);

// The amounts of a detail's fields 23 to 34, each cut to whole dollars when set.
struct Ir8aAmounts {
  Money mbf, donation, cpf, insurance;             // 23 to 26
  Money salary, bonus, fees, others;               // 27 to 30, whose sum is field 20
  Money shareGains;                                // 31
  Money exempt, borneByEmployer, borneByEmployee;  // 32 to 34
  void cut();
  Money amount() const { return salary + bonus + fees + others; }
  // Fields 20 to 34 but 21 and 22.
  void setInto(Record& detail) const;
};

// The employees an IR8A file goes through: the user's selection with any IR8A row of the user,
// in employee-number order. More than a file holds fail with the message the user is shown.
Result<QStringList> ir8aEmployees(const WriterContext& ctx);

// Gives `each` the row of every employee of `employees` in order (false: stop), a few statements
// per range of employees. A row holds the employee's columns, EMPSERV's OCCUPATION, the user's
// IR8AR row of `type` as R_<column> (R_EMPCODE empty when there is none), the employee's
// Appendix 8A record of the year (REC_ID "O", first place) as X_<column> (X_EMPCODE empty when
// there is none, or without `withAppendix`), HAS_REFUND (1 when a refund of the year was made
// to the employee or the employer) and with `withPay` HAS_PAY (1 when the payroll history holds
// a pay run of his in the year).
Status forEachIr8aRow(const WriterContext& ctx, const QStringList& employees, const QString& type,
                      bool withAppendix, bool withPay,
                      const std::function<Result<bool>(const data::Row&)>& each);

// Every computed row of `type` is written or told: a row that no employee of the selection
// reached (a blank employee number) is logged, so that a file is never short without a word.
Status logRowsNotReached(WriterContext& ctx, const QString& type, const QSet<QString>& reached);

// What makes a file of IR8A records: which IR8A rows of the user it reports, and how.
struct Ir8aFileKind {
  bool supplement = false;  // the previous year's file: its header reports the year before
  QString type;             // the IR8AR rows reported: "C" this year, "L" the previous year
  bool withAppendix = true;
  QString name;  // "IR8A", "IR8A supplement": names the header and trailer in the log
  QString done;  // the progress text once written
  // An employee of the selection without such a row is passed over; the IR8A file says so.
  bool informMissing = false;
  // The detail of an employee, from his row; sets the amounts the trailer adds up.
  std::function<Record(const Ir8aSetup&, const data::Row&, Ir8aAmounts&)> detail;
};

// Writes the header, a detail for each employee of the selection that has a row (see
// forEachIr8aRow), and the trailer. More employees than a file holds fail before the file is
// created.
Result<FileCount> writeIr8aRecords(WriterContext& ctx, OutputFiles& files, const QString& target,
                                   const Ir8aFileKind& kind);

}  // namespace ye::submission
