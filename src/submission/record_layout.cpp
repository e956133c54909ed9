/*
 * Turns the values of one record into a single string of the layout's length. The values sit in a
 * vector parallel to the layout's fields: render has the layout checked first, then encodes value
 * i with field i and joins the pieces in order. Setting a value reports nothing by itself; a wrong
 * field number or a value of the wrong kind surfaces only as the error of render.
 */
#include "submission/record_layout.h"

#include "submission/itf_fields.h"

#include <QSet>

namespace ye::submission {

// Walks the fields with `next`, the first position still free: widths 1, 1 and 4 must start at 1,
// 2 and 3 and leave `next` at 7. The first fault found ends the check.
Status Layout::check() const {
  int next = 1;
  QSet<int> numbers;
  for (const FieldSpec& f : fields) {
    if (f.position != next)
      return fail(QStringLiteral("%1: field %2 (%3) starts at %4, not at %5.")
                      .arg(QString::fromLatin1(name))
                      .arg(f.no)
                      .arg(QString::fromLatin1(f.title))
                      .arg(f.position)
                      .arg(next));
    if (f.width <= 0 || numbers.contains(f.no))
      return fail(QStringLiteral("%1: field %2 is declared wrongly.")
                      .arg(QString::fromLatin1(name))
                      .arg(f.no));
    numbers.insert(f.no);
    next += f.width;
  }
  // `next` is one past the last character, so next - 1 is the total width.
  if (next - 1 != length)
    return fail(QStringLiteral("%1: the fields make %2 characters, not %3.")
                    .arg(QString::fromLatin1(name))
                    .arg(next - 1)
                    .arg(length));
  return {};
}

const FieldSpec* Layout::field(int no) const {
  for (const FieldSpec& f : fields)
    if (f.no == no) return &f;
  return nullptr;
}

// Keeps only the address of the layout, which must outlive the record. Each value starts as
// std::monostate, the "not set" case of encode.
Record::Record(const Layout& layout) : m_layout(&layout), m_values(layout.fields.size()) {}

// A later call for the same number replaces the value. An unknown number makes m_values longer
// than the field list, which is how render notices it.
Record& Record::set(int no, FieldValue value) {
  for (size_t i = 0; i < m_layout->fields.size(); ++i) {
    if (m_layout->fields[i].no == no) {
      m_values[i] = std::move(value);
      return *this;
    }
  }
  // An unknown field number is a fault of the writer: render reports it.
  m_values.push_back(FieldValue(QStringLiteral("\x01unknown field %1").arg(no)));
  return *this;
}

namespace {

// A kind of value that the encoding does not take leaves the switch and ends in the error below,
// for instance a QString for a Dollars field or any value for a Blank one.
Result<Fit> encode(const FieldSpec& f, const FieldValue& v) {
  const bool none = std::holds_alternative<std::monostate>(v);
  const QString* s = std::get_if<QString>(&v);
  const Money* m = std::get_if<Money>(&v);
  const QDate* d = std::get_if<QDate>(&v);
  const qint64* n = std::get_if<qint64>(&v);
  switch (f.encoding) {
    case Encoding::Text:
      if (none) return Fit{blank(f.width), false};
      if (s) return text(*s, f.width);
      break;
    case Encoding::Digits:
      if (none) return digits(QString(), f.width);
      if (s) return digits(*s, f.width);
      if (n) return signedDigits(*n, f.width);
      break;
    case Encoding::Dollars:
      if (none) return dollars(Money(), f.width);
      if (m) return dollars(*m, f.width);
      break;
    case Encoding::Cents:
      if (none) return cents(Money(), f.width);
      if (m) return cents(*m, f.width);
      break;
    case Encoding::Date:
      if (none) return Fit{blank(f.width), false};
      if (d) return text(date(*d), f.width);
      if (s) return text(*s, f.width);
      break;
    case Encoding::Blank:
      if (none) return Fit{blank(f.width), false};
      break;
    case Encoding::TextRight:
      if (none) return Fit{blank(f.width), false};
      if (s) return textRight(*s, f.width);
      break;
  }
  return fail(QStringLiteral("field %1 (%2) cannot hold a value of that kind")
                  .arg(f.no)
                  .arg(QString::fromLatin1(f.title)));
}

}  // namespace

Result<QString> Record::render(QStringList* overflows) const {
  if (Status s = m_layout->check(); !s) return s.error();
  // mid(1) drops the \x01 marker; of several unknown numbers the last one set is reported.
  if (m_values.size() != m_layout->fields.size())
    return fail(QStringLiteral("%1: %2").arg(QString::fromLatin1(m_layout->name),
                                             std::get<QString>(m_values.back()).mid(1)));
  QString out;
  out.reserve(m_layout->length);
  for (size_t i = 0; i < m_layout->fields.size(); ++i) {
    const FieldSpec& f = m_layout->fields[i];
    auto fit = encode(f, m_values[i]);
    if (!fit)
      return fail(QStringLiteral("%1: %2").arg(QString::fromLatin1(m_layout->name), fit.message()));
    // A cut value does not fail the record: its shortened text is still written, and only the
    // title tells the caller.
    if (fit->overflow && overflows) *overflows << QString::fromLatin1(f.title);
    out += fit->text;
  }
  if (out.size() != m_layout->length)
    return fail(QStringLiteral("%1: the record has %2 characters, not %3.")
                    .arg(QString::fromLatin1(m_layout->name))
                    .arg(out.size())
                    .arg(m_layout->length));
  return upperAscii(out);
}

}  // namespace ye::submission
