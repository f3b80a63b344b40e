// SPDX-License-Identifier: MIT
// TEnterForm, "Join chat room": a group and one of its rooms from drop-down lists, the
// password of a locked room, an admin code. One instance; the global EnterForm is set on
// creation and cleared when it closes. UI thread only.
#pragma once

#include <string>

#include "storage/MemTable.h"
#include "theme/ThemedWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnix {

class JoinBook;
class TDM;

class TEnterForm : public ThemedWindow {
    Q_OBJECT

public:
    TEnterForm(TDM& dm, JoinBook& joins, QWidget* parent = nullptr);
    ~TEnterForm() override;

    MemTable RoomsTable;

    void AddGroupEntry(const std::string& group);
    void AddRoomEntry(const std::string& room, const std::string& users, const std::string& lock,
                      const std::string& status);
    void GroupChosen();
    void RoomChosen();
    void OkClick();

    QLabel* GroupLabel = nullptr;
    QComboBox* GroupBox = nullptr;
    QLabel* RoomLabel = nullptr;
    QComboBox* RoomBox = nullptr;
    QLabel* PassLabel = nullptr;
    QLineEdit* PassEdit = nullptr;
    QLabel* CodeLabel = nullptr;
    QLineEdit* CodeEdit = nullptr;
    QCheckBox* InvisibleBox = nullptr;
    QPushButton* OkBut = nullptr;
    QPushButton* CloseBut = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetPasswordEnabled(bool on);

    TDM& dm_;
    JoinBook& joins_;
    bool groupsArrived_ = false;
    bool roomsArrived_ = false;
};

extern TEnterForm* EnterForm;

}  // namespace tarnix
