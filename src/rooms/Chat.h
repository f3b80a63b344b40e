// SPDX-License-Identifier: MIT
// TChatForm, the window of one chat room: the member tree VTS on the right, the room's
// text in ChMemo, the input SendMemo with its formatting bar, the banner strip above and
// the drawing pad in the input's place ("Paint"), and the status line. The places of floor
// control (talk and hand buttons), moderation ("Admins Pack") and the media panels are
// kept, disabled or hidden, for the parts that fill them. One window per room, registered
// in TDM's ChatFormTable under its component name; leaving the room (ExitRoom) is done when
// the window closes, so a room entered next is entered after it. UI thread only.
#pragma once

#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rooms/Banner.h"
#include "rooms/Floor.h"
#include "rooms/MemberRow.h"
#include "rooms/RoomText.h"
#include "storage/MemTable.h"
#include "theme/ThemedWindow.h"
#include "video/CamConfig.h"

class QAction;
class QComboBox;
class QImage;
class QLayout;
class QLineEdit;
class QLabel;
class QMenu;
class QModelIndex;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSplitter;
class QTreeView;

namespace tarnix {

class ConversationView;
class HtmlView;
class JoinBook;
class MediaConnection;
class MemberDelegate;
class MediaConnection;
class MemberModel;
class MessageComposer;
class PaintPad;
class AudioDevices;
class RoomMedia;
class TDM;
class TDSVoiceClient;
class TOptForm;
class TVideoCapture;
class VoiceCapture;
struct OutgoingStyle;

class TChatForm : public ThemedWindow {
    Q_OBJECT

public:
    static constexpr int MinClientWidth = 750;
    static constexpr int MinClientHeight = 490;
    static constexpr int MinMemberPanelWidth = 185;

    TChatForm(TDM& dm, JoinBook& joins, QWidget* parent = nullptr);
    ~TChatForm() override;

    // "chat" followed by the window handle in decimal; the window's objectName.
    QString ComponentName() const { return objectName(); }

    std::string RoomName;
    std::string GroupName;
    std::string VoiceType;  // empty until the room's voice type is told
    bool IsRoomOwner = false;
    bool MediaRoom = false;
    struct Member {
        std::string nickname, userId, userType, rights;
    };
    Member SelectedMember;
    MemTable UserTable;  // Name, Owner, VCap (SCap, RDot, Soundnum stay empty)
    std::string NameColor = "#000000";

    // Registers the window for the room, shows it and sets up its menus: steps of entering
    // a room up to asking for the members, which the caller does.
    void Open(const std::string& room, const std::string& ownerFlag, const std::string& group);

    void AddMember(const MemberRow& member);
    void RemoveMember(std::string_view nickname);
    void ClearMembers();
    void SetMemberColor(std::string_view nickname, WinColor color);
    void ShowStatusText(const QString& text);
    QString StatusText() const;
    void AddChatText(std::string_view html);
    void ClearView();

    // ---- banners (ChatPaint.cpp)
    TBanner* Banner1 = nullptr;
    std::string BannerKey = "0";
    std::string BannerId;
    bool BannerClickSent = false;
    // Stopped until the server gives an interval.
    std::unique_ptr<OneShotTimer> BannerTimer;
    void SetBannerTimer(std::unique_ptr<OneShotTimer> timer);
    void PresentBanner(const std::string& key, const std::string& imageUrl,
                       const std::string& clickUrl, const std::string& seconds,
                       const std::string& bannerId);
    void BannerClick();

    // ---- drawing pad (ChatPaint.cpp)
    PaintPad* PaintImage = nullptr;
    // "Paint"/"Text": swaps the input box and the pad (with PaintAllowed only).
    void PaintButClick();
    bool PadShown() const;
    // Sends the drawing when something was drawn since the last send, and clears the pad.
    void SendPicture();
    // A drawing received: written under Data/Temp/ and shown as a line of the view.
    void AddChatPicture(std::string_view header, std::string_view picture);

