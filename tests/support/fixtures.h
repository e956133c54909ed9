#pragma once
// Small rows for test companies: each helper writes exactly one row and fails the test when the
// write fails.

#include "data/database.h"
#include "data/dialect.h"
#include "data/table_io.h"

#include <gtest/gtest.h>

namespace ye::test {

inline void put(data::Database& db, const char* table, const QVariantMap& values) {
  Status s = data::insertRow(db, QString::fromLatin1(table), values);
  ASSERT_TRUE(s.ok()) << table << ": " << s.message().toStdString();
}

// An employee of the year unless the dates say otherwise.
inline void putEmployee(data::Database& db, const QString& empNo, QVariantMap values = {}) {
  values.insert(QStringLiteral("EMP_NO"), empNo);
  if (!values.contains(QStringLiteral("EMP_NAME")))
    values.insert(QStringLiteral("EMP_NAME"), QStringLiteral("Employee ") + empNo);
  if (!values.contains(QStringLiteral("HIRED_DATE")))
    values.insert(QStringLiteral("HIRED_DATE"), QDate(2010, 1, 1));
  if (!values.contains(QStringLiteral("DOB")))
    values.insert(QStringLiteral("DOB"), QDate(1980, 6, 15));
  put(db, "EMPLOYEE", values);
}

// A CODE row: the IRAS code of a nationality ("NAT") or the description of an occupation
// ("OCU").
inline void putCode(data::Database& db, const char* category, const char* code,
                    const char* description, const char* iras) {
  put(db, "CODE",
      {{QStringLiteral("CATEGORY"), QString::fromLatin1(category)},
       {QStringLiteral("CODE"), QString::fromLatin1(code)},
       {QStringLiteral("DESC"), QString::fromLatin1(description)},
       {QStringLiteral("N1CLAIM"), QString::fromLatin1(iras)}});
}

// A pay period of a pay group's calendar.
inline void putPayPeriod(data::Database& db, const QString& group, int year, const QString& period,
                         const QDate& start, const QDate& end) {
  put(db, "PGRP_TRX",
      {{QStringLiteral("PAY_GROUP"), group},
       {QStringLiteral("YEAR"), year},
       {QStringLiteral("PERIOD"), period},
       {QStringLiteral("START_DATE"), start},
       {QStringLiteral("END_DATE"), end}});
}

inline qint64 count(const data::Database& db, const QString& sql, const data::Params& params = {}) {
  auto row = db.selectOne(sql, params);
  EXPECT_TRUE(row.ok()) << row.message().toStdString();
  return row.ok() && *row ? (*row)->value(0).toLongLong() : -1;
}

// One column of a result as text, in the result's order; a failed result fails the test.
inline QStringList column(const Result<data::Rows>& rows, QStringView name) {
  EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
  QStringList out;
  if (rows)
    for (const data::Row& r : *rows) out << r.text(name);
  return out;
}

// A copy of the first filled share option row (not a remark): a duplicate the Appendix 8B check
// must find.
inline QString copyOfFirstShareRow() {
  const QString year = data::Dialect::quote("YEAR"), type = data::Dialect::quote("TYPE");
  const QString columns =
      QStringLiteral(
          "EMP_NO, %1, GRPID, %2, RCB_NO, COMPY_NAME, DATE_SOG, DATE_ESO, PRICE_SO, "
          "MKT_VAL_SOG, MKT_VAL_ESO, NUM_SHARE_ACQ, EESOP, CSOP, GROSS_NQTE, GROSS_SOG, "
          "ERIS, SHARE_TYPE")
          .arg(year, type);
  return QStringLiteral(
             "INSERT INTO APPD8B (%1) SELECT %1 FROM APPD8B WHERE INC_NO = (SELECT MIN(INC_NO) "
             "FROM APPD8B WHERE NUM_SHARE_ACQ <> 0 AND %2 <> 'REM')")
      .arg(columns, type);
}

}  // namespace ye::test
