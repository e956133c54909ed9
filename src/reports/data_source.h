#pragma once
// Where a report's rows come from. The layout reads them once, in order, one at a time, so a
// query streams straight from the database.

#include "base/result.h"
#include "data/database.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace ye::reports {

class DataSource {
 public:
  virtual ~DataSource() = default;
  // Calls onRow for every row in order until it returns false. May be called again (a report
  // laid out anew for another paper reads its rows anew).
  virtual Status forEach(const std::function<bool(const data::Row&)>& onRow) const = 0;
  // The rows from the `first` (from 0), at most `count` of them, for views that show a part of
  // a long run. This reads from the start; sources that can seek do better.
  virtual Status forRange(qsizetype first, qsizetype count,
                          const std::function<bool(const data::Row&)>& onRow) const;
  // How many rows there are. This reads them all; sources that can count do better.
  virtual Result<qsizetype> size() const;
};

// Rows held in memory: computed ones, or small fixed sets.
class RowsSource : public DataSource {
 public:
  explicit RowsSource(data::Rows rows) : m_rows(std::move(rows)) {}
  // Rows of the named columns from plain values.
  static RowsSource fromValues(const QStringList& columns,
                               const std::vector<std::vector<QVariant>>& values);
  Status forEach(const std::function<bool(const data::Row&)>& onRow) const override;
  Status forRange(qsizetype first, qsizetype count,
                  const std::function<bool(const data::Row&)>& onRow) const override;
  Result<qsizetype> size() const override { return static_cast<qsizetype>(m_rows.size()); }
  const data::Rows& rows() const { return m_rows; }

 private:
  data::Rows m_rows;
};

// A selection, run each time the rows are read. The database must outlive the source. A part
// of the rows is read with LIMIT and OFFSET, so the selection must end with an ORDER BY that
// orders every row (a unique key last) and hold no LIMIT of its own.
class QuerySource : public DataSource {
 public:
  QuerySource(const data::Database& db, QString sql, data::Params params = {})
      : m_db(db), m_sql(std::move(sql)), m_params(std::move(params)) {}
  Status forEach(const std::function<bool(const data::Row&)>& onRow) const override;
  Status forRange(qsizetype first, qsizetype count,
                  const std::function<bool(const data::Row&)>& onRow) const override;
  Result<qsizetype> size() const override;

 private:
  const data::Database& m_db;
  QString m_sql;
  data::Params m_params;
};

// Another source's rows, each turned into another row as it is read (a form's texts worked out
// from its data row), with the parts and the count of the source beneath.
class MappedSource : public DataSource {
 public:
  using Map = std::function<data::Row(const data::Row&)>;
  MappedSource(std::shared_ptr<const DataSource> rows, Map map)
      : m_rows(std::move(rows)), m_map(std::move(map)) {}
  Status forEach(const std::function<bool(const data::Row&)>& onRow) const override {
    return m_rows->forEach([&](const data::Row& row) { return onRow(m_map(row)); });
  }
  Status forRange(qsizetype first, qsizetype count,
                  const std::function<bool(const data::Row&)>& onRow) const override {
    return m_rows->forRange(first, count, [&](const data::Row& row) { return onRow(m_map(row)); });
  }
  Result<qsizetype> size() const override { return m_rows->size(); }

 private:
  std::shared_ptr<const DataSource> m_rows;
  Map m_map;
};

}  // namespace ye::reports
