// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "rooms/MemberModel.h"

// Row lists print as names when a comparison fails.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }
// PrintTo lives in Qt's namespace so googletest finds it by argument-dependent lookup for QString.
QT_END_NAMESPACE

namespace tarnix {
namespace {

// Builders for the kinds of row the ordering tests need; only the field set by each differs from a
// plain member.
MemberRow Plain(std::string nick) { return {.nickname = std::move(nick), .userType = "0"}; }
MemberRow Owner(std::string nick) {
    return {.nickname = std::move(nick), .userType = "0", .owner = true};
}
MemberRow Holder(std::string nick) {
    return {.nickname = std::move(nick), .userType = "0", .hasMic = true};
}
MemberRow Hand(std::string nick) {
    return {.nickname = std::move(nick), .userType = "0", .handRaised = true};
}
MemberRow Admin(std::string nick) { return {.nickname = std::move(nick), .userType = "3"}; }
MemberRow Invisible(std::string nick) {
    return {.nickname = std::move(nick), .userType = "2", .invisible = true};
}

// What a view attached to the model believes the rows are, kept from the model's signals
// alone; it must always match the model's own order.
class ViewMirror {
public:
    // Keeps its own copy of the row names, updated only from insert, remove, move and reset
    // signals, so a wrong or missing signal shows up as a mismatch with the model.
    explicit ViewMirror(const MemberModel& model) : model_(model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) {
                             // Names are read when the signal arrives, which works because
                             // rowsInserted comes after the rows exist.
                             for (int r = first; r <= last; ++r) rows_.insert(r, Name(r));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int first, int last) {
                             rows_.remove(first, last - first + 1);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                         [this](const QModelIndex&, int from, int, const QModelIndex&, int dest) {
                             // dest counts positions before the move, so moving down lands one
                             // lower after the take: [a,b,c,d] with from 0 and dest 3 becomes
                             // [b,c,a,d]; only the first moved row is handled.
                             const QString moved = rows_.takeAt(from);
                             rows_.insert(dest > from ? dest - 1 : dest, moved);
                         });
        // A reset copies the model's current order in full.
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { rows_ = Model(); });
    }

    const QStringList& Rows() const { return rows_; }
    QStringList Model() const {
        QStringList out;
        for (int r = 0; r < model_.rowCount(); ++r) out << Name(r);
        return out;
    }

private:
    QString Name(int row) const { return model_.index(row).data().toString(); }

    const MemberModel& model_;
    QStringList rows_;
};

// The tester is fatal, so any breach of the item-model contract stops the test; it and the mirror
// are declared after the model, so they are built after it and destroyed before it.
class MemberModelTest : public ::testing::Test {
protected:
    MemberModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    ViewMirror view{model};

    // Every row given here must end up listed, not be refused or hidden.
    void Add(const std::vector<MemberRow>& members) {
        for (const MemberRow& m : members)
            ASSERT_EQ(model.AddMember(m), MemberModel::Added::Listed);
    }
    // Checks first that the mirror agrees with the model, then returns the model's own order.
    QStringList Rows() const {
        EXPECT_EQ(view.Rows(), view.Model()) << "the view saw other changes than were made";
        return view.Model();
    }
};

