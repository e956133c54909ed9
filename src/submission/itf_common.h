#pragma once
// What the files of a submission share: the employer of the headers, the payer ID rule, the
// employee selection, the identity rule, the address wrap, and the code books the checks use.

#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"
#include "submission/error_log.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace ye::submission {

namespace itf_messages {
inline const QString kTooMany =
    QStringLiteral("The maximun number of employee is 9999. Program exit !");
inline const QString kAuthorisedPerson = QStringLiteral(
    "Authorised person cannot be blank ! Please specify authorised person in Parameter Setup. ");
inline QString payerIdTooLong(const QString& id) {
  return QStringLiteral(" Yayer id : ") + id + QStringLiteral(" exceeds the Max length 12 chars");
}
inline QString noIdentity(const QString& empNo) {
  return QStringLiteral("Employee ") + empNo +
         QStringLiteral(" NRIC/Fin/Work Permit#/Passport# cannot be blank!");
}
inline QString invalidFin(const QString& empNo) {
  return QStringLiteral("Invalid Fin Number# Employee ID: ") + empNo;
}
inline QString invalidWorkPermit(const QString& empNo) {
  return QStringLiteral("Invalid WP Number# Employee ID: ") + empNo;
}
inline QString blankNationality(const QString& empNo, const QString& nationality) {
  return QStringLiteral("Employee # ") + empNo + QStringLiteral(" blank IRAS national_code ID : ") +
         nationality;
}
inline QString noSex(const QString& empNo) {
  return QStringLiteral("Employee No ") + empNo + QStringLiteral(" Sex cannot be blank !");
}
inline QString noBirthDate(const QString& empNo) {
  return QStringLiteral("Employee ") + empNo + QStringLiteral(" DOB cannot be blank!");
}
}  // namespace itf_messages

// The most employees a file may hold.
inline constexpr qint64 kMaxEmployees = 9999;

// The employer of the headers: the group company chosen in the main menu (PAYPARA2), else the
// company of the year (PAYPARA1).
struct Employer {
  QString registration;           // CO_REG as stored
  QString name;                   // COMPANY
  QString telephone;              // PAYPARA1.CTEL_NO
  bool companyYearFound = false;  // the PAYPARA1 row of the year is there
};
Result<Employer> employerOf(const data::Database& db, const session::YearContext& context);

// A registration number with a "." keeps what comes before it and the one character after
// it: 200012345.K becomes 200012345K.
QString normalisedPayerId(const QString& registration);
// The payer ID number as a header writes it: normalised; one longer than 12 characters is logged
// (and then cut by its field, which the log also says).
QString payerIdNumber(const QString& registration, ErrorLog& log);

// The IR8APARA row of the year, or none.
Result<std::optional<data::Row>> yearParameters(const data::Database& db, const QString& year);

// The employees a run writes: those of the user's working set (with the main menu's conditions
// and the hide-wage right) that have an IR8A row of the user, in employee-number order. The
// text is "FROM ... WHERE ..." over EMPLOYEE, EMPSERV and the user's IR8AR rows of `type`
// (empty: any), to follow "SELECT DISTINCT <columns>" and precede an ORDER BY; its values are
// added to `params`.
QString selectionFrom(const data::Database& db, const session::YearContext& context,
                      data::Params& params, const QString& type = QStringLiteral("C"));
// How many employees that is.
Result<qint64> selectionCount(const data::Database& db, const session::YearContext& context,
                              const QString& type = QStringLiteral("C"));

struct Identity {
  QString type;    // "1" NRIC, "2" FIN, "4" work permit, "6" passport, or blank
  QString number;  // with every "/" removed
};
// The first of NRIC (NEW_IC beginning with a capital S or T), FIN (INCOME_TAX_AC_NO), work
// permit (EMP_PASS_AC_NO) and passport (PASSPORT_NO) that is there. With `checks`, a FIN not
// beginning with F or G and a work permit whose second character is not a blank are logged.
// No identity at all is logged with `missing` (when given).
Identity identityOf(const data::Row& employee, const QString& empNo, ErrorLog& log, bool checks,
                    const QString& missing);
// The same without checks or messages.
Identity identityOf(const data::Row& employee);

// The address lines joined by single blanks and wrapped at `width` characters: whole words
// where they fit, a longer word broken. Empty when the three lines are blank.
QStringList wrapAddress(const QString& a1, const QString& a2, const QString& a3, int width = 29);

// The last day of a YYYYMM period as YYYYMMDD, or empty for a text that is no period.
QString lastDayOf(const QString& period);

// The CODE rows the checks use: the IRAS code (N1CLAIM) of each nationality code ("NAT") and
// the description of each occupation code ("OCU").
class CodeBook {
 public:
  static Result<CodeBook> load(const data::Database& db);
  // The IRAS code of a nationality: none when the code has no row; empty when its N1CLAIM is
  // blank.
  std::optional<QString> irasCode(const QString& nationality) const;
  // The occupation's description, trimmed; empty when unknown.
  QString occupation(const QString& code) const;
  // Whether the occupation code has a row at all.
  bool knowsOccupation(const QString& code) const;

 private:
  QHash<QString, QString> m_iras, m_occupations;
};

// The hire date a file reports: that of the link (EMPMERGE.HIRED_DATE) when the employee is the
// first number of one, else his own.
class LinkedHireDates {
 public:
  static Result<LinkedHireDates> load(const data::Database& db);
  QDate of(const QString& empNo, const QDate& own) const;

 private:
  QHash<QString, QDate> m_dates;
};

}  // namespace ye::submission
