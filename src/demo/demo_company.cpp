/*
 * Fills an empty company database with invented staff and their payroll for January 2014 to
 * February 2015, all inside one transaction. generateDemoCompany writes the setup tables, reads
 * the CPF rates back from them, then builds one Person at a time, has Payroll turn that person
 * into pay runs and lets EmployeeWriter spread the result over the employee and pay tables. Writes
 * pass through one Output, which remembers the first failure, so most code writes on without
 * checking and the main function looks at the status at a few points. Random choices come from
 * streams keyed by seed, employee index and purpose, which makes the order of the draws part of
 * the result: an added or moved draw changes whatever follows it in that stream. Batches must be
 * finished before the commit, and the appendices need the list of special employees that was built
 * first.
 */
#include "demo/demo_company.h"

#include "base/dates.h"
#include "base/money.h"
#include "base/numbers.h"
#include "base/periods.h"
#include "base/site.h"
#include "compute/cpf_rates.h"
#include "data/dialect.h"
#include "data/schema.h"
#include "data/table_io.h"

#include <QDate>
#include <QDir>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// The special employees, by number (the ordinary ones follow from 000031):
//   000001 executive director, citizen aged 52: salary above the OW ceiling, a bonus beyond the
//          year's AW ceiling, club fees through payroll (a benefit line), director's fee and car
//          benefit in Appendix 8A, two share-option grants exercised, wages hidden
//   000002 non-resident director, British, passport only, no CPF: director's fee in December,
//          Section 45, an address in London, wages hidden
//   000003 citizen aged 28 with an employer voluntary contribution of 2 % every month
//   000004 citizen aged 53, Malay, mosque building fund
//   000005 citizen aged 57, Indian, SINDA
//   000006 citizen aged 63, Eurasian, ECF (pay code EUCF)
//   000007 citizen aged 68, CDAC, overtime
//   000008 citizen born 20/06/1959: aged 55 in June 2014, in the next age band from July; CDAC
//          and Community Chest
//   000009 part-timer at 650 a month (graduated employee share)
//   000010 part-timer at 420 a month (employer share only)
//   000011 permanent resident (graduated rates) from 01/09/2013: first year until September
//          2014, second year from October
//   000012 permanent resident (full employer rate) from 15/01/2014: first year all 2014
//   000013 permanent resident (graduated) from 01/11/2012: second year, third from December
//   000014 permanent resident (full employer rate) from 01/05/2012: third year from June
//   000015 permanent resident since 2005
//   000016 Japanese employment pass holder (FIN): Appendix 8A with two places of residence,
//          utilities, home leave passages, school fees
//   000017 American employment pass holder (FIN), born on 29 February: hotel accommodation,
//          a company share option exercised
//   000018 Filipino S pass holder (FIN) with levy, resigned 31/10/2014, tax clearance (IR21)
//   000019 Malaysian work permit holder living in Johor Bahru (postal code of five characters)
//   000020 work permit holder from China
//   000021 retrenched 30/06/2014: gratuity, compensation for loss of office, notice pay
//   000022 resigned 31/03/2014 ...
//   000023 ... and re-hired 01/08/2014 under this number (same NRIC and tax number)
//   000024 hired 14/07/2014
//   000025 hired 31/12/2014: one day's pay
//   000026 left in November 2013 (last payment 2013): not an employee of 2014
//   000027 left 31/12/2013, leave encashment paid 15/01/2014
//   000028 hired 02/01/2015: not an employee of 2014
//   000029 sales executive: monthly commission, 2013 bonus paid in January 2014, incentive in
//          June, commission of 2014 paid in January 2015, bonus of 2014 paid in February 2015
//   000030 sales manager: employer voluntary contribution of 3 % from July 2014 (0 before, by
//          the monthly rates), national service make-up pay in March

namespace ye {

namespace {

using compute::RateTables;

// ---- Random numbers ---------------------------------------------------------------------------

// splitmix64: small, and the same on every platform and standard library, so that a seed gives
// the same company everywhere.
class Rng {
 public:
  // The seed is taken as it is, zero included. The first next() adds its constant before mixing,
  // so a zero seed does not begin with a zero result.
  explicit Rng(quint64 seed) : m_state(seed) {}
  // Each call moves the state on by a fixed odd step and returns a mixed copy of it, leaving the
  // state itself unmixed. Unsigned arithmetic wraps by definition, so the overflow in the addition
  // and the multiplications is intended. The mixing steps are reversible, which means two
  // different states cannot give the same number.
  quint64 next() {
    quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1 and uses exactly one draw. n must be positive: zero would divide by zero, and
  // a negative n turns into a huge unsigned divisor. The remainder favours small results very
  // slightly, which does not matter for the small ranges used here.
  int below(int n) { return static_cast<int>(next() % static_cast<quint64>(n)); }
  // hi must not be less than lo. between(2, 4) calls below(3), gets 0, 1 or 2 and returns 2, 3 or
  // 4; between(5, 4) would call below(0) and divide by zero.
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }  // both included
  // True for `percent` of the hundred possible draws: 0 is never true and 100 always is. The draw
  // is made in either case, but in a condition such as `a && rng.chance(5)` it is skipped when `a`
  // is false, so the operands' order also decides how the stream goes on.
  bool chance(int percent) { return below(100) < percent; }
  // Both ends can be drawn, hence the added one: from the 1st to the 3rd is two days apart and
  // gives three choices. The range must hold at least one day, since `to` one day before `from`
  // makes below(0).
  QDate day(QDate from, QDate to) {
    return from.addDays(below(static_cast<int>(from.daysTo(to)) + 1));
  }
  // One draw whatever the length of the list, which must not be empty. The list itself dies with
  // the call, but the pointers returned are to string literals, which live for the whole program.
  const char* pick(std::initializer_list<const char*> items) {
    return items.begin()[below(static_cast<int>(items.size()))];
  }

 private:
  // The whole state of the generator. A copy would repeat the numbers of its source, so functions
  // that share a stream take the Rng by reference.
  quint64 m_state;
};

// Each employee draws from streams of his own: employee k is the same person in a company of
// 60 and in one of 50,000.
enum Salt : quint64 { kPersonStream = 1, kPayStream = 2, kBenefitStream = 3 };
// The same seed, index and salt start the same stream again from its beginning. Because pay and
// benefits have salts of their own, extra draws made while describing a person do not shift his
// pay, and switching the benefits on leaves his other data alone.
Rng streamFor(quint32 seed, int index, Salt salt) {
  Rng mix((static_cast<quint64>(seed) << 32) ^
          (static_cast<quint64>(index) * 0xD6E8FEB86659FD93ull) ^
          (static_cast<quint64>(salt) << 56));
  // One number is thrown away and the next one seeds the stream that is returned, so the streams
  // of neighbouring employees do not start from the plainly related values combined above.
  mix.next();
  return Rng(mix.next());
}

// ---- Small helpers ----------------------------------------------------------------------------

Money dollars(qint64 d) { return Money::fromDollars(d); }
// Money counts in ten-thousandths of a dollar, so one cent is 100 units: cents(50) is 5,000 units,
// or 0.50.
Money cents(qint64 c) { return Money::fromUnits(c * 100); }
QVariant cash(Money m) { return data::stored(m); }
// An invalid date means "does not apply" in Person. It becomes an empty value here, so that a
// column such as TERMINATION_DATE gets no date at all for someone who is still employed.
QVariant day(QDate d) { return d.isValid() ? QVariant(d) : QVariant(); }
QString latin(const char* s) { return QString::fromLatin1(s); }
// The index counts from 0 and the number from 1: index 30 gives 000031. Six is the least width,
// not a limit.
QString empNoOf(int index) { return QStringLiteral("%1").arg(index + 1, 6, 10, QLatin1Char('0')); }
// Takes the length of the month from the calendar, so February is right in leap years too.
QDate monthEnd(QDate d) { return QDate(d.year(), d.month(), d.daysInMonth()); }
// Both end days count as employed: with a termination date of 30/06/2014 the answer for that day
// is still true and for 1 July false. Without a hire date it is false for any day; without a
// termination date the employment is open-ended.
bool employedOn(QDate hired, QDate terminated, QDate d) {
  return hired.isValid() && hired <= d && (!terminated.isValid() || terminated >= d);
}
// A monthly salary drawn in steps of ten dollars.
Money salary(Rng& rng, int lo, int hi) { return dollars(rng.between(lo / 10, hi / 10) * 10); }

// NRIC and FIN numbers with their check letter. The seven digits come from the employee's
// index through a multiplier prime to ten, so that no two people share a number.
QString checkedId(QChar prefix, int index, quint32 seed) {
  static constexpr int kWeights[7] = {2, 7, 6, 5, 4, 3, 2};
  // Multiplying by a number that shares no factor with 10,000,000 and taking the remainder only
  // reorders the values, so indices below ten million get different numbers. The seed adds the
  // same shift to all of them, which keeps them apart. The product is formed in 64 bits, since
  // index 1,000 already exceeds 32 bits.
  const int number =
      static_cast<int>((static_cast<quint64>(index) * 3021377u + seed % 1000003u) % 10000000u);
  const QString digits = QStringLiteral("%1").arg(number, 7, 10, QLatin1Char('0'));
  // The prefixes T and G start the sum at 4, S and F at 0, so the same seven digits get another
  // check letter under another prefix.
  int sum = (prefix == u'T' || prefix == u'G') ? 4 : 0;
  for (int i = 0; i < 7; ++i) sum += digits.at(i).digitValue() * kWeights[i];
  // S and T share one row of eleven letters, the remaining prefixes the other. A remainder by 11
  // lies between 0 and 10 and so cannot run past the row: a sum of 70 leaves 4 and picks the fifth
  // letter, which is G for the prefix S.
  const char* letters = (prefix == u'S' || prefix == u'T') ? "JZIHGFEDCBA" : "XWUTRQPNMLK";
  return prefix + digits + QLatin1Char(letters[sum % 11]);
}

// ---- Calendar ---------------------------------------------------------------------------------

struct Month {
  // Year and month as six digits, for example 201407. In this form the order of the texts is the
  // order of time, which monthlyVoluntary() and the maps keyed by period depend on.
  QString period;
  QDate start, mid, end;
  int workDays1 = 0, workDays2 = 0;  // Monday to Friday, 1st..15th and 16th..end
  // The divisor for a day of no-pay leave and the WORKDAY figure of the end-month run.
  int workDays() const { return workDays1 + workDays2; }
};

// Counts the weekdays by walking through the month. January 2014 starts on a Wednesday and gives
// 11 for the first half and 12 for the second, 23 in all. Public holidays are not taken out, so
// New Year's Day is one of the 11.
Month monthOf(int year, int month) {
  Month m;
  m.period = periodOf(year, month);
  m.start = QDate(year, month, 1);
  m.mid = QDate(year, month, 15);
  m.end = monthEnd(m.start);
  // Qt numbers the days from Monday as 1 to Sunday as 7, so 5 and below are the weekdays. The 15th
  // itself belongs to the first half.
  for (QDate d = m.start; d <= m.end; d = d.addDays(1))
    if (d.dayOfWeek() <= 5) ++(d.day() <= 15 ? m.workDays1 : m.workDays2);
  return m;
}

// The months the demo payroll ran: all of 2014 and the first two of 2015.
const std::vector<Month>& payMonths() {
  // Built at the first call and never changed. Pay keeps pointers to these elements and cpf()
  // tells months apart by address, so the list must stay one single object that is not copied or
  // extended later.
  static const std::vector<Month> months = [] {
    std::vector<Month> v;
    // The months are added in time order. runs() follows this order, and cpf() depends on it when
    // it uses up the year's ceiling and when it groups the runs of one month.
    for (int m = 1; m <= 12; ++m) v.push_back(monthOf(2014, m));
    v.push_back(monthOf(2015, 1));
    v.push_back(monthOf(2015, 2));
    return v;
  }();
  return months;
}

// Pay day of a bonus run.
QDate bonusPayday(const Month& m) {
  // The bonus runs made here fall in these three months and are paid before the month is over. A
  // bonus put into another month would be paid on its last day.
  if (m.period == QLatin1String("201401")) return QDate(2014, 1, 24);
  if (m.period == QLatin1String("201412")) return QDate(2014, 12, 19);
  if (m.period == QLatin1String("201502")) return QDate(2015, 2, 13);
  return m.end;
}

// ---- Pay codes --------------------------------------------------------------------------------

struct PayCode {
  // The key that ties the tables together: pay lines, ALLOWNCE and RTABLE carry this text, and
  // fundTreatment() looks it up.
  const char* code;
  const char* desc;
  const char* tax;  // IS_TAX: the IR8A line
  char fund;        // IS_FUND: 'O' ordinary wage, 'A' additional wage, 'N' no CPF
  // Goes into the BFIELD column of ALLOWNCE. CLUB is the one code in the table that fills it.
  const char* bfield;
};

// The community fund deductions (CDAC, SINDA, MOSQ, EUCF, COMC) are known to the year-end
// computation by these very codes.
constexpr PayCode kPayCodes[] = {
    {"TRAN", "TRANSPORT ALLOWANCE", "61", 'O', ""},
    {"ENTE", "ENTERTAINMENT ALLOWANCE", "62", 'O', ""},
    {"MEAL", "MEAL ALLOWANCE", "6", 'O', ""},
    {"HOUSE", "HOUSING ALLOWANCE", "6", 'O', ""},
    {"NSP", "NS MAKE-UP PAY", "6", 'O', ""},
    {"COMM", "SALES COMMISSION", "4", 'O', ""},
    {"COMMPY", "COMMISSION - PRECEDING YEAR", "41", 'A', ""},
    {"INCENT", "PERFORMANCE INCENTIVE", "2", 'A', ""},
    {"AWS", "ANNUAL WAGE SUPPLEMENT", "2", 'A', ""},
    {"BONUS", "VARIABLE BONUS", "2", 'A', ""},
    {"BONUS13", "2013 BONUS PAID IN 2014", "2", 'A', ""},
    {"BONUSP", "2014 BONUS PAID IN 2015", "2", 'A', ""},
    {"DIRFEE", "DIRECTOR FEE", "3", 'N', ""},
    {"CLUB", "CLUB SUBSCRIPTION", "12", 'N', "CLUD_FEE"},
    {"GRAT", "GRATUITY", "71", 'A', ""},
    {"COMPLOSS", "COMPENSATION FOR LOSS OF OFFICE", "72", 'N', ""},
    {"NOTICE", "NOTICE PAY IN LIEU", "73", 'N', ""},
    {"LVENCASH", "LEAVE ENCASHMENT", "1", 'A', ""},
    {"CDAC", "CDAC FUND", "0", 'N', ""},
    {"SINDA", "SINDA FUND", "0", 'N', ""},
    {"MOSQ", "MOSQUE BUILDING FUND / MENDAKI", "0", 'N', ""},
    {"EUCF", "EURASIAN COMMUNITY FUND", "0", 'N', ""},
    {"COMC", "COMMUNITY CHEST", "0", 'N', ""},
};
// The field rows that writePaySetup() puts into the same RTABLE are numbered 1 to 20, while the 23
// pay codes take 101 to 123. The gap keeps the two ranges apart as long as there are no more than
// 100 fields.
constexpr int kFirstPayCodeSerial = 101;  // serials below are the employee field columns

// Answers how a pay line counts for CPF. A code that is not in the table is treated as 'N', so a
// mistyped code still reaches the gross wage but adds to neither CPF wage.
char fundTreatment(const QString& code) {
  // The lookup table is made once, since this is asked for each line of each pay run.
  static const QHash<QString, char> byCode = [] {
    QHash<QString, char> h;
    for (const PayCode& c : kPayCodes) h.insert(latin(c.code), c.fund);
    return h;
  }();
  return byCode.value(code, 'N');
}

// The monthly deduction of a community fund for the month's total wages, 2014 rates.
Money fundDeduction(const QString& fund, Money wages) {
  // No pay, no deduction: without this test the lowest step of most scales would still charge
  // someone whose month came to nothing.
  if (wages <= Money()) return {};
  // The bound belongs to the lower step, so a wage of exactly 1,500 is still "up to 1500".
  auto upTo = [&](int d) { return wages <= dollars(d); };
  // This scale has its bound on the other side: 1,999.99 pays 0.50 but exactly 2,000 already pays
  // 1.00, which is why it compares with < and not through upTo().
  if (fund == QLatin1String("CDAC")) return wages < dollars(2000) ? cents(50) : cents(100);
  // The tests run from the lowest step up and the first that fits wins: 600 pays 1, 600.01 pays 3,
  // 2,500 pays 5 and anything above pays 7.
  if (fund == QLatin1String("SINDA"))
    return dollars(upTo(600) ? 1 : upTo(1500) ? 3 : upTo(2500) ? 5 : 7);
  // For example 1,500 pays 4, 1,500.01 pays 6 and 4,000.01 pays 10.
  if (fund == QLatin1String("EUCF"))
    return dollars(upTo(1000) ? 2 : upTo(1500) ? 4 : upTo(2500) ? 6 : upTo(4000) ? 8 : 10);
  // Wages of up to 200 are free here, unlike in the other scales. The result is then zero, and
  // runs() writes no line for it.
  if (fund == QLatin1String("MOSQ"))
    return upTo(200)    ? Money()
           : upTo(1000) ? cents(200)
           : upTo(2000) ? cents(350)
           : upTo(3000) ? cents(500)
           : upTo(4000) ? cents(1250)
                        : cents(1600);
  if (fund == QLatin1String("COMC")) return dollars(5);  // a chosen monthly donation
  // A fund that is none of the above costs nothing, which also covers an employee who has no
  // second fund.
  return {};
}

// ---- People -----------------------------------------------------------------------------------

struct Line {
  QString code;
  // Above zero for pay, below zero for a deduction. figures() sorts the lines into allowances and
  // deductions by this sign alone.
  Money amount;
};

// A payment made once, in one period, at its full amount whatever part of the month was worked.
// The cycle is 'E' for the end-month run or 'B' for the bonus run; runs() looks for these two, so
// an entry with another letter would not be paid.
struct OneOff {
  QString period;
  char cycle;
  QString code;
  Money amount;
};

// One line of salary history, which becomes an EMP_PROS row. It is a record only: the pay is
// worked out from Person::basic and raisedBasic, so an entry here does not change what anyone
// earns.
struct Career {
  QDate effective;
  // Copied from the person when the entry is made, so job() has to have run before an entry is
  // added.
  QString code, occupation, department;
  Money oldSalary, newSalary;
};

// Decides how a name is put together and, through raceOf(), the race. Nationality is given
// separately: a Malaysian may be of the Chinese, Malay or Indian style.
enum class Style { Chinese, Malay, Indian, Eurasian, Japanese, Western, Filipino, Thai, Mainland };

// All that is known of one employee before any pay is worked out. special() or ordinary() fills
// it; Payroll and the writers only read it. An invalid date or a text left unset means that the
// item does not apply to him.
struct Person {
  // Counts from 0 and selects the random streams as well as the identity numbers, so it has to be
  // right before either is used.
  int index = 0;
  QString empNo, name, alias, surname, title;
  QChar sex = u'M';
  QChar marital = u'S';
  int children = 0;
  QDate dob;
  QString race, religion, nationality;
  QString fundLevy;  // the class CPF is paid under
  // Valid for permanent residents only. It is handed to the CPF category lookup together with the
  // period, because the rates depend on how long the status has been held.
  QDate prApproved;
  QString newIc, taxNo, passNo, passport, fundAc;
  QDate passIssue, passExpiry;
  // The last payment may come after the termination date. When it falls within a month that is
  // paid, runs() uses it as that month's pay day.
  QDate hired, terminated, lastPaid;
  QString termStatus, reason;
  QString dept, occupation, categoryCode, payType = QStringLiteral("M");
  QString rfund1, rfund2;
  QString addr1, addr2, addr3, postal, oaddr1, oaddr2, oaddr3, opostal;
  QString email, bank;
  bool hideWage = false, partTime = false;
  // Each flag permits a kind of pay line rather than guaranteeing it: commission comes with every
  // salaried month, overtime in about 60 and shift pay in about 70 months out of a hundred.
  bool commission = false, overtime = false, shift = false;
  Money basic;  // monthly basic salary at the start of 2014; 0 for no salary
  // One change of salary is all that can be held. An invalid date means there was none, and
  // raisedBasic then has no meaning.
  QDate raiseFrom;
  Money raisedBasic;
  std::vector<Line> monthly;  // every end-month run, prorated in a part month
  std::vector<OneOff> oneOffs;
  std::vector<Career> career;
  // The rate for months that volByMonth does not list. A month that is listed there goes by its
  // own rate, even when that is 0.
  double erVol = 0;                                    // ER_VOLNTRY_FUND, percent
  std::vector<std::pair<QString, double>> volByMonth;  // EMPVOL rows: period, ER_VOL
  Money levy;                                          // foreign worker levy a month
  bool ir21 = false;

