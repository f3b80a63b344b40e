// SPDX-License-Identifier: MIT
#include "contacts/ContactTreeModel.h"

#include <algorithm>

#include "protocol/pub.h"

namespace tarnix {

namespace {

// Child indexes carry their group in the internal id (group + 1); group rows carry 0.
constexpr quintptr kGroupRowId = 0;

}  // namespace

// Only the kinds are set here; captions stay empty until CreateGroupRows runs.
ContactTreeModel::ContactTreeModel(QObject* parent) : QAbstractItemModel(parent) {
    groups_[0].header.kind = QStringLiteral("AIM");
    groups_[1].header.kind = QStringLiteral("PIM");
}

ContactTreeModel::~ContactTreeModel() = default;

QString ContactTreeModel::GroupKind(Group group) {
    return group == Group::Online ? QStringLiteral("AIM") : QStringLiteral("PIM");
}

// Any other text, including the user kinds "AIMU" and "PIMU", is rejected and leaves group
// untouched.
bool ContactTreeModel::ParseGroup(const QString& kind, Group& group) {
    if (kind == QLatin1String("AIM")) {
        group = Group::Online;
        return true;
    }
    if (kind == QLatin1String("PIM")) {
        group = Group::Offline;
        return true;
    }
    return false;
}

void ContactTreeModel::CreateGroupRows(const QString& onlineText, const QString& offlineText) {
    groups_[0].header.caption = QLatin1Char(' ') + onlineText + QLatin1Char(' ');
    groups_[1].header.caption = QLatin1Char(' ') + offlineText + QLatin1Char(' ');
    // Inside a batch that has already begun a reset, the pending endResetModel covers the new
    // captions. Otherwise both header rows are announced in one range.
    if (batchDepth_ == 0 || !batchDirty_) {
        emit dataChanged(GroupIndex(Group::Online), GroupIndex(Group::Offline));
    }
}

// Positions are renumbered lazily: only a node at or past staleFrom can be out of date, and then
// everything from staleFrom to the end is renumbered at once. E.g. five nodes, the one at 1
// removed: staleFrom becomes 1, the former 3 still says 3 but sits at 2, so the loop renumbers
// 1..3, sets staleFrom to 4 and returns 2. A stale pos is never below its true position.
int ContactTreeModel::PosOf(GroupData& g, Node* node) const {
    if (node->pos >= g.staleFrom) {
        for (int i = g.staleFrom; i < static_cast<int>(g.nodes.size()); ++i) {
            g.nodes[static_cast<std::size_t>(i)]->pos = i;
        }
        g.staleFrom = static_cast<int>(g.nodes.size());
    }
    return node->pos;
}

// A header's text and count both depend on its row count, so both roles are refreshed; inside a
// batch the final reset does this.
void ContactTreeModel::GroupCountChanged(Group group) {
    if (batchDepth_ > 0) return;
    const QModelIndex idx = GroupIndex(group);
    emit dataChanged(idx, idx, {CountRole, Qt::DisplayRole});
}

// Only the depth grows; the reset starts with the first change made inside the batch.
void ContactTreeModel::BeginBatch() { ++batchDepth_; }

// An unmatched EndBatch is ignored. Only the outermost one closes the reset opened by the batch's
// first change; a batch without changes announces nothing.
void ContactTreeModel::EndBatch() {
    if (batchDepth_ == 0) return;
    if (--batchDepth_ == 0 && batchDirty_) {
        batchDirty_ = false;
        endResetModel();
    }
}

// Forcing the depth to 1 makes the EndBatch call the outermost one, so a pending reset closes now
// whatever the nesting; e.g. depth 3 returns 3 and leaves 0.
int ContactTreeModel::SuspendBatch() {
    const int depth = batchDepth_;
    if (depth > 0) {
        batchDepth_ = 1;
        EndBatch();
    }
    return depth;
}

// The batch reopens clean, because SuspendBatch cleared batchDirty_; the next change begins a new
// reset.
void ContactTreeModel::ResumeBatch(int depth) { batchDepth_ += depth; }

bool ContactTreeModel::AddUserRow(const QString& group, const QString& nickname,
                                  const QString& inContactList, const QString& colorText) {
    return AddUserRow(group, ContactUser{nickname, {}, {}, {}}, inContactList, colorText);
}

bool ContactTreeModel::AddUserRow(const QString& group, const ContactUser& user,
                                  const QString& inContactList, const QString& colorText) {
    Group grp;
    if (!ParseGroup(group, grp) || user.nickname.isEmpty()) return false;
    GroupData& g = groups_[static_cast<int>(grp)];
    // A repeated nickname is refused, keeping byName and nodes one-to-one; the same nickname may
    // still sit in the other group.
    if (g.byName.contains(user.nickname)) return false;

    auto node = std::make_unique<Node>();
    node->row.caption = user.nickname;
    node->row.kind = group + QLatin1Char('U');
    node->row.inContactList = inContactList;
    node->row.userId = user.userId;
    node->row.status = user.status;
    node->row.type = user.type;
    if (grp == Group::Online) {
        // Offline rows keep colour 0.
        node->row.color =
            static_cast<std::uint32_t>(SafeStrToInt(colorText.toLatin1().toStdString()));
    }
    const int pos = static_cast<int>(g.nodes.size());
    node->pos = pos;

    // The begin call must come before the data changes. Outside a batch a one-row insert is
    // announced. Inside one, the first change opens a model reset that EndBatch closes.
    if (batchDepth_ > 0) {
        if (!batchDirty_) {
            batchDirty_ = true;
            beginResetModel();
        }
    } else {
        beginInsertRows(GroupIndex(grp), pos, pos);
    }
    // Appending never disturbs the positions below staleFrom, so it stays where it is unless
    // everything was fresh.
    if (g.staleFrom == pos) g.staleFrom = pos + 1;
    // byName holds a plain pointer while nodes owns the node. Moving the unique_ptrs inside the
    // vector leaves the nodes themselves, and so these pointers, in place.
    g.byName.insert(user.nickname, node.get());
    g.nodes.push_back(std::move(node));
    if (batchDepth_ == 0) {
        endInsertRows();
        GroupCountChanged(grp);
    }
    return true;
}

bool ContactTreeModel::RemoveUserRow(const QString& group, const QString& nickname) {
    Group grp;
    if (!ParseGroup(group, grp)) return false;
    GroupData& g = groups_[static_cast<int>(grp)];
    auto it = g.byName.find(nickname);
    if (it == g.byName.end()) return false;
    // Taken before anything changes, since beginRemoveRows needs the current row.
    const int pos = PosOf(g, it.value());

    if (batchDepth_ > 0) {
        if (!batchDirty_) {
            batchDirty_ = true;
            beginResetModel();
        }
    } else {
        beginRemoveRows(GroupIndex(grp), pos, pos);
    }
    g.byName.erase(it);
    g.nodes.erase(g.nodes.begin() + pos);
    // Erasing shifts later nodes down one, so their stored pos may be one too high; e.g. staleFrom
    // 5 with a removal at 2 becomes 2.
    g.staleFrom = std::min(g.staleFrom, pos);
    if (batchDepth_ == 0) {
        endRemoveRows();
        GroupCountChanged(grp);
    }
    return true;
}

void ContactTreeModel::NotifyRowChanged(int groupIndex, Node* node, int role) {
    // Inside a batch that already announced a reset, the reset covers this change.
    if (batchDepth_ > 0 && batchDirty_) return;
    const QModelIndex idx =
        createIndex(PosOf(groups_[groupIndex], node), 0, quintptr(groupIndex + 1));
    emit dataChanged(idx, idx, {role});
}

// Only the online group is searched.
bool ContactTreeModel::SetContactMark(const QString& nickname, const QString& value) {
    auto it = groups_[0].byName.find(nickname);
    if (it == groups_[0].byName.end()) return false;
    it.value()->row.inContactList = value;
    NotifyRowChanged(0, it.value(), InContactListRole);
    return true;
}

bool ContactTreeModel::SetUserColor(const QString& nickname, std::uint32_t color) {
    // The online group is tried first; when the nickname is in both groups, only the online row
    // changes.
    for (int gi = 0; gi < 2; ++gi) {
        auto it = groups_[gi].byName.find(nickname);
        if (it == groups_[gi].byName.end()) continue;
        it.value()->row.color = color;
        NotifyRowChanged(gi, it.value(), ColorRole);
        return true;
    }
    return false;
}

bool ContactTreeModel::SetUserStatus(const QString& nickname, const QString& status) {
    auto it = groups_[0].byName.find(nickname);
    if (it == groups_[0].byName.end()) return false;
    it.value()->row.status = status;
    NotifyRowChanged(0, it.value(), StatusRole);
    return true;
}

void ContactTreeModel::ClearOnlineGroup() {
    GroupData& g = groups_[0];
    // Returning on an empty group keeps the removal range 0..size-1 from being empty.
    if (g.nodes.empty()) return;
    const bool announce = batchDepth_ == 0;
    if (announce) {
        beginRemoveRows(GroupIndex(Group::Online), 0, static_cast<int>(g.nodes.size()) - 1);
    } else if (!batchDirty_) {
        batchDirty_ = true;
        beginResetModel();
    }
    g.nodes.clear();
    g.byName.clear();
    g.staleFrom = 0;
    if (announce) {
        endRemoveRows();
        GroupCountChanged(Group::Online);
    }
}

void ContactTreeModel::ClearUsers() {
    // Outside a batch a plain reset is opened and closed here. Inside a batch, the batch's reset
    // is used and is begun here if no change came before.
    const bool announce = batchDepth_ == 0;
    if (announce) {
        beginResetModel();
    } else if (!batchDirty_) {
        batchDirty_ = true;
        beginResetModel();
    }
    for (GroupData& g : groups_) {
        g.nodes.clear();
        g.byName.clear();
        g.staleFrom = 0;
    }
    if (announce) endResetModel();
}

const ContactRow* ContactTreeModel::FindUser(const QString& group, const QString& nickname) const {
    Group grp;
    if (!ParseGroup(group, grp)) return nullptr;
    const GroupData& g = groups_[static_cast<int>(grp)];
    auto it = g.byName.constFind(nickname);
    // The pointer leads into a node the model owns and stays usable until that row is removed or
    // its group cleared.
    return it == g.byName.cend() ? nullptr : &it.value()->row;
}

QModelIndex ContactTreeModel::UserIndex(const QString& group, const QString& nickname) const {
    Group grp;
    if (!ParseGroup(group, grp)) return {};
    GroupData& g = groups_[static_cast<int>(grp)];
    auto it = g.byName.constFind(nickname);
    if (it == g.byName.cend()) return {};
    // PosOf may renumber nodes; that is why groups_ is mutable and this const lookup can change
    // it.
    return createIndex(PosOf(g, it.value()), 0, quintptr(static_cast<int>(grp) + 1));
}

QModelIndex ContactTreeModel::GroupIndex(Group group) const {
    return createIndex(static_cast<int>(group), 0, kGroupRowId);
}

int ContactTreeModel::UserCount(Group group) const {
    return static_cast<int>(groups_[static_cast<int>(group)].nodes.size());
}

const ContactRow* ContactTreeModel::RowAt(const QModelIndex& index) const {
    // Indexes of another model or out-of-range rows give null, so callers such as the delegate can
    // pass any index.
    if (!index.isValid() || index.model() != this) return nullptr;
    if (index.internalId() == kGroupRowId) {
        if (index.row() < 0 || index.row() > 1) return nullptr;
        return &groups_[index.row()].header;
    }
    const int gi = static_cast<int>(index.internalId()) - 1;
    if (gi < 0 || gi > 1) return nullptr;
    const GroupData& g = groups_[gi];
    if (index.row() < 0 || index.row() >= static_cast<int>(g.nodes.size())) return nullptr;
    return &g.nodes[static_cast<std::size_t>(index.row())]->row;
}

QModelIndex ContactTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) {
        return row < 2 ? createIndex(row, 0, kGroupRowId) : QModelIndex();
    }
    // Only group rows have children; a user row as parent yields an invalid index.
    if (parent.internalId() != kGroupRowId || parent.row() < 0 || parent.row() > 1) return {};
    if (row >= static_cast<int>(groups_[parent.row()].nodes.size())) return {};
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex ContactTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kGroupRowId) return {};
    // The internal id minus one is the group, which is also its top-level row number.
    return createIndex(static_cast<int>(child.internalId()) - 1, 0, kGroupRowId);
}

int ContactTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return 2;
    if (parent.column() != 0 || parent.internalId() != kGroupRowId) return 0;
    if (parent.row() < 0 || parent.row() > 1) return 0;
    return static_cast<int>(groups_[parent.row()].nodes.size());
}

int ContactTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ContactTreeModel::data(const QModelIndex& index, int role) const {
    const ContactRow* row = RowAt(index);
    if (!row) return {};
    const bool isGroup = index.internalId() == kGroupRowId;
    switch (role) {
        case Qt::DisplayRole:
            if (isGroup) {
                // A header shows the model's own row count before its caption, e.g. 3 rows and
                // caption " X " give "3  X ".
                return QString::number(groups_[index.row()].nodes.size()) + QLatin1Char(' ') +
                       row->caption;
            }
            return row->caption;
        case KindRole:
            return row->kind;
        case NicknameRole:
            return isGroup ? QVariant() : QVariant(row->caption);
        case UserIdRole:
            return row->userId;
        case TypeRole:
            return row->type;
        case StatusRole:
            return row->status;
        case ColorRole:
            return static_cast<uint>(row->color);
        case InContactListRole:
            // The stored text becomes a bool: only "1" counts as true.
            return row->inContactList == QLatin1String("1");
        case OnlineRole:
            // A user row is online when its internal id is 1, that is, when it belongs to group 0.
            return isGroup ? index.row() == 0 : index.internalId() == 1;
        case IsGroupRole:
            return isGroup;
        case CountRole:
            return isGroup ? QVariant(static_cast<int>(groups_[index.row()].nodes.size()))
                           : QVariant();
        default:
            return {};
    }
}

Qt::ItemFlags ContactTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    // Group headers are enabled but not selectable; user rows are selectable leaves.
    if (index.internalId() != kGroupRowId) f |= Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return f;
}

}  // namespace tarnix
