/*
 * Writes small PDFs by hand, stores them as document rows, fills a mail profile, and asks command
 * line PDF tools what a protected document holds. The database helpers work on the database the
 * caller passes in and check their own result, so a test can prepare employees and documents first
 * and then run the mail code. The reading helpers share one path: the bytes go into a temporary
 * folder, runProgram starts the tool on that file, and its output or exit code is the answer. They
 * need qpdf and pdftotext to be found on the machine.
 */
#pragma once
// Small documents and a company with mail for the mail tests.

#include "data/database.h"
#include "data/table_io.h"
#include "mail/mail_profile.h"
#include "session/year_context.h"
#include "support/files.h"
#include "support/test_db.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ye::test {

// A one-page PDF that says `text`, written by hand so that the tests need no painter.
inline QByteArray tinyPdf(const QByteArray& text) {
  // The text becomes a PDF string literal just as it is, so pass no backslash and no unbalanced
  // bracket.
  const QByteArray content = "BT /F1 18 Tf 72 720 Td (" + text + ") Tj ET";
  // An object's number is its place in this list plus one, and references such as "4 0 R" count on
  // that order.
  QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                            "/Resources << /Font << /F1 5 0 R >> >> >>",
                            "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" +
                                content + "\nendstream",
                            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (int i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is appended, because the xref table must point at its
    // first byte.
    offsets << pdf.size();
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  // An xref entry is exactly 20 bytes, the space before the line break included; offset 9 becomes
  // "0000000009 00000 n ".
  for (qsizetype o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

struct ProgramRun {
  // Stays -1 when the program does not start or does not finish, so it cannot pass for success.
  int exitCode = -1;
  QString out;
};

// Runs a reader such as qpdf on a file with the arguments.
inline ProgramRun runProgram(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  // After 60 seconds, or when the program is not found, the caller gets -1 and no output.
  if (!p.waitForFinished(60000)) return {};
  return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

// qpdf's view of a protected document opened with `password`.
inline ProgramRun showEncryption(const QByteArray& pdf, const QString& password) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("doc.pdf"));
  put(path, pdf);
  return runProgram(QStringLiteral("qpdf"), {QStringLiteral("--password=") + password,
                                             QStringLiteral("--show-encryption"), path});
}

// The text of a protected document, opened with its password by poppler's pdftotext.
inline QString pdfTextWithPassword(const QByteArray& pdf, const QString& password) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("doc.pdf"));
  put(path, pdf);
  // The last argument "-" sends the text to standard output. Error messages are merged into it, so
  // a wrong password gives a message here and not an empty string.
  return runProgram(QStringLiteral("pdftotext"),
                    {QStringLiteral("-upw"), password, path, QStringLiteral("-")})
      .out;
}

// Whether qpdf can open (decrypt) the document with the password.
inline bool opensWith(const QByteArray& pdf, const QString& password) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("doc.pdf"));
  put(path, pdf);
  // The decrypted copy goes into the same temporary folder and disappears with it; the exit code
  // alone decides.
  return runProgram(QStringLiteral("qpdf"),
                    {QStringLiteral("--password=") + password, QStringLiteral("--decrypt"), path,
                     dir.filePath(QStringLiteral("open.pdf"))})
             .exitCode == 0;
}

inline void setEmployee(data::Database& db, const QString& empNo, const QVariantMap& values) {
  auto changed =
      data::updateRows(db, QStringLiteral("EMPLOYEE"), {{QStringLiteral("EMP_NO"), empNo}}, values);
  ASSERT_TRUE(changed.ok()) << changed.message().toStdString();
  // Exactly one row must change, so a mistyped employee number fails here. An ASSERT leaves this
  // helper only; the calling test goes on.
  ASSERT_EQ(*changed, 1) << empNo.toStdString();
}

inline void putDocument(data::Database& db, const QString& empNo, const QString& type,
                        const QString& year = QStringLiteral("2014")) {
  Status s = data::insertRow(
      db, QStringLiteral("E_IRAS"),
      {{QStringLiteral("EMPNO"), empNo},
       {QStringLiteral("YEAR"), year},
       {QStringLiteral("TYPE"), type},
       {QStringLiteral("USERID"), QStringLiteral("MASTER")},
       {QStringLiteral("REPORT"), tinyPdf("Form " + type.toLatin1() + " of " + empNo.toLatin1())}});
  ASSERT_TRUE(s.ok()) << s.message().toStdString();
}

inline mail::MailProfile smtpProfile(const QString& server, const QString& dataPath) {
  mail::MailProfile p;
  p.userId = QStringLiteral("mailer");
  p.name = QStringLiteral("mailer");
  p.ip = server;
  p.email = QStringLiteral("hr@company.test");
  p.dataPath = dataPath;
  p.protocal = QStringLiteral("2");
  p.loginRequired = QStringLiteral("TRUE");
  p.desc1 = QStringLiteral("Your IRAS forms");
  p.desc2 = QStringLiteral("Your IRAS password");
  // The $...$ markers stay in the profile as plain text; of the three memos, only memo3 holds the
  // password marker.
  p.memo = QStringLiteral("Dear $EMPLOYEE_NAME$ ($EMPLOYEE_NO$),\nyour forms are attached.");
  p.memo2 = QStringLiteral("Dear $EMPLOYEE_NAME$, the password is in the file.");
  p.memo3 = QStringLiteral("Password of $EMPLOYEE_NO$: $MAIL_PASSWORD$");
  return p;
}

}  // namespace ye::test