  // The new salary counts from the day of the raise itself. runs() asks with the first day of a
  // month, so a raise dated in the middle of one would show in the pay from the month after.
  Money basicAt(QDate d) const {
    return raiseFrom.isValid() && d >= raiseFrom ? raisedBasic : basic;
  }
  // The namespace is needed: inside the class the plain name finds this member, which takes a
  // single date, and the call would not compile.
  bool employedOn(QDate d) const { return ye::employedOn(hired, terminated, d); }
  // Adds without looking at the dates of employment or at what is there already. Whoever calls it
  // checks that the person is employed when that matters, and two equal entries are both paid.
  void addOneOff(const char* period, char cycle, const char* code, Money amount) {
    oneOffs.push_back({latin(period), cycle, latin(code), amount});
  }
  // Call it after job(), because the history entry copies the occupation, department and present
  // salary. A second call would replace the first raise in the pay while both entries stay in the
  // history.
  void raise(QDate from, Money to, const char* code = "INCREMENT") {
    raiseFrom = from;
    raisedBasic = to;
    career.push_back({from, latin(code), occupation, dept, basic, to});
  }
};

const char* raceOf(Style s) {
  switch (s) {
    case Style::Chinese:
    case Style::Mainland:
      return "C";
    case Style::Malay:
      return "M";
    case Style::Indian:
      return "I";
    case Style::Eurasian:
      return "E";
    case Style::Japanese:
    case Style::Western:
    case Style::Filipino:
    case Style::Thai:
      return "O";
  }
  // Only a value outside the enum gets here. Without this line the function would end without a
  // result in that case, which is undefined behaviour.
  return "O";
}

// Name, race, religion, sex, birth date, nationality and title.
void describe(Person& p, Rng& rng, Style style, const char* nationality, QChar sex, QDate dob) {
  // The employee number must be set already, because the e-mail name is built from it. From here
  // on the order of the draws is fixed: the parts of the name, the religion where there is a
  // choice, then marital status and children.
  p.sex = sex;
  p.dob = dob;
  p.nationality = latin(nationality);
  p.race = latin(raceOf(style));
  const bool male = sex == u'M';
  QString given, family;
  switch (style) {
    case Style::Chinese: {
      family = latin(rng.pick({"TAN", "LIM", "LEE", "NG", "ONG", "WONG", "GOH", "CHUA", "CHAN",
                               "KOH", "TEO", "ANG", "YEO", "TAY", "HO", "LOW", "TOH", "SIM"}));
      // Only the list that is chosen makes a draw, so a man and a woman move the stream on by the
      // same number of steps.
      given = latin(male ? rng.pick({"WEI MING", "JUN HAO", "KAI WEN", "ZHI HAO", "YONG SENG",
                                     "BOON KIAT", "CHEE KEONG", "WEN JIE"})
                         : rng.pick({"MEI LING", "XIAO LING", "HUI MIN", "SHU FEN", "JIA HUI",
                                     "LI TING", "PEI SHAN", "SIEW LAN"}));
      p.name = family + u' ' + given;
      p.alias = latin(male ? rng.pick({"JASON", "KELVIN", "ALVIN", "DARREN", "BENJAMIN"})
                           : rng.pick({"GRACE", "JOANNE", "RACHEL", "VIVIAN", "CELINE"})) +
                u' ' + family;
      p.religion = latin(rng.pick({"BUD", "TAO", "CHR", "FT"}));
      break;
    }
    case Style::Mainland: {
      family = latin(rng.pick({"WANG", "LI", "ZHANG", "LIU", "CHEN", "YANG", "ZHAO", "HUANG"}));
      given = latin(male ? rng.pick({"WEI", "QIANG", "JUN", "LEI", "HAO"})
                         : rng.pick({"FANG", "JING", "LI NA", "XIU YING", "YAN"}));
      p.name = family + u' ' + given;
      p.religion = QStringLiteral("FT");
      break;
    }
    case Style::Malay: {
      family = latin(rng.pick(
          {"ABDULLAH", "ISMAIL", "RAHMAN", "HASSAN", "OSMAN", "YUSOF", "SALLEH", "JAFFAR"}));
      given = latin(male ? rng.pick({"MUHAMMAD FAIZAL", "AHMAD RIDZUAN", "MOHAMED HAFIZ",
                                     "ISKANDAR", "ZULKIFLI", "HAIRUL ANUAR"})
                         : rng.pick({"NUR AISYAH", "SITI NORAINI", "NURUL HUDA", "FARAH DIANA",
                                     "ZARINA", "SALMAH"}));
      // What is drawn as the family name stands here as the father's name, after BIN for a man and
      // BINTE for a woman. It still goes into the surname field further down.
      p.name = given + (male ? QStringLiteral(" BIN ") : QStringLiteral(" BINTE ")) + family;
      p.religion = QStringLiteral("ISL");
      break;
    }
    case Style::Indian: {
      family = latin(rng.pick({"KRISHNAN", "RAMAN", "MUTHU", "SUPPIAH", "NAIR", "PILLAY"}));
      given = latin(male ? rng.pick({"RAJESH", "SURESH", "ARUN", "VIJAY", "KUMARAN", "GANESH"})
                         : rng.pick({"PRIYA", "KAVITHA", "LAKSHMI", "DIVYA", "MEENA", "REVATHI"}));
      p.name = given + (male ? QStringLiteral(" S/O ") : QStringLiteral(" D/O ")) + family;
      p.religion = QStringLiteral("HIN");
      break;
    }
    case Style::Eurasian:
    case Style::Western:
    case Style::Filipino:
    case Style::Thai:
    case Style::Japanese: {
      // These five styles share one path because their names have the same two parts; they differ
      // in the lists, in the order of the parts and in the religion.
      if (style == Style::Eurasian) {
        family = latin(rng.pick({"DE SOUZA", "PEREIRA", "FERNANDEZ", "D'CRUZ", "RODRIGUES"}));
        given = latin(male ? rng.pick({"DANIEL", "ADRIAN", "MARCUS", "GERALD"})
                           : rng.pick({"MICHELLE", "SARAH", "CHERYL", "VANESSA"}));
      } else if (style == Style::Western) {
        family = latin(
            rng.pick({"MILLER", "WRIGHT", "TAYLOR", "CLARK", "HUGHES", "BAKER", "COOPER", "WARD"}));
        given = latin(male ? rng.pick({"JOHN", "JAMES", "MICHAEL", "DAVID", "ROBERT", "PETER"})
                           : rng.pick({"EMILY", "SOPHIE", "LAURA", "KATE", "HANNAH", "CLAIRE"}));
      } else if (style == Style::Filipino) {
        family = latin(rng.pick({"SANTOS", "REYES", "CRUZ", "BAUTISTA", "GARCIA", "MENDOZA"}));
        given = latin(male ? rng.pick({"JOSE", "MARK ANTHONY", "RICARDO", "JOHN PAUL"})
                           : rng.pick({"MARIA", "ANGELICA", "KRISTINE", "JOANNA"}));
      } else if (style == Style::Thai) {
        family = latin(rng.pick({"SUKSAN", "WONGSAWAT", "CHAIYAPORN", "SRISAWAT"}));
        given = latin(male ? rng.pick({"SOMCHAI", "ANAN", "PRASERT", "WICHAI"})
                           : rng.pick({"SOMSRI", "MALEE", "PORNTIP", "SUDA"}));
      } else {
        family = latin(rng.pick({"SATO", "SUZUKI", "TANAKA", "WATANABE", "YAMAMOTO"}));
        given = latin(male ? rng.pick({"HIROSHI", "TAKESHI", "KENJI", "DAISUKE"})
                           : rng.pick({"YUKI", "AYAKO", "MEGUMI", "HARUKA"}));
      }
      // Japanese names are written with the family name first, the other four styles with the
      // given name first.
      p.name = style == Style::Japanese ? family + u' ' + given : given + u' ' + family;
      p.religion = latin(style == Style::Thai ? "BUD" : style == Style::Japanese ? "OTH" : "CHR");
      break;
    }
  }
  p.surname = family;
  // The chance stands before the test of the year so that the draw is made for everyone. The
  // number of children is drawn only for the married, so the stream does go on differently for
  // them.
  p.marital = rng.chance(55) && dob.year() < 1990 ? u'M' : u'S';
  p.children = p.marital == u'M' ? rng.between(0, 3) : 0;
  p.title = male                ? QStringLiteral("MR")
            : p.marital == u'M' ? QStringLiteral("MDM")
                                : QStringLiteral("MS");
  // Takes the last word of the family name, drops what is not a letter and makes it small: DE
  // SOUZA becomes souza and D'CRUZ becomes dcruz. Blanks and apostrophes thus stay out of the mail
  // address.
  QString first;
  for (QChar c : family.section(u' ', -1))
    if (c.isLetter()) first += c.toLower();
  // Family names repeat, so the employee number is what keeps the addresses apart. The entry for
  // number 23 later swaps this number, and so depends on its being in the text.
  p.email = first + u'.' + p.empNo + QStringLiteral("@example.com");
}

// Makes four draws: street, block, floor and unit. special() and ordinary() both call it first on
// a new stream. Special employees who live elsewhere have the lines overwritten afterwards, which
// leaves the later draws as they were.
void singaporeAddress(Person& p, Rng& rng) {
  struct Street {
    const char* name;
    int sector;  // first two digits of the postal code
  };
  static constexpr Street kStreets[] = {
      {"ANG MO KIO AVE 3", 56},  {"BEDOK NORTH RD", 46},  {"TAMPINES ST 21", 52},
      {"JURONG WEST ST 41", 64}, {"WOODLANDS DR 16", 73}, {"TOA PAYOH LOR 1", 31},
      {"YISHUN RING RD", 76},    {"CLEMENTI AVE 2", 12},  {"PASIR RIS DR 6", 51},
      {"SENGKANG EAST WAY", 54}, {"HOUGANG AVE 8", 53},   {"BUKIT BATOK ST 21", 65}};
  const Street& s = kStreets[rng.below(static_cast<int>(std::size(kStreets)))];
  // Three digits without exception, so that together with the two digits of the sector and a
  // filler zero the postal code comes to six.
  const int block = rng.between(101, 799);
  p.addr1 = QStringLiteral("BLK %1 %2").arg(block).arg(latin(s.name));
  p.addr2 = QStringLiteral("#%1-%2")
                .arg(rng.between(2, 16), 2, 10, QLatin1Char('0'))
                .arg(rng.between(1, 350), 3, 10, QLatin1Char('0'));
  p.addr3 = QStringLiteral("SINGAPORE");
  // The block is padded to four digits and put behind the sector: sector 56 and block 325 give
  // 560325.
  p.postal = QStringLiteral("%1%2").arg(s.sector).arg(block, 4, 10, QLatin1Char('0'));
}

// Needs the index. One number serves as identity card, tax number and CPF account, so the three
// fields agree for citizens and permanent residents alike.
void citizen(Person& p, quint32 seed) {
  p.fundLevy = QStringLiteral("CLASS1");
  p.newIc = checkedId(u'S', p.index, seed);
  p.taxNo = p.newIc;
  p.fundAc = p.newIc;
}

void permanentResident(Person& p, quint32 seed, const char* cls, QDate approved) {
  // The identity numbers are made in the same way as a citizen's. The call also sets the citizen's
  // CPF class, so the line that sets the resident's class has to come after it.
  citizen(p, seed);
  p.fundLevy = latin(cls);
  p.prApproved = approved;
}

// Employment or S pass: the FIN is the tax reference and the pass number.
void passHolder(Person& p, quint32 seed, const char* cls, QDate issued) {
  // The identity card and the CPF account number stay unset for a pass holder. The class decides
  // the levy further down.
  p.fundLevy = latin(cls);
  p.taxNo = checkedId(u'G', p.index, seed);
  p.passNo = p.taxNo;
  p.passIssue = issued;
  // Valid for two years including the first day: issued on 01/04/2014, it expires on 31/03/2016.
  p.passExpiry = issued.addYears(2).addDays(-1);
  // Of the two pass classes only the S pass carries a levy; for an employment pass the amount
  // stays zero.
  if (p.fundLevy == QLatin1String("SP")) p.levy = dollars(315);
}

// A work permit holder is known by the permit number alone: digit, blank, eight digits.
void workPermit(Person& p, quint32 seed, QDate issued) {
  // No tax number is set, which is why ordinary() does not let permit holders leave.
  p.fundLevy = QStringLiteral("WP");
  // Works like the identity numbers: the multiplier has no factor in common with 100,000,000, so
  // different indices below that get different permit numbers, and the seed shifts them all alike.
  const quint64 n = (static_cast<quint64>(p.index) * 104729u + seed % 1000003u) % 100000000u;
  p.passNo = QStringLiteral("0 %1").arg(n, 8, 10, QLatin1Char('0'));
  p.passIssue = issued;
  p.passExpiry = issued.addYears(2).addDays(-1);
  p.levy = dollars(300);
}

// partTime must be set before the call, because it helps to decide the category. The basic salary
// is set here too, so raises and bonuses can only follow.
void job(Person& p, const char* dept, const char* occupation, Money basic) {
  p.dept = latin(dept);
  p.occupation = latin(occupation);
  p.basic = basic;
  const QString o = p.occupation;
  // The first match wins, so a director stays DIR even when part-time, while a part-time clerk is
  // PT. Managers, engineers, accountants and sales staff are EXEC, and technicians, clerks and
  // workers fall through to NONEXEC.
  p.categoryCode = o == QLatin1String("DIR") ? QStringLiteral("DIR")
                   : p.partTime              ? QStringLiteral("PT")
                   : (o == QLatin1String("MGR") || o == QLatin1String("ENG") ||
                      o == QLatin1String("ACCT") || o == QLatin1String("SALES"))
                       ? QStringLiteral("EXEC")
                       : QStringLiteral("NONEXEC");
  // Goes by the occupation and not the department: a manager in the sales department earns no
  // monthly commission.
  if (o == QLatin1String("SALES")) p.commission = true;
}

// Technicians and clerks are not named and get the G3 at the end. A new occupation would land
// there as well, and needs its own line if that is not its grade.
QString jobGradeOf(const QString& occupation) {
  if (occupation == QLatin1String("DIR")) return QStringLiteral("G9");
  if (occupation == QLatin1String("MGR")) return QStringLiteral("G7");
  if (occupation == QLatin1String("ENG") || occupation == QLatin1String("ACCT"))
    return QStringLiteral("G5");
  if (occupation == QLatin1String("SALES")) return QStringLiteral("G4");
  if (occupation == QLatin1String("WORKER")) return QStringLiteral("G1");
  return QStringLiteral("G3");
}

// Race O has no fund, so for example a Filipino permanent resident ends up without one.
QString fundOfRace(const QString& race) {
  if (race == QLatin1String("C")) return QStringLiteral("CDAC");
  if (race == QLatin1String("M")) return QStringLiteral("MOSQ");
  if (race == QLatin1String("I")) return QStringLiteral("SINDA");
  if (race == QLatin1String("E")) return QStringLiteral("EUCF");
  return {};
}

// Lists all 24 months of 2014 and 2015, more than are paid. With 3 percent from 201407, June 2014
// gets 0 and July gets 3; without a start month all 24 carry the rate. The months before the start
// need their rows with 0, since an absent month would fall back to erVol.
void monthlyVoluntary(Person& p, double rate, const QString& fromPeriod = QString()) {
  p.erVol = rate;
  for (int y : {2014, 2015})
    for (int m = 1; m <= 12; ++m) {
      const QString period = periodOf(y, m);
      p.volByMonth.emplace_back(period, period < fromPeriod ? 0.0 : rate);
    }
}

// The annual wage supplement and bonus of December, for someone paid to the year's end.
void yearEndBonus(Person& p, int halfMonthsBonus) {
  // Bonuses go by the salary at the year's end, so a raise has to be entered before this is
  // called.
  const QDate end(2014, 12, 31);
  // Pays nothing to anyone who has left by 31 December or was hired after the 1st of that month.
  // The employee hired on the last day of the year gets a day's pay but no supplement.
  if (!p.employedOn(end) || p.hired > QDate(2014, 12, 1)) return;
  const Money monthly = p.basicAt(end);
  // Counts the months from the month of hire, that month in full. Hired on 14/07/2014, someone has
  // 13 - 7 = 6 months, and on a salary of 2,800 the supplement is 2,800 x 6 / 12 = 1,400.
  const int months = p.hired.year() == 2014 ? 13 - p.hired.month() : 12;
  p.addOneOff("201412", 'B', "AWS", monthly.mulDiv(months, 12).roundTo(2));
  // The bonus is counted in half months and is not cut for a part year: 3 half months of 8,500 are
  // 12,750. Zero leaves only the supplement.
  if (halfMonthsBonus > 0)
    p.addOneOff("201412", 'B', "BONUS", monthly.mulDiv(halfMonthsBonus, 2).roundTo(2));
}

// Sets the two fields that the identity and e-mail helpers read, so a Person should start here and
// not as a bare object.
Person newPerson(int index) {
  Person p;
  p.index = index;
  p.empNo = empNoOf(index);
  return p;
}

// special() picks the helper for identity and pass by this. Foreigner has no helper: such a person
// gets no numbers and no CPF class unless the row's own function sets them.
enum class Residency { Citizen, PermanentResident, Pass, WorkPermit, Foreigner };

// One special employee: who he is, how he stays, his job, and what the row's columns cannot
// say (`more`, run after the job and the monthly lines, before the year-end bonus).
struct SpecialEmployee {
  // The rows below name their fields, and C++ wants the names in the order of declaration. Moving
  // a field here means moving it in each row that uses it.
  Style style;
  const char* nationality;
  char16_t sex;
  QDate dob;
  Residency residency = Residency::Citizen;
  const char* residencyClass = "";  // PR, PR_ER (CPF class); EP, SP (pass)
  QDate residencyFrom = {};         // PR approval, pass or permit issue
  const char* fund = nullptr;       // community fund; none given: a citizen's by race, else none
  // Counts from 1 like the employee numbers, with 0 for none. The row still has to repeat the
  // style, sex and birth date of the other one, since the draws for the name depend on them.
  int sameAs = 0;                   // the number whose identity (NRIC, name, address) he takes
  bool partTime = false;
  QDate hired = {};
  QDate terminated = {};
  const char* reason = "";
  QDate lastPaid = {};  // invalid: the termination date
  const char* dept = "";
  const char* occupation = "";
  int basic = 0;  // dollars a month
  std::vector<std::pair<const char*, int>> monthly = {};
  // 0 and -1 differ: 0 still pays the annual wage supplement, provided the person is employed at
  // the year's end.
  int bonusHalfMonths = -1;  // the year-end bonus in half months; -1: no AWS and no bonus
  // A plain function pointer, so the lambdas in the rows cannot capture anything. What they need
  // must come from the person or the stream.
  void (*more)(Person&, Rng&) = nullptr;
};

// Replaces the Singapore address drawn earlier and fills the overseas fields with the same lines.
void londonAddress(Person& p) {
  p.addr1 = QStringLiteral("25 KING STREET");
  p.addr2 = QStringLiteral("LONDON");
  p.addr3 = QStringLiteral("UNITED KINGDOM");
  p.postal = QStringLiteral("EC2V8AA");
  p.oaddr1 = p.addr1;
  p.oaddr2 = p.addr2;
  p.oaddr3 = p.addr3;
  p.opostal = QStringLiteral("EC2V 8AA");
}

void shiftWorker(Person& p) { p.overtime = p.shift = true; }

// The special employees in number order (see the list at the top of the file).
const std::vector<SpecialEmployee>& specialEmployees() {
  using S = Style;
  using R = Residency;
  // The place in the list is the employee number, which special() turns into a position and
  // writeAppendix8A() and the share pages count on. Add new rows at the end and keep
  // kDemoSpecialEmployees in step; a row put in between would renumber the rest.
  static const std::vector<SpecialEmployee> kRows = {
      {.style = S::Chinese,
       .nationality = "SG",
       .sex = u'M',
       .dob = QDate(1962, 3, 14),  // 1
       .hired = QDate(2003, 5, 1),
       .dept = "MGMT",
       .occupation = "DIR",
       .basic = 20000,
       .monthly = {{"ENTE", 800}, {"CLUB", 250}},
       .more =
           [](Person& p, Rng&) {
             // A promotion of the year before, for the history only. Its new salary equals the
             // basic in the row, so the pay does not change.
             p.career.push_back({QDate(2013, 1, 1), QStringLiteral("PROMOTION"), p.occupation,
                                 p.dept, dollars(18000), dollars(20000)});
             // Supplement and bonus are given by hand, because the row leaves bonusHalfMonths at
             // -1 and yearEndBonus() is therefore not called. The 60,000 are three months' salary.
             p.addOneOff("201412", 'B', "AWS", dollars(20000));
             p.addOneOff("201412", 'B', "BONUS", dollars(60000));
             p.hideWage = true;
           }},
      {.style = S::Western,
       .nationality = "GB",
       .sex = u'M',
       .dob = QDate(1958, 7, 2),  // 2
       .residency = R::Foreigner,
       .hired = QDate(2008, 5, 1),
       .dept = "MGMT",
       .occupation = "DIR",
       .more =
           [](Person& p, Rng& rng) {
             // No helper ran for him, so the class is set here. Without it he would have no class
             // at all, and none of the rows in FW_LEVY would fit him.
             p.fundLevy = QStringLiteral("NONCPF");
             p.passport = QStringLiteral("5%1").arg(rng.between(10000000, 99999999));
             // He has no basic salary, so this fee is his only pay: the payroll makes one run for
             // him, in December 2014, and none in the other months.
             p.addOneOff("201412", 'E', "DIRFEE", dollars(24000));
             londonAddress(p);
             p.hideWage = true;
           }},
      {.style = S::Chinese,
       .nationality = "SG",
       .sex = u'F',
       .dob = QDate(1986, 9, 23),  // 3
       .hired = QDate(2010, 7, 1),
       .dept = "IT",
       .occupation = "ENG",
       .basic = 4800,
       .monthly = {{"TRAN", 150}},
       .bonusHalfMonths = 2,
       .more =
           [](Person& p, Rng&) {
             // This runs before the year-end bonus, so the supplement and the two half months of
             // bonus are each 5,100 and not 4,800.
             p.raise(QDate(2014, 4, 1), dollars(5100));
             monthlyVoluntary(p, 2);
           }},
      {.style = S::Malay,
       .nationality = "SG",
       .sex = u'M',
       .dob = QDate(1961, 8, 5),  // 4
       .hired = QDate(1998, 2, 16),
       .dept = "OPS",
       .occupation = "TECH",
       .basic = 3200,
       .monthly = {{"MEAL", 80}},
       .bonusHalfMonths = 0},
      {.style = S::Indian,
       .nationality = "SG",
       .sex = u'M',
       .dob = QDate(1957, 5, 11),  // 5
       .hired = QDate(2001, 9, 3),
       .dept = "FIN",
       .occupation = "ACCT",
       .basic = 5600,
       .monthly = {{"TRAN", 200}},
       .bonusHalfMonths = 1},
      {.style = S::Eurasian,
       .nationality = "SG",
       .sex = u'F',
       .dob = QDate(1951, 10, 30),  // 6
       .hired = QDate(1995, 6, 1),
       .dept = "HR",
       .occupation = "CLERK",
       .basic = 2400,
       .bonusHalfMonths = 0},
      {.style = S::Chinese,
       .nationality = "SG",
       .sex = u'M',
       .dob = QDate(1946, 2, 8),  // 7
       .hired = QDate(2006, 1, 3),
       .dept = "OPS",
       .occupation = "WORKER",
       .basic = 1500,
       .monthly = {{"MEAL", 80}},
       .bonusHalfMonths = 0,
       .more = [](Person& p, Rng&) { p.overtime = true; }},
      {.style = S::Chinese,
       .nationality = "SG",
       .sex = u'F',
       .dob = QDate(1959, 6, 20),  // 8
       .hired = QDate(2004, 11, 1),
       .dept = "ADMIN",
       .occupation = "CLERK",
       .basic = 2900,
       .bonusHalfMonths = 1,
       .more = [](Person& p, Rng&) { p.rfund2 = QStringLiteral("COMC"); }},
      {.style = S::Chinese,
       .nationality = "SG",
       .sex = u'F',
       .dob = QDate(1979, 4, 14),  // 9
       .fund = "",
       .partTime = true,
       .hired = QDate(2012, 3, 1),
       .dept = "ADMIN",
       .occupation = "CLERK",
       .basic = 650},
      {.style = S::Indian,
       .nationality = "SG",
       .sex = u'M',
       .dob = QDate(1990, 12, 1),  // 10
       .fund = "",
       .partTime = true,
       .hired = QDate(2013, 8, 1),
       .dept = "OPS",
       .occupation = "WORKER",
       .basic = 420},
      {.style = S::Chinese,
       .nationality = "MY",
       .sex = u'M',
       .dob = QDate(1983, 1, 19),  // 11
       .residency = R::PermanentResident,
       .residencyClass = "PR",
       .residencyFrom = QDate(2013, 9, 1),
       .fund = "CDAC",
       .hired = QDate(2011, 5, 3),
       .dept = "IT",
       .occupation = "ENG",
       .basic = 5200,
       .monthly = {{"TRAN", 100}},
       .bonusHalfMonths = 1},
      {.style = S::Mainland,
       .nationality = "CN",
       .sex = u'F',
       .dob = QDate(1988, 11, 7),  // 12
       .residency = R::PermanentResident,
       .residencyClass = "PR_ER",
       .residencyFrom = QDate(2014, 1, 15),
       .fund = "CDAC",
       .hired = QDate(2012, 10, 1),
       .dept = "FIN",
       .occupation = "ACCT",
       .basic = 3800,
       .bonusHalfMonths = 0},
      {.style = S::Filipino,
       .nationality = "PH",
       .sex = u'F',
       .dob = QDate(1980, 3, 3),  // 13
       .residency = R::PermanentResident,
       .residencyClass = "PR",
       .residencyFrom = QDate(2012, 11, 1),
       .hired = QDate(2009, 6, 15),
       .dept = "HR",
       .occupation = "CLERK",
       .basic = 2700,
       .bonusHalfMonths = 0},
      {.style = S::Indian,
       .nationality = "MY",
       .sex = u'M',
       .dob = QDate(1975, 8, 28),  // 14
       .residency = R::PermanentResident,
       .residencyClass = "PR_ER",
       .residencyFrom = QDate(2012, 5, 1),
       .fund = "SINDA",
       .hired = QDate(2007, 2, 1),
       .dept = "OPS",
       .occupation = "TECH",
       .basic = 3300,
       .bonusHalfMonths = 0},
      {.style = S::Malay,
       .nationality = "MY",
       .sex = u'F',
       .dob = QDate(1970, 12, 12),  // 15
       .residency = R::PermanentResident,
       .residencyClass = "PR",
       .residencyFrom = QDate(2005, 7, 1),
       .fund = "MOSQ",
       .hired = QDate(2005, 8, 1),
       .dept = "ADMIN",
       .occupation = "CLERK",
       .basic = 2600,
       .bonusHalfMonths = 0},
      {.style = S::Japanese,
       .nationality = "JP",
       .sex = u'M',
       .dob = QDate(1972, 5, 5),  // 16
       .residency = R::Pass,
       .residencyClass = "EP",
       .residencyFrom = QDate(2014, 4, 1),
       .hired = QDate(2012, 4, 1),
       .dept = "MGMT",
       .occupation = "MGR",
       .basic = 14000,
       .monthly = {{"ENTE", 600}},
       .bonusHalfMonths = 3,
       .more =
           [](Person& p, Rng&) {
             // The address is the second place of residence that writeAppendix8A() gives him,
             // where he lives from July. The two should be changed together.
             p.addr1 = QStringLiteral("8 NASSIM ROAD");
             p.addr2 = QStringLiteral("#05-01");
             p.addr3 = QStringLiteral("SINGAPORE");
             p.postal = QStringLiteral("258354");
             p.oaddr1 = QStringLiteral("3-1 MARUNOUCHI 1-CHOME");
             p.oaddr2 = QStringLiteral("CHIYODA-KU, TOKYO");
             p.oaddr3 = QStringLiteral("JAPAN");
             p.opostal = QStringLiteral("1000005");
           }},
      {.style = S::Western,
       .nationality = "US",
       .sex = u'F',
       .dob = QDate(1980, 2, 29),  // 17
       .residency = R::Pass,
       .residencyClass = "EP",
       .residencyFrom = QDate(2013, 9, 2),
       .hired = QDate(2013, 9, 16),
       .dept = "IT",
       .occupation = "ENG",
       .basic = 9500,
       .monthly = {{"HOUSE", 3000}},
       .bonusHalfMonths = 0},
      {.style = S::Filipino,
       .nationality = "PH",
       .sex = u'M',
       .dob = QDate(1985, 6, 17),  // 18
       .residency = R::Pass,
       .residencyClass = "SP",
       .residencyFrom = QDate(2013, 1, 10),
       .hired = QDate(2011, 1, 10),
       .terminated = QDate(2014, 10, 31),
       .reason = "RESIGN",
       .dept = "OPS",
       .occupation = "TECH",
       .basic = 2600,
       .more =
           [](Person& p, Rng&) {
             // Allows both overtime and shift pay.
             shiftWorker(p);
             p.ir21 = true;
           }},
      {.style = S::Chinese,
       .nationality = "MY",
       .sex = u'M',
       .dob = QDate(1990, 9, 9),  // 19
       .residency = R::WorkPermit,
       .residencyFrom = QDate(2014, 2, 1),
       .hired = QDate(2012, 2, 1),
       .dept = "OPS",
       .occupation = "WORKER",
       .basic = 1300,
       .monthly = {{"MEAL", 80}},
       .bonusHalfMonths = 0,
       .more =
           [](Person& p, Rng&) {
             shiftWorker(p);
             p.addr1 = QStringLiteral("12 JALAN BUKIT INDAH 3");
             p.addr2 = QStringLiteral("TAMAN BUKIT INDAH");
             p.addr3 = QStringLiteral("JOHOR BAHRU, JOHOR, MALAYSIA");
             p.postal = QStringLiteral("81200");
           }},
      {.style = S::Mainland,
       .nationality = "CN",
       .sex = u'M',
       .dob = QDate(1984, 1, 15),  // 20
       .residency = R::WorkPermit,
       .residencyFrom = QDate(2014, 5, 20),
       .hired = QDate(2010, 5, 20),
       .dept = "OPS",
       .occupation = "WORKER",
       .basic = 1100,
       .monthly = {{"MEAL", 80}},
       .bonusHalfMonths = 0,
       .more =
           [](Person& p, Rng&) {
             shiftWorker(p);
             // Both street lines and the postal code are replaced. The third line keeps the
             // country drawn with the Singapore address.
             p.addr1 = QStringLiteral("2 TUAS SOUTH AVE 2");
             p.addr2 = QStringLiteral("WORKERS DORMITORY BLOCK C");
             p.postal = QStringLiteral("637601");
           }},
      {.style = S::Chinese,
       .nationality = "SG",
       .sex = u'M',
       .dob = QDate(1968, 3, 21),  // 21
       .hired = QDate(2005, 4, 1),
       .terminated = QDate(2014, 6, 30),
       .reason = "RETRENCH",
       .dept = "OPS",
       .occupation = "TECH",
       .basic = 3600,
       .more =
           [](Person& p, Rng&) {
             // The three lines join the last salary in the June run. The gratuity counts as
             // additional wage for CPF, while the compensation and the notice pay are outside it.
             // The 18,000 are five months of 3,600, which fits the limit named in his Appendix 8A
             // text.
             p.addOneOff("201406", 'E', "GRAT", dollars(3600));
             p.addOneOff("201406", 'E', "COMPLOSS", dollars(18000));
             p.addOneOff("201406", 'E', "NOTICE", dollars(3600));
           }},
      {.style = S::Indian,
       .nationality = "SG",
       .sex = u'F',
       .dob = QDate(1982, 7, 7),  // 22
       .hired = QDate(2008, 1, 2),
       .terminated = QDate(2014, 3, 31),
       .reason = "RESIGN",
       .dept = "ADMIN",
       .occupation = "CLERK",
       .basic = 2500},
      {.style = S::Indian,
       .nationality = "SG",
       .sex = u'F',
       .dob = QDate(1982, 7, 7),  // 23
       .sameAs = 22,
       .hired = QDate(2014, 8, 1),
       .dept = "ADMIN",
       .occupation = "CLERK",
       .basic = 2500,
       .bonusHalfMonths = 0,
       .more =
           [](Person& p, Rng&) {
             // special() built this person with index 21, so name, address and NRIC are already
             // those of number 22. Changing the index only now keeps that identity and still gives
             // the second employment its own employee number and pay stream.
             p.index = 22;
             p.empNo = empNoOf(22);
             // The mail address was built with the earlier number, so that part of it is
             // exchanged.
             p.email.replace(empNoOf(21), p.empNo);
             // Overrides the 2,500 of the row in time for the year-end bonus. Hired in August he,
             // or she, counts 13 - 8 = 5 months: 2,700 x 5 / 12 = 1,125.
             p.basic = dollars(2700);
             // The old salary of the new employment is zero. The writer gives such an entry an
             // increase of 0 percent, as there is nothing to divide by.
             p.career.push_back(
                 {p.hired, QStringLiteral("REHIRE"), p.occupation, p.dept, Money(), p.basic});
           }},
      {.style = S::Chinese,
       .nationality = "SG",
       .sex = u'M',
       .dob = QDate(1992, 10, 10),  // 24
       .hired = QDate(2014, 7, 14),
       .dept = "SALES",
       .occupation = "SALES",
       .basic = 2800,
       .bonusHalfMonths = 0},
      {.style = S::Malay,
       .nationality = "SG",
       .sex = u'F',
       .dob = QDate(1995, 1, 25),  // 25
       .hired = QDate(2014, 12, 31),
       .dept = "ADMIN",
       .occupation = "CLERK",
       .basic = 2000},
      {.style = S::Chinese,
       .nationality = "SG",
       .sex = u'M',
       .dob = QDate(1977, 5, 5),  // 26
       .hired = QDate(2006, 6, 1),
       .terminated = QDate(2013, 11, 30),
       .reason = "RESIGN",
       .dept = "OPS",
       .occupation = "TECH",
       .basic = 3000},
      {.style = S::Chinese,
       .nationality = "SG",
       .sex = u'F',
       .dob = QDate(1966, 4, 4),  // 27
       .hired = QDate(1999, 3, 1),
       .terminated = QDate(2013, 12, 31),
       .reason = "RETIRE",
       .lastPaid = QDate(2014, 1, 15),
       .dept = "FIN",
       .occupation = "ACCT",
       .basic = 4500,
       .more = [](Person& p, Rng&) { p.addOneOff("201401", 'E', "LVENCASH", dollars(2250)); }},
      {.style = S::Chinese,
       .nationality = "SG",
       .sex = u'F',
       .dob = QDate(1993, 3, 30),  // 28
       .hired = QDate(2015, 1, 2),
       .dept = "IT",
       .occupation = "ENG",
       .basic = 3600},
      {.style = S::Chinese,
       .nationality = "SG",
       .sex = u'M',
       .dob = QDate(1984, 12, 3),  // 29
       .hired = QDate(2008, 9, 1),
       .dept = "SALES",
       .occupation = "SALES",
       .basic = 3300,
       .monthly = {{"TRAN", 200}},
       .bonusHalfMonths = 0,
       .more =
           [](Person& p, Rng&) {
             p.raise(QDate(2014, 4, 1), dollars(3500));
             // Lies after the last month paid, so it shows in the history but in no pay run.
             p.career.push_back({QDate(2015, 4, 1), QStringLiteral("INCREMENT"), p.occupation,
                                 p.dept, dollars(3500), dollars(3700)});
             // Each of these payments has its own month, cycle and code, which is what lets the
             // year it was earned for differ from the year it is paid in.
             p.addOneOff("201401", 'B', "BONUS13", dollars(3000));
             p.addOneOff("201406", 'E', "INCENT", dollars(2500));
             p.addOneOff("201501", 'E', "COMMPY", dollars(1800));
             p.addOneOff("201502", 'B', "BONUSP", dollars(4000));
           }},
      {.style = S::Chinese,
       .nationality = "SG",
       .sex = u'M',
       .dob = QDate(1978, 6, 18),  // 30
       .hired = QDate(2006, 3, 1),
       .dept = "SALES",
       .occupation = "MGR",
       .basic = 8500,
       .monthly = {{"ENTE", 500}, {"TRAN", 300}},
       .bonusHalfMonths = 3,
       .more =
           [](Person& p, Rng&) {
             // Make-up pay counts as ordinary wage, so it raises the March CPF wages and not the
             // additional wages.
             p.addOneOff("201403", 'E', "NSP", dollars(1200));
             monthlyVoluntary(p, 3, QStringLiteral("201407"));
           }},
  };
  return kRows;
}

// `number` counts from 1. Outside the list at() throws instead of reading past the end. The steps
// below stand in a working order: identity, employment dates, job, the row's own changes, then the
// bonus.
Person special(int number, quint32 seed) {
  const SpecialEmployee& s = specialEmployees().at(static_cast<std::size_t>(number - 1));
  // For a re-hired employee this is the index of the earlier number. The same stream, style and
  // birth date then produce the same name and address, and the same index the same NRIC.
  const int index = (s.sameAs > 0 ? s.sameAs : number) - 1;
  Person p = newPerson(index);
  Rng rng = streamFor(seed, index, kPersonStream);
  // Comes before describe(), as in ordinary(). Exchanging the two would give everyone another name
  // and address for the same seed.
  singaporeAddress(p, rng);
  describe(p, rng, s.style, s.nationality, QChar(s.sex), s.dob);
  switch (s.residency) {
    case Residency::Citizen:
      citizen(p, seed);
      break;
    case Residency::PermanentResident:
      permanentResident(p, seed, s.residencyClass, s.residencyFrom);
      break;
    case Residency::Pass:
      passHolder(p, seed, s.residencyClass, s.residencyFrom);
      break;
    case Residency::WorkPermit:
      workPermit(p, seed, s.residencyFrom);
      break;
    case Residency::Foreigner:
      break;
  }
  // The test is on the pointer, so whatever the row gives replaces the choice by race. Without an
  // entry only citizens get a fund by race; residents and pass holders need it named.
  if (s.fund) {
    p.rfund1 = latin(s.fund);
  } else if (s.residency == Residency::Citizen) {
    p.rfund1 = fundOfRace(p.race);
  }
  // Has to stand before job(), which reads partTime for the category. The pay type becomes hourly
  // in the record, while the pay itself is still worked out from the monthly basic.
  if (s.partTime) {
    p.partTime = true;
    p.payType = QStringLiteral("H");
  }
  p.hired = s.hired;
  if (s.terminated.isValid()) {
    p.terminated = s.terminated;
    // The last payment is normally the last day of work. Number 27 names a later one, so the leave
    // encashment of January 2014 is paid on the 15th.
    p.lastPaid = s.lastPaid.isValid() ? s.lastPaid : s.terminated;
    p.termStatus = QStringLiteral("T");
    p.reason = latin(s.reason);
  }
  job(p, s.dept, s.occupation, dollars(s.basic));
  for (const auto& [code, amount] : s.monthly) p.monthly.push_back({latin(code), dollars(amount)});
  // Placed here so that it can change what the row has set, such as the basic salary or a raise,
  // and have the bonus below follow the change.
  if (s.more) s.more(p, rng);
  if (s.bonusHalfMonths >= 0) yearEndBonus(p, s.bonusHalfMonths);
  return p;
}

Person ordinary(int index, quint32 seed) {
  Person p = newPerson(index);
  Rng rng = streamFor(seed, index, kPersonStream);
  singaporeAddress(p, rng);
  // One draw out of 100 sets the whole way of staying: 0 to 67 citizen, 68 to 79 permanent
  // resident, 80 to 87 employment pass, 88 to 93 S pass and 94 to 99 work permit. The job is
  // chosen by the same number later on.
  const int kind = rng.below(100);
  const bool wp = kind >= 94;
  const QChar sex = rng.chance(wp ? 85 : 50) ? u'M' : u'F';
  // The day stops at 28, so that it exists in every month and the date is always valid.
  auto born = [&](int from, int to) {
    return QDate(rng.between(from, to), rng.between(1, 12), rng.between(1, 28));
  };
  if (kind < 80) {
    Style style = Style::Chinese;
    const char* nationality = "SG";
    if (kind < 68) {
      // Cumulative bounds: 74 in a hundred are of the Chinese style, 13 Malay, 9 Indian and 4
      // Eurasian.
      const int r = rng.below(100);
      style = r < 74   ? Style::Chinese
              : r < 87 ? Style::Malay
              : r < 96 ? Style::Indian
                       : Style::Eurasian;
    } else {
      // The same draw gives nationality and style, which keeps them in agreement: 0 to 59 is
      // Malaysian and splits into Chinese, Malay and Indian, 60 to 84 is from China and 85 to 94
      // Filipino. Two separate draws would produce pairs that do not belong together.
      const int r = rng.below(100);
      nationality = r < 60 ? "MY" : r < 85 ? "CN" : r < 95 ? "PH" : "TW";
      style = r < 40   ? Style::Chinese
              : r < 52 ? Style::Malay
              : r < 60 ? Style::Indian
              : r < 85 ? Style::Mainland
              : r < 95 ? Style::Filipino
                       : Style::Mainland;
    }
    describe(p, rng, style, nationality, sex, born(1946, 1994));
    if (kind < 68)
      citizen(p, seed);
    else
      permanentResident(p, seed, rng.chance(80) ? "PR" : "PR_ER",
                        rng.day(QDate(2000, 1, 1), QDate(2013, 12, 31)));
    p.rfund1 = fundOfRace(p.race);
    if (rng.chance(5)) p.rfund2 = QStringLiteral("COMC");
  } else if (kind < 88) {
    const char* nationality = rng.pick({"JP", "US", "GB", "AU", "NZ", "TW", "CN", "PH"});
    // Made a QString so that the comparisons below look at the text. Comparing the bare pointers
    // with == would compare addresses.
    const QString n = latin(nationality);
    const Style style = n == QLatin1String("JP")   ? Style::Japanese
                        : n == QLatin1String("TW") ? Style::Chinese
                        : n == QLatin1String("CN") ? Style::Mainland
                        : n == QLatin1String("PH") ? Style::Filipino
                                                   : Style::Western;
    describe(p, rng, style, nationality, sex, born(1960, 1988));
    passHolder(p, seed, "EP", rng.day(QDate(2013, 1, 1), QDate(2014, 6, 30)));
  } else if (!wp) {
    const char* nationality = rng.pick({"PH", "MY", "CN"});
    const QString n = latin(nationality);
    describe(p, rng,
             n == QLatin1String("PH")   ? Style::Filipino
             : n == QLatin1String("CN") ? Style::Mainland
                                        : Style::Chinese,
             nationality, sex, born(1975, 1992));
    passHolder(p, seed, "SP", rng.day(QDate(2013, 1, 1), QDate(2014, 6, 30)));
  } else {
    const char* nationality = rng.pick({"MY", "CN", "TH"});
    const QString n = latin(nationality);
    describe(p, rng,
             n == QLatin1String("TH")   ? Style::Thai
             : n == QLatin1String("CN") ? Style::Mainland
                                        : Style::Chinese,
             nationality, sex, born(1975, 1994));
    workPermit(p, seed, rng.day(QDate(2013, 1, 1), QDate(2014, 6, 30)));
  }

  // The job.
  const bool foreigner = kind >= 80;
  if (wp) {
    job(p, "OPS", "WORKER", salary(rng, 800, 1500));
    p.overtime = true;
    p.shift = rng.chance(40);
    p.monthly.push_back({QStringLiteral("MEAL"), dollars(80)});
  } else if (kind >= 88) {
    job(p, "OPS", "TECH", salary(rng, 2200, 3500));
    // Technicians earn overtime only up to a basic salary of 2,600. Among pass holders and local
    // staff the rule is the same.
    p.overtime = p.basic <= dollars(2600);
    p.shift = rng.chance(30);
  } else if (foreigner) {
    // The four jobs are equally likely. The draw must be one of 0 to 3, and the last is taken by
    // default.
    switch (rng.below(4)) {
      case 0:
        job(p, "MGMT", "MGR", salary(rng, 9000, 18000));
        break;
      case 1:
        job(p, "IT", "ENG", salary(rng, 5500, 11000));
        break;
      case 2:
        job(p, "FIN", "ACCT", salary(rng, 5000, 9000));
        break;
      default:
        job(p, "SALES", "MGR", salary(rng, 7000, 12000));
        break;
    }
    // Four in ten employment pass holders get a housing allowance, in steps of ten dollars like
    // the salaries.
    if (rng.chance(40)) p.monthly.push_back({QStringLiteral("HOUSE"), salary(rng, 2000, 4000)});
  } else {
    // Cumulative bounds again: 20 clerks, 20 technicians, 15 sales staff, 10 accountants, 13
    // engineers, 10 workers, 10 managers and 2 personnel clerks in a hundred.
    const int r = rng.below(100);
    if (r < 20) {
      job(p, "ADMIN", "CLERK", salary(rng, 1800, 3000));
    } else if (r < 40) {
      job(p, "OPS", "TECH", salary(rng, 2000, 3800));
      p.overtime = p.basic <= dollars(2600);
      p.shift = rng.chance(30);
    } else if (r < 55) {
      job(p, "SALES", "SALES", salary(rng, 2500, 4500));
    } else if (r < 65) {
      job(p, "FIN", "ACCT", salary(rng, 3500, 6500));
    } else if (r < 78) {
      job(p, "IT", "ENG", salary(rng, 3800, 8000));
    } else if (r < 88) {
      job(p, "OPS", "WORKER", salary(rng, 1500, 2200));
      p.overtime = true;
    } else if (r < 98) {
      job(p, rng.pick({"ADMIN", "FIN", "HR", "SALES", "OPS", "IT"}), "MGR",
          salary(rng, 7000, 14000));
    } else {
      job(p, "HR", "CLERK", salary(rng, 2200, 3200));
    }
  }
  if (p.dept == QLatin1String("OPS")) p.monthly.push_back({QStringLiteral("MEAL"), dollars(80)});
  if (p.occupation == QLatin1String("MGR"))
    p.monthly.push_back({QStringLiteral("ENTE"), salary(rng, 300, 600)});
  if (rng.chance(30)) p.monthly.push_back({QStringLiteral("TRAN"), salary(rng, 100, 300)});

  // Hire and leave. Nobody without a tax reference leaves in the year, so that blank tax
  // numbers never look like one person under two numbers.
  QDate earliest = std::max(QDate(1995, 1, 1), p.dob.addYears(18));
  // Permit holders are not hired before 2008. Even so the range for the hire date cannot be empty:
  // the youngest possible birth date, 28/12/1994, makes the earliest day 28/12/2012, still before
  // the end of 2013.
  if (wp) earliest = std::max(earliest, QDate(2008, 1, 1));
  // About one in twenty is hired during 2014, which gives part months and a shortened supplement.
  // The rest were hired before the year began.
  p.hired = rng.chance(5) ? rng.day(QDate(2014, 1, 2), QDate(2014, 11, 28))
                          : rng.day(earliest, QDate(2013, 12, 31));
  // One draw serves both cases: 0 to 3 leave during 2014, while 4 and 5 left in 2012 or 2013. The
  // conditions on the hire date keep the termination from coming before the hire.
  const int leave = rng.below(100);
  if (!wp && leave < 4 && p.hired < QDate(2014, 10, 1)) {
    // Someone hired in 2014 leaves in the next month at the earliest. As the hire is before
    // October, the first month is at most 10 and the range up to 11 is never empty. Leaving ends
    // with November, so none of these people gets a year-end bonus.
    const int firstMonth = p.hired.year() == 2014 ? p.hired.month() + 1 : 2;
    const int month = rng.between(firstMonth, 11);
    // Half of them go at the end of a month and half on the 15th, and the latter are then paid for
    // 15 days of the month.
    p.terminated = rng.chance(50) ? monthEnd(QDate(2014, month, 1)) : QDate(2014, month, 15);
    // Someone who leaves on 15/05/2014 is still paid on the 31st, with the others.
    p.lastPaid = monthEnd(p.terminated);
    p.termStatus = QStringLiteral("T");
    p.reason = QStringLiteral("RESIGN");
  } else if (!wp && leave < 6 && p.hired < QDate(2012, 6, 1)) {
    // The hire lies before 01/06/2012 and this range starts on that day, so the order of the dates
    // holds. With nothing due later, such a person has an employee record but no pay run.
    p.terminated = rng.day(QDate(2012, 6, 1), QDate(2013, 12, 31));
    p.lastPaid = monthEnd(p.terminated);
    p.termStatus = QStringLiteral("T");
    p.reason = QStringLiteral("RESIGN");
  }

  // One in three of those hired before October 2013 gets 3 to 8 percent more, cut to whole tens.
  // Five percent on 2,500 is 2,625, or 26,250,000 units; dividing by 100,000 leaves 262, and times
  // ten that is 2,620. It is done before the bonuses, because the supplement goes by the raised
  // salary.
  if (p.hired < QDate(2013, 10, 1) && p.employedOn(QDate(2014, 4, 1)) && rng.chance(33))
    p.raise(QDate(2014, 4, 1),
            dollars((p.basic.mulDiv(rng.between(103, 108), 100).units() / 100000) * 10));

  // One-off payments.
  const bool sales = p.occupation == QLatin1String("SALES");
  // Half of the permit holders get a supplement, all others are considered. The chance is drawn
  // for permit holders only.
  if (!wp || rng.chance(50)) {
    // One to five half months, for six in ten of those hired by the end of June 2014. Later hires
    // get the supplement alone.
    const int bonus = p.hired <= QDate(2014, 6, 30) && rng.chance(60) ? rng.between(1, 5) : 0;
    yearEndBonus(p, wp ? 0 : bonus);
  }
  // Sales staff still employed at the end of June get 500 to 3,000 in steps of 50.
  if (sales && p.employedOn(QDate(2014, 6, 30)))
    p.addOneOff("201406", 'E', "INCENT", dollars(rng.between(10, 60) * 50));
  // For staff of at least the second half of 2013: half a month to one and a half months of the
  // salary before any raise.
  if (p.hired <= QDate(2013, 6, 30) && p.employedOn(QDate(2014, 1, 31)) && rng.chance(10))
    p.addOneOff("201401", 'B', "BONUS13", p.basic.mulDiv(rng.between(1, 3), 2).roundTo(2));
  // Paid in January 2015 for the year before, 300 to 1,500, to sales staff who are still there on
  // the last day of that month.
  if (sales && p.employedOn(QDate(2015, 1, 31)))
    p.addOneOff("201501", 'E', "COMMPY", dollars(rng.between(30, 150) * 10));
  if ((sales || p.occupation == QLatin1String("MGR")) && p.employedOn(QDate(2015, 2, 28)) &&
      rng.chance(20))
    p.addOneOff("201502", 'B', "BONUSP", dollars(rng.between(10, 50) * 100));
  // Male citizens born after 1970 only, three in a hundred of them.
  if (p.fundLevy == QLatin1String("CLASS1") && p.sex == u'M' && p.dob.year() > 1970 &&
      rng.chance(3)) {
    const int month = rng.between(2, 11);
    // He must be employed on the first of the month drawn; otherwise the payment is dropped and no
    // other month is tried. qPrintable points into a temporary that lasts until the call ends,
    // which is enough because addOneOff() makes its own text.
    if (p.employedOn(QDate(2014, month, 1)))
      p.addOneOff(qPrintable(periodOf(2014, month)), 'E', "NSP", salary(rng, 200, 1500));
  }
  if (p.fundLevy == QLatin1String("CLASS1") && rng.chance(1))
    monthlyVoluntary(p, rng.between(1, 4));
  // One in ten has no mail address. It is removed at the end, so describe() can go on building it
  // for everyone.
  if (rng.chance(10)) p.email.clear();
  return p;
}

// ---- The payroll ------------------------------------------------------------------------------

struct OtLine {
  QString type, desc;
  int hours;
  Money amount;
};

// The amount is 15 dollars for each night.
struct ShiftLine {
  int nights;
  Money amount;
};

// One pay run of one employee: a P_HTRX row, its detail lines and its YTDEMPL row.
struct Pay {
  // Points into the list of payMonths(), which exists for the rest of the program. cpf() compares
  // these pointers to see whether two runs share a month.
  const Month* month = nullptr;
  char cycle = 'E';
  QDate payday;
  // npl is zero or negative, so it can simply be added to the basic salary wherever wages are
  // summed.
  Money basic, npl, levy;
  // Days only. The unpaid days have their money in npl; annual and sick leave are recorded and do
  // not change the pay.
  int nplDays = 0, annualLeave = 0, sickLeave = 0;
  std::vector<Line> lines;
  std::vector<OtLine> ots;
  std::vector<ShiftLine> shifts;
  // Figures.
  Money ot, shift, gross, allowances, deductions;
  Money ow, aw, awPaid;  // CPF wages of the run (0 when no CPF is due for the month)
  // The share of this run alone, not of the month so far. er already contains vol, the voluntary
  // part, which must not be added to it again.
  Money ee, er, owEe, owEr, awEe, awEr, vol;
  Money sdf;

