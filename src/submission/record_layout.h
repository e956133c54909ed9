#pragma once
// Fixed-length records described as data: each layout lists its fields with their number,
// first position (1-based), width and encoding, as the submission's tables give them. One
// routine renders a record from the values of its fields and checks that every field starts
// where the previous one ended and that the record has the layout's length.

#include "base/money.h"
#include "base/result.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace ye::submission {

enum class Encoding {
  Text,     // QString
  Digits,   // QString of digits, or a whole number (overpunched when negative)
  Dollars,  // Money
  Cents,    // Money
  Date,     // QDate (8 blanks without one), or an 8-character text already in YYYYMMDD
  Blank,    // nothing
  // QString, right-justified with blanks
  TextRight,
};

struct FieldSpec {
  int no;
  int position;  // 1-based
  int width;
  Encoding encoding;
  const char* title;
};

struct Layout {
  const char* name;
  int length;
  std::vector<FieldSpec> fields;

  // Every field starts right after the previous one, the first at 1, the last ends at the
  // record's length, and the numbers are distinct.
  Status check() const;
  const FieldSpec* field(int no) const;
};

using FieldValue = std::variant<std::monostate, QString, Money, QDate, qint64>;

class Record {
 public:
  explicit Record(const Layout& layout);
  // Values of fields not set are empty: blanks, or zeros for amounts and digits.
  Record& set(int no, FieldValue value);
  const Layout& layout() const { return *m_layout; }

  // The record in capitals. The titles of the fields whose value had to be cut to fit go to
  // `overflows`; a value of the wrong kind for its field, or a layout that does not add up,
  // fails.
  Result<QString> render(QStringList* overflows = nullptr) const;

 private:
  const Layout* m_layout;
  std::vector<FieldValue> m_values;  // by index in the layout
};

}  // namespace ye::submission
