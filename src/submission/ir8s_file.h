#pragma once
// The IR8S file of the Income Tax Format run: one record per employee who needs an IR8S (a
// refund of excess CPF, excess or voluntary contributions, payment in lieu, an overseas
// posting) with his monthly CPF wages and contributions, their totals, his CPF status and up to
// three refunds. A header comes first; there is no trailer. Records are 1200 characters long.
//
// writeIr8sFile (itf_writer.h) writes it.

#include "submission/record_layout.h"

#include <QString>

namespace ye::submission {

namespace ir8s_messages {
inline const QString kProgress = QStringLiteral("IR8S Process Employee ");
inline const QString kDone = QStringLiteral("File(IR8S) have been generated.");
inline const QString kNoPayerIdType = QStringLiteral("Organization ID TYPE cannot be blank !");
// The file has room for three refunds of an employee: a fourth is never left out unseen.
inline QString tooManyRefunds(const QString& empNo) {
  return QStringLiteral("Employee No ") + empNo +
         QStringLiteral(" has more than 3 CPF refund records. Only 3 can be submitted in IR8S!");
}
}  // namespace ir8s_messages

const Layout& ir8sHeaderLayout();
const Layout& ir8sDetailLayout();

// The monthly figures of the detail, in the order of each month's group.
inline constexpr const char* kIr8sMonthColumns[6] = {"CPFOWWAGE", "OWCPFEMPER", "OWCPFEMPEE",
                                                     "CPFAWWAGE", "AWCPFEMPER", "AWCPFEMPEE"};
// The detail's field number of a month's figure (month 1..12, column 1..6 as above).
inline constexpr int ir8sMonthField(int month, int column) {
  return 600 + (month - 1) * 6 + column;
}
// The detail's field number of an item of a refund (refund 1..3, item 1..10: additional
// wages, from, to, paid on, employer's refund, its interest, refunded on, employee's refund,
// its interest, refunded on).
inline constexpr int ir8sRefundField(int refund, int item) {
  return 2100 + (refund - 1) * 10 + item;
}

}  // namespace ye::submission
