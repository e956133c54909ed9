#pragma once
// Where a report's rows come from. The layout reads them once, in order, one at a time, so a
// query streams straight from the database.

#include "base/result.h"
#include "data/database.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace ye::reports {

class DataSource {
 public:
  virtual ~DataSource() = default;
  // Calls onRow for every row in order until it returns false. May be called again (a report
  // laid out anew for another paper reads its rows anew).
  virtual Status forEach(const std::function<bool(const data::Row&)>& onRow) const = 0;
};

// Rows held in memory: computed ones, or small fixed sets.
class RowsSource : public DataSource {
 public:
  explicit RowsSource(data::Rows rows) : m_rows(std::move(rows)) {}
  // Rows of the named columns from plain values.
  static RowsSource fromValues(const QStringList& columns,
                               const std::vector<std::vector<QVariant>>& values);
  Status forEach(const std::function<bool(const data::Row&)>& onRow) const override;
  const data::Rows& rows() const { return m_rows; }

 private:
  data::Rows m_rows;
};

// A selection, run each time the rows are read. The database must outlive the source.
class QuerySource : public DataSource {
 public:
  QuerySource(const data::Database& db, QString sql, data::Params params = {})
      : m_db(db), m_sql(std::move(sql)), m_params(std::move(params)) {}
  Status forEach(const std::function<bool(const data::Row&)>& onRow) const override;

 private:
  const data::Database& m_db;
  QString m_sql;
  data::Params m_params;
};

}  // namespace ye::reports
