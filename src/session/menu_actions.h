#pragma once
// What the year-end menu does besides opening screens: the facts it shows when it opens, the
// named selection and group company it puts in force, and clearing the generated documents.

#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <optional>
#include <vector>

namespace ye {

namespace menu_messages {
inline const QString kNoCompanyYear = QStringLiteral("Unable to Locate Company Year ");
inline const QString kNoIrasParameter =
    QStringLiteral("IRAS Parameter not defined!. Please update the setup.");
inline const QString kClearEIrasQuestion =
    QStringLiteral("You are about to clear all records in E-IRAS database. Are you sure ?");
inline const QString kClearEIrasTitle = QStringLiteral("Clear confirmation..");
inline const QString kSuccess = QStringLiteral("Success");
}  // namespace menu_messages

// The company name of the year's payroll parameters (PAYPARA1.COMPANY), or none without a row.
Result<std::optional<QString>> companyNameOfYear(const data::Database& db, const QString& year);

// Whether IR8APARA has a row for the year at all (complete or not).
Result<bool> irasParametersDefined(const data::Database& db, const QString& year);

// The e-mail documents are offered when the site asked for them in CUSTOM, and always to the
// super-user logged in through his own password (a PASS user of that name is an ordinary user).
Result<bool> eIrasMenuShown(const data::Database& db, const session::YearContext& context);

// "2015 ASSESSMENT FOR YEAR 2014 INCOME.  [DEMO PTE LTD]"
QString menuCaption(const session::YearContext& context);

struct ListEntry {
  QString code;
  QString name;  // the description of a selection, the name of a company
};

// The named selections (QUERYHD) and the companies of the group (PAYPARA2), in code order.
Result<std::vector<ListEntry>> namedSelections(const data::Database& db);
Result<std::vector<ListEntry>> groupCompanies(const data::Database& db);

// Puts a named selection in force. Its name is marked " (AR)" when the user's own restriction
// applies as well. On failure the context is left as it was.
Status chooseSelection(const data::Database& db, session::YearContext& context,
                       const ListEntry& selection);

// Puts the ad hoc query's condition in force as the selection "AD-HOC". It replaces the whole
// extra condition: a group company chosen before is dropped, and the menu carries the company
// name of the year's payroll parameters again. On failure the context is left as it was.
inline const QString kAdhocSelectionName = QStringLiteral("AD-HOC");
Status useAdhocQuery(const data::Database& db, session::YearContext& context,
                     const query::Condition& condition);

// Restricts the lists to one company of the group; the menu then carries its name. The company
// of the list (which names files) stays.
Status chooseGroupCompany(session::YearContext& context, const ListEntry& company);

// Cancelling the choice of a selection puts every employee of the user back in the lists (the
// group company stays); cancelling the choice of a company removes the group company (the
// selection stays) and gives the menu the company name of the year's payroll parameters.
void clearSelection(session::YearContext& context);
Status clearGroupCompany(const data::Database& db, session::YearContext& context);

// Removes the generated documents of the year: the super-user (through his own password) clears
// every user's; anyone else clears his own and other users' documents stay.
Result<qint64> clearEIrasYear(data::Database& db, const session::YearContext& context);

}  // namespace ye
