// Every table the program reads or writes, as data. The payroll program shares the company
// database and owns most of these tables; only the columns this program touches are declared.
// Names are the stored names, odd spellings included (EDUCATIOANL_EXPENSE, CLUD_FEE,
// EDUCATION_C0DE); names are matched without regard to case.

#include "data/schema.h"

#include <algorithm>

namespace ye::data {

namespace {

// Compares two stored names for both lookups below, ignoring ASCII case and nothing else.
// Underscores, digits and punctuation count, so Emp_No matches EMP_NO but EMPNO does not, and
// EDUCATION_C0DE is found only when it is written with its zero. Blanks are not trimmed, so a name
// read from a padded field must be trimmed by the caller or it matches nothing. Two empty names
// compare equal.
bool sameName(std::string_view a, std::string_view b) {
  // The four-iterator form of std::equal returns false when the lengths differ, so a prefix does
  // not match: CPF is not CPFNEW, and PAYPARA is not PAYPARA1. The three-iterator form would read
  // past the end of b whenever b is the shorter view.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Folding by hand keeps the result independent of the process locale and avoids handing a
    // negative char to toupper, which is undefined. For 'q' the difference from 'a' is 16, and 'A'
    // plus 16 is 'Q'. Characters outside a to z, including the bytes of accented letters, come
    // back unchanged and so must match exactly. The sum is an int, and the cast makes both arms of
    // the conditional a char.
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    // Both sides are folded, so neither the caller's name nor the declared one has to be in upper
    // case for a match.
    return up(x) == up(y);
  });
}

