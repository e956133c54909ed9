/*
 * Defines the three fixed-width records of the IR8A file as constant tables. An entry gives a
 * field's number, its first character, its width, its encoding and its title, and setters address
 * a field by that number. The fields of a record join without a gap: each starts where the
 * previous one ends, and the last ends at character 1200. Changing a width therefore means moving
 * every later start position and shrinking a filler. The included header declares the tables
 * extern, which gives these const objects the external linkage other sources need.
 */
#include "submission/ir8a_layouts.h"

namespace ye::submission {

namespace {
// Short names that keep the tables below to one line per field. The encoding belongs to the field
// and not to the value, so the same kind of amount can stand in whole dollars in one place and
// with cents in another.
constexpr auto T = Encoding::Text;
constexpr auto N = Encoding::Digits;
constexpr auto D = Encoding::Dollars;
constexpr auto C = Encoding::Cents;
constexpr auto DT = Encoding::Date;
constexpr auto B = Encoding::Blank;
}  // namespace

// clang-format off
const Layout kIr8aHeader{"IR8A header", 1200, {
    {1, 1, 1, T, "Record type"},
    {2, 2, 1, T, "Source"},
    {3, 3, 4, T, "Basis year"},
    {4, 7, 2, T, "Payment type"},
    {5, 9, 1, T, "Payer ID type"},
    {6, 10, 12, T, "Payer ID number"},
    {7, 22, 30, T, "Authorised person"},
    {8, 52, 30, T, "Designation"},
    {9, 82, 60, T, "Employer name"},
    {10, 142, 20, T, "Telephone"},
    {11, 162, 60, T, "E-mail"},
    {12, 222, 1, T, "Batch indicator"},
    {13, 223, 8, DT, "Batch date"},
    {14, 231, 30, B, "Division or branch"},
    {15, 261, 10, T, "Form name"},
    {16, 271, 930, B, "Filler"},
}};

// Amounts come in two groups: fields 20 and 23 to 34 are in whole dollars, while the commission in
// field 46 and the breakdown in 50 to 61 carry cents in 11 characters. Field 62 goes back to
// dollars. The structured address (7 to 11) is laid out as blank, so an address goes into the
// lines and postal code of 12 to 15. Position check: field 61 starts at 549 and is 11 wide, so
// field 62 starts at 560.
const Layout kIr8aDetail{"IR8A detail", 1200, {
    {1, 1, 1, T, "Record type"},
    {2, 2, 1, T, "ID type"},
    {3, 3, 12, T, "ID number"},
    {4, 15, 40, T, "Name line 1"},
    {5, 55, 40, B, "Name line 2"},
    {6, 95, 1, T, "Address type"},
    {7, 96, 10, B, "Block or house number"},
    {8, 106, 32, B, "Street name"},
    {9, 138, 3, B, "Level"},
    {10, 141, 5, B, "Unit"},
    {11, 146, 6, B, "Postal code (structured address)"},
    {12, 152, 30, T, "Address line 1"},
    {13, 182, 30, T, "Address line 2"},
    {14, 212, 30, T, "Address line 3"},
    {15, 242, 6, T, "Postal code"},
    {16, 248, 3, T, "Country of address"},
    {17, 251, 3, T, "Nationality"},
    {18, 254, 1, T, "Sex"},
    {19, 255, 8, DT, "Date of birth"},
    {20, 263, 9, D, "Amount"},
    {21, 272, 8, DT, "Payment period from"},
    {22, 280, 8, DT, "Payment period to"},
    {23, 288, 5, D, "MBF"},
    {24, 293, 5, D, "Donation"},
    {25, 298, 7, D, "CPF"},
    {26, 305, 5, D, "Insurance"},
    {27, 310, 9, D, "Salary"},
    {28, 319, 9, D, "Bonus"},
    {29, 328, 9, D, "Director's fees"},
    {30, 337, 9, D, "Others"},
    {31, 346, 9, D, "Share option gains S10(1)(g)"},
    {32, 355, 9, D, "Exempt income"},
    {33, 364, 9, D, "Employment income with tax borne by employer"},
    {34, 373, 9, D, "Fixed tax liability borne by employee"},
    {35, 382, 1, T, "Benefits-in-kind indicator"},
    {36, 383, 1, T, "Section 45 applicable"},
    {37, 384, 1, T, "Income tax borne by employer"},
    {38, 385, 1, T, "Gratuity indicator"},
    {39, 386, 1, T, "Compensation for loss of office indicator"},
    {40, 387, 1, T, "Approval obtained from IRAS"},
    {41, 388, 8, DT, "Date of approval"},
    {42, 396, 1, T, "Cessation provisions indicator"},
    {43, 397, 1, T, "IR8S applicable"},
    {44, 398, 1, T, "Exempt / remission income indicator"},
    {45, 399, 1, B, "Filler"},
    {46, 400, 11, C, "Gross commission"},
    {47, 411, 8, DT, "Commission period from"},
    {48, 419, 8, DT, "Commission period to"},
    {49, 427, 1, T, "Gross commission indicator"},
    {50, 428, 11, C, "Pension"},
    {51, 439, 11, C, "Transport allowance"},
    {52, 450, 11, C, "Entertainment allowance"},
    {53, 461, 11, C, "Other allowances"},
    {54, 472, 11, C, "Gratuity / notice pay / ex-gratia"},
    {55, 483, 11, C, "Compensation for loss of office"},
    {56, 494, 11, C, "Retirement benefits accrued up to 31.12.92"},
    {57, 505, 11, C, "Retirement benefits accrued from 1993"},
    {58, 516, 11, C, "Contributions to a fund outside Singapore"},
    {59, 527, 11, C, "Excess / voluntary CPF contribution by employer"},
    {60, 538, 11, C, "Share option gains S10(1)(b)"},
    {61, 549, 11, C, "Value of benefits in kind"},
    {62, 560, 7, D, "Voluntary CPF obligatory by contract"},
    {63, 567, 30, T, "Designation"},
    {64, 597, 8, DT, "Date of commencement"},
    {65, 605, 8, DT, "Date of cessation"},
    {66, 613, 8, DT, "Date of declaration of bonus"},
    {67, 621, 8, DT, "Date of approval of director's fees"},
    {68, 629, 60, T, "Name of fund for retirement benefits"},
    {69, 689, 60, T, "Name of designated pension or provident fund"},
    {70, 749, 1, T, "Bank"},
    {71, 750, 8, B, "Date of payroll"},
    {72, 758, 393, B, "Filler"},
    {73, 1151, 50, B, "Filler"},
}};

// The totals do not follow the order of the detail: donation, CPF, insurance and MBF come last
// here but are fields 24, 25, 26 and 23 there, and the share option gains of field 31 have no
// total. Each total must be matched by its meaning, not by its place. Twelve totals of 12
// characters run from 8 to 151, so the filler starts at 152.
const Layout kIr8aTrailer{"IR8A trailer", 1200, {
    {1, 1, 1, T, "Record type"},
    {2, 2, 6, T, "Number of detail records"},
    {3, 8, 12, N, "Total amount"},
    {4, 20, 12, N, "Total salary"},
    {5, 32, 12, N, "Total bonus"},
    {6, 44, 12, N, "Total director's fees"},
    {7, 56, 12, N, "Total others"},
    {8, 68, 12, N, "Total exempt income"},
    {9, 80, 12, N, "Total income with tax borne by employer"},
    {10, 92, 12, N, "Total tax liability borne by employee"},
    {11, 104, 12, N, "Total donation"},
    {12, 116, 12, N, "Total CPF"},
    {13, 128, 12, N, "Total insurance"},
    {14, 140, 12, N, "Total MBF"},
    {15, 152, 1049, B, "Filler"},
}};
// clang-format on

}  // namespace ye::submission