  // No-pay leave, leave days and levy are not asked for, because runs() sets them only together
  // with a basic salary.
  bool empty() const { return basic.isZero() && lines.empty() && ots.empty() && shifts.empty(); }
};

// What a month owes for its CPF wages so far.
struct Due {
  // owEe and owEr are the part that falls on ordinary wages; the part on additional wages is found
  // by subtraction. er and owEr include the employer's voluntary share.
  Money ee, er, owEe, owEr, vol;
};

class Payroll {
 public:
  // Looks up the monthly ordinary wage ceiling once for each month paid. The result is used
  // without a test, so a month may be added to payMonths() only when its ceiling is known, and
  // likewise the yearly ceiling used in cpf().
  explicit Payroll(const RateTables& rates) : m_rates(rates) {
    for (const Month& m : payMonths())
      m_owLimit.insert(m.period, *compute::ceiling(QStringLiteral("OWLIMIT"), m.period));
  }

  // The three steps depend on each other: figures() needs the lines of a run, and cpf() needs the
  // wages of all the runs at once, since the ceiling goes by the year and the contribution by the
  // month.
  std::vector<Pay> run(const Person& p, Rng& rng) const {
    std::vector<Pay> pays = runs(p, rng);
    for (Pay& pay : pays) figures(pay);
    cpf(p, pays);
    return pays;
  }

