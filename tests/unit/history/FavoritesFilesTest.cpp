// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "history/FavoritesFiles.h"
#include "storage/TableFile.h"

namespace tarnix {
namespace {

TEST(FavoritesTreeFile, WritesOneTabPerLevelAndReadsTabsOrBlanks) {
    const std::vector<FolderLine> tree = {{0, "Favorites"}, {1, "News"}, {2, "Local"}, {1, "Work"}};
    const std::string text = FolderTreeText(tree);
    EXPECT_EQ(text, "Favorites\r\n\tNews\r\n\t\tLocal\r\n\tWork\r\n");
    EXPECT_EQ(ParseFolderTree(text), tree);

    const struct {
        const char* text;
        std::vector<FolderLine> folders;
    } cases[] = {
        // Blanks count like tabs; LF alone ends a line too.
        {"Favorites\n News\n  Local\n\tWork", tree},
        // A jump of several levels hangs right below the folder before.
        {"Favorites\r\n\t\t\tDeep\r\n\tNext\r\n", {{0, "Favorites"}, {1, "Deep"}, {1, "Next"}}},
        // Empty and blank lines are no folders.
        {"Top\r\n\r\n\t \r\n\tA\r\n", {{0, "Top"}, {1, "A"}}},
        // Nothing at all: the top folder alone.
        {"", {{0, "Favorites"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseFolderTree(c.text), c.folders);
    }
}

std::uint32_t U32At(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint8_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24;
}

TEST(FavoritesBaseFile, HeaderOf55BytesAndRecordsOf950WithCutValues) {
    MemTable table(FavoritesFields());
    const std::string longDescr(300, 'd');
    table.AppendValues({"Example", "https://example.com/", longDescr, "1.jpg", "Favorites"});
    table.AppendValues({"Second", "http://b/", "", "", "News"});
    const std::string bytes = TableFileBytes(table);

    ASSERT_EQ(bytes.size(), 55u + 2 * 950u);
    EXPECT_EQ(U32At(bytes, 0), 2u);
    EXPECT_EQ(bytes[4], 5);
    const struct {
        std::size_t size;
        const char name[9];
    } fields[] = {{100, "Name"}, {250, "URL"}, {250, "Descr"}, {250, "Img"}, {100, "ID"}};
    for (std::size_t i = 0; i < 5; ++i) {
        const std::size_t at = 5 + 10 * i;
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1])
                                                             << 8,
                  fields[i].size);
        EXPECT_EQ(bytes.substr(at + 2, 8), std::string(fields[i].name, 8));
    }
    // Record 1: Name at 55, URL at 155, Descr at 405 (cut to 250, no NUL), Img at 655, ID at 905.
    EXPECT_EQ(bytes.substr(55, 8), std::string("Example\0", 8));
    EXPECT_EQ(bytes.substr(155, 21), std::string("https://example.com/\0", 21));
    EXPECT_EQ(bytes.substr(405, 250), std::string(250, 'd'));
    EXPECT_EQ(bytes.substr(655, 6), std::string("1.jpg\0", 6));
    EXPECT_EQ(bytes.substr(905, 10), std::string("Favorites\0", 10));
    EXPECT_EQ(bytes.substr(1005, 7), std::string("Second\0", 7));

    MemTable back;
    LoadTableBytes(back, bytes);
    ASSERT_EQ(back.RecordCount(), 2u);
    EXPECT_EQ(back.Fields().size(), 5u);
    EXPECT_EQ(back.GetAt(0, "Descr"), std::string(250, 'd'));
    EXPECT_EQ(back.GetAt(0, "Img"), "1.jpg");
    EXPECT_EQ(back.GetAt(1, "ID"), "News");
    EXPECT_EQ(TableFileBytes(back), bytes);
}

TEST(FavoritesThumbnails, ImgIsABaseNameInsideTheImagesFolder) {
    const struct {
        const char* img;
        const char* name;
    } cases[] = {
        {"3.jpg", "3.jpg"},
        {"../../.bashrc", ".bashrc"},
        {"/etc/passwd", "passwd"},
        {"C:\\x\\7.jpg", "7.jpg"},
        {"..", ""},
        {"a/..", ""},
        {"", ""},
        {"dir/", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ThumbnailBaseName(c.img), c.name) << c.img;
}

TEST(FavoritesThumbnails, NewNamesSkipThoseInUse) {
    MemTable table(FavoritesFields());
    const auto none = [](const std::string&) { return false; };
    EXPECT_EQ(NextThumbnailName(table, none), "1.jpg");
    // After a deletion the count plus 1 names a thumbnail that still exists.
    table.AppendValues({"a", "u", "", "1.jpg", "F"});
    table.AppendValues({"c", "u", "", "3.jpg", "F"});
    EXPECT_EQ(NextThumbnailName(table, none), "4.jpg");
    // A file left in the folder is not overwritten either.
    const std::set<std::string> files = {"4.jpg", "5.jpg"};
    EXPECT_EQ(NextThumbnailName(table, [&](const std::string& n) { return files.contains(n); }),
              "6.jpg");
    // A bookmark without a picture uses no name.
    table.AppendValues({"d", "u", "", "", "F"});
    EXPECT_EQ(NextThumbnailName(table, none), "4.jpg");
}

}  // namespace
}  // namespace tarnix
