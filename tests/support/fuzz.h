#pragma once
// Seeded mutations of good input files for the fuzz tests of the readers and imports.

#include <QByteArray>
#include <QRandomGenerator>

#include <vector>

namespace ye::test {

// One to four edits: a byte changed, inserted or removed, a run of bytes doubled, or (when
// `pieces` are given) a piece of another input put in. The bytes picked lean towards the ones
// a reader must be careful with: separators, quotes, line ends, control and non-ASCII bytes,
// and the characters of numbers and dates.
inline QByteArray mutate(QByteArray bytes, QRandomGenerator& rng,
                         const std::vector<QByteArray>& pieces = {}) {
  static const char kInteresting[] = {',',    '"', '\n', '\r', '\0', '\x01', '\xff', '\x80',
                                      '\xc3', '/', '.',  '-',  '9',  ' ',    '\t',   'e'};
  const int edits = 1 + rng.bounded(4);
  const int kinds = pieces.empty() ? 4 : 5;
  for (int i = 0; i < edits; ++i) {
    const int at = bytes.isEmpty() ? 0 : rng.bounded(static_cast<int>(bytes.size()));
    const char pick = rng.bounded(2) ? kInteresting[rng.bounded(int(sizeof kInteresting))]
                                     : static_cast<char>(rng.bounded(256));
    switch (rng.bounded(kinds)) {
      case 0:
        if (!bytes.isEmpty()) bytes[at] = pick;
        break;
      case 1:
        bytes.insert(at, pick);
        break;
      case 2:
        if (!bytes.isEmpty()) bytes.remove(at, 1 + rng.bounded(3));
        break;
      case 3:
        bytes.insert(at, bytes.mid(at, rng.bounded(40)));
        break;
      default: {
        const QByteArray& other =
            pieces[static_cast<size_t>(rng.bounded(static_cast<int>(pieces.size())))];
        bytes.insert(at, other.mid(rng.bounded(20), rng.bounded(30)));
        break;
      }
    }
  }
  return bytes;
}

}  // namespace ye::test