  // True when the person has a CPF category in that period and there is a rate row for it at his
  // age. It is asked by period because a birthday or the date of becoming a permanent resident can
  // change the answer during the year.
  bool liable(const Person& p, const QString& period) const {
    auto cat = compute::categoryFor(p.fundLevy, p.dob, p.prApproved, period);
    return cat && m_rates.find(period, cat->cpfCat, cat->age) != nullptr;
  }

 private:
  // Makes at most two runs a month, the end-month run before the bonus run. The draws stand in the
  // path of each month, so for a given person the months before influence those after.
  std::vector<Pay> runs(const Person& p, Rng& rng) const {
    std::vector<Pay> pays;
    for (const Month& m : payMonths()) {
      Pay e;
      e.month = &m;
      e.payday =
          p.lastPaid.isValid() && p.lastPaid >= m.start && p.lastPaid <= m.end ? p.lastPaid : m.end;
      // The part of the month in which he was employed. If he came later or had left before,
      // `from` lies after `to` and the month has no salary.
      const QDate from = std::max(p.hired, m.start);
      const QDate to = p.terminated.isValid() ? std::min(p.terminated, m.end) : m.end;
      // Taken at the first of the month also for someone hired later in it; no raise given here is
      // dated inside a month, so the result is the salary of the days worked.
      const Money full = p.basicAt(m.start);
      // Without a salary this part is passed over, and with it all its draws. One-off payments
      // come after it and are still paid, as with the director who has only a fee.
      if (p.hired.isValid() && from <= to && !full.isZero()) {
        const int days = static_cast<int>(from.daysTo(to)) + 1;
        const int inMonth = m.start.daysInMonth();
        // Goes by calendar days and not by weekdays. Hired on 14 July with 2,800, someone works 18
        // of 31 days and gets 2,800 x 18 / 31 = 1,625.81. A full month returns the amount
        // untouched.
        auto prorate = [&](Money x) {
          return days == inMonth ? x : x.mulDiv(days, inMonth).roundTo(2);
        };
        e.basic = prorate(full);
        for (const Line& l : p.monthly) e.lines.push_back({l.code, prorate(l.amount)});
        // Unpaid leave is drawn for full months only, about two in a hundred, so the deduction is
        // always taken from a whole month's salary.
        if (days == inMonth && rng.chance(2)) {
          e.nplDays = rng.between(1, 3);
          // Unpaid days go by the weekdays of the month: two days at 3,000 in a month of 23 are
          // 260.87. The amount is rounded first and made negative after.
          e.npl = -full.mulDiv(e.nplDays, m.workDays()).roundTo(2);
        }
        // 100 to 1,500 in steps of ten. Commission is not cut for a part month.
        if (p.commission)
          e.lines.push_back({QStringLiteral("COMM"), dollars(rng.between(10, 150) * 10)});
        if (p.overtime && rng.chance(60)) {
          // Hourly rate: 12 months of basic over 52 weeks of 44 hours.
          const int h = rng.between(4, 40);
          // The factor 1.5 is written as 15 over 10 to stay in whole numbers with a single
          // division and rounding at the end. A basic of 2,288 makes 12 an hour, so 10 hours are
          // 180.00.
          e.ots.push_back({QStringLiteral("OT15"), QStringLiteral("OVERTIME 1.5X"), h,
                           full.mulDiv(12 * 15 * h, 52 * 44 * 10).roundTo(2)});
          if (rng.chance(25)) {
            // Overtime at double rate comes only on top of the other: 4 hours at a basic of 2,288
            // are 4 x 24 = 96.00.
            const int h2 = rng.between(4, 16);
            e.ots.push_back({QStringLiteral("OT20"), QStringLiteral("OVERTIME 2.0X"), h2,
                             full.mulDiv(12 * 2 * h2, 52 * 44).roundTo(2)});
          }
        }
        if (p.shift && rng.chance(70)) {
          const int nights = rng.between(2, 12);
          e.shifts.push_back({nights, dollars(15) * nights});
        }
        if (rng.chance(25)) e.annualLeave = rng.between(1, 3);
        if (rng.chance(10)) e.sickLeave = rng.between(1, 2);
        // The levy is the full monthly amount even in a part month. It stays a figure of its own
        // and enters neither the gross wage nor the deductions.
        e.levy = p.levy;
      }
      // Stands outside the salary part on purpose: number 27 had left before January and is still
      // paid for the leave due.
      for (const OneOff& o : p.oneOffs)
        if (o.cycle == 'E' && o.period == m.period) e.lines.push_back({o.code, o.amount});
      if (!e.empty()) {
        // The community funds go by the month's total wages.
        Money wages = e.basic + e.npl;
        for (const Line& l : e.lines) wages += l.amount;
        for (const OtLine& o : e.ots) wages += o.amount;
        for (const ShiftLine& s : e.shifts) wages += s.amount;
        // Both funds are charged on the sum made above, so the first does not lower the base of
        // the second. A fund that charges nothing leaves no line.
        for (const QString& fund : {p.rfund1, p.rfund2})
          if (Money d = fundDeduction(fund, wages); !d.isZero()) e.lines.push_back({fund, -d});
        // The run is moved into the list and must not be used afterwards.
        pays.push_back(std::move(e));
      }
      // The bonus of a month is a run of its own with its own pay day. It has no basic salary and
      // no fund deductions, only the one-off lines of cycle 'B'.
      Pay b;
      b.month = &m;
      b.cycle = 'B';
      b.payday = bonusPayday(m);
      for (const OneOff& o : p.oneOffs)
        if (o.cycle == 'B' && o.period == m.period) b.lines.push_back({o.code, o.amount});
      if (!b.empty()) pays.push_back(std::move(b));
    }
    return pays;
  }

