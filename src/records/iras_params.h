#pragma once
// The employer's IRAS parameters of the year (IR8APARA): created with defaults on first use,
// edited field by field, and checked before they are saved.

#include "base/prompter.h"
#include "base/result.h"
#include "data/database.h"

#include <QVariantMap>

namespace ye::records {

namespace param_messages {
inline const QString kInvalidType = QStringLiteral("Invalid Type of Organisation!");
inline const QString kInvalidPayer = QStringLiteral("Invalid Payer ID!");
inline const QString kDirectorDate =
    QStringLiteral("DIRECTOR APPROVAL date must within basis year !");
inline const QString kCutOff =
    QStringLiteral("Please enter cut off period for converted database !");
inline QString bonusDate(int year) {
  return QStringLiteral("Bonus Date must be within year %1").arg(year);
}
inline const QString kIncomeTax =
    QStringLiteral("Are you sure the employees Income Tax Borne By employer ?");
inline const QString kItem5 =
    QStringLiteral("Please ensured Item 5 are filled before proceed! Do you want to proceed?");
inline const QString kSave = QStringLiteral("Save Record ? ");
inline QString include2(int year) {
  return QStringLiteral("IRAS recommended to exclude the BONUS'CPF for Bonus paid in year %1!")
      .arg(year + 1);
}
}  // namespace param_messages

inline const QString kReferenceYear = QStringLiteral("9998");

// The row of the year and the program-wide reference row, as edited.
struct IrasParameters {
  int year = 0;
  QVariantMap row;                // IR8APARA of the year, by column name
  QVariantMap reference;          // IR8APARA "9998"
  bool computeResidence = false;  // PAYPARA.COMPUTE_RESIDENCE

  QString text(const char* column) const;
  bool changedSinceOpen() const { return row != m_saved || computeResidence != m_savedResidence; }

  // The editing rules that tie fields together: unticking the previous year's bonus clears its
  // CPF question, the bonus-paid-next-year question clears its include flag, and choosing the
  // previous year's bonus period moves the bonus start to the month after it.
  void setPaidPreviousYearBonus(bool paid);
  void setBonusPaidNextYear(bool paid);
  void setBonusPeriod(const QString& period);

  // Sets one field from its text, refusing a value the field cannot hold (unknown code, a
  // period outside the year, a date that is not one). The related editing rules apply.
  Status set(const QString& column, const QString& value);

  QVariantMap m_saved;
  bool m_savedResidence = false;
};

// Opens the parameters of the year: creates the reference row and the year's row with their
// defaults when missing, fills empty fields, resets the conversion cut-off, and marks the
// transport / entertainment / other allowances of tax line 6. What opening writes is saved at
// once, in one transaction; with `write` false (a view-only login) it is rolled back, so that
// the parameters are shown as they would be and the database stays as it was.
Result<IrasParameters> openParameters(data::Database& db, int year, bool write = true);

// The tax line 6 allowance codes of the year, which the national-service pay codes take.
Result<QStringList> nationalServiceCodes(const data::Database& db, int year);

enum class CloseResult {
  Stay,        // an error or the user's answer keeps the screen open; nothing was saved
  Closed,      // checked and saved (or nothing to save)
  EndProgram,  // the declaration is incomplete and the user chose to stop
};

// The checks of closing, in order, asking through the prompter; saves when they pass and the
// user agrees. `focus` receives the field to put the cursor on when the result is Stay.
Result<CloseResult> closeParameters(data::Database& db, IrasParameters& params, Prompter& prompter,
                                    QString* focus = nullptr);

}  // namespace ye::records
