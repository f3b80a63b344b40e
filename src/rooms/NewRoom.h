// SPDX-License-Identifier: MIT
// TNewRForm, "Create new room": a group from the server's list, a room name, an optional
// password and admin code; the room made, it is entered. One instance; the global NewRForm
// is set on creation and cleared when it closes. UI thread only.
#pragma once

#include <string>

#include "rooms/RoomDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tarnix {

class JoinBook;

class TNewRForm : public RoomDialog {
    Q_OBJECT

public:
    TNewRForm(TDM& dm, JoinBook& joins, QWidget* parent = nullptr);
    ~TNewRForm() override;

    void AddGroupEntry(const std::string& group);
    // The room was made: leave the current room, enter the new one, close.
    void RoomCreated(const std::string& room);
    void OkClick() override;

    QLabel* NameLabel = nullptr;
    QLineEdit* NameEdit = nullptr;
    QCheckBox* LockedBox = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetFieldsEnabled(bool on);

    JoinBook& joins_;
    bool groupsArrived_ = false;
    std::string requestedGroup_;  // the group NewRoom was sent for
};

extern TNewRForm* NewRForm;

}  // namespace tarnix
