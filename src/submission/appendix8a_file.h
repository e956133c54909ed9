#pragma once
// The Appendix 8A file of the Income Tax Format run: the benefits in kind, one record per place
// of residence (IRDX8A row) of every employee whose IR8A shows a value of benefits in kind. A
// header comes first; there is no trailer. Records are 700 characters long.
//
// writeAppendix8aFile (itf_writer.h) writes it.

#include "base/money.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"
#include "submission/record_layout.h"

#include <QString>

#include <initializer_list>

namespace ye::submission {

namespace appendix8a_messages {
inline const QString kProgress = QStringLiteral("IRA8A Process Employee ");
inline const QString kDone = QStringLiteral("File(Appendix 8A) have been generated.");
}  // namespace appendix8a_messages

const Layout& appendix8aHeaderLayout();
const Layout& appendix8aDetailLayout();

// The annual value of the premises that the employer provided: the employer's annual value or
// rent for the days occupied, shared among the employees living there, cut (not rounded) to
// cents. Worked in whole numbers throughout, so that an exact result such as 9150.00 is never
// taken a cent down. Nothing when fewer than one employee shares it.
Money annualValue(Money employersRent, Money days, qint64 sharers, int year);

// Whether any of the user's IR8A rows shows a value of benefits in kind: without one there is
// no Appendix 8A file.
Result<bool> anyBenefitsInKind(const data::Database& db, const session::YearContext& context);

// The select list over EMPLOYEE and IR8AR of the files' employee selection.
extern const QString kAppendix8aEmployeeColumns;

// Whole dollars of each amount of the row, then added.
Money dollarsOf(const data::Row& row, std::initializer_list<const char16_t*> columns);

}  // namespace ye::submission
