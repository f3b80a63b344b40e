// SPDX-License-Identifier: MIT
// TEnterForm, "Join chat room": a group and one of its rooms from drop-down lists, the
// password of a locked room, an admin code. One instance; the global EnterForm is set on
// creation and cleared when it closes. UI thread only.
#pragma once

#include <string>

#include "rooms/RoomDialog.h"
#include "storage/MemTable.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace tarnix {

class JoinBook;

class TEnterForm : public RoomDialog {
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
    void OkClick() override;

    QLabel* RoomLabel = nullptr;
    QComboBox* RoomBox = nullptr;
    QCheckBox* InvisibleBox = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetPasswordEnabled(bool on);

    JoinBook& joins_;
    bool groupsArrived_ = false;
    bool roomsArrived_ = false;
};

extern TEnterForm* EnterForm;

}  // namespace tarnix