// Each entry gives the stored name, the columns, the key columns, the indexes, the scope and, on
// RUNSTATE, one more number. The order is positional: a table without a key still needs its empty
// braces before the indexes, as in P_DTRXAW. Six tables, such as TRNNO and PASSDEF, have neither
// key nor index. Key and index columns are given as strings, so the compiler does not notice a
// misspelt one; when a column is renamed, change it in the key and index lists of its entry too.
std::vector<Table> buildTables() {
  // Always declared with a width, from 1 for flags up to 255 for ERRORLOG.MSG. Related columns can
  // differ in width between tables: EMP_NO is 12 wide in EMPLOYEE but 15 in CONTR_FUND, and
  // COST_CENTRE is 8 in EMP_PROS but 20 in EMPSERV. Code that copies a value from one table to
  // another should therefore go by the width of the target column, not by that of the source.
  constexpr auto T = ColType::Text;
  // Text declared without a width, for columns where no limit is given here. The name is spelled
  // out because M is taken by Money. In the list below, MEMO without quotes is this constant and
  // "MEMO" in quotes is a stored name, so {"MEMO", MEMO} declares a column called MEMO of this
  // type, and the table called MEMO holds such a column as well.
  constexpr auto MEMO = ColType::Memo;
  // Not limited to columns whose names suggest an amount: EMP_PROS.PERCENT, IRDX8A.NO_OF_DAY and
  // P_HTRX.ANLV_BAL are declared with it too. The declaration follows the stored column, so do not
  // change a type because the name seems to call for another one.
  constexpr auto M = ColType::Money;
  // Used for ages, lengths of service, rates and frequencies, but also for some amounts. The same
  // name can be Real in one table and Money in another: EMPLOYEECPF is Real in EMPBONUS and Money
  // in YTDEMPL and IR8S. Within IRDX8A, CLUD_FEE is Money while CLUD_FEE1 is Real. Code that moves
  // values between such columns should take the type of each end from its own declaration.
  constexpr auto R = ColType::Real;
  // A year is not always this type. YEAR is an Integer in PGRP_HDR, PGRP_TRX, CPF, CPFNEW and
  // CPFNEW2, but text of width 4 in PAYPARA1, ALLOWNCE, IR8APARA and IRDX8A. The year 2007 must
  // thus be bound as a number for the first group and as the string 2007 for the second. IS_TAX
  // varies in the same way: text in ALLOWNCE, Integer in PPARA_OT and PPARA_SF.
  constexpr auto I = ColType::Integer;
  // Closes the keys of QUERY, PQUERY, CQUERY, EMP_PROS and IRREFUND, so that rows may share the
  // columns before it: two EMP_PROS rows for one employee and one effective date differ only in
  // ID. In APPD8B it is the whole key, while IR8AREC and ERRORLOG have such a column but declare
  // no key. The name ID alone does not imply this type: LIST.ID and IR8ATBL.ID are plain Integers,
  // and P_HIST1.ID is a single character of text.
  constexpr auto AI = ColType::AutoInc;
  // Pay months are not dates in this schema. PERIOD is text of width 6, as are IR8APARA.BONUS_FROM
  // and IRDX8A.FROM_DIRECTOR, so they are compared as strings. P_HTRX has both kinds side by side,
  // with PERIOD as text and PAYDAY as a Date. RUNSTATE.STARTED is not a Date either, but text of
  // width 19.
  constexpr auto D = ColType::Date;
  // Used by one column, CONTR_FUND.MODIFIED_TIME. The moment of a change is split there over
  // MODIFIED_DATE and MODIFIED_TIME, so sorting by the time alone would mix different days; the
  // date has to come first.
  constexpr auto TM = ColType::Time;
  // Used by four columns only: PASSTBL.ACCESS, IR8APARA.BOOLEAN1 and BOOLEAN2, and
  // IRDX8A.OVERWRITE. Flags such as PASS.HIDEWAGE, ALLOWNCE.IS_FUND and YES/NO-like columns of
  // EMPLOYEE are one-character text instead, so code has to compare their character and cannot
  // read them as a boolean.
  constexpr auto L = ColType::Logical;
  // Used by E_IRAS.REPORT alone, which holds the generated document itself. It has no width, and
  // it is binary content, so it must not go through any text conversion on its way in or out.
  constexpr auto B = ColType::Bytes;
  // Marks MCOMPANY alone, the table keyed by COMPANY_CODE. Code that picks tables by scope gets
  // this single table for Workspace and all the others for Company, so a company database is not
  // expected to declare MCOMPANY.
  constexpr auto W = Scope::Workspace;
  // The scope of every table except MCOMPANY. It does not mean that the rows are common to all
  // users: EMPSERV, IR8AR, ERRORLOG and P_HIST1 hold rows of several users side by side, told
  // apart by USERID, and PQUERY and CQUERY do the same through CODE. A query or delete on these
  // tables has to filter on the user, or it reaches the working rows of somebody else.
  constexpr auto C = Scope::Company;

  // User IDs are kept at the full login-ID width everywhere, so that two users whose IDs share
  // a prefix never see each other's working rows.
  constexpr int kUser = 12;

  // Columns packed several to a line: one column per line would bury the tables.
  // clang-format off
  return {
      // ---- Workspace ---------------------------------------------------------------------
      {"MCOMPANY",
       {{"COMPANY_CODE", T, 8}, {"COMPANY_NAME", T, 40}, {"TOTAL_STAFF", I},
        {"PAYROLL_ACCESS_NO", I}, {"MERGE", T, 1}, {"BACKUPDATE", D}, {"BACKUPDATE2", D}},
       {"COMPANY_CODE"}, {}, W},

      // ---- Access: users, menu rights, selections, site settings -------------------------
      // The user's own ID is the key of PASS; PQUERY/CQUERY hold the user ID in CODE.
      {"PASS",
       {{"ID", T, kUser}, {"PASSWORD", T, 20}, {"HIDEWAGE", T, 1}, {"VIEWDATA", T, 1},
        {"AUDIT", T, 1}, {"QUERY", T, 1}, {"PRINTER", T, 3}},
       {"ID"}, {}, C},
      {"PASSTBL", {{"ID", T, kUser}, {"MENU", T, 30}, {"ACCESS", L}}, {"ID", "MENU"}, {}, C},
      {"QUERYHD", {{"CODE", T, 8}, {"DESCRIPTION", T, 30}}, {"CODE"}, {}, C},
      {"QUERY",
       {{"CODE", T, 8}, {"ID", AI}, {"STATUS", T, 1}, {"FIELDNO", I}, {"DESCRIPTION", T, 30},
        {"OP", T, 2}, {"VALUE", T, 40}, {"STATUS2", T, 1}, {"RELATION", T, 3}, {"TYPE", T, 1},
        {"FIELD", T, 30}},
       {"CODE", "ID"}, {}, C},
      {"PQUERY",
       {{"CODE", T, kUser}, {"ID", AI}, {"STATUS", T, 1}, {"FIELDNO", I},
        {"DESCRIPTION", T, 30}, {"OP", T, 2}, {"VALUE", T, 40}, {"STATUS2", T, 1},
        {"RELATION", T, 3}, {"TYPE", T, 1}, {"FIELD", T, 30}},
       {"CODE", "ID"}, {}, C},
      {"CQUERY",
       {{"CODE", T, kUser}, {"ID", AI}, {"STATUS", T, 1}, {"FIELDNO", I},
        {"DESCRIPTION", T, 30}, {"OP", T, 2}, {"VALUE", T, 40}, {"STATUS2", T, 1},
        {"RELATION", T, 3}, {"TYPE", T, 1}, {"FIELD", T, 30}},
       {"CODE", "ID"}, {}, C},
      {"CUSTOM", {{"MODULE", T, 20}, {"PARAMETER", T, 20}, {"PARAMETER_VALUE", T, 60}}, {},
       {{{"MODULE", "PARAMETER"}}}, C},

      // ---- Payroll master and company setup ----------------------------------------------
      {"EMPLOYEE",
       {// identity
        {"EMP_NO", T, 12}, {"EMP_NAME", T, 40}, {"EMP_ALIAS", T, 30}, {"SURNAME", T, 30},
        {"COMPANY_CODE", T, 8}, {"PAY_GROUP", T, 8}, {"PAY_TYPE", T, 8}, {"CATEGORY", T, 8},
        // personal
        {"DOB", D}, {"AGE", R}, {"SEX", T, 1}, {"MARITAL_STATUS", T, 1}, {"SEX_TITLE", T, 8},
        {"DEPENDENT_CHILD", I}, {"RACE_CODE", T, 8}, {"RELIGION_CODE", T, 8},
        {"NATIONAL_CODE", T, 8}, {"WIFE_WORK_STATUS", T, 1}, {"NK_NO", T, 2},
        // identification
        {"NEW_IC", T, 18}, {"PASSPORT_NO", T, 18}, {"EMP_PASS_AC_NO", T, 18},
        {"EMP_PASS_ISSUE_DATE", D}, {"EMP_PASS_EXPIRY", D}, {"EMP_PASS_CANCEL", D},
        {"E_PASS", T, 16}, {"INCOME_TAX_AC_NO", T, 18}, {"FUND_AC_NO", T, 18},
        {"PR_APPROVE_DATE", D}, {"FWL_TO_PR_DATE", D}, {"NTL_DATE", D},
        // employment
        {"HIRED_DATE", D}, {"LAST_PAYMENT_DATE", D}, {"TERMINATION_DATE", D},
        {"TERMINATION_STATUS", T, 1}, {"REASON_TERMINATE_CODE", T, 8}, {"CONFIRM_DUE_DATE", D},
        {"CONFIRM_ON_DATE", D}, {"LEN_OF_SVS_MTH", R}, {"LEN_OF_SVS_YRS", R},
        {"STOP_IND", T, 1}, {"RENEWAL", T, 1}, {"CHANGE_DATE", D},
        // organisation
        {"DEPARTMENT_CODE", T, 8}, {"CATEGORY_CODE", T, 8}, {"COST_CENTRE_CODE", T, 8},
        {"SECTION_CODE", T, 8}, {"DIVISION_CODE", T, 8}, {"BRANCH_CODE", T, 8},
        {"LOCATION_CODE", T, 8}, {"CLASSIFICATION_CODE", T, 8}, {"OCCUPATION_CODE", T, 8},
        {"JOB_GRADE_CODE", T, 8}, {"EDUCATION_C0DE", T, 8}, {"SUPERVISOR_CODE", T, 12},
        {"LEAVE_SCHEME", T, 8}, {"BENEFIT_SCHEME", T, 8},
        // pay and fund
        {"HIDE_WAGE", T, 1}, {"IS_SEMI_MTH", T, 1}, {"IS_CHG_FUND", T, 1}, {"FUND_CLASS", T, 1},
        {"FUND_LEVY", T, 8}, {"FUND_INITIAL", T, 3}, {"RFUND_CODE1", T, 8},
        {"RFUND_CODE2", T, 8}, {"EE_VOLNTRY_FUND", R}, {"ER_VOLNTRY_FUND", R},
        {"MID_MTH_PERCENT", R}, {"MID_MTH_AMT", M}, {"BONUS_FACTOR", R}, {"SOCSO_CLASS", R},
        {"DAY_WORK_PERWEEK", R}, {"HRS_WORK_PERYEAR", R}, {"DAYRATE_FMLR_CODE", T, 1},
        {"NPLRATE_FMLR_CODE", T, 1}, {"SERVICE_POINT", M}, {"POINT_AMT", M},
        {"TOTAL_SERVAMT", M}, {"SVS_PERCENT", M}, {"SERVICE_CODE", T, 8}, {"SVS_PERIOD", T, 1},
        {"BANK_ID", T, 4}, {"BANK_BRANCH_CODE", T, 6}, {"IS_SOCSO_OLD", T, 1},
        {"IS_CP22A_OLD", T, 1}, {"IS_EA_OLD", T, 1},
        // addresses and contact
        {"ADDR1", T, 40}, {"ADDR2", T, 40}, {"ADDR3", T, 40}, {"POSTAL_CODE", T, 8},
        {"ADDRO1", T, 40}, {"ADDRO2", T, 40}, {"ADDRO3", T, 40}, {"OPOSTAL_CODE", T, 8},
        {"EMAIL_AC_NO", T, 50}, {"REMARK1", T, 30}, {"REMARK2", T, 30}, {"PARTICULARS", T, 20},
        {"USERID", T, kUser}},
       {"EMP_NO"}, {{{"INCOME_TAX_AC_NO"}}}, C},
      {"EMP_PROS",
       {{"EMP_CODE", T, 12}, {"PAY_EFFECTIVE_DATE", D}, {"ID", AI}, {"CODE", T, 20},
        {"PROGRESSION_DATE", D}, {"COST_CENTRE", T, 8}, {"DEPARTMENT", T, 8},
        {"CATEGORY", T, 8}, {"OCCUPATION", T, 8}, {"SECTION", T, 8}, {"COMPANY", T, 8},
        {"OLD_SALARY", M}, {"INCREMENT_AMT", M}, {"NEW_SALARY", M}, {"GROSS_WAGE", M},
        {"PERCENT", M}},
       {"EMP_CODE", "PAY_EFFECTIVE_DATE", "ID"}, {}, C},
      {"EMPMISC", {{"EMP_NO", T, 12}, {"IR21", T, 1}}, {}, {{{"EMP_NO"}}}, C},
      {"EMP_BNK", {{"EMP_NO", T, 12}, {"BANK_ID", T, 4}, {"BANK_BRANCH", T, 6}}, {},
       {{{"EMP_NO"}}}, C},
      {"PAY_BANK", {{"BANK_ID", T, 4}, {"BANK_BRANCH", T, 6}, {"BANK_NAME", T, 40}}, {},
       {{{"BANK_ID", "BANK_BRANCH"}}}, C},
      {"PAYPARA1",
       {{"YEAR", T, 4}, {"COMPANY", T, 60}, {"CO_REG", T, 20}, {"CADDR1", T, 40},
        {"CADDR2", T, 40}, {"CADDR3", T, 40}, {"CPOSTAL_CODE", T, 8}, {"CTEL_NO", T, 20},
        {"MASTER", T, 20}, {"AUDIT", T, 1}, {"NO_MTH_SALARY", I}, {"DAYRATE_FMLR_CODE", T, 1},
        {"NPLRATE_FMLR_CODE", T, 1}, {"SDF", R}, {"SDF_MIN", M}, {"SDF_MAX", M},
        {"RESTDAY_FUND", T, 1}, {"RESTDAY_TAX", I}, {"DEDUCT_MID_CPF", T, 1}, {"CODE1", T, 1},
        {"CODE2", T, 1}},
       {"YEAR"}, {}, C},
      {"PAYPARA2",
       {{"CODE", T, 8}, {"CO_REG", T, 20}, {"COMPANY", T, 40}, {"CADDR1", T, 40},
        {"CADDR2", T, 40}, {"CADDR3", T, 40}, {"CPOSTAL_CODE", T, 8}, {"CFUND_NO", T, 18},
        {"CINCOME_TAX_NO", T, 18}, {"CBANK_CODE", T, 8}, {"CBANK_BRANCH", T, 8},
        {"CBANK_ACCOUNT_NO", T, 25}, {"CSOCSO_NO", T, 18}, {"LOCK", T, 1},
        {"LOCKPERIOD", T, 6}, {"TYPE", T, 3}},
       {"CODE"}, {}, C},
      {"PAYPARA", {{"COMPUTE_RESIDENCE", T, 1}}, {}, {}, C},
      {"PGRP_HDR", {{"PAY_GROUP", T, 8}, {"YEAR", I}, {"START_DATE", D}, {"END_DATE", D}},
       {"PAY_GROUP", "YEAR"}, {}, C},
      {"PGRP_TRX",
       {{"PAY_GROUP", T, 8}, {"YEAR", I}, {"PERIOD", T, 6}, {"START_DATE", D}, {"MID_DATE", D},
        {"END_DATE", D}, {"WORK_DAY1", R}, {"WORK_DAY2", R}, {"TOTAL", R}},
       {"PAY_GROUP", "PERIOD"}, {{{"YEAR", "PERIOD"}}}, C},
      {"CYCLE", {{"PERIOD", T, 6}, {"CYCLE", T, 1}, {"FLAG", T, 1}}, {"PERIOD", "CYCLE"}, {},
       C},
      {"CODE", {{"CATEGORY", T, 3}, {"CODE", T, 8}, {"DESC", T, 80}, {"N1CLAIM", T, 8}},
       {"CATEGORY", "CODE"}, {}, C},
      {"LIST", {{"TYPE", T, 10}, {"ID", I}, {"VALUE", T, 10}, {"DESC", T, 30}}, {},
       {{{"TYPE", "ID"}}}, C},
      {"FW_LEVY", {{"YEAR", T, 4}, {"CLASS", T, 8}, {"CATEGORY", T, 3}, {"DESC", T, 35}}, {},
       {{{"YEAR", "CLASS"}}}, C},

      // ---- Per-user working set of employees ---------------------------------------------
      {"EMPSERV",
       {{"EMP_NO", T, 12}, {"USERID", T, kUser}, {"AGE", R}, {"LEN_OF_SVS_MTH", R},
        {"LEN_OF_SVS_YRS", R}, {"EMP_STATUS", T, 1}, {"OLD_SALARY", M},
        {"INCREMENT_SALARY", M}, {"NEW_SALARY", M}, {"EFFECTIVE_DATE", D}, {"PAYMENT_DATE", D},
        {"OCCUPATION", T, 8}, {"COST_CENTRE", T, 20}, {"SECTION", T, 20}, {"CATEGORY", T, 8},
        {"DEPARTMENT", T, 8}, {"COMPANY", T, 8}, {"DIVISION", T, 8}, {"JOB_GRADE", T, 8},
        {"UNIT", T, 8}, {"TENURE_SERV", T, 8}, {"SERVICE_GRADE", T, 8}, {"OT10", M},
        {"NVCAMT", M}, {"ANNUALINC", M}, {"AIPERCENT", M}, {"NVCPERCENT", M},
        {"NVCACCUM", M}, {"NVCMAX", M}},
       {"EMP_NO", "USERID"}, {{{"USERID"}}}, C},

      // ---- Pay history ---------------------------------------------------------------------
      // Detail lines hang off a P_HTRX row by (PERIOD, CYCLE, EMPCODE).
      {"P_HTRX",
       {{"PERIOD", T, 6}, {"CYCLE", T, 1}, {"EMPCODE", T, 12}, {"PAYDAY", D},
        {"COMPANY", T, 8}, {"BASIC", M}, {"SHIFTAMT", M}, {"OTAMT", M}, {"RESTAMT", M},
        {"TOTAL_NPL", M}, {"CPFEMPEE", M}, {"CPFEMPER", M}, {"CPF_WAGE", M},
        {"GROSS_WAGE", M}, {"SDF", M}, {"FWL", M}, {"ANLV_BAL", M}, {"NETT_WAGE", M},
        {"TOTAL_ALLOWANCE", M}, {"TOTAL_DEDUCTION", M}, {"TOTAL_CPF", M}, {"SICKLV_CUR", M},
        {"ANLV_CUR", M}},
       // A period's rows of a range of employees: the recalculation reads them so.
       {"PERIOD", "CYCLE", "EMPCODE"},
       {{{"EMPCODE", "PERIOD", "CYCLE", "PAYDAY"}}, {{"PERIOD", "EMPCODE"}, false, 2}}, C},
      {"P_DTRXAW",
       {{"PERIOD", T, 6}, {"CYCLE", T, 1}, {"EMPCODE", T, 12}, {"ALLW_DED_CODE", T, 8},
        {"AMOUNT", M}},
       {}, {{{"PERIOD", "CYCLE", "EMPCODE"}}, {{"EMPCODE", "PERIOD"}}}, C},
      {"P_DTRXOT",
       {{"PERIOD", T, 6}, {"CYCLE", T, 1}, {"EMPCODE", T, 12}, {"OTTYPE", T, 8},
        {"OT_DESC", T, 30}, {"OTHRS", R}, {"AMOUNT", M}},
       {}, {{{"PERIOD", "CYCLE", "EMPCODE"}}}, C},
      {"P_DTRXSF",
       {{"PERIOD", T, 6}, {"CYCLE", T, 1}, {"EMPCODE", T, 12}, {"SHIFT_STATUS", T, 8},
        {"SHIFT_DESC", T, 30}, {"SHIFT_NO", R}, {"AMOUNT", M}},
       {}, {{{"PERIOD", "CYCLE", "EMPCODE"}}}, C},
      {"P_DTRXRD",
       {{"PERIOD", T, 6}, {"CYCLE", T, 1}, {"EMPCODE", T, 12}, {"RESTDAY_TYPE", T, 8},
        {"FREQUENCY", R}, {"AMOUNT", M}},
       {}, {{{"PERIOD", "CYCLE", "EMPCODE"}}}, C},
      {"P_DTRXND",
       {{"PERIOD", T, 6}, {"CYCLE", T, 1}, {"EMPCODE", T, 12}, {"NPL_DAY_TYPE", T, 8},
        {"FREQUENCY", R}},
       {}, {{{"PERIOD", "CYCLE", "EMPCODE"}}}, C},
      {"P_DTRXNH",
       {{"PERIOD", T, 6}, {"CYCLE", T, 1}, {"EMPCODE", T, 12}, {"NPL_HOUR_TYPE", T, 8},
        {"FREQUENCY", R}},
       {}, {{{"PERIOD", "CYCLE", "EMPCODE"}}}, C},
      {"P_DTRXAS",
       {{"PERIOD", T, 6}, {"CYCLE", T, 1}, {"EMPCODE", T, 12}, {"ABSENT_TYPE", T, 8},
        {"FREQUENCY", R}},
       {}, {{{"PERIOD", "CYCLE", "EMPCODE"}}}, C},
      {"YTDEMPL",
       {{"EMPCODE", T, 12}, {"PERIOD", T, 6}, {"CYCLE", T, 1}, {"CPFOWWAGE", M},
        {"CPFAWWAGE", M}, {"EMPLOYEECPF", M}, {"EMPLOYERCPF", M}, {"OWCPFEMPEE", M},
        {"OWCPFEMPER", M}, {"AWCPFEMPEE", M}, {"AWCPFEMPER", M}, {"ACTUAL_AW_PAID", M},
        {"ADJCPFWAGE", M}, {"GROSSWAGE", R}, {"OTWAGE", M}, {"NPLWAGE", M}, {"NPLDAY", R},
        {"ABSENTDAY", R}, {"WORKDAY", R}, {"NSPOT", M}, {"NSPSHIFT", M}, {"NSPALLW", M},
        {"NSPDAILY", M}, {"NSPRATE", M}, {"MSOWAGE", M}, {"MSO", M}, {"BONUSP", M},
        {"BONUSPEE", M}, {"BONUSPER", M}},
       {"EMPCODE", "PERIOD", "CYCLE"}, {{{"PERIOD"}}, {{"PERIOD", "EMPCODE"}, false, 2}}, C},
      {"EMPBONUS",
       {{"EMPCODE", T, 12}, {"PERIOD", T, 6}, {"CYCLE", T, 1}, {"BONUS", R},
        {"EMPLOYEECPF", R}, {"EMPLOYERCPF", R}, {"AWCPFEMPEE", R}, {"AWCPFEMPER", R},
        {"BONUSP", T, 1}, {"ACT_AWCPFEMPEE", M}, {"ACT_AWCPFEMPER", M}},
       {"EMPCODE", "PERIOD", "CYCLE"}, {}, C},
      // CPF arrears: PERIOD the month they belong to, PPERIOD the month they were paid in.
      {"CPFTRX",
       {{"EMPCODE", T, 12}, {"PERIOD", T, 6}, {"PPERIOD", T, 6}, {"CPFWAGE", M}, {"CPFEE", M},
        {"CPFER", M}},
       {}, {{{"EMPCODE", "PPERIOD"}}}, C},
      {"EMPVOL", {{"EMP_NO", T, 12}, {"PERIOD", T, 6}, {"EE_VOL", M}, {"ER_VOL", M}},
       {"EMP_NO", "PERIOD"}, {}, C},
      // Warnings of the CPF recalculation, one per employee.
      {"MEMO", {{"EMPCODE", T, 12}, {"MEMO", MEMO}}, {"EMPCODE"}, {}, C},

      // ---- CPF rate tables -----------------------------------------------------------------
      // One table per era; a row per effective year, category and age band.
      {"CPF",
       {{"YEAR", I}, {"CPF_CAT", T, 8}, {"CPF_AGE_TYPE", I}, {"AGE_FROM", R}, {"AGE_TO", R},
        {"SALARY_FROM1", M}, {"SALARY_TO1", M}, {"SALARY_TO2", M}, {"SALARY_TO3", M},
        {"SALARY_FROM4", M}, {"EMP_R%1", R}, {"EMP_E%1", R}, {"EMP_R%2", R}, {"EMP_R%3", R},
        {"EMP_E%3", R}, {"EMP_R%4", R}, {"EMP_E%4", R}, {"MAX_CPF1_4", M}, {"MAX_CPF2_4", M},
        {"FRACTOR1_3", R}, {"FRACTOR2_3", R}, {"FRACTOR1A_3", R}, {"FRACTOR2A_3", R},
        {"AMT1_3", M}, {"AMT2_3", M}, {"S5_MAXWAGE_ER", M}, {"S5_MAXWAGE_EE", M}},
       {"YEAR", "CPF_CAT", "CPF_AGE_TYPE"}, {}, C},
      {"CPFNEW",
       {{"YEAR", I}, {"CPF_CAT", T, 8}, {"CPF_AGE_TYPE", I}, {"AGE_FROM", R}, {"AGE_TO", R},
        {"SALARY_TO1", M}, {"SALARY_TO2", M}, {"SALARY_TO3", M}, {"SALARY_TO4", M},
        {"SALARY_TO5", M}, {"S1_ER%", R}, {"S2_ER%", R}, {"S3_ER%", R}, {"S4_ER%", R},
        {"S1_EE%", R}, {"S2_EE%", R}, {"S3_EE%", R}, {"S4_EE%", R}, {"S1_ADD_ER", M},
        {"S2_ADD_ER", M}, {"S3_ADD_ER", M}, {"S4_ADD_ER", M}, {"S1_ADD_EE", M},
        {"S2_ADD_EE", M}, {"S3_ADD_EE", M}, {"S4_ADD_EE", M}, {"S1_MINUS_ER", M},
        {"S2_MINUS_ER", M}, {"S3_MINUS_ER", M}, {"S4_MINUS_ER", M}, {"S1_MINUS_EE", M},
        {"S2_MINUS_EE", M}, {"S3_MINUS_EE", M}, {"S4_MINUS_EE", M}, {"S5_ER_OW", R},
        {"S5_AW_EE", R}, {"S5_MAXWAGE_ER", M}, {"S5_MAXWAGE_EE", M}},
       {"YEAR", "CPF_CAT", "CPF_AGE_TYPE"}, {}, C},
      {"CPFNEW2",
       {{"YEAR", I}, {"CPF_CAT", T, 8}, {"CPF_AGE_TYPE", I}, {"AGE_FROM", R}, {"AGE_TO", R},
        {"SALARY_TO1", M}, {"SALARY_TO2", M}, {"SALARY_TO3", M}, {"SALARY_TO4", M},
        {"SALARY_TO5", M}, {"S1_ER%", R}, {"S2_ER%", R}, {"S3_ER%", R}, {"S4_ER%", R},
        {"S1_EE%", R}, {"S2_EE%", R}, {"S3_EE%", R}, {"S4_EE%", R}, {"S1_ADD_ER", M},
        {"S2_ADD_ER", M}, {"S3_ADD_ER", M}, {"S4_ADD_ER", M}, {"S1_ADD_EE", M},
        {"S2_ADD_EE", M}, {"S3_ADD_EE", M}, {"S4_ADD_EE", M}, {"S1_MINUS_ER", M},
        {"S2_MINUS_ER", M}, {"S3_MINUS_ER", M}, {"S4_MINUS_ER", M}, {"S1_MINUS_EE", M},
        {"S2_MINUS_EE", M}, {"S3_MINUS_EE", M}, {"S4_MINUS_EE", M}, {"S5_ER_OW", R},
        {"S5_AW_EE", R}, {"S5_MAXWAGE_ER", M}, {"S5_MAXWAGE_EE", M}},
       {"YEAR", "CPF_CAT", "CPF_AGE_TYPE"}, {}, C},
      // Kept for the payroll program; nothing here reads it.
      {"CPFMAX", {{"EMPCODE", T, 12}, {"YEAR", T, 4}, {"CPFMAX", M}}, {},
       {{{"EMPCODE", "YEAR"}}}, C},

      // ---- Setups: pay codes, overtime and shift types, general ledger, nationality -------
      {"ALLOWNCE",
       {{"ALLOW_CODE", T, 8}, {"YEAR", T, 4}, {"DESC", T, 30}, {"IS_TAX", T, 3},
        {"BFIELD", T, 30}, {"IS_FUND", T, 1}, {"GLCODE", T, 30}, {"TRNNO", I},
        {"IS_VOL", T, 1}, {"IS_OT", T, 1}, {"IS_NSP", T, 1}, {"IS_NPL", T, 1},
        {"IS_GRP", T, 1}, {"IS_PCB", T, 1}, {"IS_SHIFT", T, 1}, {"IS_GROSS_RATEPAY", T, 1},
        {"GROUPCODE", T, 8}},
       {"ALLOW_CODE", "YEAR"}, {{{"DESC"}}, {{"YEAR", "ALLOW_CODE"}}}, C},
      {"PPARA_OT", {{"YEAR", T, 4}, {"OTTYPE", T, 8}, {"IS_FUND", T, 1}, {"IS_TAX", I}},
       {"YEAR", "OTTYPE"}, {}, C},
      {"PPARA_SF",
       {{"YEAR", T, 4}, {"SHIFT_STATUS", T, 8}, {"IS_FUND", T, 1}, {"IS_TAX", I}},
       {"YEAR", "SHIFT_STATUS"}, {}, C},
      {"PPARA_DR", {{"YEAR", T, 4}}, {}, {{{"YEAR"}}}, C},
      // Counter row handing out the serial numbers of new pay codes.
      {"TRNNO", {{"TRNNO", I}}, {}, {}, C},
      {"RTABLE",
       {{"NO", I}, {"NO2", I}, {"HEADING", T, 30}, {"DATABASE1", T, 15}, {"FIELD", T, 25},
        {"CODE", T, 30}, {"WIDTH", I}, {"TYPE1", T, 1}, {"HIDE_WAGE", T, 1}, {"QUERYNO", I},
        {"CAT", T, 3}},
       {}, {{{"NO"}}, {{"NO2"}}}, C},
      {"GLCODE", {{"GLCODE", T, 30}}, {"GLCODE"}, {}, C},
      {"GLHEADER",
       {{"CATEGORY", T, 3}, {"DEBIT_CREDIT", T, 1}, {"GLCODE", T, 30}, {"LINE", I}}, {},
       {{{"CATEGORY", "DEBIT_CREDIT", "GLCODE"}}}, C},
      {"GLBODY", {{"ALLOW_DED_CODE", T, 8}, {"DEBIT_CREDIT", T, 1}, {"LINE", I}}, {},
       {{{"ALLOW_DED_CODE"}}}, C},
      {"IRAS_NAT_2007", {{"COUNTRY", T, 40}, {"IRAS_NAT_CODE", T, 3}, {"NATIONALITY", T, 40}},
       {}, {{{"IRAS_NAT_CODE"}}, {{"COUNTRY"}}}, C},
      {"IR8ACODE", {{"NATIONAL_CODE", T, 8}, {"CODE", T, 8}}, {"NATIONAL_CODE"}, {}, C},

      // ---- Year-end tables -----------------------------------------------------------------
      // Row "9998" holds program-wide reference values, never a year of income.
      {"IR8APARA",
       {{"YEAR", T, 4}, {"COMPANY_TYPE", T, 1}, {"PAYER_ID", T, 1},
        {"AUTHORISED_PERSON", T, 40}, {"DESIGNATION", T, 40}, {"EMAIL_ADDR", T, 60},
        {"INCOME_TAX", T, 1}, {"COMM_PAYMENT", T, 1}, {"COMM_PERIOD1", T, 6},
        {"COMM_PERIOD2", T, 6}, {"BONUS_FROM", T, 6}, {"BONUS_TO", T, 6},
        {"BONUS_PERIOD", T, 6}, {"BONUS_MTH", I}, {"PAID_1997_1998", T, 1},
        {"BONUS_PAID_1999", T, 1}, {"1997_BONUS_PAYMENT", T, 1}, {"1998_BONUS_PAYMENT", T, 1},
        {"CURYEAR_BONUS_PAYMENT", T, 1}, {"1997_BONUS_DECLARED", D},
        {"1998_BONUS_DECLARED", D}, {"DIRECTOR_APPROVAL", D}, {"INCLUDE1", T, 1},
        {"INCLUDE2", T, 1}, {"IS_CONVERTED", T, 1}, {"CONVERTPERIOD", T, 6}, {"NSP1", T, 8},
        {"NSP2", T, 8}, {"ALLW", M}, {"DESC", T, 30}, {"METHOD", T, 1}, {"GROUPID", T, 1},
        {"BOOLEAN1", L}, {"BOOLEAN2", L}, {"ERIS_DATE", D}},
       {"YEAR"}, {}, C},
      // Working rows of the IR8A computation, rebuilt for the user on every run.
      {"IR8AR",
       {{"USERID", T, kUser}, {"EMPCODE", T, 12}, {"TYPE", T, 1}, {"BATCH_IND", T, 1},
        {"GROSSWAGE", M}, {"BONUS", M}, {"DIRECTORFEE", M}, {"TRANSAMT", M}, {"ENTERAMT", M},
        {"OTHERAMT", M}, {"COMMISSIONAMT", M}, {"PENSIONAMT", M}, {"GRATUITY1", M},
        {"GRATUITY2", M}, {"GRATUITY3", M}, {"GRATUITY4", M}, {"GRATUITY5", M},
        {"GRATUITYAMT", M}, {"RETIREAMT", M}, {"NSPAMT", M}, {"FOOD", M},
        {"PAYMENT_IN_LIEU", M}, {"LEAVEPAY", M}, {"VARIANCE", M}, {"PROFIT", M},
        {"PROFIT_BEFORE_2003", M}, {"PROFIT_AFTER_2003", M}, {"VALUEINKIND", M}, {"CPFEE", M},
        {"FUNDAMT", M}, {"MOSQ", M}, {"VOLEMPEE", M}, {"VOLEMPER", M}, {"OTHER_FUND", M},
        {"TOTAL", M}, {"ISSINDA", T, 1}, {"ISCDAC", T, 1}, {"ISMOSQ", T, 1}, {"ISEUCF", T, 1},
        {"ISCOMC", T, 1}, {"PAIDCPF", T, 1}, {"OVOLEMPEE", M}, {"OVOLEMPER", M}},
       {"USERID", "EMPCODE", "TYPE"}, {}, C},
      // Appendix 8A and supplementary IR8A data per employee, year and place of residence.
      // Rows written before REC_COUNT_ID existed hold it null and count as the first place.
      {"IRDX8A",
       {// key
        {"EMPCODE", T, 12}, {"YEAR", T, 4}, {"REC_ID", T, 1}, {"REC_COUNT_ID", I},
        // directors
        {"FROM_DIRECTOR", T, 6}, {"TO_DIRECTOR", T, 6}, {"DIRECTOR_FEE", M},
        {"DIRECTOR_APPROVAL", D}, {"S45", T, 1},
        // funds and CPF adjustments
        {"FUND_DESC", T, 30}, {"ACCRUED_1", M}, {"ACCRUED_2", M}, {"FUND_PAID_EMPLOYER", M},
        {"RETIRE_NAME", T, 200}, {"OTHER_CPFEE", M}, {"OTHER_CPFER", M}, {"ID_TYPE", T, 1},
        {"ID_NOS", T, 12}, {"RECORD_INDICATOR", T, 1}, {"VARIANCE_ER", M},
        {"OTHER_CONTRIBUTE", T, 1}, {"PR_CONT_STATUS", T, 1}, {"RENOUNCEMENT_SPR", D},
        {"OVERSEA_CONT_EE", R}, {"OVERSEA_CONT_ER", R}, {"OVERSEA_CONTRIBUTE", T, 1},
        {"OVERSEA_FROM", D}, {"OVERSEA_TO", D}, {"IS_CAPPING", T, 1}, {"EXCESS_EMPLOYER", M},
        {"SUPP_EE", M}, {"SUPP_ER", M}, {"VOL_EE", M}, {"VOL_ER", M},
        // share options
        {"PROFIT", M}, {"DETAIL_SHARE", T, 200},
        // place of residence
        {"ADDR1", T, 40}, {"ADDR2", T, 40}, {"ADDR3", T, 40}, {"POSTAL", T, 8},
        {"OCCP_FROM", D}, {"OCCP_TO", D}, {"OCCP_DAY", M}, {"NO_OF_DAY", M},
        {"NO_OF_EMP_SHARE", I}, {"RESIDENCE_VALUE", M}, {"AV/RENT_EMPLOYER", M},
        {"AV/RENT_EMPLOYEE", M}, {"AVRENT_EMPLOYEE1", M}, {"FURNITURE_INDICATOR", T, 1},
        {"FURNITURE_VALUE", M}, {"FURNITURE_RENT", M}, {"TOTAL_OF_FURNITURE", M},
        {"VALUE_OF_FURNITURE", M}, {"VALUE_OF_FURNITURE1", M}, {"OVERWRITE", L},
        // benefits at the residence
        {"PUBLICUTILITIES", M}, {"TEL", M}, {"PAGER", M}, {"SUITCASE", M}, {"GOLFBAG", M},
        {"CAMERA", M}, {"SERVANT", M}, {"DRIVER", M}, {"UPKEEP", M}, {"VALUE_SWIMMING", M},
        {"UNIT_SWIMMING", M}, {"DAY_SWIMMING", R}, {"8A6D3_DAY", R}, {"OTHER_BENEFIT", M},
        {"TOTAL_ACCUM", M}, {"TOTAL_BENEFIT", M},
        // hotel and passages
        {"HOTEL_ACCOMMODATION", M}, {"HOTEL_AMT", M}, {"PERSONSELF", I},
        {"PERSON8TO20YEAROLD", I}, {"PERSON3TO7YEAROLD", I}, {"PERSONL3YEAROLD", I},
        {"DAYSELF", I}, {"DAY8TO20YEAROLD", I}, {"DAY3TO7YEAROLD", I}, {"DAYL3YEAROLD", I},
        {"VALUESELF", M}, {"VALUE8TO20YEAROLD", M}, {"VALUE3TO7YEAROLD", M},
        {"VALUEL3YEAROLD", M}, {"RATEG20", M}, {"RATE8TO20", M}, {"RATE3TO7", M},
        {"RATE3", M}, {"SUBG20", M}, {"SUB8TO20", M}, {"SUB3TO7", M}, {"SUBL3", M},
        {"2%BASE_SALARY", M}, {"COST_OF_HOME", M}, {"HOME_PASSAGE_SELF", M},
        {"HOME_PASSAGE_WIFE", M}, {"HOME_PASSAGE_CHILD", M}, {"QHQ_STATUS", T, 1},
        // other benefits: computed, then as entered
        {"INTEREST_PAYMENT", M}, {"LIFE_INSURANCE", M}, {"FREE_HOLIDAY", M},
        {"EDUCATIOANL_EXPENSE", M}, {"NON_MONETORY_AWARD", M}, {"CLUD_FEE", M},
        {"ASSET_GAIN", M}, {"VEHICLE_COST", M}, {"CAR_BENEFIT", M}, {"INTEREST_PAYMENT1", M},
        {"LIFE_INSURANCE1", M}, {"FREE_HOLIDAY1", M}, {"EDUCATIOANL_EXPENSE1", R},
        {"NON_MONETORY_AWARD1", R}, {"CLUD_FEE1", R}, {"ASSET_GAIN1", R},
        {"VEHICLE_COST1", R}, {"CAR_BENEFIT1", R}, {"OTHER_BENEFIT1", R},
        // remarks
        {"REMARK", T, 200}, {"GRATUITY_REMARK", T, 200}, {"BENEFIT_REMARK", T, 50},
        {"LUMPSUM_DESC1", T, 80}, {"LUMPSUM_DESC2", T, 80}, {"TAX_REMARK", T, 80},
        {"FILLER_2", T, 120},
        // tax status
        {"INCOME_TAX", T, 1}, {"INC_BORNE_ER", M}, {"INC_BORNE_EE", M}, {"EXEMPT_IND", T, 1},
        {"EXEMPT_INCOME", M}, {"RETRENCH_APPROVED", T, 1}, {"RETRENCH_APPR_DATE", D},
        {"CESSATION_PROVISIONS", T, 1},
        // name
        {"NAME1", T, 40}, {"NAME2", T, 40}},
       {"EMPCODE", "YEAR", "REC_ID", "REC_COUNT_ID"}, {}, C},
      {"IR8AREC",
       {{"EMPCODE", T, 12}, {"YEAR", T, 4}, {"REC_ID", T, 1}, {"CODE", T, 8}, {"ID", AI},
        {"DESC", T, 30}, {"UNIT", M}, {"DAY", M}, {"TOTAL", M}},
       {}, {{{"EMPCODE", "YEAR", "REC_ID"}}}, C},
      {"IR8ATBL", {{"CODE", T, 8}, {"ID", I}, {"DESC", T, 30}, {"RATE", M}}, {},
       {{{"CODE"}}}, C},
      {"IR8A_ADJ",
       {{"IRYEAR", T, 4}, {"EMPCODE", T, 12}, {"TYPE", T, 1}, {"BATCH_IND", T, 1},
        {"GROSSWAGE", M}, {"BONUS", M}, {"DIRECTORFEE", M}, {"TRANSAMT", M}, {"ENTERAMT", M},
        {"OTHERAMT", M}, {"COMMISSIONAMT", M}, {"PENSIONAMT", M}, {"GRATUITY1", M},
        {"GRATUITY2", M}, {"GRATUITY3", M}, {"GRATUITY4", M}, {"GRATUITY5", M},
        {"VARIANCE", M}, {"PROFIT", M}, {"PROFIT_BEFORE_2003", M}, {"PROFIT_AFTER_2003", M},
        {"VALUEINKIND", M}, {"CPFEE", M}, {"FUNDAMT", M}, {"MOSQ", M}, {"GRATUITYAMT", M},
        {"TOTAL", M}},
       {"IRYEAR", "EMPCODE", "TYPE"}, {}, C},
      {"IR8S",
       {{"EMPCODE", T, 12}, {"PERIOD", T, 6}, {"CPFOWWAGE", M}, {"CPFAWWAGE", M},
        {"EMPLOYEECPF", M}, {"EMPLOYERCPF", M}, {"OWCPFEMPEE", M}, {"OWCPFEMPER", M},
        {"AWCPFEMPEE", M}, {"AWCPFEMPER", M}, {"APPROW", M}, {"APPRAW", M}},
       {"EMPCODE", "PERIOD"}, {}, C},
      {"IRREFUND",
       {{"EMPCODE", T, 12}, {"YEAR1", T, 4}, {"RECNO", AI}, {"ADD_WAGES", M},
        {"ADD_FROM_DATE", D}, {"ADD_TO_DATE", D}, {"ADD_PAY_DATE", D}, {"ER_REFUND", M},
        {"ER_INT", M}, {"REFUND_ER_DATE", D}, {"EE_REFUND", M}, {"EE_INT", M},
        {"REFUND_EE_DATE", D}},
       {"EMPCODE", "YEAR1", "RECNO"}, {}, C},
      {"APPD8B",
       {{"EMP_NO", T, 12}, {"YEAR", T, 4}, {"GRPID", I}, {"TYPE", T, 8}, {"INC_NO", AI},
        {"RCB_NO", T, 15}, {"COMPY_NAME", T, 40}, {"DATE_SOG", D}, {"DATE_ESO", D},
        {"PRICE_SO", M}, {"MKT_VAL_SOG", M}, {"MKT_VAL_ESO", M}, {"NUM_SHARE_ACQ", R},
        {"EESOP", M}, {"CSOP", M}, {"GROSS_NQTE", M}, {"GROSS_SOG", M}, {"ERIS", R},
        {"REMARK1", T, 100}, {"REMARK2", T, 100}, {"SHARE_TYPE", T, 4}},
       {"INC_NO"}, {{{"EMP_NO", "YEAR", "TYPE"}}}, C},
      // One person paid under two numbers: EMP_NO1's figures are carried into EMP_NO2.
      {"EMPMERGE", {{"EMP_NO1", T, 12}, {"EMP_NO2", T, 12}, {"HIRED_DATE", D}}, {},
       {{{"EMP_NO1"}}, {{"EMP_NO2"}}}, C},
      {"CONTR_FUND",
       {{"YEAR", T, 4}, {"EMP_NO", T, 15}, {"CATEGORY", T, 4}, {"CODE1_AMT", M},
        {"CODE2_AMT", M}, {"TOTAL_AMT", M}, {"MODIFIED_BY", T, kUser}, {"MODIFIED_DATE", D},
        {"MODIFIED_TIME", TM}, {"ADJUST", T, 1}},
       {"YEAR", "EMP_NO", "CATEGORY"}, {}, C},
      // Generator messages; ID keeps the order in which a run logged them.
      {"ERRORLOG", {{"ID", AI}, {"USERID", T, kUser}, {"MSG", T, 255}}, {}, {{{"USERID"}}}, C},
      {"IRAS_ADDR", {{"POSTAL_CODE", T, 8}}, {}, {}, C},
      // Runs of the year that started and have not finished: a stopped run leaves its row.
      {"RUNSTATE", {{"RUN", T, 20}, {"USERID", T, kUser}, {"STARTED", T, 19}}, {"RUN"}, {}, C, 3},
      {"IRASDIAGNOSTIC", {{"CONTENT", T, 200}}, {}, {}, C},
      // Pay history report lines of the user, one row per half-year (or year) and pay item.
      {"P_HIST1",
       {{"USERID", T, kUser}, {"EMPCODE", T, 12}, {"ID", T, 1}, {"ALW_CODE", T, 12},
        {"ALW_DESC", T, 30}, {"YTD01", M}, {"YTD02", M}, {"YTD03", M}, {"YTD04", M},
        {"YTD05", M}, {"YTD06", M}, {"YTD07", M}, {"YTD08", M}, {"YTD09", M}, {"YTD10", M},
        {"YTD11", M}, {"YTD12", M}, {"DESC01", T, 8}, {"DESC02", T, 8}, {"DESC03", T, 8},
        {"DESC04", T, 8}, {"DESC05", T, 8}, {"DESC06", T, 8}, {"DESC07", T, 8},
        {"DESC08", T, 8}, {"DESC09", T, 8}, {"DESC10", T, 8}, {"DESC11", T, 8},
        {"DESC12", T, 8}},
       {"USERID", "EMPCODE", "ID", "ALW_CODE"}, {}, C},

      // ---- Mailing -------------------------------------------------------------------------
      // Generated documents; a generator finds a row by (EMPNO, YEAR, TYPE) and replaces it.
      {"E_IRAS",
       {{"EMPNO", T, 15}, {"YEAR", T, 4}, {"REPORT", B}, {"TYPE", T, 2}, {"USERID", T, kUser}},
       {}, {{{"EMPNO", "YEAR", "TYPE"}}, {{"EMPNO", "YEAR"}}}, C},
      // At most one row. USERID here is the SMTP login, not a user of this program.
      {"EMAILPROFILE",
       {{"USERID", T, 60}, {"IP", T, 60}, {"NAME", T, 60}, {"EMAIL", T, 60}, {"PWD", T, 30},
        {"DATAPATH", T, 200}, {"PROTOCAL", T, 1}, {"FILETYPE", T, 10}, {"PASSREAD", T, 1},
        {"DESC1", T, 100}, {"DESC2", T, 100}, {"DESC3", T, 100}, {"MEMO", MEMO},
        {"MEMO2", MEMO}, {"MEMO3", MEMO}, {"LOGIN_REQUIRED", T, 5},
        {"LOTUS_SERVER_NAME", T, 60}, {"LOTUS_USER_NAME", T, 60}, {"LOTUS_PASSWORD", T, 30},
        {"LOTUS_FILE_NAME", T, 100}, {"CLIENT_EMAIL", T, 60}, {"TEMPFOLDER", T, 200}},
       {}, {}, C},
      // One-row scratch table for text replacement in mail messages.
      {"PASSDEF", {{"MEMO", MEMO}}, {}, {}, C},
  };
  // clang-format on
}

}  // namespace

