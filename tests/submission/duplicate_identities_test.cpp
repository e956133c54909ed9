// Employees of the files that share an identity number, compared as the files write it.

#include "submission/duplicate_identities.h"
#include "writer_test_support.h"

using namespace ye;
using namespace ye::submission;
using namespace ye::test;

namespace {

class DuplicateIdentities : public WriterTest {};

TEST_P(DuplicateIdentities, EmployeesOfTheFilesWithOneNumberAreNamedTogether) {
  struct Case {
    const char* no;
    QVariantMap values;
    bool inFiles = true;
  };
  const Case cases[] = {
      // One NRIC three times, once with the blanks and "/" the files leave out.
      {"E01", {{q("NEW_IC"), q("S1234567D")}}},
      {"E02", {{q("NEW_IC"), q("S1234/567D ")}}},
      {"E05", {{q("NEW_IC"), q("S1234567D")}, {q("INCOME_TAX_AC_NO"), q("F0000001A")}}},
      // A FIN in small letters is written in capitals.
      {"E03", {{q("INCOME_TAX_AC_NO"), q("f7654321x")}}},
      {"E04", {{q("INCOME_TAX_AC_NO"), q("F7654321X")}}},
      // The FIN is the tax reference but the NRIC is what the files write: no match.
      {"E06", {{q("NEW_IC"), q("T7777777A")}, {q("INCOME_TAX_AC_NO"), q("F1111111A")}}},
      {"E07", {{q("INCOME_TAX_AC_NO"), q("F1111111B")}}},
      // No identity at all is no identity shared.
      {"E08", {}},
      {"E09", {}},
      // Not in the files: no IR8A row of the user.
      {"E10", {{q("NEW_IC"), q("T7777777A")}}, false},
  };
  for (const Case& c : cases) {
    employee(q(c.no), c.values);
    if (c.inFiles) ir8a(q(c.no));
  }
  auto found = duplicateIdentities(db, context);
  ASSERT_TRUE(found.ok()) << found.message().toStdString();
  EXPECT_EQ(
      *found,
      (QStringList{duplicate_messages::sameIdentity({q("E01"), q("E02"), q("E05")}, q("S1234567D")),
                   duplicate_messages::sameIdentity({q("E03"), q("E04")}, q("F7654321X"))}));
  EXPECT_EQ(
      duplicate_messages::sameIdentity({q("E01"), q("E02"), q("E05")}, q("S1234567D")).left(43),
      q("Employees E01, E02 and E05 have the same id"));
}

INSTANTIATE_TEST_SUITE_P(Engines, DuplicateIdentities, testing::ValuesIn(engines()), engineName);

}  // namespace
