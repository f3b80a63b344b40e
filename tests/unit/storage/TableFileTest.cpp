// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>

#include "storage/TableFile.h"
#include "unit/storage/TempProgramDir.h"

namespace tarnix {
namespace {

using TableFileTest = testing::TempProgramDir;

// The field widths are 32, 16, 3, 1 and 2, which add up to a 54-byte record on disk.
MemTable Accounts() {
    return MemTable({{"Name", 32}, {"Pass", 16}, {"Country", 3}, {"Sex", 1}, {"Age", 2}});
}

// Four bytes, lowest first, of the two's complement value, as the file header stores its record
// count.
std::string Le32(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
            static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
}

TEST_F(TableFileTest, FullWidthPasswordIsStoredWithoutZeroAndReadsBackComplete) {
    MemTable t = Accounts();
    t.AppendValues({"alice", "0123456789abcdef", "276", "1", "30"});
    t.AppendValues({"bob", "pw", "", "0", ""});
    ASSERT_TRUE(SaveTableFile(t, At("Data/user.dat"), FileAccess::OwnerOnly));

    std::string bytes = Get("Data/user.dat");
    // Layout: a 4-byte record count and a 1-byte field count, then 10 bytes per field (a 2-byte
    // width and an 8-byte name), then the records at fixed widths. That gives 5 + 5 * 10 + 2 * 54
    // = 163 bytes.
    ASSERT_EQ(bytes.size(), 5u + 5 * 10 + 2 * 54);
    EXPECT_EQ(bytes.substr(0, 5), Le32(2) + '\x05');
    // A width of 32 is stored as 0x20 0x00, followed by "Name" padded with zeros to 8 bytes.
    EXPECT_EQ(bytes.substr(5, 10), std::string("\x20\x00Name\0\0\0\0", 10));
    EXPECT_EQ(bytes.substr(15, 10), std::string("\x10\x00Pass\0\0\0\0", 10));
    // The first record starts after the 55-byte header (5 + 5 * 10), and Pass comes after the
    // 32-byte Name.
    const std::size_t firstPass = 55 + 32;
    EXPECT_EQ(bytes.substr(firstPass, 16), "0123456789abcdef");
    EXPECT_EQ(bytes[firstPass + 16], '2');  // Country follows with no zero between

    auto perms = std::filesystem::status(At("Data/user.dat")).permissions();
    // OwnerOnly leaves no group or others permission bits on the file.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);

    // The target table has other fields and two indexes. Loading replaces the fields and keeps
    // only the index whose field still exists, Name, which is rebuilt for the loaded rows.
    MemTable back({{"Other", 5}, {"Name", 1}});
    back.AddIndex("Other");
    back.AddIndex("Name");
    ASSERT_TRUE(LoadTableFile(back, At("Data/user.dat")));
    ASSERT_EQ(back.RecordCount(), 2u);
    EXPECT_EQ(back.FieldIndex("Other"), -1);  // the file's fields replace the table's
    EXPECT_EQ(back.Fields()[1].width, 16u);
    EXPECT_EQ(back.GetAt(0, "Pass"), "0123456789abcdef");
    EXPECT_EQ(back.GetAt(0, "Age"), "30");
    EXPECT_EQ(back.GetAt(1, "Name"), "bob");
    EXPECT_EQ(back.GetAt(1, "Country"), "");
    // Encoding the loaded table again gives exactly the bytes that were saved.
    EXPECT_EQ(TableFileBytes(back), bytes);
    EXPECT_EQ(back.IndexedFields(), std::vector<std::string>{"Name"});
    EXPECT_EQ(back.Find("Name", "bob"), 1);
}

TEST_F(TableFileTest, EmptyTableDeletesTheFileAndMissingFileChangesNothing) {
    MemTable t = Accounts();
    t.AppendValues({"alice", "pw"});
    ASSERT_TRUE(SaveTableFile(t, At("Data/user.dat")));
    ASSERT_TRUE(t.Locate("Name", "alice"));
    t.Delete();
    // Saving a table with no rows removes the file.
    EXPECT_TRUE(SaveTableFile(t, At("Data/user.dat")));
    EXPECT_FALSE(std::filesystem::exists(At("Data/user.dat")));
    EXPECT_TRUE(SaveTableFile(t, At("Data/user.dat")));  // nothing to delete: fine

    MemTable kept = Accounts();
    kept.AppendValues({"x"});
    // Loading a missing file returns false and keeps the rows already there.
    EXPECT_FALSE(LoadTableFile(kept, At("Data/user.dat")));
    EXPECT_EQ(kept.GetAt(0, "Name"), "x");
}

TEST_F(TableFileTest, MergeKeepsTheTablesFieldsAndTheWiderWidthOfEach) {
    // A file from when Pass was 16 wide, with a field the table no longer has.
    MemTable old({{"Name", 32}, {"Pass", 16}, {"Gone", 4}, {"Age", 40}});
    old.AppendValues({"alice", "0123456789abcdef", "zzzz", "30"});
    ASSERT_TRUE(SaveTableFile(old, At("Data/user.dat")));

    MemTable t({{"Name", 32}, {"Pass", 255}, {"Country", 3}, {"Age", 2}});
    t.AddIndex("Name");
    t.AppendValues({"stale"});
    // Merge keeps the table's field list and order, and takes the larger of the table's and the
    // file's width for each field. Values are copied by field name, file-only fields are dropped,
    // the "stale" row is replaced, and the Name index is rebuilt.
    ASSERT_TRUE(MergeTableFile(t, At("Data/user.dat")));
    ASSERT_EQ(t.RecordCount(), 1u);
    ASSERT_EQ(t.Fields().size(), 4u);
    EXPECT_EQ(t.Fields()[1].width, 255u);  // wider in the table
    EXPECT_EQ(t.Fields()[3].width, 40u);   // wider in the file
    EXPECT_EQ(t.GetAt(0, "Pass"), "0123456789abcdef");
    EXPECT_EQ(t.GetAt(0, "Country"), "");
    EXPECT_EQ(t.FieldIndex("Gone"), -1);
    EXPECT_EQ(t.Find("Name", "alice"), 0);

    // Saved again, the file records the new widths and a long value comes back whole.
    const std::string longPassword(100, 'p');
    // Field 1 is Pass, now 255 wide, so all 100 characters fit.
    t.SetAt(0, 1, longPassword);
    ASSERT_TRUE(SaveTableFile(t, At("Data/user.dat")));
    // The second field's width sits at offset 15 (5 + 10) and now holds 255, lowest byte first.
    EXPECT_EQ(Get("Data/user.dat").substr(15, 2), std::string("\xFF\x00", 2));
    MemTable back({{"Name", 32}, {"Pass", 255}, {"Country", 3}, {"Age", 2}});
    ASSERT_TRUE(MergeTableFile(back, At("Data/user.dat")));
    EXPECT_EQ(back.GetAt(0, "Pass"), longPassword);

    MemTable missing({{"Name", 32}});
    missing.AppendValues({"x"});
    // A missing file gives false and leaves the existing row.
    EXPECT_FALSE(MergeTableFile(missing, At("Data/none.dat")));
    EXPECT_EQ(missing.GetAt(0, "Name"), "x");
}

TEST(TableFileBytesTest, LongFieldNamesAreCutToEightBytes) {
    MemTable t({{"FileNameLong", 3}});
    t.AppendValues({"abc"});
    // A name longer than 8 bytes is stored as its first 8 bytes and is read back that way.
    std::string bytes = TableFileBytes(t);
    EXPECT_EQ(bytes.substr(5, 10), std::string("\x03\x00"
                                               "FileName",
                                               10));
    MemTable back;
    LoadTableBytes(back, bytes);
    EXPECT_EQ(back.Fields()[0].name, "FileName");
    EXPECT_EQ(back.GetAt(0, 0), "abc");
}

// Any prefix of a valid file: the records and values wholly inside it are read, a
// record cut short keeps what it holds in full, nothing beyond appears.
TEST(TableFileBytesTest, FileCutAnywhereYieldsWhatCouldBeRead) {
    MemTable t({{"A", 2}, {"B", 3}});
    t.AppendValues({"a1", "b11"});
    t.AppendValues({"a2", "b22"});
    t.AppendValues({"a3", "b33"});
    const std::string full = TableFileBytes(t);
    // The header here is 25 bytes, and each record takes 5 bytes: 2 for A and 3 for B.
    const std::size_t header = 5 + 2 * 10;
    for (std::size_t cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE(cut);
        MemTable back({{"Old", 1}});
        back.AppendValues({"o"});
        LoadTableBytes(back, std::string_view(full).substr(0, cut));
        // A field counts only once all 10 of its bytes have arrived, so a cut at 20 gives 1 field.
        // Even a cut before 5 bytes replaces the "Old" field.
        std::size_t fields = cut < 5 ? 0 : std::min<std::size_t>(2, (cut - 5) / 10);
        ASSERT_EQ(back.Fields().size(), fields);
        std::size_t body = cut > header ? cut - header : 0;
        // A record counts once any of its bytes arrives, but only after the header is complete.
        // (body + 4) / 5 rounds up, so a body of 6 bytes gives 2 records.
        std::size_t records = cut < header ? 0 : std::min<std::size_t>(3, (body + 4) / 5);
        ASSERT_EQ(back.RecordCount(), records);
        for (std::size_t r = 0; r < records; ++r) {
            // A value appears only when all of its bytes are present. With a body of 6, record 1
            // holds one byte of A, so its A reads empty.
            bool aWhole = body >= r * 5 + 2;
            bool bWhole = body >= r * 5 + 5;
            EXPECT_EQ(back.GetAt(int(r), "A"), aWhole ? t.GetAt(int(r), "A") : "");
            EXPECT_EQ(back.GetAt(int(r), "B"), bWhole ? t.GetAt(int(r), "B") : "");
        }
    }
}

TEST(TableFileBytesTest, HostileHeadersStayBounded) {
    // A field 0xFFFF wide named "W", and a zero-width field named "Z".
    const std::string wideField = std::string("\xFF\xFF", 2) + "W" + std::string(7, '\0');
    const std::string zeroField = std::string("\x00\x00", 2) + "Z" + std::string(7, '\0');
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t records;
    } cases[] = {
        {"negative count", Le32(-5) + '\x01' + zeroField, 0},
        {"huge count, two bytes of body",
         Le32(0x7FFFFFFF) + '\x01' + std::string("\x01\x00N\0\0\0\0\0\0", 10) + "xy", 2},
        {"huge count of zero-width records", Le32(0x7FFFFFFF) + '\x01' + zeroField, 65536},
        {"huge count of records with 255 zero-width fields",
         [&] {
             // Declares 255 fields, all of them zero-width.
             std::string b = Le32(0x7FFFFFFF) + '\xFF';
             for (int i = 0; i < 255; ++i) b += zeroField;
             return b;
         }(),
         65536 / 255},
        {"255 fields announced, one present", Le32(3) + '\xFF' + wideField, 0},
        {"widest field cut", Le32(1) + '\x01' + wideField + "abc", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemTable t;
        // A negative count reads nothing, and a huge count with 2 body bytes of a 1-wide field
        // reads 2. Zero-width records stop at 65536, and with 255 fields per record at 65536 / 255
        // = 257. A count whose announced fields are missing reads 0, and a 0xFFFF-wide field cut
        // after 3 bytes still gives 1 record.
        LoadTableBytes(t, c.bytes);
        EXPECT_EQ(t.RecordCount(), c.records);
    }
}

}  // namespace
}  // namespace tarnix
