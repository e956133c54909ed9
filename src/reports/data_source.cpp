#include "reports/data_source.h"

namespace ye::reports {

RowsSource RowsSource::fromValues(const QStringList& columns,
                                  const std::vector<std::vector<QVariant>>& values) {
  auto shape = std::make_shared<const data::RowShape>(columns);
  data::Rows rows;
  rows.reserve(values.size());
  for (const auto& v : values) {
    std::vector<QVariant> row = v;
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

Status QuerySource::forEach(const std::function<bool(const data::Row&)>& onRow) const {
  return m_db.forEach(m_sql, m_params, onRow);
}

}  // namespace ye::reports
