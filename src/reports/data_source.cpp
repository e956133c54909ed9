/*
 * Implements reading in order, reading a part and counting for the row sources. The DataSource
 * defaults build the last two on forEach, while RowsSource indexes its vector and QuerySource
 * leaves the work to the database. A callback that returns false ends the reading early, which
 * still counts as success.
 */
#include "reports/data_source.h"

#include <algorithm>

namespace ye::reports {

Status DataSource::forRange(qsizetype first, qsizetype count,
                            const std::function<bool(const data::Row&)>& onRow) const {
  qsizetype index = 0;
  return forEach([&](const data::Row& row) {
    // With first 2 and count 3, rows 0 and 1 are skipped, 2 to 4 are passed on, and the arrival of
    // row 5 ends the reading.
    if (index >= first + count) return false;
    return index++ < first || onRow(row);
  });
}

Result<qsizetype> DataSource::size() const {
  qsizetype n = 0;
  if (Status s = forEach([&](const data::Row&) { return ++n, true; }); !s) return s.error();
  return n;
}

RowsSource RowsSource::fromValues(const QStringList& columns,
                                  const std::vector<std::vector<QVariant>>& values) {
  auto shape = std::make_shared<const data::RowShape>(columns);
  data::Rows rows;
  rows.reserve(values.size());
  for (const auto& v : values) {
    std::vector<QVariant> row = v;
    // Short rows are filled with null values and long ones cut, so every row fits the shared
    // shape.
    row.resize(static_cast<size_t>(columns.size()));
    rows.emplace_back(shape, std::move(row));
  }
  return RowsSource(std::move(rows));
}

Status RowsSource::forEach(const std::function<bool(const data::Row&)>& onRow) const {
  for (const data::Row& r : m_rows)
    if (!onRow(r)) break;
  return {};
}

Status RowsSource::forRange(qsizetype first, qsizetype count,
                            const std::function<bool(const data::Row&)>& onRow) const {
  const auto total = static_cast<qsizetype>(m_rows.size());
  for (qsizetype i = std::max<qsizetype>(first, 0); i < std::min(total, first + count); ++i)
    if (!onRow(m_rows[static_cast<size_t>(i)])) break;
  return {};
}

Status QuerySource::forEach(const std::function<bool(const data::Row&)>& onRow) const {
  return m_db.forEach(m_sql, m_params, onRow);
}

Status QuerySource::forRange(qsizetype first, qsizetype count,
                             const std::function<bool(const data::Row&)>& onRow) const {
  if (count <= 0) return {};
  // The numbers are put into the literal before it is joined to m_sql, so a "%" in the selection
  // is not taken for a placeholder.
  return m_db.forEach(
      m_sql + QStringLiteral(" LIMIT %1 OFFSET %2").arg(count).arg(std::max<qsizetype>(first, 0)),
      m_params, onRow);
}

Result<qsizetype> QuerySource::size() const {
  auto row = m_db.selectOne(
      QStringLiteral("SELECT COUNT(*) AS N FROM (") + m_sql + QStringLiteral(") COUNTED"),
      m_params);
  if (!row) return row.error();
  return *row ? static_cast<qsizetype>((*row)->value(u"N").toLongLong()) : 0;
}

}  // namespace ye::reports