// The start order is the holder, the raised hands, the admin, then the ordinary members in arrival
// order; an owner goes in right before "o1", the first ordinary member.
TEST_F(MemberModelTest, OwnerArrivesBeforeTheFirstOrdinaryMember) {
    Add({Hand("h1"), Hand("h2"), Admin("adm"), Plain("o1"), Plain("o2"), Holder("mic")});
    ASSERT_EQ(Rows(), (QStringList{"mic", "h1", "h2", "adm", "o1", "o2"}));

    Add({Owner("own")});
    EXPECT_EQ(Rows(), (QStringList{"mic", "h1", "h2", "adm", "own", "o1", "o2"}));
    EXPECT_EQ(model.RowOf("o1"), 5);

    // Once the owners above have left, the next owner heads the list.
    ASSERT_TRUE(model.RemoveMember("mic"));
    ASSERT_TRUE(model.RemoveMember("h1"));
    ASSERT_TRUE(model.RemoveMember("adm"));
    Add({Owner("own2")});
    EXPECT_EQ(Rows(), (QStringList{"h2", "own", "own2", "o1", "o2"}));
    ASSERT_TRUE(model.RemoveMember("h2"));
    ASSERT_TRUE(model.RemoveMember("own"));
    ASSERT_TRUE(model.RemoveMember("own2"));
    Add({Owner("own3")});
    // With only ordinary members left, the owner heads the list.
    EXPECT_EQ(Rows(), (QStringList{"own3", "o1", "o2"}));

    // Everybody else is appended, owners included once nobody ordinary is listed.
    MemberModel noOrdinary;
    ViewMirror other(noOrdinary);
    for (const MemberRow& m : {Holder("mic"), Hand("h1"), Admin("adm"), Owner("own")}) {
        noOrdinary.AddMember(m);
    }
    EXPECT_EQ(other.Rows(), (QStringList{"mic", "h1", "adm", "own"}));
    EXPECT_EQ(other.Model(), other.Rows());
}

