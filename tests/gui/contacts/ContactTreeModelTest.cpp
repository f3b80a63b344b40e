// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "contacts/ContactTreeModel.h"

namespace tarnix {
namespace {

using Group = ContactTreeModel::Group;

// Walks the child rows under the group's header index in row order and collects each one's
// NicknameRole text, so tests can compare a whole group's order with one list.
QStringList Nicknames(const ContactTreeModel& model, Group group) {
    QStringList out;
    const QModelIndex parent = model.GroupIndex(group);
    for (int i = 0; i < model.rowCount(parent); ++i) {
        out << model.index(i, 0, parent).data(ContactTreeModel::NicknameRole).toString();
    }
    return out;
}

class ContactTreeModelTest : public ::testing::Test {
protected:
    // Declared before the tester on purpose: members are built in declaration order, so the model
    // exists when the tester takes its address. They are destroyed in reverse, so the tester goes
    // first.
    ContactTreeModel model;
    // Fails the test on any inconsistent signal or index the model produces.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// AddUserRow takes the group kind, a field list with the nickname first and the user id second,
// the in-contact-list mark, and the colour as text. The online group's kind is "AIM" and the
// offline group's is "PIM".
TEST_F(ContactTreeModelTest, TwoGroupsWithCaptionsAndCounts) {
    model.CreateGroupRows("Online", "Contacts");
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.GroupIndex(Group::Online).data(ContactTreeModel::KindRole), "AIM");
    EXPECT_EQ(model.GroupIndex(Group::Offline).data(ContactTreeModel::KindRole), "PIM");
    EXPECT_TRUE(model.AddUserRow("AIM", {"me", "1", "", "0"}, "1", ""));
    EXPECT_TRUE(model.AddUserRow("AIM", {"bob", "2", "", "0"}, "0", "255"));
    EXPECT_TRUE(model.AddUserRow("PIM", {"ann", "3", "", ""}, "1", "255"));
    // The header caption is the count, two spaces, the caption and a trailing space: "me" and
    // "bob" make 2 online rows, giving "2  Online ".
    EXPECT_EQ(model.GroupIndex(Group::Online).data().toString(), "2  Online ");
    EXPECT_EQ(model.GroupIndex(Group::Offline).data().toString(), "1  Contacts ");
    EXPECT_EQ(model.UserCount(Group::Online), 2);

    const ContactRow* bob = model.FindUser("AIM", "bob");
    ASSERT_NE(bob, nullptr);
    // A user row's kind is its group's kind with "U" appended, as the "PIMU" check below shows for
    // the offline group.
    EXPECT_EQ(bob->kind, "AIMU");
    EXPECT_EQ(bob->color, 255u);
    EXPECT_EQ(bob->userId, "2");
    // Colour is only taken for the online group.
    EXPECT_EQ(model.FindUser("PIM", "ann")->color, 0u);
    EXPECT_EQ(model.FindUser("PIM", "ann")->kind, "PIMU");
}

// This overload passes the nickname alone. Expected rejections are an unknown group kind, an empty
// nickname, and a nickname already in the same group, even when the mark differs.
TEST_F(ContactTreeModelTest, RejectsUnknownGroupEmptyNameAndDuplicates) {
    EXPECT_FALSE(model.AddUserRow("XYZ", "bob", "0", ""));
    EXPECT_FALSE(model.AddUserRow("AIM", "", "0", ""));
    EXPECT_TRUE(model.AddUserRow("AIM", "bob", "0", ""));
    EXPECT_FALSE(model.AddUserRow("AIM", "bob", "1", ""));
    // The same nickname may sit in the other group (dispatcher moves it afterwards).
    EXPECT_TRUE(model.AddUserRow("PIM", "bob", "1", ""));
    EXPECT_FALSE(model.RemoveUserRow("AIM", "nobody"));
    // "PIMU" is a row kind, not a group kind, so no group matches and nothing is removed.
    EXPECT_FALSE(model.RemoveUserRow("PIMU", "bob"));
    // Only the first "AIM"/"bob" was accepted, so the online group holds exactly one row.
    EXPECT_EQ(model.UserCount(Group::Online), 1);
}

// Mirrors the dispatcher's order: add the online row first, then remove the offline one, so the
// contact is never missing from both groups.
TEST_F(ContactTreeModelTest, ContactMovesBetweenGroupsLikeThePresenceCommands) {
    // CLOffLine: offline contact row; OnLine later moves it to online unmarked; CLOnLine marks it.
    model.AddUserRow("PIM", {"ann", "7", "", ""}, "1", "");
    model.AddUserRow("AIM", {"ann", "7", "", ""}, "0", "0");
    model.RemoveUserRow("PIM", "ann");
    EXPECT_EQ(model.UserCount(Group::Offline), 0);
    ASSERT_NE(model.FindUser("AIM", "ann"), nullptr);
    EXPECT_EQ(model.FindUser("AIM", "ann")->inContactList, "0");
    // SetContactMark looks the user up by nickname alone and flips the mark on the online row.
    // InContactListRole then reads it as a bool.
    EXPECT_TRUE(model.SetContactMark("ann", "1"));
    EXPECT_TRUE(model.UserIndex("AIM", "ann").data(ContactTreeModel::InContactListRole).toBool());
    // The mark only exists on online rows.
    model.AddUserRow("PIM", "carl", "1", "");
    // Only an offline row exists for "carl", so the call reports false and that row's mark stays
    // "1".
    EXPECT_FALSE(model.SetContactMark("carl", "0"));
    EXPECT_EQ(model.FindUser("PIM", "carl")->inContactList, "1");
}

// With the same nickname in both groups, the colour goes only to the online row. Exactly one
// dataChanged is expected, and its first argument (the top-left index) is that row.
TEST_F(ContactTreeModelTest, SetUserColorPrefersOnlineRowAndEmitsChange) {
    model.AddUserRow("PIM", "zed", "1", "");
    model.AddUserRow("AIM", "zed", "1", "");
    QSignalSpy changed(&model, &ContactTreeModel::dataChanged);
    EXPECT_TRUE(model.SetUserColor("zed", 0x0000FF));
    EXPECT_EQ(model.FindUser("AIM", "zed")->color, 0x0000FFu);
    EXPECT_EQ(model.FindUser("PIM", "zed")->color, 0u);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), model.UserIndex("AIM", "zed"));
    EXPECT_FALSE(model.SetUserColor("nobody", 1));
}

