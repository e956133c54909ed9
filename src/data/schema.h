#pragma once
// The company and workspace tables, declared once as data. DDL for both engines, width
// enforcement on write, CSV typing and migrations all come from these declarations.

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace ye::data {

enum class ColType {
  Text,     // text(n): cut to n on write, trailing blanks removed on read, blank stored as NULL
  Memo,     // variable-length text
  Money,    // dollar amount, double precision in storage, Money in arithmetic
  Real,     // double precision
  Integer,  // 32-bit
  Short,    // 16-bit
  AutoInc,  // 32-bit, assigned on insert; always the table's physical primary key
  Date,     // YYYY-MM-DD
  Time,     // HH:MM:SS
  Logical,  // true/false
  Bytes,    // binary block
};

struct Column {
  std::string_view name;  // upper case, as the tables name it (may hold '/', '%', a leading digit)
  ColType type;
  int width = 0;  // characters, for Text only
  int since = 1;  // schema version that added the column
};

struct Index {
  std::vector<std::string_view> columns;
  bool unique = false;
  int since = 1;  // schema version that added the index
};

enum class Scope {
  Workspace,  // lives beside the company list (MCOMPANY)
  Company,    // one per company database
};

struct Table {
  std::string_view name;
  std::vector<Column> columns;
  std::vector<std::string_view> key;  // unique key (empty: none); key order is the export order
  std::vector<Index> indexes;         // further indexes
  Scope scope = Scope::Company;
  int since = 1;  // schema version that added the table
};

// Every declared table, workspace and company alike.
const std::vector<Table>& allTables();

// The table of that name (case-insensitive), or nullptr.
const Table* findTable(std::string_view name);

// The column of that name in the table (case-insensitive), or nullptr.
const Column* findColumn(const Table& table, std::string_view name);

// The schema version the declarations describe.
int latestSchemaVersion();

}  // namespace ye::data
