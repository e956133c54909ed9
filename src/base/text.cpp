/*
 * Cuts only U+0020 from the end; text of blanks alone becomes empty.
 */
#include "base/text.h"

namespace ye {

QString trimTrailingBlanks(QStringView s) {
  qsizetype end = s.size();
  while (end > 0 && s[end - 1] == u' ') --end;
  return s.first(end).toString();
}

}  // namespace ye
