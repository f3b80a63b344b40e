// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "rooms/RowTree.h"

namespace tarnix {
namespace {

// Rows derive from RowLink, which lets PlaceOf and Linked answer from the row pointer alone. id
// only tells rows apart.
struct Row : RowLink {
    int id = 0;
};

// After every step the tree must agree with a plain vector doing the same: the row at each
// place, and each row's place back.
void ExpectSame(const RowTree& tree, const std::vector<Row*>& order, const std::vector<Row>& rows) {
    ASSERT_EQ(tree.Size(), static_cast<int>(order.size()));
    for (int place = 0; place < tree.Size(); ++place) {
        ASSERT_EQ(tree.At(place), order[static_cast<std::size_t>(place)]) << place;
        ASSERT_EQ(RowTree::PlaceOf(order[static_cast<std::size_t>(place)]), place);
    }
    // Places outside 0..Size()-1 give nullptr rather than failing.
    EXPECT_EQ(tree.At(-1), nullptr);
    EXPECT_EQ(tree.At(tree.Size()), nullptr);
    for (const Row& row : rows) {
        const bool listed = std::find(order.begin(), order.end(), &row) != order.end();
        EXPECT_EQ(RowTree::Linked(&row), listed);
        if (!listed) {
            // An unlinked row reports place -1.
            EXPECT_EQ(RowTree::PlaceOf(&row), -1);
        }
    }
}

TEST(RowTreeTest, InsertsErasesAndMovesLikeAVector) {
    std::vector<Row> rows(300);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        rows[static_cast<std::size_t>(i)].id = i;
    RowTree tree;
    std::vector<Row*> order;
    // The fixed seed 7 makes every run take the same 3000 steps, so a failure repeats.
    std::mt19937 random(7);
    // pick returns 0..bound-1, so pick(size + 1) can choose the end place too.
    const auto pick = [&](int bound) {
        return static_cast<int>(random() % static_cast<unsigned>(bound));
    };

    for (int step = 0; step < 3000; ++step) {
        Row& row = rows[static_cast<std::size_t>(pick(static_cast<int>(rows.size())))];
        const auto at = std::find(order.begin(), order.end(), &row);
        if (at == order.end()) {
            // Front, end and anywhere between.
            const int kind = pick(3);
            const int size = static_cast<int>(order.size());
            const int place = kind == 0 ? 0 : kind == 1 ? size : pick(size + 1);
            tree.Insert(&row, place);
            order.insert(order.begin() + place, &row);
        } else {
            tree.Erase(&row);
            order.erase(at);
            // Erasing and then reinserting at once acts as a move, often to the end.
            if (pick(2) == 0) {  // a move: back in at once, often at the end
                const int size = static_cast<int>(order.size());
                const int place = pick(2) == 0 ? size : pick(size + 1);
                tree.Insert(&row, place);
                order.insert(order.begin() + place, &row);
            }
        }
        // The full O(n) comparison runs only every 97 steps, plus once at the end, which keeps the
        // run short while still catching drift mid-way.
        if (step % 97 == 0) ExpectSame(tree, order, rows);
    }
    ExpectSame(tree, order, rows);

    // After Clear the size is 0 and place 0 reads nullptr.
    tree.Clear();
    EXPECT_EQ(tree.Size(), 0);
    EXPECT_EQ(tree.At(0), nullptr);
}

}  // namespace
}  // namespace tarnix
