// SPDX-License-Identifier: MIT
// The files of the favorites: Favorites/tree.dat (the folder tree as text, one tab per level,
// CR LF), Favorites/base.dat (the bookmark table as a table file) and the thumbnail names of
// Favorites/Images/. Pure: no Qt, nothing throws.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/MemTable.h"

namespace tarnix {

inline constexpr const char* kFavoritesFolder = "Favorites";
inline constexpr const char* kFavoritesTreeFile = "Favorites/tree.dat";
inline constexpr const char* kFavoritesBaseFile = "Favorites/base.dat";
inline constexpr const char* kFavoritesImagesFolder = "Favorites/Images";
inline constexpr const char* kFavoritesTopFolder = "Favorites";

// One folder of the tree in depth-first order; level 0 is the top.
struct FolderLine {
    int level = 0;
    std::string name;

    bool operator==(const FolderLine&) const = default;
};

// Reads tree.dat: each leading tab or blank is one level; a line deeper than one below the
// line before hangs one level below it. Empty lines are skipped; no line at all gives the
// single top folder "Favorites".
std::vector<FolderLine> ParseFolderTree(std::string_view text);
// Writes tree.dat: one tab per level, every line ended by CR LF.
std::string FolderTreeText(const std::vector<FolderLine>& folders);

// The bookmark table: Name 100, URL 250, Descr 250, Img 250, ID 100 (the folder's name).
std::vector<MemField> FavoritesFields();

// The thumbnail file a row's Img names, as a name inside Favorites/Images: its base name
// (after the last '/' or '\'); empty for nothing usable ("", ".", "..").
std::string ThumbnailBaseName(std::string_view img);
// The name of a new thumbnail: N.jpg for the first N from the number of bookmarks plus 1 that
// no row's Img uses and taken (a file of that name exists) does not refuse.
std::string NextThumbnailName(const MemTable& bookmarks,
                              const std::function<bool(const std::string&)>& taken);

}  // namespace tarnix
