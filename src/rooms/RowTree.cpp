// SPDX-License-Identifier: MIT
#include "rooms/RowTree.h"

namespace tarnix {

void RowTree::Update(RowLink* row) {
    // Update is called after a node's children change, bottom-up. It recomputes the size and
    // points each child back at the node.
    row->size = 1 + SizeOf(row->left) + SizeOf(row->right);
    if (row->left) row->left->parent = row;
    if (row->right) row->right->parent = row;
}

RowLink* RowTree::At(int place) const {
    // The walk descends by subtree sizes. With a left subtree of 3 and place 5, the row is place 1
    // of the right subtree.
    if (place < 0 || place >= Size()) return nullptr;
    RowLink* row = root_;
    for (;;) {
        const int left = SizeOf(row->left);
        if (place < left) {
            row = row->left;
        } else if (place == left) {
            return row;
        } else {
            place -= left + 1;
            row = row->right;
        }
    }
}

int RowTree::PlaceOf(const RowLink* row) {
    if (!Linked(row)) return -1;
    int place = SizeOf(row->left);
    // On each step up from a right child, the parent and its left subtree precede the row.
    for (const RowLink* up = row->parent; up; row = up, up = up->parent) {
        if (up->right == row) place += SizeOf(up->left) + 1;
    }
    return place;
}

// Split puts the first count rows in first and the others in rest. Each subtree it returns has its
// parent cleared before Update runs.
void RowTree::Split(RowLink* tree, int count, RowLink*& first, RowLink*& rest) {
    if (!tree) {
        first = rest = nullptr;
        return;
    }
    tree->parent = nullptr;
    if (SizeOf(tree->left) < count) {
        Split(tree->right, count - SizeOf(tree->left) - 1, tree->right, rest);
        first = tree;
    } else {
        Split(tree->left, count, first, tree->left);
        rest = tree;
    }
    Update(tree);
}

RowLink* RowTree::Merge(RowLink* first, RowLink* rest) {
    if (!first) return rest;
    if (!rest) return first;
    // The root of a merge is the side with the higher priority, while the row order stays first
    // then rest. This heap order is what keeps the tree shallow.
    if (first->priority > rest->priority) {
        first->right = Merge(first->right, rest);
        Update(first);
        return first;
    }
    rest->left = Merge(first, rest->left);
    Update(rest);
    return rest;
}

void RowTree::Insert(RowLink* row, int place) {
    // xorshift: priorities only need to look random for the tree to stay shallow.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    row->priority = seed_;
    row->left = row->right = row->parent = nullptr;
    row->size = 1;
    RowLink *first = nullptr, *rest = nullptr;
    Split(root_, place, first, rest);
    // Merging first, then row, then rest puts the row at index place, so place equal to Size()
    // appends.
    root_ = Merge(Merge(first, row), rest);
    root_->parent = nullptr;
}

void RowTree::Erase(RowLink* row) {
    RowLink* parent = row->parent;
    RowLink* joined = Merge(row->left, row->right);
    if (joined) joined->parent = parent;
    if (!parent) {
        root_ = joined;
    } else {
        (parent->left == row ? parent->left : parent->right) = joined;
        // Erase does not rebalance: the merged children take the row's slot, and each ancestor
        // loses one from its size.
        for (RowLink* up = parent; up; up = up->parent) up->size -= 1;
    }
    row->left = row->right = row->parent = nullptr;
    row->size = 0;
}

}  // namespace tarnix
