// SPDX-License-Identifier: MIT
// A sequence of rows that finds the row at a place, and the place of a row, and inserts or
// removes a row anywhere, each in logarithmic time: a member list keeps its display order
// in it, so moving a row to the end of a large room costs about what it costs in a small one.
//
// Intrusive: a row derives from RowLink and stays owned by the caller; the tree only links
// it. A balanced tree by random priorities (a treap) whose nodes count their subtree, so
// places are never stored and nothing is renumbered.
#pragma once

#include <cstdint>

namespace tarnix {

struct RowLink {
    RowLink* left = nullptr;
    RowLink* right = nullptr;
    RowLink* parent = nullptr;
    std::uint32_t priority = 0;
    int size = 0;  // rows in this subtree; 0 while not in a tree
};

class RowTree {
public:
    int Size() const { return SizeOf(root_); }
    static bool Linked(const RowLink* row) { return row->size > 0; }

    // nullptr when out of range.
    RowLink* At(int place) const;
    // Place of a linked row; -1 when not linked.
    static int PlaceOf(const RowLink* row);
    // Links the row so that it ends at `place` (0 ... Size()).
    void Insert(RowLink* row, int place);
    // Unlinks a linked row.
    void Erase(RowLink* row);
    // Unlinks every row (the rows themselves may already be gone).
    void Clear() { root_ = nullptr; }

private:
    static int SizeOf(const RowLink* row) { return row ? row->size : 0; }
    static void Update(RowLink* row);
    // Splits `tree` into its first `count` rows and the rest.
    static void Split(RowLink* tree, int count, RowLink*& first, RowLink*& rest);
    static RowLink* Merge(RowLink* first, RowLink* rest);

    RowLink* root_ = nullptr;
    std::uint32_t seed_ = 0x9e3779b9u;  // fixed, so a list builds the same shape every run
};

}  // namespace tarnix
