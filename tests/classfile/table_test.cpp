// The model's compact table: it must behave as the vector it stands in for. Rows are strings long
// enough to live on the heap, so that a row lost, copied twice or freed twice shows up under the
// sanitizers and in the comparisons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classfile/Table.h"

namespace brastok {
namespace {

std::string Row(int i) { return "row number " + std::to_string(i) + " of a table, on the heap"; }

std::vector<std::string> Rows(int from, int to) {
  std::vector<std::string> rows;
  for (int i = from; i < to; ++i) rows.push_back(Row(i));
  return rows;
}

TEST(Table, GrowsShrinksAndRefillsLikeAVector) {
  TTable<std::string> table;
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.begin(), table.end());
  for (int i = 0; i < 100; ++i) table.emplace_back(Row(i));  // several moves to larger blocks
  EXPECT_EQ(table, Rows(0, 100));
  EXPECT_EQ(table.front(), Row(0));
  EXPECT_EQ(table.back(), Row(99));

  table.resize(10);
  EXPECT_EQ(table, Rows(0, 10));
  table.resize(12);
  EXPECT_EQ(table.size(), 12u);
  EXPECT_EQ(table[10], "");
  EXPECT_EQ(table[11], "");

  table.assign(3, Row(7));
  EXPECT_EQ(table, std::vector<std::string>(3, Row(7)));
  table.clear();
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.capacity(), 0u);

  table.reserve(50);
  EXPECT_EQ(table.capacity(), 50u);
  table.push_back(Row(1));
  const std::string kept = Row(2);
  table.push_back(kept);
  EXPECT_EQ(table, Rows(1, 3));
  EXPECT_EQ(table.capacity(), 50u);
}

TEST(Table, CopiesAreIndependentAndMovesLeaveTheSourceEmpty) {
  TTable<std::string> original = Rows(0, 20);
  TTable<std::string> copy = original;
  copy[0] = "changed";
  copy.emplace_back(Row(20));
  EXPECT_EQ(original, Rows(0, 20));
  EXPECT_EQ(copy.size(), 21u);

  TTable<std::string> moved = std::move(copy);
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
  EXPECT_EQ(moved.size(), 21u);

  moved = original;  // copy over a filled table
  EXPECT_EQ(moved, original);
  moved = moved;  // NOLINT: self-assignment keeps the rows
  EXPECT_EQ(moved, original);
  moved = {Row(5), Row(6)};
  EXPECT_EQ(moved, Rows(5, 7));
  moved = std::vector<std::string>{};
  EXPECT_TRUE(moved.empty());

  const std::vector<std::string> back = original;
  EXPECT_EQ(back, Rows(0, 20));
  EXPECT_NE(original, Rows(0, 19));
}

TEST(Table, AtChecksTheRow) {
  TTable<int> table = {1, 2, 3};
  EXPECT_EQ(table.at(2), 3);
  EXPECT_THROW(table.at(3), std::out_of_range);
  EXPECT_THROW(TTable<int>().at(0), std::out_of_range);
}

}  // namespace
}  // namespace brastok
