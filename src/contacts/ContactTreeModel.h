// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "client/ViewBatch.h"

namespace tarnix {

// The user data the dispatcher hands in with a new row (taken from AUserTable / PUserTable).
struct ContactUser {
    QString nickname;
    QString userId;
    QString status;  // online status text ("" for offline contacts)
    QString type;    // "0" Normal, "1" Paid, "2" Moderator, "3" Admin; "" when unknown
};

// One row of the tree: a group row ("AIM"/"PIM") or a user row ("AIMU"/"PIMU").
struct ContactRow {
    QString caption;          // group caption, or the user's nickname
    QString kind;             // "AIM", "PIM", "AIMU" or "PIMU"
    QString inContactList;    // user rows: "1" in the own contact list, "0" not
    std::uint32_t color = 0;  // user rows: Windows colour 0x00BBGGRR, 0 when none
    QString userId;
    QString status;
    QString type;
};

// The two-group contact tree: "AIM" (online users) then "PIM" (offline contacts). Rows stay in
// insertion order; a per-group index by nickname makes every lookup constant time. TDM owns one
// instance and the dispatcher drives it; TMainForm's view shows it. UI thread only.
class ContactTreeModel : public QAbstractItemModel, public ViewBatch {
    Q_OBJECT

public:
    enum class Group { Online = 0, Offline = 1 };

    enum Role {
        KindRole = Qt::UserRole + 1,  // QString "AIM", "PIM", "AIMU", "PIMU"
        NicknameRole,                 // QString (user rows)
        UserIdRole,                   // QString
        TypeRole,                     // QString
        StatusRole,                   // QString
        ColorRole,                    // uint, Windows colour, 0 when none
        InContactListRole,            // bool
        OnlineRole,                   // bool: row sits in the online group
        IsGroupRole,                  // bool
        CountRole,                    // int: group rows, number of users in the group
    };

    explicit ContactTreeModel(QObject* parent = nullptr);
    ~ContactTreeModel() override;

    // Group captions come from the language table (texts 74 and 99), framed by one blank each.
    void CreateGroupRows(const QString& onlineText, const QString& offlineText);

    // group is "AIM" or "PIM". Appends a user row; colorText is read with SafeStrToInt and
    // used only in "AIM". Returns false for an unknown group or a nickname already in it.
    bool AddUserRow(const QString& group, const ContactUser& user, const QString& inContactList,
                    const QString& colorText);
    bool AddUserRow(const QString& group, const QString& nickname, const QString& inContactList,
                    const QString& colorText);
    // Removes the row of nickname from group ("AIM" or "PIM"); false when there is none.
    bool RemoveUserRow(const QString& group, const QString& nickname);
    // Sets InContactList on the online row of nickname.
    bool SetContactMark(const QString& nickname, const QString& value);
    // Sets the colour on the first row (online before offline) of nickname.
    bool SetUserColor(const QString& nickname, std::uint32_t color);
    bool SetUserStatus(const QString& nickname, const QString& status);
    // Loss of the server connection: every online row goes.
    void ClearOnlineGroup();
    // Removes every user row of both groups.
    void ClearUsers();

    // Bursts (thousands of OnLine in one body): changes inside a batch are announced to views
    // once, when the outermost EndBatch runs. Batches nest.
    void BeginBatch();
    void EndBatch();
    bool InBatch() const { return batchDepth_ > 0; }
    // A modal box runs a nested event loop in which views paint and further reads arrive:
    // the open batch is announced and closed for the box's time (SuspendBatch returns its
    // depth) and opened again afterwards (ResumeBatch with that depth).
    int SuspendBatch() override;
    void ResumeBatch(int depth) override;

    // Lookups (constant time).
    const ContactRow* FindUser(const QString& group, const QString& nickname) const;
    QModelIndex UserIndex(const QString& group, const QString& nickname) const;
    QModelIndex GroupIndex(Group group) const;
    int UserCount(Group group) const;
    const ContactRow* RowAt(const QModelIndex& index) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString GroupKind(Group group);  // "AIM" / "PIM"
    static bool ParseGroup(const QString& kind, Group& group);

private:
    struct Node {
        ContactRow row;
        int pos = 0;  // position in its group; valid below the group's staleFrom
    };
    struct GroupData {
        ContactRow header;
        std::vector<std::unique_ptr<Node>> nodes;
        QHash<QString, Node*> byName;
        int staleFrom = 0;  // nodes from here on may carry an outdated pos
    };

    int PosOf(GroupData& g, Node* node) const;
    void GroupCountChanged(Group group);
    void NotifyRowChanged(int groupIndex, Node* node, int role);

    mutable GroupData groups_[2];
    int batchDepth_ = 0;
    bool batchDirty_ = false;
};

}  // namespace tarnix
