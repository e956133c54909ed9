#pragma once
// What the files of the segment-line submission share: their messages, the employer lines of
// their headers, the identity rule and the comma-joined address wrap.

#include "base/result.h"
#include "data/database.h"
#include "submission/crimson_line.h"
#include "submission/error_log.h"
#include "submission/ir8a_file.h"
#include "submission/itf_run.h"
#include "submission/itf_writer.h"
#include "submission/writer_support.h"

#include <QString>
#include <QStringList>

namespace ye {
class OutputFile;
}

namespace ye::submission {

namespace crimson_messages {
inline const QString kCompanyNotFound = QStringLiteral("Company not found !");
inline const QString kInvalidCompanyType =
    QStringLiteral("Invalid Payer Company Type!. Please select Company Type in Parameter Setup");
inline const QString kInvalidPayerIdType =
    QStringLiteral("Invalid Payer ID Type!. Please select Payer ID Type in Parameter Setup");
inline const QString kSupplementDone =
    QStringLiteral("File (IR8A Supplementary) have been generated.");
// The texts both formats show alike.
inline const QString& kIr8aDone = ir8a_messages::kDone;
inline const QString& kAllDone = run_messages::kSucceeded;
inline const QString& kUserCancelled = run_messages::kCancelled;
inline const QString& kCancelQuestion = run_messages::kCancelQuestion;
using ir8a_messages::blankCountry;
using ir8a_messages::invalidCountry;
using ir8a_messages::noOccupation;
using itf_messages::blankNationality;
using itf_messages::invalidFin;
using itf_messages::invalidWorkPermit;
using itf_messages::noBirthDate;
using itf_messages::noSex;
inline const QString kIr8aCount = QStringLiteral("Total IR8A Employee Count : ");
inline const QString kSupplementCount = QStringLiteral("Total IR8A Supplement Employee Count : ");
inline const QString kAmendment = QStringLiteral("Amendment : ");
inline QString ir8aProgress(const QString& empNo) { return ir8a_messages::kProgress + empNo; }
inline QString noIdentity(const QString& empNo) {
  return ir8a_messages::supplementNoIdentity(empNo);
}
inline QString invalidPayeeId(const QString& empNo, const QString& number) {
  return QStringLiteral("Employee # ") + empNo + QStringLiteral(" Invalid payee ID : ") + number;
}
inline QString noPassport(const QString& empNo) {
  return QStringLiteral("Employee ") + empNo + QStringLiteral(" passport cannot be blank !");
}
inline QString noPostalCode(const QString& empNo) {
  return QStringLiteral("Employee ") + empNo + QStringLiteral(" Postal code cannot be blank!");
}
inline QString notSeafarer(const QString& empNo) {
  return QStringLiteral("Employee # ") + empNo +
         QStringLiteral(" The occupation is not \"DIRECTOR/SEAMAN/SEAMEN/SEAFARER\" ");
}
inline QString noDirectorApproval(const QString& empNo) {
  return QStringLiteral(
             "Director Fee is not zero, Director approval date cannot be blank !  Empcode : ") +
         empNo;
}
}  // namespace crimson_messages

// The employer line of a header ("NAD" "SE ": payer ID number cut to 12 without a message,
// employer name, e-mail) and the telephone line ("COM") after it. With `checkCompany`, a year
// without its PAYPARA1 row is logged.
Status writeEmployerLines(OutputFile& file, WriterContext& ctx, const HeaderSource& source,
                          bool checkCompany);
// Their layouts, for reading a header back.
const std::vector<SegmentLayout>& crimsonEmployerSegments();

// The identity of an employee in these files: the type of its "AWM" reference and the number of
// its name line.
struct CrimsonIdentity {
  QString type;    // "1" NRIC, "2" FIN, "4" work permit, "6" passport; blank without any
  QString number;  // as the name line writes it
  // The rule came down to the passport: some occupations only may rest on it.
  bool passportOnly = false;
};
// NRIC (NEW_IC beginning with S or T), else FIN, else work permit, else passport. An NRIC, FIN
// or work permit number is normalised (see crimsonPayeeId); a passport is written as stored.
// With `checks`: a FIN not beginning with F or G, a work permit whose second character is not a
// blank, a normalised number that is not 9 long, no identity at all and a blank passport are
// logged. `trimNric` false looks at the first character of NEW_IC as stored.
CrimsonIdentity crimsonIdentity(const data::Row& employee, const QString& empNo, ErrorLog& log,
                                bool checks, bool trimNric = true);
// A number beginning "8/0" stays as it is; any other keeps its first 10 characters without
// their "." and "/".
QString crimsonPayeeId(const QString& number);

// The three address lines trimmed and joined by ",", wrapped at `width`; empty when all three
// are blank.
QStringList wrapCommaAddress(const QString& a1, const QString& a2, const QString& a3,
                             int width = 29);
// A text already joined, wrapped at `width`: a line breaks at a blank (which goes) or after a
// comma (which stays); a word longer than the width is broken after its last character that
// fits.
QStringList wrapCommaText(const QString& text, int width = 29);

}  // namespace ye::submission
