#pragma once
// Text as the payroll tables keep it.

#include <QString>
#include <QStringView>

namespace ye {

// s without trailing blanks, as stored text is kept and compared; tabs and other white
// space stay.
[[nodiscard]] QString trimTrailingBlanks(QStringView s);

}  // namespace ye
