/*
 * Keeps each message twice: in memory, with the file and employee set at the time, and as a row of
 * the user in ERRORLOG. log() feeds both, while hasRows() and rows() ask the table alone.
 */
#include "submission/error_log.h"

#include "data/table_io.h"

namespace ye::submission {

Status ErrorLog::clear() {
  m_messages.clear();
  m_entries.clear();
  auto done = m_db.exec(QStringLiteral("DELETE FROM ERRORLOG WHERE USERID = :USERID"),
                        {{QStringLiteral("USERID"), m_user}});
  if (!done) return done.error();
  return {};
}

void ErrorLog::log(const QString& message) {
  m_messages << message;
  m_entries.push_back({m_file, m_employee, message});
  Status s =
      data::insertRow(m_db, QStringLiteral("ERRORLOG"),
                      {{QStringLiteral("USERID"), m_user}, {QStringLiteral("MSG"), message}});
  // m_status changes only while it is still good, so a later failure does not replace it.
  if (!s && m_status) m_status = s;
}

// Counts rows that another object logged for the same user too.
Result<bool> ErrorLog::hasRows() const {
  auto row =
      m_db.selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM ERRORLOG WHERE USERID = :USERID"),
                     {{QStringLiteral("USERID"), m_user}});
  if (!row) return row.error();
  return *row && (*row)->integer(u"N") > 0;
}

Result<QStringList> ErrorLog::rows() const {
  QStringList out;
  Status s =
      m_db.forEach(QStringLiteral("SELECT MSG FROM ERRORLOG WHERE USERID = :USERID ORDER BY ID"),
                   {{QStringLiteral("USERID"), m_user}}, [&](const data::Row& r) {
                     out << r.text(u"MSG");
                     return true;
                   });
  if (!s) return s.error();
  return out;
}

}  // namespace ye::submission