// Removing rows shifts the rows after them. This checks that appending and the nickname-to-row
// lookup both follow the new positions.
TEST_F(ContactTreeModelTest, RemovalKeepsOrderAndLookupsRight) {
    for (const char* n : {"a", "b", "c", "d", "e", "f"}) model.AddUserRow("AIM", n, "0", "");
    model.RemoveUserRow("AIM", "b");
    model.RemoveUserRow("AIM", "e");
    model.AddUserRow("AIM", "g", "0", "");
    EXPECT_EQ(Nicknames(model, Group::Online), (QStringList{"a", "c", "d", "f", "g"}));
    // The index by nickname must still point at the right rows after shifting.
    for (const char* n : {"a", "c", "d", "f", "g"}) {
        const QModelIndex idx = model.UserIndex("AIM", n);
        ASSERT_TRUE(idx.isValid()) << n;
        EXPECT_EQ(idx.data(ContactTreeModel::NicknameRole).toString(), n);
    }
    // After "a" goes, the online rows are c, d, f, g, so "g" moves to row 3.
    model.RemoveUserRow("AIM", "a");
    EXPECT_EQ(model.UserIndex("AIM", "g").row(), 3);
    EXPECT_FALSE(model.UserIndex("AIM", "b").isValid());
}

// Own and other online rows both go, while the offline group is untouched. The header count role
// drops to 0.
TEST_F(ContactTreeModelTest, ConnectionLossClearsOnlyTheOnlineGroup) {
    model.AddUserRow("AIM", "me", "1", "");
    model.AddUserRow("AIM", "bob", "0", "");
    model.AddUserRow("PIM", "ann", "1", "");
    model.ClearOnlineGroup();
    EXPECT_EQ(model.UserCount(Group::Online), 0);
    EXPECT_EQ(model.FindUser("AIM", "bob"), nullptr);
    EXPECT_EQ(Nicknames(model, Group::Offline), (QStringList{"ann"}));
    EXPECT_EQ(model.GroupIndex(Group::Online).data(ContactTreeModel::CountRole), 0);
    model.ClearOnlineGroup();  // already empty: harmless
    // The cleared group also forgets its nicknames, so a name that was present before is accepted
    // again rather than refused as a duplicate.
    EXPECT_TRUE(model.AddUserRow("AIM", "bob", "0", ""));
}

// Inside a batch, structural changes send no per-row insert or remove signals. Only the outermost
// EndBatch announces one modelReset.
TEST_F(ContactTreeModelTest, BatchAnnouncesOneResetForABurst) {
    model.AddUserRow("AIM", "early", "0", "");
    QSignalSpy inserted(&model, &ContactTreeModel::rowsInserted);
    QSignalSpy removed(&model, &ContactTreeModel::rowsRemoved);
    QSignalSpy reset(&model, &ContactTreeModel::modelReset);
    model.BeginBatch();
    model.BeginBatch();  // nested
    for (int i = 0; i < 10000; ++i) model.AddUserRow("AIM", QString("u%1").arg(i), "0", "");
    model.RemoveUserRow("AIM", "u5");
    model.SetContactMark("u6", "1");
    model.EndBatch();
    // The inner EndBatch only closes the nested level, so no reset has gone out yet.
    EXPECT_EQ(reset.count(), 0);
    model.EndBatch();
    model.EndBatch();  // unbalanced end is ignored
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    // "early" plus u0..u9999, minus u5, makes 1 + 10000 - 1 = 10000 rows.
    EXPECT_EQ(model.UserCount(Group::Online), 10000);
    // Rows are "early" at 0, u0..u4 at 1..5, then u6..u9999 at 6..9999 once u5 is gone. So u9999
    // lands on row 9999.
    EXPECT_EQ(model.UserIndex("AIM", "u9999").row(), 9999);
    EXPECT_EQ(model.UserIndex("AIM", "u6").data(ContactTreeModel::InContactListRole), true);

    // A batch without changes announces nothing.
    model.BeginBatch();
    model.EndBatch();
    EXPECT_EQ(reset.count(), 1);
}

// A data change made before the batch's first structural change is still announced as dataChanged.
// The later insert makes the outer EndBatch send one reset, and the new row is appended after the
// existing one.
TEST_F(ContactTreeModelTest, DataChangeInsideBatchBeforeAnyStructuralChange) {
    model.AddUserRow("AIM", "bob", "0", "");
    QSignalSpy changed(&model, &ContactTreeModel::dataChanged);
    QSignalSpy reset(&model, &ContactTreeModel::modelReset);
    model.BeginBatch();
    model.SetContactMark("bob", "1");
    model.AddUserRow("AIM", "ann", "0", "");
    model.EndBatch();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(Nicknames(model, Group::Online), (QStringList{"bob", "ann"}));
}

}  // namespace
}  // namespace tarnix
