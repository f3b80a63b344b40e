// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/MemTable.h"

namespace tarnix {
namespace {

// Field widths are 32, 3 and 10 characters; values longer than their field are cut to fit.
MemTable Users() { return MemTable({{"Name", 32}, {"Country", 3}, {"Status", 10}}); }

std::vector<std::string> Column(const MemTable& t, const char* field) {
    std::vector<std::string> out;
    for (int i = 0; i < static_cast<int>(t.RecordCount()); ++i) out.push_back(t.GetAt(i, field));
    return out;
}

TEST(MemTableTest, ValuesAreCutToTheFieldWidth) {
    MemTable t = Users();
    // At a width of 3, "12345" is stored as "123".
    t.AppendValues({"bob", "12345", "online"});
    // Set writes to the current row, which the Append just made current; the 18-character text
    // keeps its first 10.
    t.Set("Status", "a very long status");
    EXPECT_EQ(t.Get("Country"), "123");
    EXPECT_EQ(t.Get("Status"), "a very lon");
    EXPECT_EQ(t.Get("NoSuchField"), "");
    // Lookups compare with the stored text exactly, indexed or not: an over-long key
    // must not match a row by its first characters.
    EXPECT_FALSE(t.Locate("Country", "12345"));
    EXPECT_TRUE(t.Locate("Country", "123"));
    t.AddIndex("Status");
    // After AddIndex, the indexed Find refuses the uncut text as well. It returns the row number,
    // or -1 on a miss.
    EXPECT_EQ(t.Find("Status", "a very long status"), -1);
    EXPECT_EQ(t.Find("Status", "a very lon"), 0);
}

TEST(MemTableTest, CursorWalkAndEof) {
    MemTable t = Users();
    // An empty table has RecNo -1 and Eof true, and Next fails.
    EXPECT_EQ(t.RecNo(), -1);
    EXPECT_TRUE(t.Eof());
    EXPECT_FALSE(t.Next());
    t.AppendValues({"a"});
    t.AppendValues({"b"});
    t.AppendValues({"c"});
    EXPECT_EQ(t.RecNo(), 2);  // Append makes the new row current

    std::string seen;
    // Next past the last row turns Eof true, but the cursor stays on the last row, as the Get
    // below shows.
    for (t.First(); !t.Eof(); t.Next()) seen += t.Get("Name");
    EXPECT_EQ(seen, "abc");
    EXPECT_EQ(t.Get("Name"), "c");  // the cursor stays on the last row
    // MoveTo refuses an index equal to the row count. A valid move clears Eof.
    EXPECT_FALSE(t.MoveTo(3));
    EXPECT_TRUE(t.MoveTo(1));
    EXPECT_FALSE(t.Eof());
    EXPECT_EQ(t.Get("Name"), "b");
}

TEST(MemTableTest, DeleteKeepsPositionOrFallsBackToLastRow) {
    MemTable t = Users();
    for (const char* n : {"a", "b", "c"}) t.AppendValues({n});
    t.MoveTo(1);
    // Deleting the middle row keeps RecNo at 1, which is now the former third row "c". Deleting
    // the last row steps back to the new last row, and deleting the only row leaves -1.
    t.Delete();
    EXPECT_EQ(Column(t, "Name"), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(t.Get("Name"), "c");
    t.Delete();
    EXPECT_EQ(t.RecNo(), 0);
    t.Delete();
    EXPECT_TRUE(t.Empty());
    EXPECT_EQ(t.RecNo(), -1);
    t.Delete();  // nothing to delete: no effect
    EXPECT_TRUE(t.Empty());
}

// The index must follow every change of row numbers and values, including the
// first-match rule for duplicates.
TEST(MemTableTest, IndexedAndLinearLocateAgreeThroughChanges) {
    MemTable indexed = Users();
    indexed.AddIndex("Name");
    MemTable linear = Users();
    for (MemTable* t : {&indexed, &linear}) {
        // Both tables get the same five rows, d b a b c, with "1" in Country, and then go through
        // the same changes.
        for (const char* n : {"d", "b", "a", "b", "c"}) t->AppendValues({n, "1"});
        t->MoveTo(1);
        t->Delete();  // first "b" gone; the second one is now row 2
        t->MoveTo(0);
        t->Set("Name", "b");    // "d" renamed: now the first "b"
        t->Sort("Name", true);  // c b b a (stable: renamed row first)
        t->AppendValues({"e"});
    }
    for (MemTable* t : {&indexed, &linear}) {
        // Find must return the first matching row, row 1 and not row 2, in both tables. So the
        // index has to keep the lowest row for each value through the deletes, the rename, the
        // sort and the append.
        EXPECT_EQ(Column(*t, "Name"), (std::vector<std::string>{"c", "b", "b", "a", "e"}));
        EXPECT_EQ(t->Find("Name", "b"), 1);
        EXPECT_EQ(t->Find("Name", "d"), -1);
        EXPECT_EQ(t->Find("Name", "e"), 4);
        EXPECT_TRUE(t->Locate("Name", "a"));
        EXPECT_EQ(t->RecNo(), 3);
        EXPECT_FALSE(t->Locate("Name", "zz"));
        EXPECT_EQ(t->RecNo(), 3);  // unchanged on a miss
        EXPECT_FALSE(t->Locate("NoSuchField", "a"));
    }
}

TEST(MemTableTest, IndexSurvivesManyDeletesAndClear) {
    MemTable t({{"Name", 32}});
    t.AddIndex("Name");
    for (int round = 0; round < 3; ++round) {
        // Each round appends 2000 rows and deletes every even-numbered one through Locate, leaving
        // the 1000 odd ones. u1999 ends up last at row 999, and u1000 was even and is gone.
        // Repeating after Clear shows the index is refilled correctly from empty.
        for (int i = 0; i < 2000; ++i) t.AppendValues({"u" + std::to_string(i)});
        for (int i = 0; i < 2000; i += 2) {
            ASSERT_TRUE(t.Locate("Name", "u" + std::to_string(i)));
            t.Delete();
        }
        EXPECT_EQ(t.RecordCount(), 1000u);
        EXPECT_EQ(t.Find("Name", "u1999"), 999);
        EXPECT_EQ(t.Find("Name", "u1000"), -1);
        t.Clear();
        EXPECT_EQ(t.Find("Name", "u1"), -1);
    }
}

TEST(MemTableTest, SortIsStableByteOrderWithOptionalCaseFolding) {
    struct Case {
        bool descending;
        bool ignoreCase;
        std::vector<std::string> order;
    } cases[] = {
        {false, false, {"B", "a1", "a2", "b", "\xE9"}},
        {true, false, {"\xE9", "b", "a1", "a2", "B"}},
        {false, true, {"a1", "a2", "b", "B", "\xE9"}},
        {true, true, {"\xE9", "b", "B", "a1", "a2"}},
    };
    for (const auto& c : cases) {
        MemTable t({{"Name", 8}, {"Tag", 4}});
        // The rows are b, a 0xE9 byte, a, B, a. The Tag values 1 and 2 mark the two "a" rows, so
        // the results show whether the sort kept them in order.
        for (const char* n : {"b", "\xE9", "a", "B", "a"}) t.AppendValues({n});
        t.SetAt(2, 1, "1");
        t.SetAt(4, 1, "2");
        // The cursor is on the last row before sorting; Sort moves it to row 0.
        t.Last();
        t.Sort("Name", c.descending, c.ignoreCase);
        // By bytes, "B" (0x42) sorts before every lowercase letter and 0xE9 sorts last. With case
        // folding, b and B compare equal and keep their insertion order, b first. Descending order
        // still keeps a1 before a2.
        EXPECT_EQ(t.RecNo(), 0);
        std::vector<std::string> order;
        for (int i = 0; i < 5; ++i) order.push_back(t.GetAt(i, 0) + t.GetAt(i, 1));
        EXPECT_EQ(order, c.order) << c.descending << c.ignoreCase;
    }
}

TEST(MemTableTest, CopiesAreIndependentAndMovedFromIsUsable) {
    MemTable a = Users();
    a.AddIndex("Name");
    a.AppendValues({"x"});
    // The copy gets its own rows and its own index, so renaming a row in the copy leaves the
    // original's index unchanged.
    MemTable b = a;
    b.Set("Name", "y");
    EXPECT_EQ(a.Find("Name", "x"), 0);
    EXPECT_EQ(b.Find("Name", "y"), 0);
    EXPECT_EQ(b.Find("Name", "x"), -1);

    // The moved-to table keeps the row and a working index. The moved-from table is empty and
    // takes new fields.
    MemTable c = std::move(a);
    EXPECT_EQ(c.Find("Name", "x"), 0);
    EXPECT_TRUE(a.Empty());  // NOLINT(bugprone-use-after-move): documented usable state
    a.SetFields({{"K", 1}});
    a.AppendValues({"k"});
    EXPECT_EQ(a.Get("K"), "k");
}

TEST(MemTableTest, SetFieldsDropsRowsAndIndexes) {
    MemTable t = Users();
    t.AddIndex("Name");
    t.AppendValues({"x"});
    // SetFields replaces the field list and drops the rows and indexes, so "Name" is now field 1
    // and the Find below runs without the dropped index.
    t.SetFields({{"N", 4}, {"Name", 24}});
    EXPECT_TRUE(t.Empty());
    EXPECT_EQ(t.FieldIndex("Name"), 1);
    EXPECT_EQ(t.FieldIndex("Country"), -1);
    t.AppendValues({"276", "Germany"});
    EXPECT_EQ(t.Find("Name", "Germany"), 0);
}

}  // namespace
}  // namespace tarnix