  // Adds onto the sums in the run, so it may be applied to each run once only.
  static void figures(Pay& pay) {
    for (const OtLine& o : pay.ots) pay.ot += o.amount;
    for (const ShiftLine& s : pay.shifts) pay.shift += s.amount;
    pay.ow = pay.basic + pay.npl + pay.ot + pay.shift;
    for (const Line& l : pay.lines) {
      (l.amount > Money() ? pay.allowances : pay.deductions) += l.amount;
      // Fund deductions are coded 'N', so they lower the net pay but not the wages that CPF is
      // worked out on. Codes 'O' and 'A' go to ordinary and additional wages.
      const char fund = fundTreatment(l.code);
      if (fund == 'O') pay.ow += l.amount;
      if (fund == 'A') pay.aw += l.amount;
    }
    // Deductions are left out, so the gross is what was earned, less unpaid days. The levy for
    // skills development goes by this figure.
    pay.gross = pay.basic + pay.npl + pay.ot + pay.shift + pay.allowances;
  }

  // The AW on which CPF is paid, run by run within each year's AW ceiling, then the month's
  // contributions run by run, each run paying what the month owes after it less what the
  // earlier runs of the month paid.
  void cpf(const Person& p, std::vector<Pay>& pays) const {
    // Remembers the answer for each period, since the end-month and the bonus run of a month ask
    // the same question.
    std::map<QString, bool> liableIn;
    for (Pay& pay : pays) {
      const QString& period = pay.month->period;
      auto it = liableIn.find(period);
      if (it == liableIn.end()) it = liableIn.emplace(period, liable(p, period)).first;
      // Wages of a month without CPF are set to zero before the ceilings are applied, so that they
      // do not use up room in the year. The gross wage is kept.
      if (!it->second) pay.ow = pay.aw = Money();
    }
    for (const char* year : {"2014", "2015"}) {
      // Summed by month because the ceiling for ordinary wages applies to the month and not to the
      // single run.
      std::map<QString, Money> owByMonth;
      for (const Pay& pay : pays)
        if (pay.month->period.startsWith(QLatin1String(year)))
          owByMonth[pay.month->period] += pay.ow;
      Money capped;
      for (const auto& [period, ow] : owByMonth) capped += std::min(ow, m_owLimit.value(period));
      // What remains of the year's ceiling for additional wages after the capped ordinary wages.
      // If the yearly limit is 85,000 and each of twelve months counts 5,000, there are 25,000
      // left, and of a supplement and bonus of 80,000 only that much bears CPF.
      Money room =
          *compute::ceiling(QStringLiteral("OWAW"), latin(year) + QStringLiteral("12")) - capped;
      for (Pay& pay : pays) {
        if (!pay.month->period.startsWith(QLatin1String(year))) continue;
        // The runs come in time order, so earlier payments use the room first and the later ones
        // get what is left. The inner max keeps the upper bound from falling below the lower one,
        // which std::clamp does not allow.
        pay.awPaid = std::clamp(pay.aw, Money(), std::max(room, Money()));
        room -= pay.awPaid;
      }
    }
    const Month* month = nullptr;
    Due before;
    Money ow, aw, paid, gross, sdfBefore;
    for (Pay& pay : pays) {
      // A new month starts from nothing. Comparing the pointers is enough because each month
      // exists once and its runs stand next to each other.
      if (pay.month != month) {
        month = pay.month;
        before = Due();
        ow = aw = paid = gross = sdfBefore = Money();
      }
      ow += pay.ow;
      aw += pay.aw;
      paid += pay.awPaid;
      // Worked out on all the wages of the month so far, because rate band, ceiling and rounding
      // belong to the month. If the employer owes 200 after the first run and 500 after the bonus,
      // the second run carries 300, and the runs add up exactly to the month.
      const Due after = due(p, month->period, ow, aw, paid);
      pay.ee = after.ee - before.ee;
      pay.er = after.er - before.er;
      pay.owEe = after.owEe - before.owEe;
      pay.owEr = after.owEr - before.owEr;
      // Taken as the remainder, not calculated again, so that the two parts always add up to the
      // whole despite the rounding.
      pay.awEe = pay.ee - pay.owEe;
      pay.awEr = pay.er - pay.owEr;
      pay.vol = after.vol - before.vol;
      before = after;
      gross += pay.gross;
      // The same method as for CPF: on 3,000 the first run owes 7.50, a bonus of 2,000 brings the
      // month to its maximum of 11.25, and the second run takes the missing 3.75. It applies to
      // foreigners too, as it goes by the gross wage.
      const Money sdfAfter = skillsLevy(gross);
      pay.sdf = sdfAfter - sdfBefore;
      sdfBefore = sdfAfter;
    }
  }

  // Pure calculation on the month's sums: `aw` is all the additional wage and `awPaid` the part
  // within the year's ceiling. The first decides the band, the second the contribution.
  Due due(const Person& p, const QString& period, Money ow, Money aw, Money awPaid) const {
    auto cat = compute::categoryFor(p.fundLevy, p.dob, p.prApproved, period);
    if (!cat) return {};
    const compute::RateRow* row = m_rates.find(period, cat->cpfCat, cat->age);
    // A month without CPF wages or without a rate row owes nothing, and the difference to the run
    // before is then zero as well.
    if (!row || ow + aw <= Money()) return {};
    // The band goes by the wages as earned, before any ceiling. Using the capped amount could move
    // someone into a lower band.
    const compute::Band band = compute::bandFor(*row, ow + aw);
    const Money owCapped = std::min(ow, compute::owCeiling(period, band));
    const Money w = owCapped + awPaid;
    // The same band is used twice, once for all wages that count and once for the ordinary part.
    // The second gives the split between ordinary and additional wages and must not pick a band of
    // its own.
    const compute::Contribution all = compute::contribute(band, w);
    const compute::Contribution onOw = compute::contribute(band, owCapped);
    // The rates are in percent, so 2 becomes 0.02. On wages of 5,100 that is 102, and amounts in
    // between are rounded to whole dollars.
    const Money rate = Money::fromDouble(volRate(p, period) / 100.0);
    const Money vol = w.mulRate(rate).roundDollar();
    // In the order of the fields of Due. The voluntary amount is part of the employer's figure and
    // is also returned by itself.
    return {all.ee, all.er + vol, onOw.ee, onOw.er + owCapped.mulRate(rate).roundDollar(), vol};
  }

  static double volRate(const Person& p, const QString& period) {
    // Most people have no voluntary share, so the search through the months is skipped for them.
    if (p.erVol == 0) return 0;
    // A row for the month decides even when its rate is 0; that is how number 30 pays nothing
    // extra before July.
    for (const auto& [month, rate] : p.volByMonth)
      if (month == period) return rate;
    return p.erVol;
  }

  // Skills development levy: 0.25 % of the month's remuneration up to 4,500, at least 2.00.
  static Money skillsLevy(Money gross) {
    if (gross <= Money()) return {};
    // 25 units are 0.0025, that is 0.25 percent. The wage is cut to 4,500 first, which makes 11.25
    // the highest result.
    const Money levy = std::min(gross, dollars(4500)).mulRate(Money::fromUnits(25)).roundTo(2);
    // A part-timer with 420 would owe 1.05 and is brought up to 2.00. The upper bound agrees with
    // the cut of the wage above.
    return std::clamp(levy, cents(200), cents(1125));
  }

  // Held by reference, so the tables must exist for as long as this object.
  const RateTables& m_rates;
  QHash<QString, Money> m_owLimit;
};

// ---- Writing ----------------------------------------------------------------------------------

// Keeps the first failure; every later write is skipped.
class Output {
 public:
  explicit Output(data::Database& db) : m_db(db) {}
  data::Database& db() { return m_db; }
  bool ok() const { return m_status.ok(); }
  const Status& status() const { return m_status; }
  qint64 rows() const { return m_rows; }
  // Does nothing after the first failure, so the message names the table where the trouble began
  // and not a later one. The call inside needs its namespace, as this member hides the function of
  // the same name.
  void fail(const QString& table, const QString& message) {
    if (m_status) m_status = ye::fail(QStringLiteral("Writing %1: %2").arg(table, message));
  }
  // For Batch, which writes rows without going through put().
  void counted() { ++m_rows; }

  // One row through a statement of its own: the small setup tables.
  void put(const char* table, const QVariantMap& values) {
    // After a failure this returns at once, so the setup functions can make many calls in a row
    // and leave the check to the end.
    if (!ok()) return;
    if (Status s = data::insertRow(m_db, latin(table), values); !s)
      fail(latin(table), s.message());
    else
      ++m_rows;
  }

 private:
  data::Database& m_db;
  Status m_status;
  // A batch counts a row when it is handed over, possibly before it is sent. The total is
  // therefore right only after all batches are finished without a failure.
  qint64 m_rows = 0;
};

// Many rows into one table, fifty rows to a statement. The pay history is most of the demo; one
// statement per row would cost several times the writing itself.
class Batch {
 public:
  static constexpr int kRowsPerStatement = 50;

  Batch(Output& out, const char* table, const QStringList& columns)
      : m_out(out), m_table(latin(table)) {
    // Preparing the statement can fail. The failure then goes to Output and m_batch stays empty,
    // which makes put() and finish() do nothing, so the owner need not check the constructor.
    auto batch = data::BatchedInsert::into(out.db(), m_table, columns, kRowsPerStatement);
    if (!batch) {
      out.fail(m_table, batch.message());
      return;
    }
    m_batch.emplace(std::move(*batch));
  }

  // The values must come in the order of the columns given to the constructor, one for each; they
  // are matched by position, not by name.
  void put(const std::vector<QVariant>& values) {
    if (!m_batch || !m_out.ok()) return;
    if (Status s = m_batch->add(values); !s) {
      m_out.fail(m_table, s.message());
      return;
    }
    m_out.counted();
  }

  // Sends the rows still waiting.
  void finish() {
    // Must be called before the status is checked for the last time and the transaction is
    // committed, because the last rows seldom fill a whole statement. A failure in sending them is
    // recorded like any other.
    if (!m_batch || !m_out.ok()) return;
    if (Status s = m_batch->flush(); !s) m_out.fail(m_table, s.message());
  }

  qint64 count() const { return m_batch ? m_batch->count() : 0; }

