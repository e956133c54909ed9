/*
 * Fills EMPSERV for one user and answers two small questions of the login. The rebuild first reads
 * three things into memory: the employees of the year, their last progression and the rows the
 * user already has. It then opens a transaction and sends each employee to one of three prepared
 * statements, with the figures that workingSetFigures works out from the dates alone. The clearing
 * of the furniture flags and the check of the year's parameters are single statements that share
 * no state with the rebuild.
 */
#include "session/working_set.h"

#include "base/money.h"
#include "data/table_io.h"

#include <QHash>
#include <QSet>

namespace ye {

using data::Params;
using data::Row;

namespace {

// n ÷ d rounded half away from zero to a whole number, exactly.
qint64 divRound(qint64 n, qint64 d) {
  // The remainder takes the sign of n, so its size is compared, doubled to stay in whole numbers;
  // d must be positive. 1100 ÷ 12 gives 91 remainder 8, and 16 >= 12 makes it 92; -7 ÷ 2 gives -3
  // remainder -1 and becomes -4.
  const qint64 q = n / d, r = n % d;
  if (2 * (r < 0 ? -r : r) >= d) return q + (n < 0 ? -1 : 1);
  return q;
}

// rebuildWorkingSet fills this by position, so the order of the members must match its
// initialiser. The two dates are easily mixed up: `effective` takes PROGRESSION_DATE and `payment`
// takes PAY_EFFECTIVE_DATE.
struct Career {
  QString occupation, costCentre, department, company, category, section;
  double oldSalary = 0, increment = 0, newSalary = 0;
  QDate effective, payment;
};

}  // namespace

WorkingSetFigures workingSetFigures(int year, const QDate& born, const QDate& hired,
                                    const QDate& terminated) {
  WorkingSetFigures f;
  if (born.isValid()) {
    // Month of birth in twelfths, to two decimals: January 0.08, March 0.25, December 1.00.
    const qint64 hundredths = divRound(born.month() * 100, 12);
    // Money carries four decimals, so a year is 10000 units and a hundredth is 100. Born in May
    // 1980, for 2014: 34 years and 42 hundredths make 344200 units, an age of 34.42. The day of
    // birth plays no part.
    f.age = Money::fromUnits((year - born.year()) * 10000 + hundredths * 100).toDouble();
  }
  qint64 days = 0;
  if (hired.isValid()) {
    // The last day counts when it is 31 December but not when it is a termination date: hired on 1
    // January 2014 and still employed gives 365 days, terminated on 31 December 2014 gives 364.
    days = terminated.isValid() ? hired.daysTo(terminated) : hired.daysTo(QDate(year, 12, 31)) + 1;
  }
  // A termination before the hiring, or a hiring after the year, would give negative days; a
  // missing hiring date has already left zero.
  if (days < 0) days = 0;
  // Months to four decimals, then years to two, each from the exact quotient.
  const qint64 monthUnits = divRound(days * 12 * 10000, 365);
  f.serviceMonths = Money::fromUnits(monthUnits).toDouble();
  // Dividing by 12 turns months into years, by 100 keeps two decimals, and times 100 returns to
  // units. 100 days are 32877 units, 3.2877 months; 32877 ÷ 1200 rounds to 27, so 0.27 years.
  f.serviceYears = Money::fromUnits(divRound(monthUnits, 12 * 100) * 100).toDouble();
  return f;
}

Result<int> rebuildWorkingSet(data::Database& db, const QString& user, int year,
                              Progress& progress) {
  const QDate start(year, 1, 1), end(year, 12, 31);
  // A missing hiring date fails the comparison and leaves the employee out, while a missing last
  // payment keeps him in. The bounds are those of the calendar year, not of the pay group's
  // periods.
  auto employees =
      db.select(QStringLiteral("SELECT EMP_NO, OCCUPATION_CODE, DOB, HIRED_DATE, TERMINATION_DATE "
                               "FROM EMPLOYEE WHERE HIRED_DATE <= :ENDDATE AND "
                               "(LAST_PAYMENT_DATE IS NULL OR LAST_PAYMENT_DATE >= :STARTDATE) "
                               "ORDER BY EMP_NO"),
                {{QStringLiteral("STARTDATE"), start}, {QStringLiteral("ENDDATE"), end}});
  if (!employees) return employees.error();

  // EMP_PROS is read for the whole company, so this set lets the reading below pass over employees
  // who are not of the year.
  QSet<QString> ofYear;
  for (const Row& e : *employees) ofYear.insert(e.text(u"EMP_NO"));

  // The last progression on or before the end of the year, per employee.
  QHash<QString, Career> careers;
  Status read = db.forEach(
      QStringLiteral("SELECT EMP_CODE, OCCUPATION, OLD_SALARY, INCREMENT_AMT, NEW_SALARY, "
                     "PROGRESSION_DATE, PAY_EFFECTIVE_DATE, COST_CENTRE, DEPARTMENT, COMPANY, "
                     "CATEGORY, %1 FROM EMP_PROS WHERE PAY_EFFECTIVE_DATE <= :ENDDATE "
                     "ORDER BY EMP_CODE, PAY_EFFECTIVE_DATE, ID")
          .arg(data::Dialect::quote("SECTION")),
      {{QStringLiteral("ENDDATE"), end}}, [&](const Row& r) {
        const QString emp = r.text(u"EMP_CODE");
        if (!ofYear.contains(emp)) return true;
        // Inserting replaces the earlier entry, so the last row read stands. That makes the ORDER
        // BY essential: it runs by pay date within the employee, and ID settles two progressions
        // of the same date.
        careers.insert(
            emp, Career{r.text(u"OCCUPATION"), r.text(u"COST_CENTRE"), r.text(u"DEPARTMENT"),
                        r.text(u"COMPANY"), r.text(u"CATEGORY"), r.text(u"SECTION"),
                        r.real(u"OLD_SALARY"), r.real(u"INCREMENT_AMT"), r.real(u"NEW_SALARY"),
                        r.date(u"PROGRESSION_DATE"), r.date(u"PAY_EFFECTIVE_DATE")});
        return true;
      });
  if (!read) return read.error();

  // EMPSERV holds rows per user, so an employee present for another user still needs an insert for
  // this one.
  QSet<QString> existing;
  read = db.forEach(QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE USERID = :USERID"),
                    {{QStringLiteral("USERID"), user}}, [&](const Row& r) {
                      existing.insert(r.text(u"EMP_NO"));
                      return true;
                    });
  if (!read) return read.error();

  // Ends in a comma because baseSet must follow it in the statement.
  const QString careerSet =
      QStringLiteral(
          "OLD_SALARY = :OLD_SALARY, INCREMENT_SALARY = :INCREMENT_SALARY, NEW_SALARY = "
          ":NEW_SALARY, "
          "EFFECTIVE_DATE = :EFFECTIVE_DATE, PAYMENT_DATE = :PAYMENT_DATE, "
          "COST_CENTRE = :COST_CENTRE, DEPARTMENT = :DEPARTMENT, COMPANY = :COMPANY, "
          "CATEGORY = :CATEGORY, %1 = :SECTION, ")
          .arg(data::Dialect::quote("SECTION"));
  const QString baseSet = QStringLiteral(
      "OCCUPATION = :OCCUPATION, AGE = :AGE, LEN_OF_SVS_MTH = :MTH, LEN_OF_SVS_YRS = :YRS");
  const QString where = QStringLiteral(" WHERE EMP_NO = :EMP_NO AND USERID = :USERID");

  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  // For an employee without a progression: the career columns of the existing row are left as they
  // are.
  auto updatePlain = db.prepare(QStringLiteral("UPDATE EMPSERV SET ") + baseSet + where);
  if (!updatePlain) return updatePlain.error();
  auto updateCareer =
      db.prepare(QStringLiteral("UPDATE EMPSERV SET ") + careerSet + baseSet + where);
  if (!updateCareer) return updateCareer.error();
  auto insert = db.prepare(
      QStringLiteral(
          "INSERT INTO EMPSERV (EMP_NO, USERID, OCCUPATION, AGE, LEN_OF_SVS_MTH, LEN_OF_SVS_YRS, "
          "OLD_SALARY, INCREMENT_SALARY, NEW_SALARY, EFFECTIVE_DATE, PAYMENT_DATE, COST_CENTRE, "
          "DEPARTMENT, COMPANY, CATEGORY, %1) VALUES (:EMP_NO, :USERID, :OCCUPATION, :AGE, :MTH, "
          ":YRS, :OLD_SALARY, :INCREMENT_SALARY, :NEW_SALARY, :EFFECTIVE_DATE, :PAYMENT_DATE, "
          ":COST_CENTRE, :DEPARTMENT, :COMPANY, :CATEGORY, :SECTION)")
          .arg(data::Dialect::quote("SECTION")));
  if (!insert) return insert.error();

  progress.show(static_cast<int>(employees->size()), QStringLiteral("Initialing login...."));
  for (const Row& e : *employees) {
    const QString emp = e.text(u"EMP_NO");
    const WorkingSetFigures f =
        workingSetFigures(year, e.date(u"DOB"), e.date(u"HIRED_DATE"), e.date(u"TERMINATION_DATE"));
    // The parameters grow with the statement chosen below, so that each statement receives just
    // the names it binds.
    Params p{{QStringLiteral("EMP_NO"), emp},
             {QStringLiteral("USERID"), user},
             {QStringLiteral("AGE"), f.age},
             {QStringLiteral("MTH"), f.serviceMonths},
             {QStringLiteral("YRS"), f.serviceYears}};
    QString occupation = e.text(u"OCCUPATION_CODE");
    const auto career = careers.constFind(emp);
    const bool hasCareer = career != careers.constEnd();
    if (hasCareer) {
      // The occupation of the last progression goes before the one in EMPLOYEE, unless it is
      // empty.
      if (!career->occupation.isEmpty()) occupation = career->occupation;
      p.insert(QStringLiteral("OLD_SALARY"), career->oldSalary);
      p.insert(QStringLiteral("INCREMENT_SALARY"), career->increment);
      p.insert(QStringLiteral("NEW_SALARY"), career->newSalary);
      // An invalid date is bound as a null value.
      p.insert(QStringLiteral("EFFECTIVE_DATE"),
               career->effective.isValid() ? QVariant(career->effective) : QVariant());
      p.insert(QStringLiteral("PAYMENT_DATE"),
               career->payment.isValid() ? QVariant(career->payment) : QVariant());
      p.insert(QStringLiteral("COST_CENTRE"), data::textValue(career->costCentre.left(20)));
      p.insert(QStringLiteral("DEPARTMENT"), data::textValue(career->department.left(8)));
      p.insert(QStringLiteral("COMPANY"), data::textValue(career->company.left(8)));
      p.insert(QStringLiteral("CATEGORY"), data::textValue(career->category.left(8)));
      p.insert(QStringLiteral("SECTION"), data::textValue(career->section.left(20)));
    }
    // Cut after the choice, so the limit of eight characters holds for either source.
    p.insert(QStringLiteral("OCCUPATION"), data::textValue(occupation.left(8)));

    Result<qint64> r = qint64(0);
    if (existing.contains(emp)) {
      r = hasCareer ? updateCareer->exec(p) : updatePlain->exec(p);
    } else {
      // The insert names the career columns too, so without a progression they get zero amounts,
      // null dates and empty texts.
      if (!hasCareer) {
        for (const char* k : {"OLD_SALARY", "INCREMENT_SALARY", "NEW_SALARY"})
          p.insert(QString::fromLatin1(k), 0.0);
        for (const char* k : {"EFFECTIVE_DATE", "PAYMENT_DATE"})
          p.insert(QString::fromLatin1(k), QVariant());
        for (const char* k : {"COST_CENTRE", "DEPARTMENT", "COMPANY", "CATEGORY", "SECTION"})
          p.insert(QString::fromLatin1(k), data::textValue({}));
      }
      r = insert->exec(p);
    }
    if (!r) return r.error();
    // Asked after the row is written, so a cancel falls between two employees and goes on to the
    // commit; a database error above returns without reaching it.
    if (!progress.step()) break;
  }
  progress.close();
  if (Status s = tx.commit(); !s) return s.error();
  // The count is that of the employees selected, even when a cancel left some of them unwritten.
  return static_cast<int>(employees->size());
}

// The statement names neither user nor year, so it covers the whole table. A null residence value
// counts like zero.
Status clearStaleFurnitureFlags(data::Database& db) {
  auto r = db.exec(
      QStringLiteral("UPDATE IRDX8A SET FURNITURE_INDICATOR = '' WHERE (RESIDENCE_VALUE = 0 OR "
                     "RESIDENCE_VALUE IS NULL) AND FURNITURE_INDICATOR <> ''"));
  if (!r) return r.error();
  return {};
}

// A missing row and a row lacking one of the three fields both give false; an error means that the
// read itself failed. The year is bound as text.
Result<bool> yearParametersComplete(const data::Database& db, int year) {
  auto row = db.selectOne(QStringLiteral("SELECT %1 FROM IR8APARA WHERE %1 = :YEAR "
                                         "AND COALESCE(TRIM(AUTHORISED_PERSON), '') <> '' "
                                         "AND COALESCE(TRIM(DESIGNATION), '') <> '' "
                                         "AND COALESCE(TRIM(EMAIL_ADDR), '') <> ''")
                              .arg(data::Dialect::quote("YEAR")),
                          {{QStringLiteral("YEAR"), QString::number(year)}});
  if (!row) return row.error();
  return row->has_value();
}

}  // namespace ye
