// SPDX-License-Identifier: MIT
#include "rooms/MemberModel.h"

#include <algorithm>

namespace tarnix {

// Until SetDecoder supplies the window's conversion, nicknames are shown by reading each byte as
// one Latin-1 character.
MemberModel::MemberModel(QObject* parent)
    : QAbstractListModel(parent), decoder_([](const std::string& bytes) {
          return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
      }) {}

MemberModel::~MemberModel() = default;

void MemberModel::SetDecoder(Decoder decoder) {
    // An empty function is ignored, so decoder_ always holds a callable for data().
    if (!decoder) return;
    decoder_ = std::move(decoder);
    // Only the display text depends on the decoder, so every listed row is re-announced for
    // DisplayRole alone; with no rows nothing is emitted.
    if (ListedCount() > 0) emit dataChanged(index(0), index(ListedCount() - 1), {Qt::DisplayRole});
}

MemberModel::Node* MemberModel::NodeOf(std::string_view nickname) const {
    // NameHash is transparent and equal_to<> compares mixed types, so a string_view finds the key
    // without building a std::string.
    const auto it = known_.find(nickname);
    return it == known_.end() ? nullptr : it->second.get();
}

bool MemberModel::AnnounceOwn() {
    // Outside any batch each change announces itself. Inside one, the first change opens the reset
    // and later changes add to it, so views see one reset however many rows changed.
    if (batchDepth_ == 0) return true;
    if (!batchReset_) {
        batchReset_ = true;
        beginResetModel();
    }
    return false;
}

void MemberModel::BeginBatch() { ++batchDepth_; }

void MemberModel::EndBatch() {
    // An EndBatch without a matching BeginBatch does nothing. Only the outermost one closes a
    // reset, and only if a change opened it.
    if (batchDepth_ == 0) return;
    if (--batchDepth_ == 0 && batchReset_) {
        batchReset_ = false;
        endResetModel();
    }
}

int MemberModel::InsertionRow(const MemberRow& member) {
    const int end = ListedCount();
    // This sees the arriving hasMic before AddMember clears it, so a member who arrives holding
    // the microphone is placed at row 0.
    if (member.hasMic) return 0;
    if (!member.owner) return end;
    // The walk starts at ordinaryFrom_, not row 0. With rows [holder, owner, moderator, ordinary]
    // and a mark of 0, it stops at 3 and the mark stays there for the next owner.
    while (ordinaryFrom_ < end && !IsOrdinaryMember(NodeAt(ordinaryFrom_)->member)) {
        ++ordinaryFrom_;
    }
    return ordinaryFrom_;
}

void MemberModel::InsertRow(Node* node, int row) {
    const bool own = AnnounceOwn();
    if (own) beginInsertRows({}, row, row);
    rows_.Insert(node, row);
    // A row inserted at or above the mark either becomes the first ordinary row or pushes the
    // first ordinary row down by one.
    if (row <= ordinaryFrom_) {
        ordinaryFrom_ = IsOrdinaryMember(node->member) ? row : ordinaryFrom_ + 1;
    }
    if (own) endInsertRows();
}

void MemberModel::MoveRow(Node* node, int from, int to) {
    if (from == to) return;
    const bool own = AnnounceOwn();
    // Qt's destination is the row the item lands before, counted in the old order. Moving from 1
    // to 3 passes 4; moving from 3 to 1 passes 1.
    if (own) beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    rows_.Erase(node);
    rows_.Insert(node, to);
    // Every row between from and to shifts, so the mark drops to the lower of the two.
    // InsertionRow walks forward from there again.
    ordinaryFrom_ = std::min(ordinaryFrom_, std::min(from, to));
    if (own) endMoveRows();
}

void MemberModel::RowChanged(const Node* node) {
    // Once a batch has opened its reset, single-row signals would refer to a layout the views are
    // about to drop.
    if (batchDepth_ > 0 && batchReset_) return;
    const int row = PosOf(node);
    // Unlisted members have no row to announce.
    if (row < 0) return;
    const QModelIndex idx = index(row);
    emit dataChanged(idx, idx);
}

void MemberModel::TakeMic(Node* node) {
    // The old holder loses Speaking as well as the microphone. It may now be ordinary, so the mark
    // is lowered to its row.
    if (holder_ && holder_ != node) {
        holder_->member.hasMic = false;
        holder_->member.speaking = false;
        MayBeOrdinary(holder_);
        RowChanged(holder_);
    }
    holder_ = node;
    node->member.hasMic = true;
    // If the node is already in row 0, MoveRow returns at once and only the data change is
    // signalled.
    MoveRow(node, PosOf(node), 0);
    RowChanged(node);
}

void MemberModel::MayBeOrdinary(const Node* node) {
    const int row = PosOf(node);
    // This only lowers the mark. An extra step back costs InsertionRow one more step but never
    // puts an owner after an ordinary member.
    if (row >= 0) ordinaryFrom_ = std::min(ordinaryFrom_, row);
}

MemberModel::Added MemberModel::AddMember(MemberRow member) {
    if (Knows(member.nickname)) return Added::KnownAlready;
    auto owned = std::make_unique<Node>();
    Node* node = owned.get();
    const bool listed = !member.invisible;
    // The key is copied before member is moved into the node, which would leave the nickname
    // empty.
    std::string key = member.nickname;
    node->member = std::move(member);
    known_.emplace(std::move(key), std::move(owned));
    // Invisible members go into known_ only. They get no row and are not counted in handCount_.
    if (!listed) return Added::Unlisted;

    const int row = InsertionRow(node->member);
    const bool mic = node->member.hasMic;
    node->member.hasMic = false;  // TakeMic makes it the one holder
    InsertRow(node, row);
    // Only listed members count here; SetHandRaised keeps the same rule.
    if (node->member.handRaised) ++handCount_;
    if (mic) TakeMic(node);
    return Added::Listed;
}

bool MemberModel::RemoveMember(std::string_view nickname) {
    const auto it = known_.find(nickname);
    if (it == known_.end()) return false;
    Node* node = it->second.get();
    const int row = PosOf(node);
    // An unlisted member has no row to remove and no hand or holder to undo, so forgetting it is
    // the whole change.
    if (row >= 0) {
        const bool own = AnnounceOwn();
        if (own) beginRemoveRows({}, row, row);
        // The node is unlinked from the tree before the map entry that owns it is erased and frees
        // it.
        rows_.Erase(node);
        // A row removed above the mark moves the first ordinary row up by one.
        if (row < ordinaryFrom_) --ordinaryFrom_;
        if (holder_ == node) holder_ = nullptr;
        if (node->member.handRaised) --handCount_;
        known_.erase(it);
        if (own) endRemoveRows();
    } else {
        known_.erase(it);
    }
    return true;
}

void MemberModel::Clear() {
    // With nothing known, views are not reset at all.
    if (known_.empty()) return;
    const bool own = AnnounceOwn();
    if (own) beginResetModel();
    // The tree is emptied before the map frees the nodes it links. Inside a batch, the batch's
    // reset announces this.
    rows_.Clear();
    known_.clear();
    holder_ = nullptr;
    ordinaryFrom_ = 0;
    handCount_ = 0;
    if (own) endResetModel();
}

bool MemberModel::Knows(std::string_view nickname) const { return NodeOf(nickname) != nullptr; }

const MemberRow* MemberModel::Find(std::string_view nickname) const {
    const Node* node = NodeOf(nickname);
    return node ? &node->member : nullptr;
}

int MemberModel::RowOf(std::string_view nickname) const {
    const Node* node = NodeOf(nickname);
    // -1 both for an unknown nickname and for a known but invisible member.
    return node ? PosOf(node) : -1;
}

QModelIndex MemberModel::IndexOf(std::string_view nickname) const {
    const int row = RowOf(nickname);
    return row < 0 ? QModelIndex() : index(row);
}

const MemberRow* MemberModel::RowAt(int row) const {
    const Node* node = NodeAt(row);
    return node ? &node->member : nullptr;
}

const MemberRow* MemberModel::RowAt(const QModelIndex& index) const {
    // Indexes from another model or from a column other than 0 have no member here.
    if (!index.isValid() || index.model() != this || index.column() != 0) return nullptr;
    return RowAt(index.row());
}

bool MemberModel::SetMic(std::string_view nickname, bool held) {
    Node* node = NodeOf(nickname);
    if (!node) return false;
    if (held) {
        // An unlisted member only keeps the flag. It does not become holder_ and gets no row 0.
        if (RowTree::Linked(node)) {
            TakeMic(node);
        } else {
            node->member.hasMic = true;
        }
        return true;
    }
    node->member.hasMic = false;
    node->member.speaking = false;
    // Letting the microphone go leaves the row where it is; the row keeps its place until some
    // other move.
    if (holder_ == node) holder_ = nullptr;
    MayBeOrdinary(node);
    RowChanged(node);
    return true;
}

bool MemberModel::SetHandRaised(std::string_view nickname, bool raised) {
    Node* node = NodeOf(nickname);
    if (!node) return false;
    // The count changes only for a listed member whose flag really flips, so a repeated raise
    // counts once.
    if (RowTree::Linked(node) && node->member.handRaised != raised) handCount_ += raised ? 1 : -1;
    node->member.handRaised = raised;
    if (!raised) MayBeOrdinary(node);
    RowChanged(node);
    return true;
}

bool MemberModel::SetSpeaking(std::string_view nickname, bool speaking) {
    Node* node = NodeOf(nickname);
    if (!node) return false;
    node->member.speaking = speaking;
    RowChanged(node);
    return true;
}

bool MemberModel::SetVideoOn(std::string_view nickname, bool on) {
    Node* node = NodeOf(nickname);
    if (!node) return false;
    node->member.videoOn = on;
    RowChanged(node);
    return true;
}

bool MemberModel::SetRights(std::string_view nickname, std::string_view rights) {
    Node* node = NodeOf(nickname);
    if (!node) return false;
    node->member.rights = std::string(rights);
    RowChanged(node);
    return true;
}

bool MemberModel::SetColor(std::string_view nickname, WinColor color) {
    Node* node = NodeOf(nickname);
    if (!node) return false;
    node->member.color = color;
    RowChanged(node);
    return true;
}

bool MemberModel::MoveMember(std::string_view nickname, int to) {
    Node* node = NodeOf(nickname);
    if (!node || !RowTree::Linked(node)) return false;
    // The node is linked here, so the list has at least one row and the clamp range is valid.
    to = std::clamp(to, 0, ListedCount() - 1);
    // The holder may only go to row 0, and no one else may go there while there is a holder. With
    // a holder, moving another member to 0 is refused, and so is moving the holder to 2.
    if (holder_ && (node == holder_) != (to == 0)) return false;
    MoveRow(node, PosOf(node), to);
    return true;
}

int MemberModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : ListedCount();
}

QVariant MemberModel::data(const QModelIndex& index, int role) const {
    const MemberRow* member = RowAt(index);
    if (!member || role != Qt::DisplayRole) return {};
    // Only the nickname is served as data; marks and colours are worked out through MarksOf and
    // NameLookOf on the MemberRow.
    return decoder_(member->nickname);
}

Qt::ItemFlags MemberModel::flags(const QModelIndex& index) const {
    if (!RowAt(index)) return Qt::NoItemFlags;
    // Rows cannot be edited, dragged or expanded.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace tarnix