    // User actions (public so the keys and tests reach them).
    void SendButClick();
    // "Select My Color": the colour dialog, then the readable name colour.
    void SelectMyColor();
    void SendMessageToSelected();
    void UserDetailsOfSelected();
    // What a mouse release on a row does; right opens the member menu.
    void MemberClicked(const QModelIndex& index, Qt::MouseButton button);
    // Closing and destruction steps (DelMic / SetHand, ExitRoom, unregistering,
    // Data/chatcolor.dat); done once, when the window closes or is destroyed.
    void Leave();
    // The text style kept in Data/chatcolor.dat.
    ChatTextStyle CurrentTextStyle() const;
    bool HasLeft() const { return left_; }

    void ApplyTheme() override;

    // ---- floor control and moderation (ChatFloor.cpp)
    // What the dispatcher calls (SetHand, RemoveAllHand, SetMic, DelMic, SetVoiceType,
    // SetRDot): the member list, the talk button and what the floor rules send.
    void ToggleHand(std::string_view nickname);
    void ClearHands();
    void GrantMic(std::string_view nickname);
    void RevokeMic(std::string_view nickname);
    void SetVoiceType(std::string_view type);
    void SetMemberRights(std::string_view nickname, std::string_view rights);
    // The talk button (RecBut) and the hand button ("Set Hand").
    void RecButClick();
    void HandButClick();
    // A double-click on the selected member: a moderator toggles all restrictions of an
    // unprotected member; anyone else writes a message.
    void MemberDoubleClicked();
    // "Admins Pack" on SelectedMember; each does nothing for a user who does not moderate
    // the room, and the restrictions, kick and ban nothing for a protected member.
    void KickSelected();
    void BanSelected();
    void RestrictSelected(int position, bool on);  // 0 text, 1 video, 2 voice
    void GiveMicToSelected();
    void RemoveMicOfSelected();
    void RemoveAllHands();
    void PickVoiceType(const std::string& type);
    void CloseRoomAsked();
    void ClearTextChat();
    bool Moderates() const;
    RoomMedia& Media() const { return *media_; }
    QLabel* TypLabel = nullptr;  // the voice-type line above the member tree
    QAction* VoiceTypeItem = nullptr;
    QAction* KickItem = nullptr;