// Gives callers the one shared list. It is built on demand, so the function also works when it is
// called from the initialiser of a static object in another source file, where a plain global
// might not be constructed yet. The vector is const and is not changed after it is built, so
// pointers to its tables and columns stay valid until the program ends, and several threads can
// read it without a lock.
const std::vector<Table>& allTables() {
  // The language runs this initialiser once, even when several threads arrive together; the late
  // ones wait for the first. If building the list throws, for example for lack of memory, the
  // variable counts as not yet built and the next call tries again. The list is destroyed at
  // program exit, so the destructor of another static object should not depend on it.
  static const std::vector<Table> tables = buildTables();
  // Bind the result to a reference. Writing auto tables = allTables() copies every table and
  // column, and pointers taken from that copy die with it.
  return tables;
}

// Finds a declaration by stored name in any case, so p_htrx gives P_HTRX. The scope plays no part
// in the match; a caller that cares whether the table belongs to the workspace or to a company
// must look at the result. The pointer refers into the shared list, so it is not to be deleted and
// may be kept for the whole run.
const Table* findTable(std::string_view name) {
  // Scans in the order of declaration and returns the first match, so a second entry whose name
  // differs only in case would never be found. MCOMPANY is reached at the first step and PASSDEF
  // at the last. The loop variable has to be a reference: with a copy, the address returned would
  // be that of a local object that is gone after the return. In a loop over many rows, look the
  // table up once beforehand.
  for (const Table& t : allTables())
    if (sameName(t.name, name)) return &t;
  // Null means that the table is not declared above, not that the database lacks it, since the
  // payroll program may own tables that are left out here. An empty name ends up here as well.
  // Callers have to test the result before using it.
  return nullptr;
}

