// SPDX-License-Identifier: MIT
// TChatForm's floor control and moderation: the talk and hand buttons, the voice-type line,
// the moderators' "Admins Pack" and what the dispatcher's floor and restriction commands do
// to the window. The rules themselves are in rooms/Floor.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "client/Data.h"
#include "platform/Dialogs.h"
#include "protocol/commands/RoomCommands.h"
#include "rooms/Chat.h"
#include "rooms/MemberModel.h"
#include "rooms/RoomDirectory.h"
#include "rooms/RoomMedia.h"
#include "session/Res.h"

namespace tarnix {
namespace {

// The hook is a function-local static, so it exists before any window is built and before the
// administration window installs it. An empty function means "Ban" does nothing, because
// BanSelected tests it before calling.
std::function<void(const std::string&)>& BanHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// The talk button's tooltip also holds its state. CurrentFloor reads the text "Stop" as sending,
// so changing either string changes what counts as sending.
constexpr const char* TalkHint = "Voice";
constexpr const char* StopHint = "Stop";

}  // namespace

// This replaces any earlier hook. Passing an empty function removes it.
void SetRoomBanHook(std::function<void(const std::string& nickname)> hook) {
    BanHook() = std::move(hook);
}

// This needs TalkBut, HandBut, VTS with a parent widget, AdminsPackItem with a menu, BanItem and
// media_ to exist already, because it ends in ApplyOwnRights. The talk button starts disabled with
// the disabled microphone picture until ShowFloor enables it.
void TChatForm::BuildFloorControls() {
    TalkBut->setObjectName(QStringLiteral("RecBut"));
    TalkBut->setToolTip(QString::fromLatin1(TalkHint));
    TalkBut->setIcon(TResForm::Picture(QStringLiteral("MicDisImg")));
    TalkBut->setEnabled(false);
    connect(TalkBut, &QPushButton::clicked, this, &TChatForm::RecButClick);
    HandBut->setObjectName(QStringLiteral("HandBut"));
    HandBut->setToolTip(QStringLiteral("Set Hand"));
    HandBut->setIcon(TResForm::Picture(QStringLiteral("HandImg")));
    connect(HandBut, &QPushButton::clicked, this, &TChatForm::HandButClick);

    // The label goes to the top of the member column only when that column's layout is a
    // QVBoxLayout. Otherwise it is parented but not laid out.
    TypLabel = new QLabel(VTS->parentWidget());
    TypLabel->setObjectName(QStringLiteral("TypLabel"));
    if (auto* layout = qobject_cast<QVBoxLayout*>(VTS->parentWidget()->layout()))
        layout->insertWidget(0, TypLabel);

    QMenu* admins = AdminsPackItem->menu();
    BanItem->setEnabled(true);
    connect(BanItem, &QAction::triggered, this, &TChatForm::BanSelected);
    KickItem = new QAction(QStringLiteral("Kick"), admins);
    admins->insertAction(BanItem, KickItem);
    connect(KickItem, &QAction::triggered, this, &TChatForm::KickSelected);
    admins->addSeparator();
    // The loop index is the position RestrictSelected passes on: 0 text, 1 video, 2 voice, in this
    // array's order.
    const char* restrictions[] = {"text", "video", "voice"};
    for (int i = 0; i < 3; ++i)
        admins->addAction(QStringLiteral("No ") + QLatin1String(restrictions[i]), this,
                          [this, i] { RestrictSelected(i, true); });
    for (int i = 0; i < 3; ++i)
        admins->addAction(QStringLiteral("Allow ") + QLatin1String(restrictions[i]), this,
                          [this, i] { RestrictSelected(i, false); });
    admins->addSeparator();
    admins->addAction(QStringLiteral("Give mic"), this, &TChatForm::GiveMicToSelected);
    admins->addAction(QStringLiteral("Remove mic"), this, &TChatForm::RemoveMicOfSelected);
    admins->addAction(QStringLiteral("Remove all hands"), this, &TChatForm::RemoveAllHands);
    auto* types = new QMenu(QStringLiteral("Voice type"), admins);
    types->addAction(QStringLiteral("Free voice"), this, [this] { PickVoiceType("1"); });
    types->addAction(QStringLiteral("Admin controlled voice"), this,
                     [this] { PickVoiceType("2"); });
    types->addAction(QStringLiteral("Auto voice"), this, [this] { PickVoiceType("3"); });
    VoiceTypeItem = admins->addMenu(types);
    admins->addSeparator();
    admins->addAction(QStringLiteral("Close Room"), this, &TChatForm::CloseRoomAsked);
    admins->addAction(QStringLiteral("Clear Text Chat"), this, &TChatForm::ClearTextChat);
    // The own flags are applied once at build time, so the hand button and the media restrictions
    // match them from the start.
    ApplyOwnRights();
}

bool TChatForm::Moderates() const { return IsModeratorType(dm_.Own.OwnType) || IsRoomOwner; }

// ---- floor ------------------------------------------------------------------------------

FloorState TChatForm::CurrentFloor() const {
    // talkEnabled and sending are read back from the talk button's enabled state and tooltip, so
    // the floor rules work from what the window last showed.
    return {.ownName = dm_.Own.OwnName,
            .room = RoomName,
            .group = GroupName,
            .voiceType = VoiceType,
            .talkEnabled = TalkBut->isEnabled(),
            .sending = TalkBut->toolTip() == QLatin1String(StopHint),
            .ownMicHeld = dm_.Own.OwnMicHeld};
}

// The floor rules' result is written back in this order: voice type, own microphone flag, the
// button's look, capture, then the command. A step that sets both capture flags stops capture and
// then starts it again.
void TChatForm::ShowFloor(const FloorState& floor, const FloorStep& step) {
    VoiceType = floor.voiceType;
    dm_.Own.OwnMicHeld = floor.ownMicHeld;
    // Without the codec or a microphone the floor may offer the button, but it stays off.
    const bool talk = floor.talkEnabled && CanTalk();
    TalkBut->setEnabled(talk);
    TalkBut->setIcon(
        TResForm::Picture(talk ? QStringLiteral("MicImg") : QStringLiteral("MicDisImg")));
    TalkBut->setToolTip(QString::fromLatin1(floor.sending ? StopHint : TalkHint));
    if (step.captureStops) media_->StopCapture();
    if (step.captureStarts) media_->StartCapture();
    if (!step.send.empty()) dm_.SendCommand(step.send);
}

// The rule functions take the floor by reference and may change it. ShowFloor then shows the
// changed copy, not the one read here.
void TChatForm::ToggleHand(std::string_view nickname) {
    FloorState floor = CurrentFloor();
    const FloorStep step = tarnix::ToggleHand(*members_, floor, nickname);
    ShowFloor(floor, step);
}

// Only the member list changes here; the talk button, capture and sending are left as they are.
void TChatForm::ClearHands() { tarnix::ClearHands(*members_); }

void TChatForm::GrantMic(std::string_view nickname) {
    FloorState floor = CurrentFloor();
    const FloorStep step = tarnix::GrantMic(*members_, floor, nickname);
    ShowFloor(floor, step);
}

void TChatForm::RevokeMic(std::string_view nickname) {
    FloorState floor = CurrentFloor();
    const FloorStep step = tarnix::RevokeMic(*members_, floor, nickname);
    ShowFloor(floor, step);
}

// When the rules return no look, the window is left untouched. Otherwise the menu caption always
// changes, the voice-type line changes only when a line is given, and ShowFloor runs with an empty
// step, so nothing is sent and capture is not touched.
void TChatForm::SetVoiceType(std::string_view type) {
    FloorState floor = CurrentFloor();
    const std::optional<VoiceTypeLook> look = tarnix::SetVoiceType(*members_, floor, type);
    if (!look) return;
    VoiceTypeItem->setText(QString::fromStdString(look->itemCaption));
    if (look->line) TypLabel->setText(QString::fromStdString(*look->line));
    ShowFloor(floor, {});
}

// Example: when not sending and the voice connection is down, the click does nothing. While
// sending, the click always reaches TalkButtonAction, which is told whether the own flags allow
// talking.
void TChatForm::RecButClick() {
    FloorState floor = CurrentFloor();
    // Starting needs the voice connection and something to talk with; stopping is always
    // possible.
    if (!floor.sending && (!media_->Connected() || !CanTalk())) return;
    const RestrictionDots& own = dm_.Own.OwnRDot;
    const FloorStep step = TalkButtonAction(floor, !own.noVoice && !own.notAll);
    ShowFloor(floor, step);
}

// Only the request is sent from here. The member list and the floor change when the dispatcher's
// SetHand reaches ToggleHand.
void TChatForm::HandButClick() {
    const RestrictionDots& own = dm_.Own.OwnRDot;
    if (own.noVoice || own.notAll) return;
    dm_.SendCommand(cmd::Encode(
        cmd::SetHand{.nickname = dm_.Own.OwnName, .room = RoomName, .group = GroupName}));
}

// ---- restrictions -----------------------------------------------------------------------

void TChatForm::SetMemberRights(std::string_view nickname, std::string_view rights) {
    // When the nickname is the own one, the hand button, sending and the media are brought in line
    // with the own flags.
    tarnix::SetMemberRights(*members_, nickname, rights);
    if (nickname == dm_.Own.OwnName) ApplyOwnRights();
}

// The own flags: no voice or not all stop sending and lower nothing more here (the member
// list did); voice and video hear of them through the media.
void TChatForm::ApplyOwnRights() {
    // Sending is stopped through the floor rules before the media and the viewer hear of the
    // restrictions.
    const RestrictionDots& own = dm_.Own.OwnRDot;
    const bool mayTalk = !own.noVoice && !own.notAll;
    HandBut->setEnabled(mayTalk);
    FloorState floor = CurrentFloor();
    if (!mayTalk && floor.sending) ShowFloor(floor, TalkStop(floor));
    media_->ApplyRestrictions(own.noVideo, own.noVoice, own.notAll);
    ApplyViewerRestrictions(own.noVideo, own.notAll);
}

// ---- moderators' menu ------------------------------------------------------------------

namespace {

// An empty nickname means that no member is selected.
bool Selected(const TChatForm::Member& member) { return !member.nickname.empty(); }

}  // namespace

// Example: a room owner double-clicks an ordinary member whose rights are R. SetRDot is sent with
// ToggledAllRights(R). When disconnected, nothing is sent. Members of a moderator type get a
// message instead.
void TChatForm::MemberDoubleClicked() {
    if (!Selected(SelectedMember)) return;
    if (!Moderates() || IsModeratorType(SelectedMember.userType)) {
        SendMessageToSelected();
        return;
    }
    if (!dm_.Connected()) return;
    dm_.SendCommand(cmd::Encode(cmd::SetRDot{.nickname = SelectedMember.nickname,
                                             .rights = ToggledAllRights(SelectedMember.rights)}));
}

// Members of a moderator type cannot be kicked, and the command is sent only after the user
// confirms.
void TChatForm::KickSelected() {
    if (!Selected(SelectedMember) || !Moderates() || IsModeratorType(SelectedMember.userType))
        return;
    if (!dm_.Dlg().Confirm(QStringLiteral("Kik User ") + dm_.ToDisplay(SelectedMember.nickname) +
                           QStringLiteral(" ?")))
        return;
    dm_.SendCommand(cmd::Encode(cmd::KikUser{.nickname = SelectedMember.nickname}));
}

void TChatForm::BanSelected() {
    if (!Selected(SelectedMember) || !Moderates() || IsModeratorType(SelectedMember.userType))
        return;
    // When no hook is installed, this does nothing.
    if (BanHook()) BanHook()(SelectedMember.nickname);
}

// Only setting a restriction on a moderator is refused; lifting one is allowed. Example: position
// 2 with on true sends the selected member's rights with the voice restriction set, through
// RightsWith.
void TChatForm::RestrictSelected(int position, bool on) {
    if (!Selected(SelectedMember) || !Moderates() || !dm_.Connected()) return;
    if (on && IsModeratorType(SelectedMember.userType)) return;
    dm_.SendCommand(
        cmd::Encode(cmd::SetRDot{.nickname = SelectedMember.nickname,
                                 .rights = RightsWith(SelectedMember.rights, position, on)}));
}

// Unlike the other menu actions, this has no protection check, so it may give the microphone to
// any selected member, moderators included.
void TChatForm::GiveMicToSelected() {
    if (!Selected(SelectedMember) || !Moderates()) return;
    dm_.SendCommand(cmd::Encode(
        cmd::SetMic{.nickname = SelectedMember.nickname, .room = RoomName, .group = GroupName}));
}

// This does not use Moderates(). A moderator type may take the microphone from anyone, while a
// room owner may take it only from members who are not of a moderator type.
void TChatForm::RemoveMicOfSelected() {
    if (!Selected(SelectedMember)) return;
    // An owner moderates his room, but not the moderators in it.
    const bool may = IsModeratorType(dm_.Own.OwnType) ||
                     (IsRoomOwner && !IsModeratorType(SelectedMember.userType));
    if (!may) return;
    dm_.SendCommand(cmd::Encode(
        cmd::DelMic{.nickname = SelectedMember.nickname, .room = RoomName, .group = GroupName}));
}

// The command names only the room, not the group.
void TChatForm::RemoveAllHands() {
    if (!Moderates()) return;
    dm_.SendCommand(cmd::Encode(cmd::RemoveAllHand{.room = RoomName}));
}

// The caption is updated only when SendCommand reports success. The dispatcher's SetVoiceType sets
// it again from the rules when the server answers.
void TChatForm::PickVoiceType(const std::string& type) {
    if (!Moderates() || !dm_.Connected()) return;
    if (dm_.SendCommand(cmd::Encode(cmd::SetVoiceType{.voiceType = type, .room = RoomName})))
        VoiceTypeItem->setText(QString::fromStdString(VoiceTypeItemCaption(type)));
}

// The room is closed on the server only after the user confirms; this window is not closed here.
void TChatForm::CloseRoomAsked() {
    if (!Moderates()) return;
    if (!dm_.Dlg().Confirm(QStringLiteral("Close Room ") + dm_.ToDisplay(RoomName) +
                           QStringLiteral(" ?")))
        return;
    dm_.SendCommand(cmd::Encode(cmd::DelRoom{.group = GroupName, .room = RoomName}));
}

// Only the command is sent; the local view is not cleared here.
void TChatForm::ClearTextChat() {
    if (!Moderates()) return;
    dm_.SendCommand(cmd::Encode(cmd::ClearChat{.group = GroupName, .room = RoomName}));
}

}  // namespace tarnix
