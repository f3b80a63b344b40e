// SPDX-License-Identifier: MIT
#include "history/FavoritesFiles.h"

#include <algorithm>
#include <unordered_set>

#include "storage/FileHelpers.h"

namespace tarnix {

// Each line's level is the count of leading tabs and blanks, and a mix counts both: "\t News" is
// level 2 before clamping. Lines of only whitespace are dropped.
std::vector<FolderLine> ParseFolderTree(std::string_view text) {
    std::vector<FolderLine> folders;
    for (const std::string& line : SplitTextLines(text)) {
        const std::size_t start = line.find_first_not_of("\t ");
        if (start == std::string::npos) continue;
        int level = static_cast<int>(start);
        // A jump of several levels hangs the folder right below the one before it.
        const int deepest = folders.empty() ? 0 : folders.back().level + 1;
        // For example, after "Favorites" at level 0, a line "\t\t\tNews" starts at 3 but deepest
        // is 1, so it becomes level 1. The first folder kept is always level 0, since deepest is 0
        // while the list is empty.
        level = std::min(level, deepest);
        folders.push_back({level, line.substr(start)});
    }
    if (folders.empty()) folders.push_back({0, kFavoritesTopFolder});
    return folders;
}

std::string FolderTreeText(const std::vector<FolderLine>& folders) {
    std::string text;
    for (const FolderLine& f : folders) {
        // A negative level writes no tabs rather than failing.
        text.append(static_cast<std::size_t>(std::max(0, f.level)), '\t');
        text += f.name;
        text += "\r\n";
    }
    return text;
}

std::vector<MemField> FavoritesFields() {
    return {{"Name", 100}, {"URL", 250}, {"Descr", 250}, {"Img", 250}, {"ID", 100}};
}

std::string ThumbnailBaseName(std::string_view img) {
    const std::size_t slash = img.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? img : img.substr(slash + 1));
    if (name == "." || name == "..") return {};
    return name;
}

std::string NextThumbnailName(const MemTable& bookmarks,
                              const std::function<bool(const std::string&)>& taken) {
    std::unordered_set<std::string> used;
    const int img = bookmarks.FieldIndex("Img");
    const int count = static_cast<int>(bookmarks.RecordCount());
    if (img >= 0)
        for (int row = 0; row < count; ++row)
            used.insert(ThumbnailBaseName(bookmarks.GetAt(row, img)));
    // With 3 rows whose Img names include 4.jpg, the search tries 4.jpg, finds it used and returns
    // 5.jpg unless taken refuses that too. At most count names are in used, so only taken can push
    // the search past count + 1 tries.
    for (long long n = count + 1;; ++n) {
        std::string name = std::to_string(n) + ".jpg";
        if (!used.contains(name) && !(taken && taken(name))) return name;
    }
}

}  // namespace tarnix
