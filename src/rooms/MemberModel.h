// SPDX-License-Identifier: MIT
// The members of one room window in display order: what the member tree (VTS) shows and
// what the window knows of its members. Every member who arrived is known, found by the
// whole nickname in constant time; invisible members are known but not listed.
//
// Order: the microphone holder is always the first row; an owner arriving is listed before
// the first ordinary member (IsOrdinaryMember), anyone else at the end. Floor control
// reorders rows through MoveMember, which views see as row moves. A burst of arrivals inside
// BeginBatch/EndBatch reaches views as one reset.
//
// UI thread only; no widget: the room window's tree view and delegate show it.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "rooms/MemberRow.h"
#include "rooms/RowTree.h"

namespace tarnix {

class MemberModel : public QAbstractListModel {
    Q_OBJECT

public:
    // Nicknames are bytes in the user's code page; the window hands in its conversion.
    using Decoder = std::function<QString(const std::string&)>;

    enum class Added {
        Listed,        // a new row
        Unlisted,      // known from now on, without a row (invisible)
        KnownAlready,  // nothing changed
    };

    explicit MemberModel(QObject* parent = nullptr);
    ~MemberModel() override;

    void SetDecoder(Decoder decoder);

    // A member already known changes nothing, whatever the new fields say.
    Added AddMember(MemberRow member);
    // Forgets the member and drops its row; false when unknown.
    bool RemoveMember(std::string_view nickname);
    // Forgets every member (the window re-enters its room after a new logon).
    void Clear();

    bool Knows(std::string_view nickname) const;
    // The member, listed or not; nullptr when unknown.
    const MemberRow* Find(std::string_view nickname) const;
    // Row in display order; -1 when unknown or not listed.
    int RowOf(std::string_view nickname) const;
    QModelIndex IndexOf(std::string_view nickname) const;
    const MemberRow* RowAt(int row) const;
    const MemberRow* RowAt(const QModelIndex& index) const;
    int KnownCount() const { return static_cast<int>(known_.size()); }
    int ListedCount() const { return rows_.Size(); }
    // Listed members with a raised hand, kept as hands change (floor rules ask it often).
    int HandCount() const { return handCount_; }

    // One listed member holds the microphone at a time, in the first row: taking it moves the
    // member there and ends the previous holder's hold; letting it go moves nothing and ends
    // Speaking. A member arriving with the microphone takes it the same way. False when
    // unknown.
    bool SetMic(std::string_view nickname, bool held);
    bool SetHandRaised(std::string_view nickname, bool raised);
    bool SetSpeaking(std::string_view nickname, bool speaking);
    bool SetVideoOn(std::string_view nickname, bool on);
    bool SetRights(std::string_view nickname, std::string_view rights);
    bool SetColor(std::string_view nickname, WinColor color);
    // Moves a listed member so that it ends at row `to` (clamped to the list). A move that
    // would put another row ahead of the microphone holder is refused, as is an unlisted
    // member: false.
    bool MoveMember(std::string_view nickname, int to);

    // Batches nest; changes inside are announced once, as a reset, by the outermost EndBatch.
    void BeginBatch();
    void EndBatch();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Linked into rows_ while listed.
    struct Node : RowLink {
        MemberRow member;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };

    Node* NodeOf(std::string_view nickname) const;
    static int PosOf(const Node* node) { return RowTree::PlaceOf(node); }
    Node* NodeAt(int row) const { return static_cast<Node*>(rows_.At(row)); }
    int InsertionRow(const MemberRow& member);
    void InsertRow(Node* node, int row);
    void MoveRow(Node* node, int from, int to);
    void TakeMic(Node* node);
    // A flag of the node went off, so it may be ordinary now.
    void MayBeOrdinary(const Node* node);
    // Announces a change of the node's row unless a batch's reset will cover it.
    void RowChanged(const Node* node);
    // Inside a batch: the first change opens the reset. Returns true when the change must be
    // announced on its own.
    bool AnnounceOwn();

    Decoder decoder_;
    std::unordered_map<std::string, std::unique_ptr<Node>, NameHash, std::equal_to<>> known_;
    RowTree rows_;            // listed members in display order
    Node* holder_ = nullptr;  // listed member holding the microphone, in row 0
    // No ordinary member is listed above this row, so an arriving owner's place is looked for
    // from here: a burst of owners does not walk the head of the list again and again.
    int ordinaryFrom_ = 0;
    int batchDepth_ = 0;
    bool batchReset_ = false;
    int handCount_ = 0;
};

}  // namespace tarnix