 private:
  Output& m_out;
  QString m_table;
  // Optional because it is created inside the constructor and may not come to exist.
  std::optional<data::BatchedInsert> m_batch;
};

// Builds a row by column name, so the order of the pairs is free. Later inserts under the same
// name replace the value, which the Appendix 8A rows use for their default texts.
QVariantMap row(std::initializer_list<std::pair<const char*, QVariant>> values) {
  QVariantMap m;
  for (const auto& [k, v] : values) m.insert(latin(k), v);
  return m;
}

// EMPLOYEE first: a company with staff is the usual reason for a refusal.
const char* const kTablesWritten[] = {
    "EMPLOYEE", "PAYPARA1", "PAYPARA2", "PAYPARA",     "IR8APARA", "PASS",     "PASSTBL",
    "PQUERY",   "QUERYHD",  "QUERY",    "CODE",        "LIST",     "FW_LEVY",  "IRAS_NAT_2007",
    "IR8ACODE", "PAY_BANK", "ALLOWNCE", "TRNNO",       "RTABLE",   "PPARA_OT", "PPARA_SF",
    "PGRP_HDR", "PGRP_TRX", "CYCLE",    "CPFNEW2",     "EMP_BNK",  "EMP_PROS", "EMPVOL",
    "EMPMISC",  "P_HTRX",   "P_DTRXAW", "P_DTRXOT",    "P_DTRXSF", "P_DTRXND", "YTDEMPL",
    "IRDX8A",   "APPD8B",   "CUSTOM",   "EMAILPROFILE"};

}  // namespace

// Looks through the list above and stops at the first table that holds a row or cannot be read. A
// table that the demo starts to write has to be added to that list, or rows already in it would go
// unnoticed.
Status checkDemoTarget(const data::Database& db) {
  for (const char* table : kTablesWritten) {
    auto n = db.selectOne(
        QStringLiteral("SELECT COUNT(*) AS N FROM %1").arg(data::Dialect::quote(table)));
    if (!n) return n.error();
    // Two steps: the outer value is the result of the query, which has succeeded by now, the inner
    // one the row, which is tested before it is read.
    if (*n && (**n).integer(u"N") > 0)
      return fail(QStringLiteral("The company database is not empty (%1 holds rows); the demo "
                                 "company is only written into an empty one.")
                      .arg(latin(table)));
  }
  return {};
}

namespace {

// Lives in generateDemoCompany and is handed on by reference. EmployeeWriter keeps such a
// reference, so the object must outlast it.
struct Company {
  QString code, name, uen;
};

void writeCompany(Output& out, const Company& c) {
  // One row for each year that is paid. The three SDF figures are the rate and limits that
  // Payroll::skillsLevy() has in its code; a change in one place needs the same change in the
  // other.
  for (const char* year : {"2014", "2015"})
    out.put("PAYPARA1", row({{"YEAR", latin(year)},
                             {"COMPANY", c.name},
                             {"CO_REG", c.uen},
                             {"CADDR1", QStringLiteral("1 DEMO ROAD")},
                             {"CADDR2", QStringLiteral("#05-01 DEMO BUILDING")},
                             {"CADDR3", QStringLiteral("SINGAPORE")},
                             {"CPOSTAL_CODE", QStringLiteral("069538")},
                             {"CTEL_NO", QStringLiteral("62345678")},
                             {"MASTER", latin(kDemoMasterPassword)},
                             {"AUDIT", QStringLiteral("N")},
                             {"NO_MTH_SALARY", 12},
                             {"DAYRATE_FMLR_CODE", QStringLiteral("1")},
                             {"NPLRATE_FMLR_CODE", QStringLiteral("2")},
                             {"SDF", 0.25},
                             {"SDF_MIN", 2.0},
                             {"SDF_MAX", 11.25},
                             {"RESTDAY_FUND", QStringLiteral("O")},
                             {"RESTDAY_TAX", 1},
                             {"DEDUCT_MID_CPF", QStringLiteral("F")}}));
  out.put("PAYPARA2", row({{"CODE", c.code},
                           {"CO_REG", c.uen},
                           {"COMPANY", c.name},
                           {"CADDR1", QStringLiteral("1 DEMO ROAD")},
                           {"CADDR2", QStringLiteral("#05-01 DEMO BUILDING")},
                           {"CADDR3", QStringLiteral("SINGAPORE")},
                           {"CPOSTAL_CODE", QStringLiteral("069538")},
                           {"CFUND_NO", c.uen + QStringLiteral("PTE01")},
                           {"CINCOME_TAX_NO", c.uen},
                           {"CBANK_CODE", QStringLiteral("7171")},
                           {"CBANK_BRANCH", QStringLiteral("001")},
                           {"CBANK_ACCOUNT_NO", QStringLiteral("0011234567")},
                           {"LOCK", QStringLiteral("F")}}));
  out.put("PAYPARA", row({{"COMPUTE_RESIDENCE", QStringLiteral("T")}}));

  // The year's IRAS parameters: the previous year's bonus was paid in January (supplement), and
  // some of this year's bonus in February 2015 (BONUSP).
  out.put("IR8APARA", row({{"YEAR", QStringLiteral("2014")},
                           {"COMPANY_TYPE", QStringLiteral("6")},
                           {"PAYER_ID", QStringLiteral("8")},
                           {"AUTHORISED_PERSON", QStringLiteral("LIM SIEW HONG")},
                           {"DESIGNATION", QStringLiteral("FINANCE MANAGER")},
                           {"EMAIL_ADDR", latin(kDemoCompanyEmail)},
                           {"INCOME_TAX", QStringLiteral("F")},
                           {"COMM_PAYMENT", QStringLiteral("M")},
                           {"COMM_PERIOD1", QStringLiteral("201401")},
                           {"COMM_PERIOD2", QStringLiteral("201412")},
                           {"BONUS_FROM", QStringLiteral("201402")},
                           {"BONUS_TO", QStringLiteral("201412")},
                           {"BONUS_PERIOD", QStringLiteral("201401")},
                           {"BONUS_MTH", 12},
                           {"PAID_1997_1998", QStringLiteral("T")},
                           {"BONUS_PAID_1999", QStringLiteral("T")},
                           {"1997_BONUS_DECLARED", QDate(2013, 12, 31)},
                           {"1998_BONUS_DECLARED", QDate(2014, 12, 31)},
                           {"DIRECTOR_APPROVAL", QDate(2014, 4, 30)},
                           {"INCLUDE1", QStringLiteral("T")},
                           {"INCLUDE2", QStringLiteral("F")},
                           {"IS_CONVERTED", QStringLiteral("F")},
                           {"NSP1", QStringLiteral("NSP")},
                           {"ALLW", 0.0}}));
  // The forms may be mailed: the E-IRAS entries of the menu are shown, each employee gets his
  // own protected forms (not one archive to the company), and the profile sends to a relay on
  // this machine without a login, from the company's own address.
  out.put("CUSTOM", row({{"MODULE", QStringLiteral("CUSTOMID1")},
                         {"PARAMETER", QStringLiteral("E-IR8A")},
                         {"PARAMETER_VALUE", QStringLiteral("E-IR8A")}}));
  out.put("CUSTOM", row({{"MODULE", QStringLiteral("CUSTOMID1")},
                         {"PARAMETER", QStringLiteral("KZQ")},
                         {"PARAMETER_VALUE", QStringLiteral("KZQ")}}));
  // The words between dollar signs are written as they stand, as places to be filled in for each
  // employee. DATAPATH is the temporary folder of the machine that runs this, so the row can
  // differ between machines with the same seed.
  out.put("EMAILPROFILE",
          row({{"USERID", QStringLiteral("MASTER")},
               {"IP", latin(kDemoMailServer)},
               {"NAME", QStringLiteral("payroll")},
               {"EMAIL", latin(kDemoCompanyEmail)},
               {"DATAPATH", QDir::tempPath()},
               {"PROTOCAL", QStringLiteral("2")},
               {"LOGIN_REQUIRED", QStringLiteral("FALSE")},
               {"DESC1", QStringLiteral("Your income tax forms for the year 2014")},
               {"DESC2", QStringLiteral("The password of your income tax forms")},
               {"MEMO", QStringLiteral("Dear $EMPLOYEE_NAME$,\n\nAttached are your income tax "
                                       "forms for the year 2014 (year of assessment 2015). They "
                                       "open with your mail password, which we send you in a "
                                       "separate e-mail.\n\nHuman Resources, ") +
                            c.name},
               {"MEMO2", QStringLiteral("Dear $EMPLOYEE_NAME$,\n\nThe password of the income "
                                        "tax forms we mail you is in the attached file.\n\n"
                                        "Human Resources, ") +
                             c.name},
               {"MEMO3", QStringLiteral("$EMPLOYEE_NO$ $EMPLOYEE_NAME$\nPassword: "
                                        "$MAIL_PASSWORD$\n")}}));
  out.put("IR8APARA", row({{"YEAR", QStringLiteral("9998")},
                           {"INCLUDE2", QStringLiteral("T")},
                           {"INCOME_TAX", QStringLiteral("F")}}));
}

void writeUsers(Output& out) {
  struct User {
    const char* id;
    const char* password;
    const char* hideWage;
    const char* viewData;
    const char* query;
  };
  static constexpr User kUsers[] = {{"CLERK1", "clerk1", "N", "N", "F"},
                                    {"CLERK2", "clerk2", "N", "N", "T"},
                                    {"VIEWER", "viewer", "T", "T", "F"},
                                    {"NOACCESS", "noaccess", "N", "N", "F"},
                                    {"TEMP1", "temp1", "N", "N", "F"}};
  for (const User& u : kUsers)
    out.put("PASS", row({{"ID", latin(u.id)},
                         {"PASSWORD", latin(u.password)},
                         {"HIDEWAGE", latin(u.hideWage)},
                         {"VIEWDATA", latin(u.viewData)},
                         {"AUDIT", QStringLiteral("N")},
                         {"QUERY", latin(u.query)}}));
  struct Right {
    const char* id;
    const char* menu;
    bool access;
  };
  // CLERK2 gets in through the second menu item only; NOACCESS is refused both; TEMP1 has no
  // rows at all.
  static constexpr Right kRights[] = {
      {"CLERK1", "PayHistory1", true},   {"CLERK1", "Processitem", true},
      {"CLERK2", "PayHistory1", false},  {"CLERK2", "Processitem", true},
      {"VIEWER", "PayHistory1", true},   {"NOACCESS", "PayHistory1", false},
      {"NOACCESS", "Processitem", false}};
  for (const Right& r : kRights)
    out.put("PASSTBL", row({{"ID", latin(r.id)}, {"MENU", latin(r.menu)}, {"ACCESS", r.access}}));
  // One condition, department equal to SALES, used for a user's own limit in PQUERY and for a
  // saved query in QUERY. FIELDNO 3 is the position of the department in the field list of
  // writePaySetup(), so that list must not be reordered without changing it here.
  auto salesOnly = [](const char* code) {
    return row({{"CODE", latin(code)},
                {"FIELDNO", 3},
                {"DESCRIPTION", QStringLiteral("Department")},
                {"OP", QStringLiteral("=")},
                {"VALUE", QStringLiteral("SALES")},
                {"TYPE", QStringLiteral("A")},
                {"FIELD", QStringLiteral("DEPARTMENT_CODE")}});
  };
  out.put("PQUERY", salesOnly("CLERK2"));
  // The saved query has a head row with its name and a separate row with the condition, tied
  // together by the code.
  out.put("QUERYHD", row({{"CODE", QStringLiteral("SALES")},
                          {"DESCRIPTION", QStringLiteral("SALES DEPARTMENT")}}));
  out.put("QUERY", salesOnly("SALES"));
}

struct Nationality {
  const char* code;
  const char* desc;
  const char* iras;
  const char* country;
};
// Has to cover the nationalities that the special and the ordinary employees use, otherwise an
// employee would carry a code without an entry.
constexpr Nationality kNationalities[] = {{"SG", "SINGAPORE CITIZEN", "301", "SINGAPORE"},
                                          {"MY", "MALAYSIAN", "304", "MALAYSIA"},
                                          {"PH", "FILIPINO", "305", "PHILIPPINES"},
                                          {"TH", "THAI", "306", "THAILAND"},
                                          {"JP", "JAPANESE", "331", "JAPAN"},
                                          {"TW", "TAIWANESE", "334", "TAIWAN"},
                                          {"CN", "CHINESE", "336", "CHINA"},
                                          {"GB", "BRITISH", "110", "UNITED KINGDOM"},
                                          {"US", "AMERICAN", "503", "UNITED STATES"},
                                          {"AU", "AUSTRALIAN", "701", "AUSTRALIA"},
                                          {"NZ", "NEW ZEALANDER", "705", "NEW ZEALAND"},
                                          {"OTH", "OTHERS", "999", "OTHERS"}};

void writeCodes(Output& out, const Company& c) {
  auto code = [&](const char* cat, const QString& code, const QString& desc,
                  const QString& claim = QString()) {
    out.put("CODE",
            row({{"CATEGORY", latin(cat)}, {"CODE", code}, {"DESC", desc}, {"N1CLAIM", claim}}));
  };
  // One entry feeds three tables, so the code used in the employee record and the tax code cannot
  // drift apart between them.
  for (const Nationality& n : kNationalities) {
    code("NAT", latin(n.code), latin(n.desc), latin(n.iras));
    out.put("IRAS_NAT_2007", row({{"COUNTRY", latin(n.country)},
                                  {"IRAS_NAT_CODE", latin(n.iras)},
                                  {"NATIONALITY", latin(n.desc)}}));
    out.put("IR8ACODE", row({{"NATIONAL_CODE", latin(n.code)}, {"CODE", latin(n.iras)}}));
  }
  using Pairs = std::initializer_list<std::pair<const char*, const char*>>;
  auto codes = [&](const char* cat, Pairs pairs) {
    for (const auto& [k, d] : pairs) code(cat, latin(k), latin(d));
  };
  // Holds every occupation that job() is called with. A new one needs an entry here and a look at
  // jobGradeOf().
  codes("OCU", {{"DIR", "DIRECTOR"},
                {"MGR", "MANAGER"},
                {"ENG", "ENGINEER"},
                {"ACCT", "ACCOUNTANT"},
                {"SALES", "SALES EXECUTIVE"},
                {"TECH", "TECHNICIAN"},
                {"CLERK", "ADMINISTRATIVE CLERK"},
                {"WORKER", "GENERAL WORKER"}});
  codes("DEP", {{"MGMT", "MANAGEMENT"},
                {"ADMIN", "ADMINISTRATION"},
                {"FIN", "FINANCE"},
                {"HR", "HUMAN RESOURCE"},
                {"SALES", "SALES"},
                {"OPS", "OPERATIONS"},
                {"IT", "INFORMATION TECHNOLOGY"}});
  // The cost centres go one to one with the departments above, in the same order. The table in
  // EmployeeWriter::write() does the matching and must agree.
  codes("CST", {{"CC100", "MANAGEMENT"},
                {"CC200", "ADMINISTRATION"},
                {"CC300", "FINANCE"},
                {"CC400", "HUMAN RESOURCE"},
                {"CC500", "SALES"},
                {"CC600", "OPERATIONS"},
                {"CC700", "INFORMATION TECHNOLOGY"}});
  codes("RAC",
        {{"C", "CHINESE"}, {"M", "MALAY"}, {"I", "INDIAN"}, {"E", "EURASIAN"}, {"O", "OTHERS"}});
  codes("REL", {{"BUD", "BUDDHIST"},
                {"CHR", "CHRISTIAN"},
                {"ISL", "ISLAM"},
                {"HIN", "HINDU"},
                {"TAO", "TAOIST"},
                {"FT", "FREE THINKER"},
                {"OTH", "OTHERS"}});
  codes("CAT", {{"DIR", "DIRECTORS"},
                {"EXEC", "EXECUTIVES"},
                {"NONEXEC", "NON-EXECUTIVES"},
                {"PT", "PART-TIME"}});
  // The grades that jobGradeOf() can return.
  codes("JOB", {{"G1", "GRADE 1 GENERAL"},
                {"G3", "GRADE 3 SUPPORT"},
                {"G4", "GRADE 4 SALES"},
                {"G5", "GRADE 5 PROFESSIONAL"},
                {"G7", "GRADE 7 MANAGERIAL"},
                {"G9", "GRADE 9 DIRECTOR"}});
  codes("BRH", {{"HQ", "HEAD OFFICE"}});
  codes("LOC", {{"SG", "SINGAPORE"}});
  code("COM", c.code, c.name);

  struct ListRow {
    const char* type;
    const char* value;
    const char* desc;
  };
  static constexpr ListRow kLists[] = {{"SEX", "M", "MALE"},
                                       {"SEX", "F", "FEMALE"},
                                       {"PAYTYPE", "M", "MONTHLY"},
                                       {"PAYTYPE", "H", "HOURLY"},
                                       {"MARITAL", "S", "SINGLE"},
                                       {"MARITAL", "M", "MARRIED"},
                                       {"MARITAL", "D", "DIVORCED"},
                                       {"MARITAL", "W", "WIDOWED"},
                                       {"TITLE", "MR", "MISTER"},
                                       {"TITLE", "MS", "MISS"},
                                       {"TITLE", "MDM", "MADAM"},
                                       {"TITLE", "DR", "DOCTOR"},
                                       {"FUND", "CDAC", "CDAC"},
                                       {"FUND", "SINDA", "SINDA"},
                                       {"FUND", "MOSQ", "MBMF / MENDAKI"},
                                       {"FUND", "EUCF", "EURASIAN COMMUNITY FUND"},
                                       {"FUND", "COMC", "COMMUNITY CHEST"},
                                       {"CASUAL", "0", "NORMAL STAFF"},
                                       {"CASUAL", "1", "CASUAL WORKER"},
                                       {"REP", "1", "CALENDAR DAYS"},
                                       {"REP", "2", "WORKING DAYS"}};
  // A counter for each type. A type met for the first time starts at 0 and is raised before use,
  // so M and F get 1 and 2 under SEX, and the first entry of PAYTYPE is 1 again.
  QHash<QString, int> ids;
  for (const ListRow& l : kLists)
    out.put("LIST", row({{"TYPE", latin(l.type)},
                         {"ID", ++ids[latin(l.type)]},
                         {"VALUE", latin(l.value)},
                         {"DESC", latin(l.desc)}}));

  struct LevyClass {
    const char* cls;
    const char* cat;
    const char* desc;
  };
  // The classes that Person::fundLevy can take. They are written for both years.
  static constexpr LevyClass kClasses[] = {{"CLASS1", "CPF", "CPF - SINGAPORE CITIZEN"},
                                           {"PR", "CPF", "CPF - PR GRADUATED RATES"},
                                           {"PR_ER", "CPF", "CPF - PR FULL EMPLOYER RATE"},
                                           {"EP", "NIL", "EMPLOYMENT PASS - NO CPF"},
                                           {"SP", "FWL", "S PASS - LEVY"},
                                           {"WP", "FWL", "WORK PERMIT - LEVY"},
                                           {"NONCPF", "NIL", "NON-RESIDENT DIRECTOR - NO CPF"}};
  for (const char* year : {"2014", "2015"})
    for (const LevyClass& l : kClasses)
      out.put("FW_LEVY", row({{"YEAR", latin(year)},
                              {"CLASS", latin(l.cls)},
                              {"CATEGORY", latin(l.cat)},
                              {"DESC", latin(l.desc)}}));

  // The three banks that EmployeeWriter::write() chooses from, each with the one branch that is
  // written for every employee.
  for (const auto& [id, name] : Pairs{{"7171", "DBS BANK"}, {"7339", "OCBC BANK"}, {"7375", "UOB"}})
    out.put("PAY_BANK", row({{"BANK_ID", latin(id)},
                             {"BANK_BRANCH", QStringLiteral("001")},
                             {"BANK_NAME", latin(name)}}));
}

void writePaySetup(Output& out) {
  // A pay code keeps the same serial in both years and in RTABLE, which has one row for it
  // whatever the year. That is why the number goes up outside the loop over the years.
  int serial = kFirstPayCodeSerial;
  for (const PayCode& c : kPayCodes) {
    const QString tax = latin(c.tax);
    for (const char* year : {"2014", "2015"})
      out.put(
          "ALLOWNCE",
          row({{"ALLOW_CODE", latin(c.code)},
               {"YEAR", latin(year)},
               {"DESC", latin(c.desc)},
               {"IS_TAX", tax},
               {"BFIELD", latin(c.bfield)},
               {"IS_FUND", QString(QLatin1Char(c.fund))},
               {"TRNNO", serial},
               {"IS_VOL", tax == QLatin1String("6") ? QStringLiteral("O") : QStringLiteral("F")},
               {"IS_OT", QStringLiteral("F")},
               {"IS_NSP",
                latin(c.code) == QLatin1String("NSP") ? QStringLiteral("T") : QStringLiteral("F")},
               {"IS_NPL", QStringLiteral("F")},
               {"IS_GRP", QStringLiteral("F")},
               {"IS_PCB", QStringLiteral("F")},
               {"IS_SHIFT", QStringLiteral("F")},
               {"IS_GROSS_RATEPAY", QStringLiteral("F")}}));
    out.put("RTABLE", row({{"NO", serial},
                           {"NO2", 0},
                           {"HEADING", latin(c.desc)},
                           {"DATABASE1", QStringLiteral("ALLW")},
                           {"FIELD", latin(c.code)},
                           {"CODE", QStringLiteral("AMOUNT")},
                           {"WIDTH", 12},
                           {"TYPE1", QStringLiteral("N")},
                           {"HIDE_WAGE", QStringLiteral("T")}}));
    ++serial;
  }
  // The last serial given out, not the next free one: after 23 codes from 101 the counter stands
  // at 124 and 123 is stored.
  out.put("TRNNO", row({{"TRNNO", serial - 1}}));

  // The employee fields offered by the selection builder.
  struct Field {
    const char* table;
    const char* field;
    const char* heading;
    const char* type;
    int width;
  };
  static constexpr Field kFields[] = {
      {"EMPLOYEE", "EMP_NO", "Employee#", "A", 12},
      {"EMPLOYEE", "EMP_NAME", "Name", "A", 40},
      {"EMPLOYEE", "DEPARTMENT_CODE", "Department", "A", 8},
      {"EMPLOYEE", "OCCUPATION_CODE", "Occupation", "A", 8},
      {"EMPLOYEE", "NATIONAL_CODE", "Nationality", "A", 8},
      {"EMPLOYEE", "RACE_CODE", "Race", "A", 8},
      {"EMPLOYEE", "SEX", "Sex", "A", 1},
      {"EMPLOYEE", "DOB", "Date of Birth", "D", 10},
      {"EMPLOYEE", "HIRED_DATE", "Hired Date", "D", 10},
      {"EMPLOYEE", "TERMINATION_DATE", "Termination Date", "D", 10},
      {"EMPLOYEE", "LAST_PAYMENT_DATE", "Last Payment Date", "D", 10},
      {"EMPLOYEE", "FUND_LEVY", "Fund/Levy Class", "A", 8},
      {"EMPLOYEE", "RFUND_CODE1", "Community Fund", "A", 8},
      {"EMPLOYEE", "PAY_TYPE", "Pay Type", "A", 8},
      {"EMPLOYEE", "CATEGORY_CODE", "Category", "A", 8},
      {"EMPLOYEE", "COST_CENTRE_CODE", "Cost Centre", "A", 8},
      {"EMPLOYEE", "JOB_GRADE_CODE", "Job Grade", "A", 8},
      {"EMPLOYEE", "POSTAL_CODE", "Postal Code", "A", 8},
      {"EMPSERV", "AGE", "Age", "N", 6},
      {"EMPSERV", "LEN_OF_SVS_YRS", "Years of Service", "N", 6}};
  // Numbers follow the order of the list, beginning with 1. New fields belong at the end, as a
  // field put in between would shift the numbers that stored conditions refer to.
  int no = 0;
  for (const Field& f : kFields) {
    ++no;
    out.put("RTABLE", row({{"NO", no},
                           {"NO2", no},
                           {"HEADING", latin(f.heading)},
                           {"DATABASE1", latin(f.table)},
                           {"FIELD", latin(f.field)},
                           {"WIDTH", f.width},
                           {"TYPE1", latin(f.type)},
                           {"HIDE_WAGE", QStringLiteral("F")}}));
  }

  for (const char* year : {"2014", "2015"}) {
    // The names are those of the overtime lines from Payroll::runs(). The treatment as ordinary
    // wage is also what figures() does with overtime and shift pay, so the setup and the
    // calculated CPF agree.
    for (const char* ot : {"OT15", "OT20"})
      out.put("PPARA_OT", row({{"YEAR", latin(year)},
                               {"OTTYPE", latin(ot)},
                               {"IS_FUND", QStringLiteral("O")},
                               {"IS_TAX", 1}}));
    out.put("PPARA_SF", row({{"YEAR", latin(year)},
                             {"SHIFT_STATUS", QStringLiteral("NIGHT")},
                             {"IS_FUND", QStringLiteral("O")},
                             {"IS_TAX", 1}}));
    const int y = QString::fromLatin1(year).toInt();
    out.put("PGRP_HDR", row({{"PAY_GROUP", QStringLiteral("STD")},
                             {"YEAR", y},
                             {"START_DATE", QDate(y, 1, 1)},
                             {"END_DATE", QDate(y, 12, 31)}}));
    // The calendar covers all twelve months of both years, although in 2015 only two are paid.
    for (int m = 1; m <= 12; ++m) {
      const Month month = monthOf(y, m);
      out.put("PGRP_TRX", row({{"PAY_GROUP", QStringLiteral("STD")},
                               {"YEAR", y},
                               {"PERIOD", month.period},
                               {"START_DATE", month.start},
                               {"MID_DATE", month.mid},
                               {"END_DATE", month.end},
                               {"WORK_DAY1", month.workDays1},
                               {"WORK_DAY2", month.workDays2},
                               {"TOTAL", month.workDays()}}));
    }
  }
}

// ---- Appendix 8A and share options --------------------------------------------------------------

// A main Appendix 8A row as the employee record screen creates it.
QVariantMap mainAppendix8A(const QString& empNo) {
  // A set of defaults to be changed by the caller. It is the first record of the year for an
  // employee; a second place of residence gets a smaller row with REC_COUNT_ID 2.
  QVariantMap m = row({{"EMPCODE", empNo},
                       {"YEAR", QStringLiteral("2014")},
                       {"REC_ID", QStringLiteral("O")},
                       {"REC_COUNT_ID", 1},
                       {"RETRENCH_APPROVED", QStringLiteral("N")},
                       {"OTHER_CONTRIBUTE", QStringLiteral("F")},
                       {"S45", QStringLiteral("N")},
                       {"RECORD_INDICATOR", QStringLiteral("F")},
                       {"ID_TYPE", QStringLiteral("F")},
                       {"INCOME_TAX", QStringLiteral("N")},
                       {"OVERWRITE", false}});
  for (const char* col : {"GRATUITY_REMARK", "DETAIL_SHARE", "REMARK", "RETIRE_NAME",
                          "BENEFIT_REMARK", "LUMPSUM_DESC1", "LUMPSUM_DESC2", "TAX_REMARK"})
    m.insert(latin(col), QStringLiteral("NA"));
  return m;
}

// A place of residence with its taxable value, worked out the way the employee record screen
// does: the employer's annual value for the days occupied and per sharer (cut to cents), plus
// half of it (fully furnished) or 40 % (partly), less the rent the employee paid.
void residence(QVariantMap& m, const char* addr1, const char* addr2, const char* postal, QDate from,
               QDate to, int sharers, Money annualValue, char furnished, Money paidByEmployee) {
  // Both end days count: 1 January to 30 June is 181 days.
  const int days = static_cast<int>(from.daysTo(to)) + 1;
  // Multiplied before dividing, so no days are lost to whole-number division. An annual value of
  // 42,000 for 181 days and one person is 20,827.397, cut to 20,827.39. The year is taken as 365
  // days, which is right for 2014.
  const Money share = Money::fromUnits(annualValue.units() * days / (365 * sharers)).cutTo(2);
  // Worked out from the share already cut, so the order of the two cuts matters. Fully furnished,
  // the example adds 10,413.695, cut to 10,413.69, and the place comes to 31,241.08 before any
  // rent.
  const Money furniture = share.mulRate(Money::fromUnits(furnished == 'F' ? 5000 : 4000)).cutTo(2);
  m.insert(QStringLiteral("ADDR1"), latin(addr1));
  m.insert(QStringLiteral("ADDR2"), latin(addr2));
  m.insert(QStringLiteral("ADDR3"), QStringLiteral("SINGAPORE"));
  m.insert(QStringLiteral("POSTAL"), latin(postal));
  m.insert(QStringLiteral("OCCP_FROM"), from);
  m.insert(QStringLiteral("OCCP_TO"), to);
  m.insert(QStringLiteral("NO_OF_DAY"), days);
  m.insert(QStringLiteral("NO_OF_EMP_SHARE"), sharers);
  // The full annual value is stored, not the share for the days; days and sharers have their own
  // columns.
  m.insert(QStringLiteral("AV/RENT_EMPLOYER"), cash(annualValue));
  m.insert(QStringLiteral("FURNITURE_INDICATOR"), QString(QLatin1Char(furnished)));
  m.insert(QStringLiteral("FURNITURE_VALUE"), cash(furniture));
  m.insert(QStringLiteral("FURNITURE_RENT"), 0.0);
  m.insert(QStringLiteral("AVRENT_EMPLOYEE1"), cash(paidByEmployee));
  m.insert(QStringLiteral("RESIDENCE_VALUE"), cash(share + furniture - paidByEmployee));
}

void writeAppendix8A(Output& out, const std::vector<Person>& specials) {
  // Turns an employee number into a position, which works because the list is filled in number
  // order from 1.
  auto empNo = [&](int number) { return specials.at(number - 1).empNo; };
  {  // executive director: fee approved at the AGM, car, share options exercised
    QVariantMap m = mainAppendix8A(empNo(1));
    // The special rows are built in the same way: take the defaults, replace what applies, write
    // once.
    m.insert(QStringLiteral("FROM_DIRECTOR"), QStringLiteral("201401"));
    m.insert(QStringLiteral("TO_DIRECTOR"), QStringLiteral("201412"));
    m.insert(QStringLiteral("DIRECTOR_FEE"), 20000.0);
    m.insert(QStringLiteral("DIRECTOR_APPROVAL"), QDate(2014, 4, 30));
    m.insert(QStringLiteral("CAR_BENEFIT1"), 12000.0);
    m.insert(QStringLiteral("BENEFIT_REMARK"), QStringLiteral("COMPANY CAR FOR PRIVATE USE"));
    m.insert(QStringLiteral("DETAIL_SHARE"),
             QStringLiteral("ESOP 2011 AND EESOP 2012 GRANTS EXERCISED IN 2014"));
    m.insert(QStringLiteral("ID_NOS"), QStringLiteral("E"));
    out.put("IRDX8A", m);
  }
  {  // non-resident director
    QVariantMap m = mainAppendix8A(empNo(2));
    m.insert(QStringLiteral("FROM_DIRECTOR"), QStringLiteral("201401"));
    m.insert(QStringLiteral("TO_DIRECTOR"), QStringLiteral("201412"));
    m.insert(QStringLiteral("DIRECTOR_APPROVAL"), QDate(2014, 4, 30));
    m.insert(QStringLiteral("S45"), QStringLiteral("Y"));
    out.put("IRDX8A", m);
  }
  {  // expatriate with two places of residence in the year
    // His year is split into two rows that follow each other without a gap, 181 and 184 days. The
    // passages, school fees and other yearly benefits stand in the first row only.
    QVariantMap first = mainAppendix8A(empNo(16));
    residence(first, "21 ORCHARD BOULEVARD", "#12-03", "248646", QDate(2014, 1, 1),
              QDate(2014, 6, 30), 1, dollars(42000), 'F', Money());
    first.insert(QStringLiteral("PUBLICUTILITIES"), 1200.0);
    first.insert(QStringLiteral("TEL"), 300.0);
    first.insert(QStringLiteral("COST_OF_HOME"), 3000.0);
    first.insert(QStringLiteral("HOME_PASSAGE_SELF"), 1.0);
    first.insert(QStringLiteral("HOME_PASSAGE_WIFE"), 1.0);
    first.insert(QStringLiteral("HOME_PASSAGE_CHILD"), 2.0);
    first.insert(QStringLiteral("QHQ_STATUS"), QStringLiteral("N"));
    first.insert(QStringLiteral("EDUCATIOANL_EXPENSE1"), 12000.0);
    first.insert(QStringLiteral("BENEFIT_REMARK"), QStringLiteral("SCHOOL FEES OF TWO CHILDREN"));
    out.put("IRDX8A", first);
    // Built by itself and not from the defaults, so the remark columns are not filled here.
    QVariantMap second = row({{"EMPCODE", empNo(16)},
                              {"YEAR", QStringLiteral("2014")},
                              {"REC_ID", QStringLiteral("P")},
                              {"REC_COUNT_ID", 2},
                              {"OVERWRITE", false},
                              {"PUBLICUTILITIES", 1500.0}});
    residence(second, "8 NASSIM ROAD", "#05-01", "258354", QDate(2014, 7, 1), QDate(2014, 12, 31),
              1, dollars(54000), 'P', dollars(2400));
    out.put("IRDX8A", second);
  }
  {  // hotel stay while moving house
    QVariantMap m = mainAppendix8A(empNo(17));
    m.insert(QStringLiteral("HOTEL_ACCOMMODATION"), 4200.0);
    m.insert(QStringLiteral("HOTEL_AMT"), 600.0);
    m.insert(QStringLiteral("ID_NOS"), QStringLiteral("E"));
    out.put("IRDX8A", m);
  }
  {  // retrenchment
    QVariantMap m = mainAppendix8A(empNo(21));
    m.insert(QStringLiteral("RETRENCH_APPROVED"), QStringLiteral("Y"));
    // Before the termination on the 30th of the same month.
    m.insert(QStringLiteral("RETRENCH_APPR_DATE"), QDate(2014, 6, 20));
    m.insert(QStringLiteral("CESSATION_PROVISIONS"), QStringLiteral("N"));
    m.insert(QStringLiteral("GRATUITY_REMARK"),
             QStringLiteral("RETRENCHMENT BENEFIT AND LONG SERVICE GRATUITY"));
    m.insert(QStringLiteral("LUMPSUM_DESC1"), QStringLiteral("RETRENCHMENT DUE TO RESTRUCTURING"));
    m.insert(QStringLiteral("LUMPSUM_DESC2"),
             QStringLiteral("ONE MONTH PER YEAR OF SERVICE, AT MOST FIVE MONTHS"));
    out.put("IRDX8A", m);
  }
}

struct Grant {
  const char* section;  // TYPE
  QDate granted, exercised;
  // In the order price paid, market value at the grant, market value at the exercise. In the demo
  // data none is lower than the one before, so the gains worked out from them are not negative.
  Money price, atGrant, atExercise;
  int shares;
  const char* plan = "ESOP";  // SHARE_TYPE
};

// Share options are kept in pages of 13 rows (three per section and a remark row); rows a page
// does not use hold no shares.
void writeSharePage(Output& out, const QString& empNo, const Company& c,
                    const std::vector<Grant>& grants, const QString& remark) {
  // Four sections of three rows and the remark make the 13. Unused places are written too, which
  // is why the loop does not follow the grants.
  for (const char* section : {"A_ESOP", "B_EESOP", "C_CSOP", "D_ERIS"}) {
    // Pointers into the caller's list, which does not change during the call. A section has room
    // for three grants and takes the first three, so callers should not pass more.
    std::vector<const Grant*> mine;
    for (const Grant& g : grants)
      if (QLatin1String(g.section) == QLatin1String(section)) mine.push_back(&g);
    for (size_t i = 0; i < 3; ++i) {
      QVariantMap m = row({{"EMP_NO", empNo},
                           {"YEAR", QStringLiteral("2014")},
                           {"GRPID", 1},
                           {"TYPE", latin(section)},
                           {"RCB_NO", c.uen},
                           {"COMPY_NAME", c.name},
                           {"NUM_SHARE_ACQ", 0.0}});
      if (i < mine.size()) {
        const Grant& g = *mine[i];
        // The gain is divided at the market value on the day of the grant: the discount given then
        // and the rise since. For 1,000 shares at 1.00, 1.50 and 2.25 these are 500 and 750.
        const Money notQualifying = ((g.atGrant - g.price) * g.shares).cutTo(2);
        const Money scheme = ((g.atExercise - g.atGrant) * g.shares).cutTo(2);
        m.insert(QStringLiteral("SHARE_TYPE"), latin(g.plan));
        m.insert(QStringLiteral("DATE_SOG"), g.granted);
        m.insert(QStringLiteral("DATE_ESO"), g.exercised);
        m.insert(QStringLiteral("PRICE_SO"), cash(g.price));
        m.insert(QStringLiteral("MKT_VAL_SOG"), cash(g.atGrant));
        m.insert(QStringLiteral("MKT_VAL_ESO"), cash(g.atExercise));
        m.insert(QStringLiteral("NUM_SHARE_ACQ"), static_cast<double>(g.shares));
        // Section A has one undivided gain: 10,000 shares bought at 1.20 and worth 2.05 give
        // 8,500, entered both as the non-qualifying amount and as the total.
        if (QLatin1String(section) == QLatin1String("A_ESOP")) {
          const Money gain = ((g.atExercise - g.price) * g.shares).cutTo(2);
          m.insert(QStringLiteral("GROSS_NQTE"), cash(gain));
          m.insert(QStringLiteral("GROSS_SOG"), cash(gain));
        } else {
          // The sections B, C and D each keep their gain under the scheme in a column of their
          // own. The texts are wrapped so that their contents are compared and not their
          // addresses.
          const char* schemeColumn = QLatin1String(section) == QLatin1String("B_EESOP")  ? "EESOP"
                                     : QLatin1String(section) == QLatin1String("C_CSOP") ? "CSOP"
                                                                                         : "ERIS";
          m.insert(latin(schemeColumn), cash(scheme));
          m.insert(QStringLiteral("GROSS_NQTE"), cash(notQualifying));
          m.insert(QStringLiteral("GROSS_SOG"), cash((notQualifying + scheme).roundTo(2)));
        }
      }
      out.put("APPD8B", m);
    }
  }
  out.put("APPD8B", row({{"EMP_NO", empNo},
                         {"YEAR", QStringLiteral("2014")},
                         {"GRPID", 1},
                         {"TYPE", QStringLiteral("REM")},
                         {"RCB_NO", c.uen},
                         {"COMPY_NAME", c.name},
                         {"NUM_SHARE_ACQ", 0.0},
                         {"REMARK1", remark}}));
}

// ---- Benefits in kind and share options for every employee ----------------------------------

// An ordinary employee's place of residence, benefits and share options, for companies where
// everyone has them (timing runs of the appendices). The special cases keep their own rows.
void writeBenefitsOf(Output& out, const Person& p, const Company& c, quint32 seed) {
  const QDate yearStart(2014, 1, 1), yearEnd(2014, 12, 31);
  // Cuts the employment to the year 2014. The place of residence and the exercise dates are then
  // drawn inside these days.
  const QDate from = std::max(p.hired, yearStart);
  const QDate to = p.terminated.isValid() ? std::min(p.terminated, yearEnd) : yearEnd;
  if (!p.hired.isValid() || from > to) return;  // not employed in the year
  // A stream used for nothing else, so a company made with these benefits has the same people and
  // the same pay as one made without them.
  Rng rng = streamFor(seed, p.index, kBenefitStream);
  struct Street {
    const char* name;
    int sector;
  };
  static constexpr Street kStreets[] = {
      {"ORCHARD BOULEVARD", 24}, {"NASSIM ROAD", 25},        {"HOLLAND ROAD", 27},
      {"BUKIT TIMAH ROAD", 26},  {"MEYER ROAD", 43},         {"TANJONG RHU ROAD", 43},
      {"RIVER VALLEY ROAD", 23}, {"PASIR PANJANG ROAD", 11}, {"UPPER EAST COAST ROAD", 45},
      {"DUNEARN ROAD", 30}};
  auto place = [&](QVariantMap& m, QDate placeFrom, QDate placeTo) {
    const Street& s = kStreets[rng.below(static_cast<int>(std::size(kStreets)))];
    const int number = rng.between(1, 399);
    // The three texts are kept in variables because residence() takes plain pointers, and the
    // pointers are only good while their byte arrays exist.
    const QByteArray addr1 = QStringLiteral("%1 %2").arg(number).arg(latin(s.name)).toLatin1();
    const QByteArray addr2 = QStringLiteral("#%1-%2")
                                 .arg(rng.between(2, 30), 2, 10, QLatin1Char('0'))
                                 .arg(rng.between(1, 12), 2, 10, QLatin1Char('0'))
                                 .toLatin1();
    const QByteArray postal =
        QStringLiteral("%1%2").arg(s.sector).arg(rng.between(1000, 9999)).toLatin1();
    const int sharers = rng.chance(80) ? 1 : 2;
    // Three in ten pay rent themselves, 1,200 to 6,000 in all, which lowers the taxable value.
    const Money paid = rng.chance(30) ? dollars(rng.between(10, 50) * 120) : Money();
    residence(m, addr1.constData(), addr2.constData(), postal.constData(), placeFrom, placeTo,
              sharers, dollars(rng.between(30, 120) * 600), rng.chance(60) ? 'F' : 'P', paid);
    m.insert(QStringLiteral("PUBLICUTILITIES"), static_cast<double>(rng.between(6, 30) * 100));
    if (rng.chance(60))
      m.insert(QStringLiteral("TEL"), static_cast<double>(rng.between(2, 8) * 60));
  };

  QVariantMap first = mainAppendix8A(p.empNo);
  // One in six moves house in the year, when his months there allow it.
  const bool moves = from.daysTo(to) > 120 && rng.chance(16);
  const QDate moved = moves ? rng.day(from.addDays(60), to.addDays(-60)) : QDate();
  // The first place ends on the day before the move and the second begins on the day itself, so no
  // day is counted twice or left out.
  place(first, from, moves ? moved.addDays(-1) : to);
  if (rng.chance(40)) {
    first.insert(QStringLiteral("HOTEL_ACCOMMODATION"),
                 static_cast<double>(rng.between(10, 60) * 100));
    first.insert(QStringLiteral("HOTEL_AMT"), static_cast<double>(rng.between(0, 5) * 100));
  }
  // A car goes with the occupation of manager, in whatever department; no draw decides it.
  if (p.occupation == QLatin1String("MGR")) {
    first.insert(QStringLiteral("CAR_BENEFIT1"), static_cast<double>(rng.between(60, 180) * 100));
    first.insert(QStringLiteral("BENEFIT_REMARK"), QStringLiteral("COMPANY CAR FOR PRIVATE USE"));
  }
  if (rng.chance(25)) {
    first.insert(QStringLiteral("COST_OF_HOME"), static_cast<double>(rng.between(10, 60) * 100));
    first.insert(QStringLiteral("HOME_PASSAGE_SELF"), 1.0);
    first.insert(QStringLiteral("QHQ_STATUS"), QStringLiteral("N"));
  }
  if (rng.chance(20))
    first.insert(QStringLiteral("EDUCATIOANL_EXPENSE1"),
                 static_cast<double>(rng.between(20, 150) * 100));
  out.put("IRDX8A", first);
  if (moves) {
    QVariantMap second = row({{"EMPCODE", p.empNo},
                              {"YEAR", QStringLiteral("2014")},
                              {"REC_ID", QStringLiteral("P")},
                              {"REC_COUNT_ID", 2},
                              {"OVERWRITE", false}});
    place(second, moved, to);
    out.put("IRDX8A", second);
  }

  // Share options: one to three grants in each of one to four sections, exercised while he was
  // employed; one employee in four has all four sections.
  std::vector<Grant> grants;
  // Drawn once before the loop. When it is true the sections are no longer drawn one by one.
  const bool all = rng.chance(25);
  for (const char* section : {"A_ESOP", "B_EESOP", "C_CSOP", "D_ERIS"}) {
    // A section is taken with a chance of 40 in a hundred. The last condition forces the last
    // section when the three before gave nothing, so everyone has at least one grant.
    if (!all && !rng.chance(40) && !(grants.empty() && section[0] == 'D')) continue;
    // At most three, which is the number of places a section has on the page.
    const int n = rng.between(1, 3);
    for (int i = 0; i < n; ++i) {
      // Each value is built on the one before by adding zero or more, so the market value at the
      // grant is never below the price and the value at the exercise is always above it.
      const Money price = cents(rng.between(50, 500));
      const Money atGrant = price + cents(rng.between(0, 80));
      const Money atExercise = atGrant + cents(rng.between(5, 300));
      grants.push_back({section, rng.day(QDate(2009, 1, 1), QDate(2013, 6, 30)), rng.day(from, to),
                        price, atGrant, atExercise, rng.between(5, 200) * 100,
                        rng.chance(80) ? "ESOP" : "ESOW"});
    }
  }
  writeSharePage(
      out, p.empNo, c, grants,
      rng.chance(50) ? QStringLiteral("OPTIONS UNDER THE DEMO SHARE PLAN 2009") : QString());
}

// ---- Employees and their payroll
// ------------------------------------------------------------------

class EmployeeWriter {
 public:
  // The lists of columns here and the lists of values in write() belong together by position. A
  // column added or moved in one must be added or moved in the other at the same place. Company
  // and payroll are kept by reference and must outlast the writer.
  EmployeeWriter(Output& out, const Company& company, const Payroll& payroll, quint32 seed)
      : m_company(company),
        m_payroll(payroll),
        m_seed(seed),
        m_employee(out, "EMPLOYEE",
                   {"EMP_NO",
                    "EMP_NAME",
                    "EMP_ALIAS",
                    "SURNAME",
                    "COMPANY_CODE",
                    "PAY_GROUP",
                    "PAY_TYPE",
                    "DOB",
                    "AGE",
                    "SEX",
                    "MARITAL_STATUS",
                    "SEX_TITLE",
                    "DEPENDENT_CHILD",
                    "RACE_CODE",
                    "RELIGION_CODE",
                    "NATIONAL_CODE",
                    "NEW_IC",
                    "PASSPORT_NO",
                    "EMP_PASS_AC_NO",
                    "EMP_PASS_ISSUE_DATE",
                    "EMP_PASS_EXPIRY",
                    "E_PASS",
                    "INCOME_TAX_AC_NO",
                    "FUND_AC_NO",
                    "PR_APPROVE_DATE",
                    "HIRED_DATE",
                    "LAST_PAYMENT_DATE",
                    "TERMINATION_DATE",
                    "TERMINATION_STATUS",
                    "REASON_TERMINATE_CODE",
                    "CONFIRM_DUE_DATE",
                    "CONFIRM_ON_DATE",
                    "DEPARTMENT_CODE",
                    "CATEGORY_CODE",
                    "COST_CENTRE_CODE",
                    "BRANCH_CODE",
                    "LOCATION_CODE",
                    "OCCUPATION_CODE",
                    "JOB_GRADE_CODE",
                    "HIDE_WAGE",
                    "IS_SEMI_MTH",
                    "FUND_LEVY",
                    "RFUND_CODE1",
                    "RFUND_CODE2",
                    "EE_VOLNTRY_FUND",
                    "ER_VOLNTRY_FUND",
                    "SOCSO_CLASS",
                    "DAY_WORK_PERWEEK",
                    "HRS_WORK_PERYEAR",
                    "BANK_ID",
                    "BANK_BRANCH_CODE",
                    "ADDR1",
                    "ADDR2",
                    "ADDR3",
                    "POSTAL_CODE",
                    "ADDRO1",
                    "ADDRO2",
                    "ADDRO3",
                    "OPOSTAL_CODE",
                    "EMAIL_AC_NO"}),
        m_bank(out, "EMP_BNK", {"EMP_NO", "BANK_ID", "BANK_BRANCH"}),
        m_career(out, "EMP_PROS",
                 {"EMP_CODE", "PAY_EFFECTIVE_DATE", "CODE", "PROGRESSION_DATE", "COST_CENTRE",
                  "DEPARTMENT", "CATEGORY", "OCCUPATION", "COMPANY", "OLD_SALARY", "INCREMENT_AMT",
                  "NEW_SALARY", "GROSS_WAGE", "PERCENT"}),
        m_vol(out, "EMPVOL", {"EMP_NO", "PERIOD", "EE_VOL", "ER_VOL"}),
        m_misc(out, "EMPMISC", {"EMP_NO", "IR21"}),
        m_pay(out, "P_HTRX",
              {"PERIOD",    "CYCLE",      "EMPCODE",   "PAYDAY",          "COMPANY",
               "BASIC",     "SHIFTAMT",   "OTAMT",     "RESTAMT",         "TOTAL_NPL",
               "CPFEMPEE",  "CPFEMPER",   "CPF_WAGE",  "GROSS_WAGE",      "SDF",
               "FWL",       "ANLV_BAL",   "NETT_WAGE", "TOTAL_ALLOWANCE", "TOTAL_DEDUCTION",
               "TOTAL_CPF", "SICKLV_CUR", "ANLV_CUR"}),
        m_lines(out, "P_DTRXAW", {"PERIOD", "CYCLE", "EMPCODE", "ALLW_DED_CODE", "AMOUNT"}),
        m_ot(out, "P_DTRXOT",
             {"PERIOD", "CYCLE", "EMPCODE", "OTTYPE", "OT_DESC", "OTHRS", "AMOUNT"}),
        m_shift(out, "P_DTRXSF",
                {"PERIOD", "CYCLE", "EMPCODE", "SHIFT_STATUS", "SHIFT_DESC", "SHIFT_NO", "AMOUNT"}),
        m_npl(out, "P_DTRXND", {"PERIOD", "CYCLE", "EMPCODE", "NPL_DAY_TYPE", "FREQUENCY"}),
        m_ytd(out, "YTDEMPL",
              {"EMPCODE",     "PERIOD",         "CYCLE",      "CPFOWWAGE",  "CPFAWWAGE",
               "EMPLOYEECPF", "EMPLOYERCPF",    "OWCPFEMPEE", "OWCPFEMPER", "AWCPFEMPEE",
               "AWCPFEMPER",  "ACTUAL_AW_PAID", "ADJCPFWAGE", "GROSSWAGE",  "OTWAGE",
               "NPLWAGE",     "NPLDAY",         "ABSENTDAY",  "WORKDAY",    "NSPDAILY",
               "NSPRATE",     "BONUSP",         "BONUSPEE",   "BONUSPER"}) {}

