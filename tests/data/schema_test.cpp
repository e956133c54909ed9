// The table declarations themselves.

#include "data/schema.h"

#include <QString>

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace ye::data;

namespace {

TEST(Schema, EveryUserIdHoldsAWholeLoginId) {
  // Two users whose IDs share their first eight characters must never share working rows.
  int seen = 0;
  for (const Table& t : allTables())
    for (const Column& c : t.columns)
      if (c.name == "USERID" && t.name != "EMAILPROFILE") {  // the mail login, not a user of ours
        ++seen;
        EXPECT_EQ(c.type, ColType::Text) << t.name;
        EXPECT_EQ(c.width, 12) << t.name;
      }
  EXPECT_GE(seen, 4);  // EMPSERV, IR8AR, ERRORLOG, E_IRAS at least
}

TEST(Schema, DeclarationsAreConsistent) {
  std::set<std::string> tables;
  for (const Table& t : allTables()) {
    EXPECT_TRUE(tables.insert(std::string(t.name)).second) << "table twice: " << t.name;
    std::set<std::string> columns;
    int autoInc = 0;
    for (const Column& c : t.columns) {
      EXPECT_TRUE(columns.insert(std::string(c.name)).second) << t.name << "." << c.name;
      if (c.type == ColType::Text) {
        EXPECT_GT(c.width, 0) << t.name << "." << c.name;
      }
      autoInc += c.type == ColType::AutoInc;
    }
    EXPECT_LE(autoInc, 1) << t.name;
    for (auto k : t.key) EXPECT_TRUE(columns.count(std::string(k))) << t.name << " key " << k;
    for (const Index& ix : t.indexes)
      for (auto k : ix.columns)
        EXPECT_TRUE(columns.count(std::string(k))) << t.name << " index " << k;
  }
  EXPECT_NE(findTable("irdx8a"), nullptr);
  EXPECT_NE(findColumn(*findTable("IRDX8A"), "av/rent_employer"), nullptr);
  EXPECT_EQ(findTable("NO_SUCH_TABLE"), nullptr);
}

}  // namespace
