#pragma once
// The validation log of a submission run: one ERRORLOG row per message, per user, in the order
// found. A run clears its user's rows first; any row of the user at the end voids the run.

#include "base/result.h"
#include "data/database.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ye::submission {

namespace log_messages {
inline const QString kVoided = QStringLiteral(
    "There are validation errors reported. Please resolve the problem to output the submission!");
inline const QString kCompleted = QStringLiteral("-- COMPLETED PROCESS --");
// A value wider than its field: it is never cut silently.
inline QString tooWide(const QString& who, const QString& field) {
  return who + QStringLiteral(": ") + field + QStringLiteral(" is too large for its field!");
}
// A value with characters the file's character set does not have.
inline QString notLatin(const QString& who, const QString& field) {
  return who + QStringLiteral(": ") + field +
         QStringLiteral(
             " has characters the submission file cannot carry (write it in Latin "
             "letters)!");
}
}  // namespace log_messages

class ErrorLog {
 public:
  ErrorLog(data::Database& db, QString user) : m_db(db), m_user(std::move(user)) {}

  // Removes the user's rows of the last run.
  Status clear();
  // Appends a message at once (cut to the column's width); the writing goes on whatever
  // happens, so a failure to store it is kept and reported by status().
  void log(const QString& message);

  // Where the messages that follow come from: the file being written, the employee being
  // written (empty: the file's header or trailer).
  void setFile(const QString& file) {
    m_file = file;
    m_employee.clear();
  }
  void setEmployee(const QString& empNo) { m_employee = empNo; }

  struct Entry {
    QString file, employee, message;
  };
  // Messages logged by this object, in order.
  const QStringList& messages() const { return m_messages; }
  const std::vector<Entry>& entries() const { return m_entries; }
  bool flagged() const { return !m_messages.isEmpty(); }
  // The first failure to store a message, if any.
  const Status& status() const { return m_status; }

  // Whether the user's log holds any row (the decision to void a run is taken on the table).
  Result<bool> hasRows() const;
  // The user's rows in the order logged.
  Result<QStringList> rows() const;

 private:
  data::Database& m_db;
  QString m_user;
  QStringList m_messages;
  std::vector<Entry> m_entries;
  QString m_file, m_employee;
  Status m_status;
};

}  // namespace ye::submission
