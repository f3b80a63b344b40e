// SPDX-License-Identifier: MIT
#include "session/Session.h"

#include "platform/ServerConnection.h"

namespace tarnix {
namespace {

// Stands in for every feature that has no windows in this session.
class NoWindows final : public LogonUi,
                        public ContactsUi,
                        public FindUi,
                        public MessagesUi,
                        public RoomsUi,
                        public BannersUi,
                        public FloorUi,
                        public AdminUi,
                        public InfoUi,
                        public HistoryUi,
                        public VideoUi {
public:
    // Every void call below does nothing, and every query answers false or an empty QString, so a
    // handler that asks before acting finds no window and skips its window work.
    void CloseRegistrationWindow() override {}
    void CloseLogonWindow() override {}
    void CloseWindowNamed(const QString&) override {}

    void ShowContactList(const QString&, bool) override {}
    bool ContactListExists() const override { return false; }
    bool TickerRunning() const override { return false; }
    void StartTicker(const QString&) override {}

    void FindResult(const QString&, const QString&, const QString&, const QString&, const QString&,
                    const QString&) override {}
    void FindNone() override {}

    bool Exists(const QString&) const override { return false; }
    // Returns an empty QString, as no window is ever opened here.
    QString OpenForIncoming(const std::string&, const std::string&) override { return {}; }
    void ShowPeerOnline(const QString&, const QString&) override {}
    void AddLine(const QString&, std::string_view, std::string_view) override {}
    void SetStatus(const QString&, const QString&, WinColor) override {}
    bool IsLookedAt(const QString&) const override { return false; }
    void StartFlash(const QString&) override {}
    void FileAnswer(const QString&, bool, const std::string&, const QString&, quint16) override {}

    void AddGroupEntry(const std::string&, const std::string&) override {}
    void AddRoomEntry(const std::string&, const std::string&, const std::string&,
                      const std::string&) override {}
    void RoomCreated(const std::string&, const std::string&) override {}
    void RoomRefused() override {}
    void ShowInvitation(const std::string&, const std::string&, const std::string&) override {}
    void CloseCreateAndJoinWindows() override {}
    void BeginBatch() override {}
    void EndBatch() override {}
    bool RoomWindowExists(const QString&) const override { return false; }
    QString OpenRoomWindow(const std::string&, const std::string&, const std::string&) override {
        return {};
    }
    void AddMember(const QString&, const MemberRow&) override {}
    void RemoveMember(const QString&, const std::string&) override {}
    void ClearMembers(const QString&) override {}
    void CloseRoomWindow(const QString&) override {}
    void SetMemberColor(const QString&, const std::string&, WinColor) override {}
    void ShowStatusText(const QString&, const QString&) override {}
    void AddChatText(const QString&, const std::string&) override {}
    void AddChatPicture(const QString&, const std::string&, const std::string&) override {}

    void PresentBanner(const QString&, const cmd::Banner&) override {}

    void ToggleHand(const QString&, const std::string&) override {}
    void ClearHands(const QString&) override {}
    void GrantMic(const QString&, const std::string&) override {}
    void RevokeMic(const QString&, const std::string&) override {}
    void SetVoiceType(const QString&, const std::string&) override {}
    void SetMemberRights(const QString&, const std::string&, const std::string&) override {}
    void ClearView(const QString&) override {}

    void ShowUserRecord(const cmd::RGetAInfo&) override {}
    void ShowOnLineCount(const std::string&) override {}
    void AddGroupItem(const std::string&) override {}
    void AddRoomItem(const std::string&) override {}
    // The admin list edits answer false for every row and line, since there is no list to change.
    bool AddBlackRow(const std::string&, const std::string&, const std::string&,
                     const std::string&) override {
        return false;
    }
    bool SetBlackDate(const std::string&, const std::string&) override { return false; }
    bool DeleteBlackRow(const std::string&) override { return false; }
    bool AddInfoLine(const std::string&) override { return false; }
    bool DeleteInfoLine(const std::string&) override { return false; }
    void ShowInfo(const InfoDetails&) override {}
    bool ShowsUser(const QString&) const override { return false; }
    void ShowPhoto(const std::string&) override {}

    void AddPartner(const QString&, const QString&) override {}
    void ShowHistory(const QString&, const QString&, const std::string&) override {}
    void AddSearchHit(const QString&, const QString&, const std::string&) override {}
    void SearchFoundNothing() override {}

    void PublisherOn(const QString&, const std::string&) override {}
    void PublisherOff(const QString&, const std::string&) override {}
    void CloseVideoWindow(const std::string&) override {}
};

// One NoWindows object, built on the first call, serves every feature of every Session; as a
// function-local static it stays alive until the program ends, so the pointers SetUi stores into
// it stay valid for as long as any Session holds them.
NoWindows& None() {
    static NoWindows none;
    return none;
}

}  // namespace

// TDM is created from the services first, because the server connection wired up below belongs to
// it.
Session::Session(TDMServices services) : dm_(std::make_unique<TDM>(std::move(services))) {
    SetUi({});
    // dm_ is the connection's context object, so Qt drops this connection once TDM is destroyed
    // and the lambda's captured this is not reached after that.
    QObject::connect(&dm_->MainClient(), &ServerConnection::Read, dm_.get(),
                     [this](const std::string& body) { MainClientRead(body); });
}

Session::~Session() = default;

void Session::SetUi(const ClientUi& ui) {
    ui_.logon = ui.logon ? ui.logon : &None();
    ui_.contacts = ui.contacts ? ui.contacts : &None();
    ui_.find = ui.find ? ui.find : &None();
    ui_.messages = ui.messages ? ui.messages : &None();
    ui_.rooms = ui.rooms ? ui.rooms : &None();
    ui_.banners = ui.banners ? ui.banners : &None();
    ui_.floor = ui.floor ? ui.floor : &None();
    ui_.admin = ui.admin ? ui.admin : &None();
    ui_.info = ui.info ? ui.info : &None();
    ui_.history = ui.history ? ui.history : &None();
    ui_.video = ui.video ? ui.video : &None();
}

void Session::MainClientRead(const std::string& body) {
    // Passes the whole Session to the dispatcher so the handler it picks for this body can reach
    // TDM, the join book and the feature interfaces; the choice of handler is made inside
    // Dispatcher.
    dispatcher_.DispatchFrameBody(*this, body);
}

}  // namespace tarnix