// A repeat arrival changes no field and emits no signal, even when it brings owner, microphone and
// colour.
TEST_F(MemberModelTest, RepeatedArrivalChangesNothing) {
    Add({Plain("bob"), Plain("eve")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    MemberRow again = Owner("bob");
    again.hasMic = true;
    again.color = 255;
    EXPECT_EQ(model.AddMember(again), MemberModel::Added::KnownAlready);
    EXPECT_EQ(Rows(), (QStringList{"bob", "eve"}));
    EXPECT_FALSE(model.Find("bob")->owner);
    EXPECT_FALSE(model.Find("bob")->hasMic);
    EXPECT_EQ(model.Find("bob")->color, 0u);
    EXPECT_EQ(changed.count() + inserted.count(), 0);
}

// An invisible member counts as known but has no row, no index and no row signals.
TEST_F(MemberModelTest, InvisibleMembersAreKnownButNotListed) {
    Add({Plain("bob")});
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    EXPECT_EQ(model.AddMember(Invisible("mod")), MemberModel::Added::Unlisted);
    EXPECT_TRUE(model.Knows("mod"));
    EXPECT_EQ(model.RowOf("mod"), -1);
    EXPECT_FALSE(model.IndexOf("mod").isValid());
    EXPECT_EQ(model.KnownCount(), 2);
    EXPECT_EQ(model.ListedCount(), 1);
    // Arriving again, now visible, is still a member already known.
    EXPECT_EQ(model.AddMember(Plain("mod")), MemberModel::Added::KnownAlready);
    EXPECT_FALSE(model.MoveMember("mod", 0));

    EXPECT_TRUE(model.RemoveMember("mod"));
    EXPECT_FALSE(model.Knows("mod"));
    EXPECT_EQ(inserted.count() + removed.count(), 0);
    EXPECT_EQ(Rows(), (QStringList{"bob"}));
}

// Start order is m, a, b, c, d, since the holder goes first.
TEST_F(MemberModelTest, RemovalKeepsLookupsRight) {
    Add({Plain("a"), Plain("b"), Plain("c"), Plain("d"), Holder("m")});
    EXPECT_FALSE(model.RemoveMember("nobody"));
    EXPECT_FALSE(model.RemoveMember("B"));  // nicknames match exactly

    // After "a" goes the rows are m, b, c, d, so "d" moves up to row 3.
    EXPECT_TRUE(model.RemoveMember("a"));
    EXPECT_EQ(model.RowOf("d"), 3);
    EXPECT_TRUE(model.RemoveMember("m"));
    EXPECT_EQ(Rows(), (QStringList{"b", "c", "d"}));
    EXPECT_EQ(model.RowOf("b"), 0);
    EXPECT_EQ(model.RowOf("d"), 2);
    EXPECT_EQ(model.RowAt(model.IndexOf("c"))->nickname, "c");
    // With the holder gone any member may head the list.
    EXPECT_TRUE(model.MoveMember("d", 0));
    EXPECT_EQ(Rows(), (QStringList{"d", "b", "c"}));
}

// The holder is always moved to row 0.
TEST_F(MemberModelTest, OneHolderAlwaysInTheFirstRow) {
    Add({Plain("a"), Plain("b"), Plain("c")});
    EXPECT_TRUE(model.SetMic("c", true));
    EXPECT_EQ(Rows(), (QStringList{"c", "a", "b"}));

    // A new holder ends the old one's hold; the old one stays where it is.
    model.SetSpeaking("c", true);
    // The new holder takes row 0; the old one keeps its place and loses both its microphone and
    // its speaking flag.
    EXPECT_TRUE(model.SetMic("b", true));
    EXPECT_EQ(Rows(), (QStringList{"b", "c", "a"}));
    EXPECT_FALSE(model.Find("c")->hasMic);
    EXPECT_FALSE(model.Find("c")->speaking);

    // Nobody moves ahead of the holder, and the holder does not leave the first row.
    EXPECT_FALSE(model.MoveMember("a", 0));
    EXPECT_FALSE(model.MoveMember("b", 2));
    EXPECT_TRUE(model.MoveMember("a", 1));
    EXPECT_EQ(Rows(), (QStringList{"b", "a", "c"}));

    // A member arriving with the microphone takes it.
    Add({Holder("d")});
    EXPECT_EQ(Rows(), (QStringList{"d", "b", "a", "c"}));
    EXPECT_FALSE(model.Find("b")->hasMic);

    // Giving up the microphone leaves "d" where it is, but row 0 is then free for others.
    EXPECT_TRUE(model.SetMic("d", false));
    EXPECT_EQ(Rows(), (QStringList{"d", "b", "a", "c"}));
    EXPECT_TRUE(model.MoveMember("c", 0));
    EXPECT_EQ(Rows(), (QStringList{"c", "d", "b", "a"}));
}

// Each change emits one dataChanged for the member's row; an unknown nickname returns false and
// emits nothing.
TEST_F(MemberModelTest, ChangesAnnounceTheMembersRow) {
    Add({Plain("a"), Plain("b")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.SetColor("b", 255));
    EXPECT_TRUE(model.SetRights("b", "1000"));
    EXPECT_TRUE(model.SetHandRaised("b", true));
    EXPECT_TRUE(model.SetVideoOn("b", true));
    EXPECT_FALSE(model.SetColor("zed", 1));
    ASSERT_EQ(changed.count(), 4);
    for (const auto& args : changed) EXPECT_EQ(args[0].toModelIndex().row(), 1);
    const MemberRow* b = model.Find("b");
    EXPECT_EQ(b->color, 255u);
    // Rights "1000" set the first position, which NoText reports.
    EXPECT_TRUE(b->NoText());
    EXPECT_TRUE(b->handRaised);
    EXPECT_TRUE(b->videoOn);
    EXPECT_EQ(Rows(), (QStringList{"a", "b"}));  // flags alone move nobody
}

// Batches nest: only the outermost EndBatch emits a single reset, and no row inserts are sent
// while a batch is open.
TEST_F(MemberModelTest, BurstInABatchIsOneReset) {
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.BeginBatch();
    model.BeginBatch();
    for (int i = 0; i < 100; ++i) model.AddMember(Plain("u" + std::to_string(i)));
    model.AddMember(Owner("own"));
    model.AddMember(Holder("mic"));
    model.RemoveMember("u5");
    model.EndBatch();
    EXPECT_EQ(reset.count(), 0);
    model.EndBatch();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    const QStringList rows = Rows();
    // 100 plain members plus the owner and the holder, less "u5", leave 101 rows.
    ASSERT_EQ(rows.size(), 101);
    EXPECT_EQ(rows.mid(0, 3), (QStringList{"mic", "own", "u0"}));
    EXPECT_EQ(model.RowOf("u99"), 100);

    model.Clear();
    EXPECT_EQ(model.KnownCount(), 0);
    EXPECT_TRUE(Rows().isEmpty());
}

// Where an owner arriving now is listed.
int FirstOrdinaryRow(const MemberModel& model) {
    for (int r = 0; r < model.ListedCount(); ++r) {
        if (IsOrdinaryMember(*model.RowAt(r))) return r;
    }
    return model.ListedCount();
}

// Many mixed changes: after each one the index by nickname and what a view was told must
// agree with the rows as they are, and owners keep arriving before the first ordinary member.
TEST_F(MemberModelTest, LookupsAndViewsFollowEveryChange) {
    // A fixed seed makes the 800 steps the same on every run.
    std::mt19937 random(7);
    std::vector<std::string> names;
    for (int step = 0; step < 800; ++step) {
        const int op = static_cast<int>(random() % 7);
        const std::string some = names.empty() ? "" : names[random() % names.size()];
        // An empty list always adds, which covers the empty "some" picked when no names exist.
        if (op <= 1 || names.empty()) {
            const std::string nick = "n" + std::to_string(step);
            MemberRow m = random() % 3 == 0 ? Owner(nick) : Plain(nick);
            m.hasMic = random() % 10 == 0;
            m.handRaised = random() % 5 == 0;
            m.invisible = random() % 10 == 0;
            const int ownerRow = FirstOrdinaryRow(model);
            model.AddMember(m);
            names.push_back(nick);
            // The owner rule is checked only for rows that are listed and do not take row 0 as
            // holder.
            if (m.owner && !m.hasMic && !m.invisible) {
                ASSERT_EQ(model.RowOf(nick), ownerRow) << "step " << step;
            }
        } else if (op == 2) {
            model.RemoveMember(some);
            std::erase(names, some);
        } else if (op == 3) {
            // The target may be ListedCount, one past the last row; refused moves are part of the
            // mix.
            model.MoveMember(some, static_cast<int>(random() % (model.ListedCount() + 1)));
        } else if (op == 4) {
            model.SetMic(some, random() % 2 == 0);
        } else if (op == 5) {
            model.SetHandRaised(some, random() % 2 == 0);
        } else {
            // A move and a removal inside a batch must still leave the mirror right after the
            // single reset.
            model.BeginBatch();
            model.MoveMember(some, 0);
            model.RemoveMember(some);
            std::erase(names, some);
            model.EndBatch();
        }
        const QStringList rows = Rows();
        for (int r = 0; r < rows.size(); ++r) {
            // Every listed name must map back to its own row.
            ASSERT_EQ(model.RowOf(rows[r].toStdString()), r) << "step " << step;
        }
        // No row after the first may hold the microphone.
        for (int r = 1; r < rows.size(); ++r) ASSERT_FALSE(model.RowAt(r)->hasMic);
    }
}

// By default the name's bytes are read as Latin-1, so byte E9 shows as é.
TEST_F(MemberModelTest, NamesShowInTheUsersCodePage) {
    Add({Plain("caf\xE9")});
    EXPECT_EQ(model.index(0).data().toString(), QString::fromLatin1("caf\xE9"));
    // The decoder changes only what the view shows; lookups still use the raw bytes.
    model.SetDecoder([](const std::string& bytes) { return QString::fromStdString(bytes + "!"); });
    EXPECT_EQ(model.index(0).data().toString(), QString::fromStdString("caf\xE9!"));
    EXPECT_TRUE(model.Knows("caf\xE9"));
}

}  // namespace
}  // namespace tarnix
