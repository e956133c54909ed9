// The records of the IR8A file: every field where the record tables put it.

#include "submission/ir8a_layouts.h"

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::submission;

namespace {

// One row of the expected record table: the field number, its position counted from 1, and its
// width in characters. Rows are matched to the layout's fields by order, so a table must list its
// fields in the same sequence as the layout does.
struct Place {
  int no, position, width;
};

// Compares a layout with its table field by field. The layout's own check() runs first as an
// EXPECT, so a failure there still lets the comparison below show which field moved.
void expectLayout(const Layout& layout, std::initializer_list<Place> places) {
  SCOPED_TRACE(layout.name);
  const Status checked = layout.check();
  EXPECT_TRUE(checked.ok()) << checked.message().toStdString();
  EXPECT_EQ(layout.length, 1200);
  // The sizes must agree before the loop, because the loop walks the table and indexes
  // layout.fields with the same counter. A shorter layout would otherwise be read past its end.
  // ASSERT leaves only this helper, so the caller's test goes on.
  ASSERT_EQ(layout.fields.size(), places.size());
  size_t i = 0;
  for (const Place& p : places) {
    const FieldSpec& f = layout.fields[i++];
    EXPECT_EQ(f.no, p.no);
    EXPECT_EQ(f.position, p.position) << "field " << p.no;
    EXPECT_EQ(f.width, p.width) << "field " << p.no;
  }
}

TEST(Ir8aLayouts, EveryFieldStandsWhereTheRecordTablesPutIt) {
  // Each position is the previous position plus the previous width: field 6 at 10 with width 12
  // puts field 7 at 22. The last field fills the record, 271 + 930 - 1 = 1200.
  expectLayout(kIr8aHeader, {{1, 1, 1},
                             {2, 2, 1},
                             {3, 3, 4},
                             {4, 7, 2},
                             {5, 9, 1},
                             {6, 10, 12},
                             {7, 22, 30},
                             {8, 52, 30},
                             {9, 82, 60},
                             {10, 142, 20},
                             {11, 162, 60},
                             {12, 222, 1},
                             {13, 223, 8},
                             {14, 231, 30},
                             {15, 261, 10},
                             {16, 271, 930}});
  // The fields stand without gaps, so changing one width moves each later position. Fields 50 to
  // 61 are twelve of width 11: 428 + 11 * 11 = 549 for field 61, and 549 + 11 = 560 for field 62.
  // The record closes at 1151 + 50 - 1 = 1200.
  expectLayout(
      kIr8aDetail,
      {{1, 1, 1},     {2, 2, 1},     {3, 3, 12},    {4, 15, 40},   {5, 55, 40},   {6, 95, 1},
       {7, 96, 10},   {8, 106, 32},  {9, 138, 3},   {10, 141, 5},  {11, 146, 6},  {12, 152, 30},
       {13, 182, 30}, {14, 212, 30}, {15, 242, 6},  {16, 248, 3},  {17, 251, 3},  {18, 254, 1},
       {19, 255, 8},  {20, 263, 9},  {21, 272, 8},  {22, 280, 8},  {23, 288, 5},  {24, 293, 5},
       {25, 298, 7},  {26, 305, 5},  {27, 310, 9},  {28, 319, 9},  {29, 328, 9},  {30, 337, 9},
       {31, 346, 9},  {32, 355, 9},  {33, 364, 9},  {34, 373, 9},  {35, 382, 1},  {36, 383, 1},
       {37, 384, 1},  {38, 385, 1},  {39, 386, 1},  {40, 387, 1},  {41, 388, 8},  {42, 396, 1},
       {43, 397, 1},  {44, 398, 1},  {45, 399, 1},  {46, 400, 11}, {47, 411, 8},  {48, 419, 8},
       {49, 427, 1},  {50, 428, 11}, {51, 439, 11}, {52, 450, 11}, {53, 461, 11}, {54, 472, 11},
       {55, 483, 11}, {56, 494, 11}, {57, 505, 11}, {58, 516, 11}, {59, 527, 11}, {60, 538, 11},
       {61, 549, 11}, {62, 560, 7},  {63, 567, 30}, {64, 597, 8},  {65, 605, 8},  {66, 613, 8},
       {67, 621, 8},  {68, 629, 60}, {69, 689, 60}, {70, 749, 1},  {71, 750, 8},  {72, 758, 393},
       {73, 1151, 50}});
  // Fields 3 to 14 are twelve of width 12, so field n stands at 8 + 12 (n - 3), which gives 140
  // for field 14. The last one pads from 152 to 1200.
  expectLayout(kIr8aTrailer, {{1, 1, 1},
                              {2, 2, 6},
                              {3, 8, 12},
                              {4, 20, 12},
                              {5, 32, 12},
                              {6, 44, 12},
                              {7, 56, 12},
                              {8, 68, 12},
                              {9, 80, 12},
                              {10, 92, 12},
                              {11, 104, 12},
                              {12, 116, 12},
                              {13, 128, 12},
                              {14, 140, 12},
                              {15, 152, 1049}});
}

}  // namespace
