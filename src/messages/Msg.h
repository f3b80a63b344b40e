// SPDX-License-Identifier: MIT
// TMsgForm, the conversation window with one other user: the HTML view ChMemo, the input
// SendMemo with bold, italic, size, colour and smileys, the status line, flashing while
// unread, and the direct file transfer (FileClient sends, FileServer receives). One window
// per peer, registered in TDM's MsgFormTable under its component name. UI thread only.
#pragma once

#include <QIcon>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "messages/MessageFormat.h"
#include "theme/Theme.h"
#include "theme/ThemedWindow.h"

class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace tarnix {

class HtmlView;
class ImageQueue;
class TSFileClient;
class TSFileServer;

class TMsgForm : public ThemedWindow {
    Q_OBJECT

public:
    explicit TMsgForm(QWidget* parent = nullptr);
    ~TMsgForm() override;

    // "msg" followed by the window handle in decimal; the window's objectName.
    QString ComponentName() const { return objectName(); }

    std::string PeerName;  // wire bytes; also the caption
    std::string PeerId;
    bool PeerOnline = true;
    bool Minimized = false;
    bool Bold = true;
    bool Italic = false;
    int HtmlSize = 3;
    std::uint32_t FontColor = 0;  // Windows colour value
    ViewLineList ViewLines;
    QString EncodingTarget;  // "Chat" or "Send": the box the Encoding menu acts on
    QString SavePath;        // where the accepted incoming file goes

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
    void ClearChat();
    void SelectAllView();
    void CopyView();
    void SetViewCharset(int number);
    void SetInputCharset(int number);
    int ViewCharset() const { return viewCharset_; }
    int InputCharset() const { return inputCharset_; }
    void SetHtmlSize(int size);
    void SetBold(bool on);
    void SetItalic(bool on);
    void SetFontColor(std::uint32_t windowsColor);
    void ToggleSmileyPanel();
    void SmileyClicked(int n);
    // The peer's answer to an own file offer (RPrivFile), as the dispatcher hands it on.
    void FileAnswer(bool accepted, const QString& address, quint16 port);

    HtmlView* ChMemo = nullptr;
    QPlainTextEdit* SendMemo = nullptr;
    QLabel* StatusLabel = nullptr;
    QProgressBar* Progress = nullptr;
    QComboBox* SizeBox = nullptr;
    QPushButton* BoldBut = nullptr;
    QPushButton* ItalicBut = nullptr;
    QPushButton* SmilesBut = nullptr;
    QPushButton* FileBut = nullptr;
    QPushButton* SendBut = nullptr;
    QPushButton* CloseBut = nullptr;
    QFrame* SmilePanel = nullptr;
    QMenu* ViewMenu = nullptr;
    QMenu* InputMenu = nullptr;
    TSFileClient* FileClient = nullptr;
    TSFileServer* FileServer = nullptr;
    ImageQueue* Images = nullptr;

    // The 16 colours of the colour grid, Windows colour values, row by row.
    static const std::array<std::uint32_t, 16> GridColors;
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
    void BuildMenus();
    QMenu* BuildEncodingMenu(QWidget* parent, QActionGroup*& group, bool view);
    bool HandleKey(QObject* watched, QKeyEvent* event);
    void ReloadView();
    void Attention();
    // Typing or clicking in the window counts as looking at it.
    void UserTurnedHere();
    void onFlashTimer();
    void onLinkClicked(const QUrl& url);
    void StopTransfers();
    void ResetProgress();
    void onProgress(int percent, qint64 done, qint64 total);
    void onTransferConnect();
    void onTransferError();
    void onFileSent();
    void onFileReceived(const QByteArray& data, const QString& fileName, const QString& sender);
    std::string EncodeInput(const QString& text) const;
    QString DecodeView(std::string_view bytes) const;
    SmileySource Smileys() const;

    QTimer flashTimer_;
    QTimer sendTimer_;
    bool flashOn_ = false;
    bool setUpDone_ = false;
    bool shownOnce_ = false;
    bool showActivationPending_ = false;
    int viewCharset_ = 1;
    int inputCharset_ = 1;
    QActionGroup* viewCodePages_ = nullptr;
    QActionGroup* inputCodePages_ = nullptr;
    std::array<QToolButton*, 16> smileys_{};

    friend TMsgForm* CreateMsgFormForIncoming(const std::string&, const std::string&);
};

// The window of a component name, or null.
TMsgForm* FindMsgForm(const QString& componentName);
// The window registered in MsgFormTable for a peer nickname, or null.
TMsgForm* FindMsgFormByPeer(std::string_view nickname);
// A new window for a peer as an incoming item opens it: named, set up, shown, registered
// with Flash "1". The caller adds the line.
TMsgForm* CreateMsgFormForIncoming(const std::string& peer, const std::string& peerId);
// "Send Message" of the contact list: raises the peer's window or opens a new one beside
// the contact list.
void OpenMessageWindow(const QString& nickname, const QString& userId, bool online);

}  // namespace tarnix