    // ---- voice (ChatVoice.cpp)
    // The voice controls of the media panel, built once with the window.
    void BuildVoiceControls(QWidget* mediaPanel);
    // First show: the media room connects to the voice relay.
    void StartVoice();
    // The voice relay connection of the media room (null in every other window).
    MediaConnection* DSClient = nullptr;
    // The user wants to receive voice (VoiceBut's glyph).
    bool VoiceWanted = false;
    QPushButton* VoiceBut = nullptr;
    QLabel* SoundStat = nullptr;  // SoundON while the voice connection is up
    QWidget* AudioPanel = nullptr;
    QProgressBar* MMLevel2 = nullptr;
    QSlider* MMMixerSlider1 = nullptr;  // capture volume
    QSlider* MMMixerSlider3 = nullptr;  // playback volume
    QPushButton* SKButton1 = nullptr;   // "Mixer setup"
    QPushButton* SKButton2 = nullptr;   // "Echo On" (the effect is off) / "Echo Off"
    QPushButton* SKButton3 = nullptr;   // "Echo Setup"
    // The receive-voice button: off closes the voice connection, on opens it again.
    void VoiceButClick();
    void MixerSetupClick();
    void EchoButClick();
    void EchoSetupClick();
    // The microphone hotkey: the talk button's action, unless the button is disabled.
    void MicHotkey();
    // Voice can be sent from this window: the media room with the codec and an input device.
    bool CanTalk() const;
    bool VoiceConnected() const;
    VoiceCapture* Capture() const;
    TDSVoiceClient* Player() const;
    // Data/voiceproc.dat to the player (low latency) and the microphone (noise suppression,
    // echo cancellation); the media room's voice only.
    void ApplyVoiceChoices();

private:
    struct Voice;
    struct VoiceDeleter {
        void operator()(Voice* voice) const;
    };
    std::unique_ptr<Voice, VoiceDeleter> voice_;
    void OpenVoice();
    void onVoiceConnected();
    void onVoiceClosed();
    void onVoicePayload(const std::string& payload);
    void onCapturedBlock(const QByteArray& block);
    void StartCapture();
    void StopCapture();
    void ApplyVoiceRestrictions(bool noVoice, bool notAll);
    // Closing: capture, playback and the voice connection stop (it ends 100 ms later).
    void StopVoice();
    friend class ChatMedia;

public:
    // ---- publishing video (ChatVideo.cpp)
    void BuildPublishControls(QWidget* mediaPanel);
    // First show: every window takes the frame interval; the media room sets up capture
    // and connects to the video relay.
    void StartVideo();
    bool VideoConnected() const;
    // One write on the video connection when it is connected; dropped otherwise.
    void WriteVideo(std::string_view bytes);
    bool PublishingVideo() const;
    // The own no-video or not-all flag set while publishing stops publishing (VCapOFF).
    void ApplyVideoRestrictions(bool noVideo, bool notAll);
    // Closing: stops publishing (VCapOFF when publishing), the timer, the preview and the
    // video connection.
    void StopVideo();
    // The video relay connection each media room makes; tests hand in their twin.
    using VideoConnectionFactory = std::function<std::unique_ptr<MediaConnection>()>;
    static void SetVideoConnectionFactory(VideoConnectionFactory factory);
    TVideoCapture* VCapture = nullptr;
    MediaConnection* DVClient = nullptr;  // media room only
    QLabel* VideoStat = nullptr;          // CamON / CamOFF
    QTimer* CapTimer = nullptr;           // the frame interval
    QPushButton* VCapBut = nullptr;       // "Start Publish" / "Stop Publish"
    QPushButton* VOptBut = nullptr;       // the camera configuration window
    QWidget* PublishButtons = nullptr;
    QWidget* SpeedPanel = nullptr;
    QLineEdit* SpeedEdit = nullptr;
    QPushButton* SpeedStartBut = nullptr;
    QPushButton* SpeedCancelBut = nullptr;
    TGraphConfig CamConfig;  // Data/cam.cfg as last read or set
    void VCapButClick();
    void SpeedStartClick();
    void VOptButClick();
    // The camera window's speed choice, in ms (restarts a running timer).
    void SetCapInterval(int ms);
    // Writes CamConfig to Data/cam.cfg and applies it to the capture control.
    void SaveAndApplyCamConfig();
    TOptForm* OptForm() const;