// The table is needed because a column name says little by itself: YEAR, IS_TAX and CODE differ in
// type or width from table to table. There are no aliases either; the employee is EMP_NO in
// EMPLOYEE, EMPCODE in P_HTRX, EMP_CODE in EMP_PROS and EMPNO in E_IRAS. The result points into
// table.columns and lives only as long as that table, so pass one obtained from allTables or
// findTable and not a temporary copy.
const Column* findColumn(const Table& table, std::string_view name) {
  // Names are compared character by character, with no wildcards or quoting. The % in EMP_R%1 and
  // 2%BASE_SALARY and the slash in AV/RENT_EMPLOYER are ordinary characters here, and a name still
  // wrapped in SQL quotes does not match. Such names, and those that begin with a digit like
  // 1997_BONUS_PAYMENT, do need quoting when they are placed in a statement.
  for (const Column& c : table.columns)
    if (sameName(c.name, name)) return &c;
  // Reached, for example, when EMP_NO is looked up in P_HTRX. As with tables, a column that exists
  // in the database but is not declared above also gives null.
  return nullptr;
}

// Equals the number at the end of the RUNSTATE entry, the highest one in the list; the indexes on
// PERIOD and EMPCODE of P_HTRX and YTDEMPL carry a 2. The value is written by hand and not derived
// from the entries, so an entry given a higher number needs this constant raised along with it.
int latestSchemaVersion() { return 3; }

}  // namespace ye::data
