#pragma once
// The taxable value of a place of residence the employer provides: the employee's share of the
// annual value for the days he lived there, the furniture on top of it, less what he paid
// himself. The IR8A computation and the Appendix 8A record use this one function, so both give
// the same cent.

#include "base/money.h"

#include <QString>

namespace ye::compute {

struct Residence {
  Money annualValue;      // AV/RENT_EMPLOYER: annual value or rent paid by the employer
  Money daysOccupied;     // NO_OF_DAY
  int sharers = 0;        // NO_OF_EMP_SHARE
  QString furniture;      // FURNITURE_INDICATOR: "F" fully, "P" partly furnished
  Money furnitureRent;    // FURNITURE_RENT: rent of the furniture, when not a share
  Money paidByEmployee;   // AV/RENT_EMPLOYEE (its size counts)
  Money paidByEmployee1;  // AVRENT_EMPLOYEE1
};

struct ResidenceValue {
  Money furniture;  // FURNITURE_VALUE
  Money residence;  // RESIDENCE_VALUE
};

// A shared residence (annual value and sharers above zero) is valued at the annual value for
// the days occupied over the days of the year, divided by the sharers, cut to cents (the
// division comes last, in exact integers); furniture adds half of it (fully furnished) or 40%
// (partly), cut to cents. Otherwise the furniture rent, when positive, is the value. What the
// employee paid, rounded to cents, comes off.
ResidenceValue residenceValue(const Residence& r, int daysOfYear);

}  // namespace ye::compute
