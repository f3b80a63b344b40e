// SPDX-License-Identifier: MIT
// TMsgForm, the conversation window with one other user: the conversation view ChMemo,
// the composer with the input SendMemo, the status line, the file-transfer buttons and
// progress bar, and flashing while unread. The view, the composer and the file transfers
// are parts of their own; the window wires them.
// One window per peer, registered in TDM's MsgFormTable under its component name.
// UI thread only.
#pragma once

#include <QIcon>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <string>
#include <string_view>

#include "messages/MessageFormat.h"
#include "theme/Theme.h"
#include "theme/ThemedWindow.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tarnix {

class ConversationView;
class TDM;
class FileTransferController;
class HtmlView;
class MessageComposer;

class TMsgForm : public ThemedWindow {
    Q_OBJECT

    // The data module and the three parts come first: the references to their state below
    // are bound to them.
    TDM& dm_;
    ConversationView* view_;
    MessageComposer* composer_;
    FileTransferController* transfer_;

public:
    explicit TMsgForm(TDM& dm, QWidget* parent = nullptr);
    ~TMsgForm() override;

    // "msg" followed by the window handle in decimal; the window's objectName.
    QString ComponentName() const { return objectName(); }

    std::string PeerName;  // wire bytes; also the caption
    std::string PeerId;
    bool PeerOnline = true;
    bool Minimized = false;

    // The composer's style and the view's lines, as the window's own fields.
    const bool& Bold;
    const bool& Italic;
    const int& HtmlSize;
    const std::uint32_t& FontColor;  // Windows colour value
    const ViewLineList& ViewLines;

    ConversationView* View() const { return view_; }
    MessageComposer* Composer() const { return composer_; }
    FileTransferController* Transfer() const { return transfer_; }

    // One-time initialisation: theme, size 3, code pages from Data/ChatCharset.dat and
    // Data/SendCharset.dat. A window that was not set up by the dispatcher runs it on its
    // first show and then starts at size 2.
    void SetUp();
    bool WasSetUp() const { return setUpDone_; }
    void ApplyTheme() override;

    // Appends one conversation line (navy header for the own name, maroon otherwise).
    void AddLine(std::string_view name, std::string_view html);
    void StartFlash();
    void StopFlash();
    bool Flashing() const { return flashTimer_.isActive(); }
    // The idle icon: normal while the peer is online, else offline.
    void SetIdleIcon();
    void SetStatus(const QString& text, WinColor color);
    QString StatusText() const;
    // Deletes every line whose upper-cased form contains text, then reloads the view.
    void RemoveLinesContaining(std::string_view text);

    // User actions (public so the keys, the dispatcher and tests reach them).
    void SendButClick();
    void FileButClick();
    // A click on a link of the view, target as written in the HTML.
    void LinkClicked(const std::string& target);
    // The peer's answer to the own offer of fileName (RPrivFile), as the dispatcher hands
    // it on; an empty name answers the most recent offer.
    void FileAnswer(bool accepted, const std::string& fileName, const QString& address,
                    quint16 port);

    HtmlView* ChMemo = nullptr;
    QPlainTextEdit* SendMemo = nullptr;
    QLabel* StatusLabel = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* FileBut = nullptr;
    QPushButton* SendBut = nullptr;
    QPushButton* CloseBut = nullptr;

    static QIcon NormalIcon();
    static QIcon OfflineIcon();
    static QIcon FlashIcon();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void MinimizeRequested() override;

private:
    void BuildControls();
    void ConnectTransfer();
    bool HandleKey(QKeyEvent* event, bool fromInput);
    void Attention();
    // Typing or clicking in the window counts as looking at it.
    void UserTurnedHere();
    void onFlashTimer();
    void onSubmitted(const std::string& text, const OutgoingStyle& style);
    void onProgress(qint64 done, qint64 total);
    void HideProgress();

    QTimer flashTimer_;
    bool flashOn_ = false;
    bool setUpDone_ = false;
    bool shownOnce_ = false;
    bool showActivationPending_ = false;

    friend TMsgForm* CreateMsgFormForIncoming(TDM&, const std::string&, const std::string&);
};

// The window of a component name, or null.
TMsgForm* FindMsgForm(const QString& componentName);
// The window registered in MsgFormTable for a peer nickname, or null.
TMsgForm* FindMsgFormByPeer(const TDM& dm, std::string_view nickname);
// A new window for a peer as an incoming item opens it: named, set up, shown, registered
// with Flash "1". The caller adds the line.
TMsgForm* CreateMsgFormForIncoming(TDM& dm, const std::string& peer, const std::string& peerId);
// "Send Message" of the contact list: raises the peer's window or opens a new one beside
// the contact list.
void OpenMessageWindow(TDM& dm, const QString& nickname, const QString& userId, bool online);

}  // namespace tarnix