  void write(const Person& p) {
    // Holds every department that job() is given. An unknown one would yield an empty cost centre,
    // not an error.
    static const QHash<QString, QString> kCostCentre = {
        {QStringLiteral("MGMT"), QStringLiteral("CC100")},
        {QStringLiteral("ADMIN"), QStringLiteral("CC200")},
        {QStringLiteral("FIN"), QStringLiteral("CC300")},
        {QStringLiteral("HR"), QStringLiteral("CC400")},
        {QStringLiteral("SALES"), QStringLiteral("CC500")},
        {QStringLiteral("OPS"), QStringLiteral("CC600")},
        {QStringLiteral("IT"), QStringLiteral("CC700")}};
    // The bank is the first draw of the pay stream and the payroll goes on with the same stream,
    // so a draw added before the runs would change the person's whole pay.
    Rng pick = streamFor(m_seed, p.index, kPayStream);
    const QString bank = latin(pick.pick({"7171", "7339", "7375"}));
    const double age = (2014 - p.dob.year()) + roundHalfAway(p.dob.month() / 12.0, 2);
    // Three months after the hire. The confirmation itself is entered only when that day lies
    // before March 2015: someone hired on 31/12/2014 is due on 31/03/2015 and has no date of
    // confirmation yet.
    const QDate confirmDue = p.hired.addMonths(3);
    m_employee.put({p.empNo,
                    p.name,
                    p.alias,
                    p.surname,
                    m_company.code,
                    QStringLiteral("STD"),
                    p.payType,
                    day(p.dob),
                    age,
                    QString(p.sex),
                    QString(p.marital),
                    p.title,
                    p.children,
                    p.race,
                    p.religion,
                    p.nationality,
                    p.newIc,
                    p.passport,
                    p.passNo,
                    day(p.passIssue),
                    day(p.passExpiry),
                    p.dob.toString(QStringLiteral("ddMMyyyy")),
                    p.taxNo,
                    p.fundAc,
                    day(p.prApproved),
                    day(p.hired),
                    day(p.lastPaid),
                    day(p.terminated),
                    p.termStatus,
                    p.reason,
                    confirmDue,
                    confirmDue < QDate(2015, 3, 1) ? QVariant(confirmDue) : QVariant(),
                    p.dept,
                    p.categoryCode,
                    kCostCentre.value(p.dept),
                    QStringLiteral("HQ"),
                    QStringLiteral("SG"),
                    p.occupation,
                    jobGradeOf(p.occupation),
                    p.hideWage ? QStringLiteral("T") : QStringLiteral("F"),
                    QStringLiteral("F"),
                    p.fundLevy,
                    p.rfund1,
                    p.rfund2,
                    0.0,
                    p.erVol,
                    p.partTime ? 1.0 : 0.0,
                    5.0,
                    2288.0,
                    bank,
                    QStringLiteral("001"),
                    p.addr1,
                    p.addr2,
                    p.addr3,
                    p.postal,
                    p.oaddr1,
                    p.oaddr2,
                    p.oaddr3,
                    p.opostal,
                    p.email});
    m_bank.put({p.empNo, bank, QStringLiteral("001")});
    for (const Career& c : p.career) {
      // The percentage is based on the old salary: from 4,800 to 5,100 it is 6.25. With an old
      // salary of zero, as after a re-hire, it is set to 0 to avoid the division.
      const Money increment = c.newSalary - c.oldSalary;
      const double percent =
          c.oldSalary.isZero()
              ? 0.0
              : roundHalfAway(increment.toDouble() * 100 / c.oldSalary.toDouble(), 2);
      m_career.put({p.empNo, c.effective, c.code, c.effective, kCostCentre.value(c.department),
                    c.department, p.categoryCode, c.occupation, m_company.code, cash(c.oldSalary),
                    cash(increment), cash(c.newSalary), cash(c.newSalary), percent});
    }
    // Only people with a voluntary share have these rows, one for each month that
    // monthlyVoluntary() listed.
    for (const auto& [period, rate] : p.volByMonth) m_vol.put({p.empNo, period, 0.0, rate});
    if (p.ir21) m_misc.put({p.empNo, QStringLiteral("T")});

    for (const Pay& pay : m_payroll.run(p, pick)) {
      const QString& period = pay.month->period;
      const QString cycle(QLatin1Char(pay.cycle));
      // A set, so each pair of period and cycle is kept once however many employees had that run.
      m_cycles.insert({period, pay.cycle});
      // The CPF wage is written as zero when the run carried no contribution, even if there were
      // wages.
      const bool paidCpf = !pay.ee.isZero() || !pay.er.isZero();
      // The sums take the employee's share and the deductions as negative figures. With a gross of
      // 3,000, shares of -600 and 480 and a deduction of -1, the net pay is 2,399 and the total
      // CPF 480 + 600 = 1,080.
      m_pay.put({period,
                 cycle,
                 p.empNo,
                 pay.payday,
                 m_company.code,
                 cash(pay.basic),
                 cash(pay.shift),
                 cash(pay.ot),
                 0.0,
                 cash(pay.npl),
                 cash(pay.ee),
                 cash(pay.er),
                 cash(paidCpf ? pay.ow + pay.aw : Money()),
                 cash(pay.gross),
                 cash(pay.sdf),
                 cash(pay.levy),
                 0.0,
                 cash(pay.gross + pay.ee + pay.deductions),
                 cash(pay.allowances),
                 cash(pay.deductions),
                 cash(pay.er - pay.ee),
                 pay.sickLeave,
                 pay.annualLeave});
      // Allowances and deductions go into the same table, told apart by the sign of the amount.
      for (const Line& l : pay.lines) m_lines.put({period, cycle, p.empNo, l.code, cash(l.amount)});
      for (const OtLine& o : pay.ots)
        m_ot.put({period, cycle, p.empNo, o.type, o.desc, o.hours, cash(o.amount)});
      for (const ShiftLine& s : pay.shifts)
        m_shift.put({period, cycle, p.empNo, QStringLiteral("NIGHT"), QStringLiteral("NIGHT SHIFT"),
                     s.nights, cash(s.amount)});
      if (pay.nplDays > 0) m_npl.put({period, cycle, p.empNo, QStringLiteral("NPL"), pay.nplDays});
      // The additional wage is written twice with different meanings: in full as CPFAWWAGE and
      // within the year's ceiling as ACTUAL_AW_PAID. The working days stand only on the end-month
      // run, so that adding up a month with a bonus run does not double them.
      m_ytd.put({p.empNo,
                 period,
                 cycle,
                 cash(pay.ow),
                 cash(pay.aw),
                 cash(pay.ee),
                 cash(pay.er),
                 cash(pay.owEe),
                 cash(pay.owEr),
                 cash(pay.awEe),
                 cash(pay.awEr),
                 cash(pay.awPaid),
                 0.0,
                 data::stored(pay.gross),
                 cash(pay.ot),
                 cash(pay.npl),
                 pay.nplDays,
                 0,
                 pay.cycle == 'E' ? pay.month->workDays() : 0,
                 0.0,
                 cash(pay.vol),
                 0.0,
                 0.0,
                 0.0});
    }
  }

