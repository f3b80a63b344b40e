// SPDX-License-Identifier: MIT
// TInviteForm, "Invitation": sends an invitation to the room the user is in (sending
// panel), or shows one received, with a password field, and enters that room (receiving
// panel). Either closes itself 1000 ms after its OK. One instance; the global InviteForm is
// set on creation and cleared when it closes. UI thread only.
#pragma once

#include <QTimer>
#include <string>

#include "theme/ThemedWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnix {

class JoinBook;
class TDM;

class TInviteForm : public ThemedWindow {
    Q_OBJECT

public:
    static constexpr int CloseDelayMs = 1000;

    TInviteForm(TDM& dm, JoinBook& joins, QWidget* parent = nullptr);
    ~TInviteForm() override;

    // Sending: the invitee's nickname in the title line; group and room are those of the
    // current room window when shown.
    void PrepareSending(const std::string& invitee);
    // Receiving (ShowInvitation).
    void ShowReceived(const std::string& fromUser, const std::string& group,
                      const std::string& room);
    void SendOkClick();
    void ReceiveOkClick();
    bool Receiving() const { return receiving_; }

    QWidget* SendPanel = nullptr;
    QLabel* InviteeLabel = nullptr;
    QLabel* SendGroupLabel = nullptr;
    QLabel* SendRoomLabel = nullptr;
    QWidget* ReceivePanel = nullptr;
    QLabel* FromLabel = nullptr;
    QLabel* GroupLabel = nullptr;
    QLabel* RoomLabel = nullptr;
    QLineEdit* PassEdit = nullptr;
    QTimer CloseTimer;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TDM& dm_;
    JoinBook& joins_;
    bool receiving_ = false;
    std::string invitee_, group_, room_;
};

extern TInviteForm* InviteForm;

}  // namespace tarnix