    // ---- viewing video (ChatViewing.cpp)
    // The viewer slots in the video column.
    void BuildViewerControls(QWidget* videoColumn);
    void ClearVideoSlots();
    // A payload the video connection's reader delivered.
    void ShowVideoPayload(std::string_view payload);
    // First show: the media room shows its video column unless restricted.
    void StartViewing();
    // The own no-video or not-all flag hides the column and its slots.
    void ApplyViewerRestrictions(bool noVideo, bool notAll);
    // "View" / "Hide".
    void VShowButClick();
    // Slot k (0 to 2): its chooser closed on a publisher; its "X".
    void ChooseSlotPublisher(int slot, const std::string& nickname);
    void CloseSlot(int slot);
    // "Show Video": the member's video window opens, or closes when it is open.
    void ToggleVideoWindow(const std::string& nickname);
    // VCapON / VCapOFF for this room (the video window is closed by the caller).
    void PublisherOn(const std::string& nickname);
    void PublisherOff(const std::string& nickname);
    // Starts or stops the publisher's pictures on the video connection (dropped while it
    // is not connected).
    void Subscribe(const std::string& publisher, bool on);
    // The publisher chosen in slot k; empty when none.
    std::string SlotPublisher(int slot) const;
    // The publishers a chooser offers, in order.
    std::vector<std::string> ChooserPublishers(int slot) const;
    struct ViewerSlot {
        QComboBox* Box = nullptr;  // Cam1Box ... Cam3Box
        QLabel* Image = nullptr;   // Cam1Image ... Cam3Image
        QPushButton* MBut = nullptr;
        bool SlotAwaitingFrame = false;
    };
    std::array<ViewerSlot, 3> Slots;
    QPushButton* VShowBut = nullptr;
    QWidget* VPanel = nullptr;

private:
    std::string videoAccessCode_;  // opens the subscriptions

public:
    MemberModel* Members() const { return members_; }
    ConversationView* View() const { return view_; }
    MessageComposer* Composer() const { return composer_; }
    QTreeView* VTS = nullptr;
    HtmlView* ChMemo = nullptr;
    QPlainTextEdit* SendMemo = nullptr;
    QLabel* StatusLabel = nullptr;
    QPushButton* SendBut = nullptr;
    QPushButton* TalkBut = nullptr;
    QPushButton* HandBut = nullptr;
    QPushButton* PaintBut = nullptr;
    QPushButton* SelectColorBut = nullptr;
    QWidget* BannerPanel = nullptr;
    QWidget* MediaPanel = nullptr;
    QWidget* VideoColumn = nullptr;
    QSplitter* MainSplitter = nullptr;
    QMenu* MemberMenu = nullptr;
    QAction* MemberTitleItem = nullptr;
    QAction* ShowVideoItem = nullptr;
    QAction* AdminsPackItem = nullptr;
    QAction* BanItem = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildBanner(QLayout* layout);
    void BuildPaintPad();
    void RequestBanner(const std::string& key);
    void BannerHandled(bool pictureShown);
    void StopBanner();
    void BuildFloorControls();
    // The floor rules' view of this window, and showing (and sending) what they changed.
    FloorState CurrentFloor() const;
    void ShowFloor(const FloorState& floor, const FloorStep& step);
    void ApplyOwnRights();
    void FirstShow();
    void FitOnScreen();
    bool HandleKey(QKeyEvent* event, bool fromInput);
    void onSubmitted(const std::string& text, const OutgoingStyle& style);
    QString ProgramDir() const;

    TDM& dm_;
    JoinBook& joins_;
    MemberModel* members_ = nullptr;
    MemberDelegate* delegate_ = nullptr;
    ConversationView* view_ = nullptr;
    MessageComposer* composer_ = nullptr;
    std::unique_ptr<RoomMedia> media_;
    bool shownOnce_ = false;
    bool left_ = false;

    // ---- publishing video (ChatVideo.cpp)
    void StopPublishing();
    void onBitmapGrabbed(const QImage& bitmap);
    void onVideoConnected();
    void onVideoClosed();
    QString CamConfigFile() const;
    QString SpeedFile() const;
    QPointer<TOptForm> optForm_;
};

// The open room window of a component name, or null.
TChatForm* FindChatForm(const QString& componentName);

// What the room windows' voice is made of. The session installs the sound devices, the Echo
// Setup window and (null: the real TCP one) the voice connection; tests install the twins.
struct RoomVoiceServices {
    AudioDevices* devices = nullptr;  // null: no sound at all
    std::function<std::unique_ptr<MediaConnection>()> newConnection;
    std::function<void()> showEchoSetup;
};
RoomVoiceServices& RoomVoice();
// Every open room window takes Data/voiceproc.dat again (Setup saved it).
void ApplyVoiceChoicesToRooms();

// "Ban" opens the administration window on its black list for the nickname; that window
// installs the hook. Without one "Ban" does nothing.
void SetRoomBanHook(std::function<void(const std::string& nickname)> hook);

}  // namespace tarnix
