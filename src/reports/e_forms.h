#pragma once
// The document store (E_IRAS): each employee's generated forms of a year as PDF documents, one
// row per employee, year and form, for mailing. A generator replaces the employee's document of
// its form or adds it; the documents are listed, read, exported to a folder and cleared.

#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace ye::reports {

// The form codes of E_IRAS.TYPE.
namespace e_form {
inline const QString kIr8a = QStringLiteral("1");
inline const QString kIr8s = QStringLiteral("2");
inline const QString kAppendix8a = QStringLiteral("3");
inline const QString kPayHistory = QStringLiteral("4");
inline const QString kAppendix8b = QStringLiteral("5");
}  // namespace e_form

// "IR8A", "IR8S", "AP8A", "PAYHIS", "AP8B"; empty for any other code.
QString eFormShortName(const QString& type);

struct EFormDocument {
  QString empNo;
  QByteArray pdf;
};

// Writes one form's documents for the year: an employee's existing row of that form gets the
// new document (and keeps the user who first wrote it), else a row is added for the user.
class EFormWriter {
 public:
  EFormWriter(data::Database& db, const session::YearContext& context, QString type);
  // The documents in one transaction: all of them are stored, or none.
  Status write(const std::vector<EFormDocument>& documents);

 private:
  data::Database& m_db;
  QString m_year, m_user, m_type;
};

struct EFormEntry {
  QString empNo, year, type;
  qint64 bytes = 0;
};

// The year's documents of the employees in the user's working set, by employee and form.
Result<std::vector<EFormEntry>> listEForms(const data::Database& db,
                                           const session::YearContext& context);

// One document of the year, or none.
Result<std::optional<QByteArray>> readEForm(const data::Database& db,
                                            const session::YearContext& context,
                                            const QString& empNo, const QString& type);

// The file name of a document: the employee number's letters and digits and the form's short
// name, "E001IR8A.pdf".
QString eFormFileName(const QString& empNo, const QString& type);

// Writes the listed documents (of one employee when given) into the folder, each file whole or
// not at all; returns how many were written.
Result<int> exportEForms(const data::Database& db, const session::YearContext& context,
                         const QString& folder, const QString& empNo = {});

// Removes the rows without an employee number, which no one can mail.
Status removeUnnamedEForms(data::Database& db);

}  // namespace ye::reports
