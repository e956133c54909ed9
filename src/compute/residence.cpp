/*
 * Works out one residence value in exact integers, multiplying in 128 bits and dividing last, then
 * nets off what the employee paid.
 */
#include "compute/residence.h"

namespace ye::compute {

namespace {

__extension__ typedef __int128 Wide;

// a × b ÷ c in 1/10000 units, a and b in units, cut towards zero to cents.
Money cutToCents(Wide numerator, Wide denominator) {
  const Wide units = numerator / denominator;
  return Money::fromUnits(static_cast<std::int64_t>(units)).cutTo(2);
}

}  // namespace

ResidenceValue residenceValue(const Residence& r, int daysOfYear) {
  Money furniture, total;
  if (r.annualValue > Money() && r.sharers > 0 && daysOfYear > 0) {
    // Multiplying two amounts in units scales twice; kUnitsPerDollar takes one factor out.
    // 12,000.00 for 100 of 365 days and 2 sharers gives 1,643.83; full furnishing adds 821.91, cut
    // from 821.915.
    const Money share = cutToCents(Wide(r.annualValue.units()) * r.daysOccupied.units(),
                                   Wide(Money::kUnitsPerDollar) * daysOfYear * r.sharers);
    if (r.furniture == QLatin1String("F"))
      furniture = cutToCents(Wide(share.units()) * 5, 10);
    else if (r.furniture == QLatin1String("P"))
      furniture = cutToCents(Wide(share.units()) * 4, 10);
    total = share + furniture;
  } else if (r.furnitureRent > Money()) {
    total = r.furnitureRent;
  }
  total = total.cutTo(2);
  const Money paid = (r.paidByEmployee.abs() + r.paidByEmployee1).roundTo(2);
  return {furniture.roundTo(2), (total - paid).roundTo(2)};
}

}  // namespace ye::compute