  // Names each batch of the class. A new one has to be added here as well, otherwise its last rows
  // would not be sent.
  void finish() {
    for (Batch* b : {&m_employee, &m_bank, &m_career, &m_vol, &m_misc, &m_pay, &m_lines, &m_ot,
                     &m_shift, &m_npl, &m_ytd})
      b->finish();
  }
  qint64 payRows() const { return m_pay.count(); }
  // Pay runs met, for the CYCLE table.
  const std::set<std::pair<QString, char>>& cycles() const { return m_cycles; }

 private:
  const Company& m_company;
  const Payroll& m_payroll;
  quint32 m_seed;
  Batch m_employee, m_bank, m_career, m_vol, m_misc, m_pay, m_lines, m_ot, m_shift, m_npl, m_ytd;
  std::set<std::pair<QString, char>> m_cycles;
};

}  // namespace

// Each return before the commit leaves the transaction uncommitted, and the summary is filled only
// after everything has succeeded.
Status generateDemoCompany(data::Database& db, const DemoOptions& options, DemoSummary* summary) {
  if (!isValidCompanyCode(options.code))
    return fail(QStringLiteral("\"%1\" is not a valid company code.").arg(options.code));
  // A request for fewer people than there are special employees is raised to that number, and one
  // above the maximum is lowered; neither is an error. The summary reports the number used.
  const int employees = std::clamp(options.employees, kDemoSpecialEmployees, kDemoMaxEmployees);
  // Done before the transaction starts, so a refusal has not touched the database.
  if (Status s = checkDemoTarget(db); !s) return s;

  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s;
  Output out(db);
  // The name is cut to 40 characters once here, so all the tables get the same shortened text.
  const Company company{options.code, options.name.left(40), QStringLiteral("200312345K")};
  writeCompany(out, company);
  writeUsers(out);
  writeCodes(out, company);
  writePaySetup(out);
  for (const auto& [table, rate] : compute::standardRates2014())
    out.put(qPrintable(table), rate.toColumns());
  // Checked at this point because the rates just written are about to be read back; after a failed
  // write the tables could be missing or incomplete.
  if (!out.ok()) return out.status();

  // The payroll pays by the rate rows as stored, read back the way the year-end runs read them.
  auto rates = RateTables::load(db);
  if (!rates) return rates.error();
  // Keeps a reference to the loaded rates, which stay in the variable above until the function
  // ends.
  const Payroll payroll(*rates);

  std::vector<Person> specials;
  // The special employees are kept for the appendices further down. The ordinary ones are made,
  // written and dropped one by one, so memory does not grow with the size of the company.
  for (int n = 1; n <= kDemoSpecialEmployees; ++n) specials.push_back(special(n, options.seed));
  qint64 payRows = 0;
  std::set<std::pair<QString, char>> cycles;
  {
    // The writer lives in a block of its own; the count and the cycles are copied out before it
    // ends.
    EmployeeWriter writer(out, company, payroll, options.seed);
    for (const Person& p : specials) writer.write(p);
    // The index goes on where the special employees stop. The loop also ends at the first failure,
    // which saves working out thousands of people whose rows would be skipped.
    for (int i = kDemoSpecialEmployees; i < employees && out.ok(); ++i) {
      const Person p = ordinary(i, options.seed);
      writer.write(p);
      // These rows are sent at once, while the employee's own row may still be waiting in its
      // batch, so they can reach the database first.
      if (options.benefitsForAll) writeBenefitsOf(out, p, company, options.seed);
    }
    writer.finish();
    payRows = writer.payRows();
    cycles = writer.cycles();
  }
  for (const auto& [period, cycle] : cycles) {
    // The February 2015 bonus run carries bonus of 2014.
    const bool late = period == QLatin1String("201502") && cycle == 'B';
    // One row for each run that at least one employee had, in order of the period.
    out.put("CYCLE", row({{"PERIOD", period},
                          {"CYCLE", QString(QLatin1Char(cycle))},
                          {"FLAG", late ? QStringLiteral("L") : QString()}}));
  }
  writeAppendix8A(out, specials);
  // The second and third figures of each grant are market values, so section A gives a gain of
  // 8,500 and section B 500 and 750. The dates of exercise fall in 2014, the year of the page.
  writeSharePage(
      out, specials[0].empNo, company,
      {{"A_ESOP", QDate(2011, 3, 1), QDate(2014, 5, 20), cents(120), cents(125), cents(205), 10000},
       {"B_EESOP", QDate(2012, 6, 1), QDate(2014, 8, 15), cents(100), cents(150), cents(225),
        1000}},
      QStringLiteral("OPTIONS UNDER THE DEMO SHARE PLAN 2011"));
  // Position 16 is employee number 17. At 2.10, 2.40 and 3.35 for 2,000 shares the gain divides
  // into 600 and 1,900.
  writeSharePage(out, specials[16].empNo, company,
                 {{"C_CSOP", QDate(2010, 11, 15), QDate(2014, 11, 20), cents(210), cents(240),
                   cents(335), 2000}},
                 QString());
  // The last look at the status. Failures since the check above, including those from finishing
  // the batches, would otherwise be committed as an incomplete company.
  if (!out.ok()) return out.status();
  if (Status s = tx.commit(); !s) return s;
  // The server plans by statistics it gathers in the background; a company loaded at once
  // would otherwise be read with plans made for empty tables until that has happened.
  if (db.engine() == data::Engine::Postgres) {
    // Runs after the commit and only for tables that belong to a company. If one of these
    // statements fails, the error is returned although the company is already stored, and the
    // summary stays unfilled.
    for (const data::Table& t : data::allTables()) {
      if (t.scope != data::Scope::Company) continue;
      if (Status s = db.execDdl(QStringLiteral("ANALYZE ") + data::Dialect::quote(t.name)); !s)
        return s;
    }
  }
  // The caller may pass no summary. totalRows counts the setup tables and appendices too, payRows
  // only the rows of P_HTRX.
  if (summary) {
    summary->employees = employees;
    summary->payRows = payRows;
    summary->totalRows = out.rows();
  }
  return {};
}

}  // namespace ye
