// SPDX-License-Identifier: MIT
// TListForm, "Groups": the groups (categories) of rooms and, once a group is opened, its
// rooms; entering a room, with its password panel, and creating one in the open group.
// One instance; the global ListForm is set on creation and cleared when it closes.
// UI thread only.
#pragma once

#include <string>

#include "storage/MemTable.h"
#include "theme/ThemedWindow.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QTableView;

namespace tarnix {

class JoinBook;
class TDM;
class TableGridModel;

class TListForm : public ThemedWindow {
    Q_OBJECT

public:
    TListForm(TDM& dm, JoinBook& joins, QWidget* parent = nullptr);
    ~TListForm() override;

    MemTable GroupsTable;
    MemTable RoomsTable;

    // Dispatcher operations.
    void AddGroupEntry(const std::string& group, const std::string& roomCount);
    void AddRoomEntry(const std::string& room, const std::string& users, const std::string& lock,
                      const std::string& status);
    void RoomCreated(const std::string& room, const std::string& lock);
    void HideCreatePanel();

    // Buttons and keys.
    void JoinClick();
    void RefreshClick();
    void CategoriesClick();
    void CreateClick();
    void CreateOkClick();
    void PasswordOkClick();

    bool RoomsShown() const { return roomsShown_; }
    // The group whose rooms are open (current row of the groups grid).
    std::string CurrentGroup() const;

    QTableView* GroupsGrid = nullptr;
    QTableView* RoomsGrid = nullptr;
    QPushButton* JoinBut = nullptr;
    QPushButton* RefreshBut = nullptr;
    QPushButton* CategoriesBut = nullptr;
    QPushButton* CreateBut = nullptr;
    QCheckBox* InvisibleBox = nullptr;
    QFrame* CreatePanel = nullptr;
    QLineEdit* RoomNameEdit = nullptr;
    QCheckBox* LockedBox = nullptr;
    QLineEdit* CreatePassEdit = nullptr;
    QLineEdit* CreateCodeEdit = nullptr;
    QFrame* PassPanel = nullptr;
    QLineEdit* PassEdit = nullptr;

    void ApplyTheme() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    QFrame* BuildPanel(const QString& title);
    void ShowRooms(bool shown);
    void SetColumns();
    void CenterPanel(QFrame* panel);
    // Room of the rooms grid's current row, and its lock; false when there is none.
    bool CurrentRoom(std::string& room, std::string& lock) const;
    // JoinRoom from this window, after leaving the current room; true when sent.
    bool SendJoin(const std::string& room, const std::string& password);
    void SetLockedEnabled(bool on);

    TDM& dm_;
    JoinBook& joins_;
    TableGridModel* groupsModel_ = nullptr;
    TableGridModel* roomsModel_ = nullptr;
    QStackedLayout* grids_ = nullptr;
    bool roomsShown_ = false;
    std::string passwordRoom_;  // the locked room the password panel is for
};

extern TListForm* ListForm;

}  // namespace tarnix
