// SPDX-License-Identifier: MIT
#include "messages/Msg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTextCursor>
#include <QTime>
#include <QVBoxLayout>

#include "client/Data.h"
#include "contacts/Main.h"
#include "messages/ConversationView.h"
#include "messages/HtmlView.h"
#include "messages/MessageComposer.h"
#include "messages/TextColor.h"
#include "platform/Dialogs.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "session/TrayIcon.h"
#include "theme/SkinLibrary.h"
#include "transfer/FileTransferController.h"

namespace tarnix {
namespace {

// The icon switches on each tick, so one full flash cycle lasts 600 ms.
constexpr int FlashIntervalMs = 300;

QString FontName(const TDM& dm) { return QString::fromStdString(dm.Settings.Font.name); }

// Draws a 16x16 envelope: a rounded body with two lines meeting in the middle as the flap, so the
// three icons differ only in colour.
QIcon DrawIcon(const QColor& body, const QColor& mark) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(mark, 1));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 2, 2);
    p.drawLine(QPointF(2, 4), QPointF(8, 9));
    p.drawLine(QPointF(14, 4), QPointF(8, 9));
    return QIcon(pixmap);
}

ConversationView::Options ViewOptions(const TDM& dm) {
    ConversationView::Options options;
    options.programDir = dm.ProgramDir();
    options.webHost = dm.Servers.WebHost;
    // The view reads the chat code-page file and the composer reads the send file, so what is
    // shown and what is sent keep separate code pages.
    options.codePageFile = dm.ProgramDir() + QStringLiteral("Data/ChatCharset.dat");
    return options;
}

MessageComposer::Options ComposerOptions(const TDM& dm) {
    MessageComposer::Options options;
    options.programDir = dm.ProgramDir();
    options.codePageFile = dm.ProgramDir() + QStringLiteral("Data/SendCharset.dat");
    return options;
}

// The row of MsgFormTable whose field equals value is deleted, if there is one.
void DeleteFormRow(TDM& dm, std::string_view field, std::string_view value) {
    // An empty value skips the lookup, so a window without a PeerName never deletes a row whose
    // field is empty.
    if (value.empty()) return;
    if (dm.Tables.MsgFormTable.Locate(field, value)) dm.Tables.MsgFormTable.Delete();
}

void SetFlashFlag(TDM& dm, const TMsgForm& form, std::string_view flag) {
    const std::string name = form.ComponentName().toStdString();
    MemTable& windows = dm.Tables.MsgFormTable;
    // Only an existing row of this window gets the flag; the rows start with "1" for incoming
    // windows and "0" for windows opened from the contact list.
    if (windows.Locate("FormName", name)) windows.Set("Flash", flag);
}

}  // namespace

QIcon TMsgForm::NormalIcon() {
    // Each icon is a function-local static: drawn once on first use, then returned by copy.
    static const QIcon icon = DrawIcon(QColor(255, 250, 205), QColor(0, 0, 128));
    return icon;
}
QIcon TMsgForm::OfflineIcon() {
    static const QIcon icon = DrawIcon(QColor(210, 210, 210), QColor(110, 110, 110));
    return icon;
}
QIcon TMsgForm::FlashIcon() {
    static const QIcon icon = DrawIcon(QColor(255, 140, 0), QColor(128, 0, 0));
    return icon;
}

TMsgForm::TMsgForm(TDM& dm, QWidget* parent)
    : ThemedWindow(parent),
      dm_(dm),
      view_(new ConversationView(ViewOptions(dm), Body())),
      composer_(new MessageComposer(ComposerOptions(dm), Body())),
      transfer_(new FileTransferController(dm, this)),
      Bold(composer_->Style().bold),
      Italic(composer_->Style().italic),
      HtmlSize(composer_->Style().htmlSize),
      FontColor(composer_->Style().fontColor),
      ViewLines(view_->Lines()) {
    // Closing deletes the window, so FindMsgForm no longer returns it once it has gone.
    setAttribute(Qt::WA_DeleteOnClose);
    SetTitleButtons(CloseButton | MinButton | MaxButton);
    // The handle makes the name unique among the open windows, as peers echo it back.
    static quint64 fallback = 0;
    // winId() gives the native handle; the fallback counter is used when the handle is 0 or
    // another open window already has that name, so the first fallback name is "msg1073741825".
    const quint64 handle = static_cast<quint64>(winId());
    setObjectName(
        QStringLiteral("msg") +
        QString::number(handle != 0 && !FindMsgForm(QStringLiteral("msg") + QString::number(handle))
                            ? handle
                            : ++fallback + 0x40000000ull));
    resize(460, 400);
    // The timer is only prepared here; StartFlash starts it.
    flashTimer_.setInterval(FlashIntervalMs);
    connect(&flashTimer_, &QTimer::timeout, this, &TMsgForm::onFlashTimer);

    BuildControls();
    ConnectTransfer();
    // PeerOnline is still at its default here; the creators set it and call SetIdleIcon again.
    SetIdleIcon();
}

TMsgForm::~TMsgForm() = default;

void TMsgForm::BuildControls() {
    auto* main = new QVBoxLayout(Body());
    main->setContentsMargins(6, 4, 6, 6);
    main->setSpacing(4);

    ChMemo = view_->Html();
    // Key presses are filtered on the widget, and mouse presses on the viewport, which is what
    // eventFilter checks for them.
    ChMemo->installEventFilter(this);
    ChMemo->viewport()->installEventFilter(this);
    connect(view_, &ConversationView::LinkActivated, this, &TMsgForm::LinkClicked);
    // A click in the conversation hides the smiley panel.
    connect(view_, &ConversationView::Pressed, composer_, &MessageComposer::HideSmileyPanel);
    // After a copy from the conversation, the focus goes back to the input so typing can go on.
    connect(view_, &ConversationView::Copied, this, [this] { SendMemo->setFocus(); });
    main->addWidget(view_, 1);

    FileBut = new QPushButton(QStringLiteral("File Transfer"), Body());
    connect(FileBut, &QPushButton::clicked, this, &TMsgForm::FileButClick);
    // The transfer button sits at the right end of the formatting bar.
    composer_->AddToBar(FileBut);
    SendMemo = composer_->Input();
    // Installed after the composer's own filter, so the window sees the input's keys first.
    SendMemo->installEventFilter(this);
    SendMemo->viewport()->installEventFilter(this);
    connect(composer_, &MessageComposer::Submitted, this, &TMsgForm::onSubmitted);
    main->addWidget(composer_);

    auto* bottom = new QHBoxLayout;
    StatusLabel = new QLabel(Body());
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    // Status texts may carry names from other users: shown as written, never as markup.
    StatusLabel->setTextFormat(Qt::PlainText);
    // The progress bar stays hidden until the first onProgress.
    Progress = new QProgressBar(Body());
    Progress->setTextVisible(false);
    Progress->setFixedHeight(12);
    Progress->setMaximumWidth(120);
    Progress->hide();
    CloseBut = new QPushButton(QStringLiteral("Close"), Body());
    SendBut = new QPushButton(QStringLiteral("Send"), Body());
    connect(CloseBut, &QPushButton::clicked, this, &QWidget::close);
    connect(SendBut, &QPushButton::clicked, this, &TMsgForm::SendButClick);
    bottom->addWidget(StatusLabel, 1);
    bottom->addWidget(Progress);
    bottom->addWidget(CloseBut);
    bottom->addWidget(SendBut);
    main->addLayout(bottom);
}

void TMsgForm::ConnectTransfer() {
    connect(transfer_, &FileTransferController::Notice, this,
            [this](const std::string& text) { AddLine(NotificationName, text); });
    connect(transfer_, &FileTransferController::LinesObsolete, this,
            [this](const std::string& text) { RemoveLinesContaining(text); });
    connect(transfer_, &FileTransferController::StatusChanged, this,
            [this](const QString& text) { SetStatus(text, dm_.Settings.CurrentTheme.labelColor); });
    connect(transfer_, &FileTransferController::ProgressChanged, this, &TMsgForm::onProgress);
    connect(transfer_, &FileTransferController::ProgressHidden, this, &TMsgForm::HideProgress);
}

void TMsgForm::ApplyTheme() {
    ThemedWindow::ApplyTheme();
    const Theme& theme = dm_.Settings.CurrentTheme;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(theme.formColor));
    setPalette(pal);
    for (QPushButton* b : {CloseBut, SendBut, FileBut}) SetTextColor(b, theme.buttonsFontColor);
    const QString fontName = FontName(dm_);
    view_->ApplyTheme(theme, fontName);
    composer_->ApplyTheme(theme, fontName, dm_.Settings.Font.labelSize);
    // A size of 0 or less keeps the widget's point size, and only the family changes.
    const auto sized = [&](QWidget* w, int size) {
        QFont f = w->font();
        f.setFamily(fontName);
        if (size > 0) f.setPointSize(size);
        w->setFont(f);
    };
    sized(CloseBut, dm_.Settings.Font.buttonSize);
    sized(SendBut, dm_.Settings.Font.buttonSize);
    sized(StatusLabel, dm_.Settings.Font.editSize);
    update();
}

void TMsgForm::SetUp() {
    // Resets the view and the composer style to bold, size 3, not italic, and loads both code
    // pages; setUpDone_ stops showEvent from doing this again.
    view_->Reset();
    ApplyTheme();
    composer_->SetHtmlSize(3);
    composer_->SetBold(true);
    composer_->SetItalic(false);
    view_->LoadCharset();
    composer_->LoadCharset();
    setUpDone_ = true;
}

void TMsgForm::showEvent(QShowEvent* event) {
    // This runs only on the first show, so later shows keep the user's style.
    if (!shownOnce_) {
        shownOnce_ = true;
        // CreateMsgFormForIncoming calls SetUp before show and OpenMessageWindow does not, so only
        // windows opened from the contact list take this branch.
        if (!setUpDone_) {
            // Opened from the contact list: a smaller default size than an incoming window.
            setWindowIcon(NormalIcon());
            SetUp();
            // SetHtmlSize does not change the input font, so the 10 points that MessageFontSizes
            // gives size 2 are set by hand.
            composer_->SetHtmlSize(2);
            QFont f = SendMemo->font();
            f.setPointSize(10);
            SendMemo->setFont(f);
            composer_->SetBold(true);
            composer_->SetItalic(false);
            QPalette pal = palette();
            pal.setColor(QPalette::Window, ToQColor(dm_.Settings.CurrentTheme.formColor));
            setPalette(pal);
        }
    }
    // A negative position is clamped to 0 so the window stays on screen; for example, a contact
    // list at x 200 and a 460-pixel window placed left of it give x -260, moved to 0.
    if (x() < 0 || y() < 0) move(qMax(0, x()), qMax(0, y()));
    ThemedWindow::showEvent(event);
}

void TMsgForm::closeEvent(QCloseEvent* event) {
    // The transfer stops before the table rows go, and the row is first looked up by this window's
    // name.
    transfer_->Stop();
    DeleteFormRow(dm_, "FormName", ComponentName().toStdString());
    // A further row naming the same peer is removed too, if one is left, so FindMsgFormByPeer no
    // longer finds a window for that peer.
    DeleteFormRow(dm_, "Name", PeerName);
    ThemedWindow::closeEvent(event);
}

void TMsgForm::MinimizeRequested() {
    // Minimized is set before the base call so changeEvent can tell a later restore from other
    // state changes.
    Minimized = true;
    ThemedWindow::MinimizeRequested();
}

void TMsgForm::Attention() {
    // Clears the flash, its flag in the table and puts the caret at the end of the input.
    StopFlash();
    SetFlashFlag(dm_, *this, "0");
    SendMemo->setFocus();
    SendMemo->moveCursor(QTextCursor::End);
}

void TMsgForm::changeEvent(QEvent* event) {
    ThemedWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const bool minimized = isMinimized();
        // Restoring a minimized window counts as the user turning to it.
        if (Minimized && !minimized) Attention();
        Minimized = minimized;
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isMinimized()) {
        // Platforms that activate every window they show do so right after the show; that
        // is not the user turning to the window.
        if (showActivationPending_) {
            // Only the first activation after an incoming window shows is swallowed, so the window
            // keeps flashing until a real turn.
            showActivationPending_ = false;
            return;
        }
        Attention();
    }
}

// ---- view lines ---------------------------------------------------------------------

void TMsgForm::AddLine(std::string_view name, std::string_view html) {
    // The header shows the local time when the line is added, not when it was sent.
    const QTime now = QTime::currentTime();
    view_->AddLine(
        ViewLine(name, html, dm_.Own.OwnName, now.hour(), now.minute(), view_->Smileys()));
}

void TMsgForm::RemoveLinesContaining(std::string_view text) { view_->RemoveLinesContaining(text); }

// ---- status and flashing -------------------------------------------------------------

void TMsgForm::SetStatus(const QString& text, WinColor color) {
    StatusLabel->setText(text);
    QPalette p = StatusLabel->palette();
    // Only the label's WindowText colour changes; the other palette roles keep their values.
    p.setColor(QPalette::WindowText, ToQColor(color));
    StatusLabel->setPalette(p);
}

QString TMsgForm::StatusText() const { return StatusLabel->text(); }

void TMsgForm::SetIdleIcon() { setWindowIcon(PeerOnline ? NormalIcon() : OfflineIcon()); }

void TMsgForm::StartFlash() {
    // The first tick comes 300 ms later and shows the flash icon.
    flashTimer_.start();
    // The task bar entry asks for attention, and the tray tells about the unread message.
    QApplication::alert(this);
    ShowTrayMessage(dm_.ToDisplay(PeerName), QStringLiteral("Unread message"), NormalIcon());
}

void TMsgForm::StopFlash() {
    flashTimer_.stop();
    // Resetting flashOn_ makes the next StartFlash begin again with the flash icon.
    flashOn_ = false;
    SetIdleIcon();
}

void TMsgForm::onFlashTimer() {
    flashOn_ = !flashOn_;
    if (flashOn_) {
        setWindowIcon(FlashIcon());
    } else {
        SetIdleIcon();
    }
}

// ---- sending -----------------------------------------------------------------------------

void TMsgForm::SendButClick() { composer_->Submit(); }

void TMsgForm::onSubmitted(const std::string& text, const OutgoingStyle& style) {
    // When the text is not sendable or there is no connection nothing happens and the input keeps
    // the text.
    if (!IsSendableText(text) || !dm_.Connected()) return;
    const std::string html = PrivateMessageHtml(text, style);
    // When stripping leaves nothing, the text stays in the input and only the focus returns.
    if (html.empty()) {
        SendMemo->setFocus();
        return;
    }
    // StripMarkBytes is applied to the html and the window name in the command, while the local
    // line below shows the html unstripped.
    dm_.SendCommand(
        cmd::Encode(cmd::PrivMsg{.peer = PeerName,
                                 .sender = dm_.Own.OwnName,
                                 .html = StripMarkBytes(html),
                                 .window = StripMarkBytes(ComponentName().toStdString()),
                                 .peerId = PeerId}));
    SetStatus(dm_.LangText(27), dm_.Settings.CurrentTheme.labelColor);
    AddLine(dm_.Own.OwnName, html);
    // The input is cleared only after the command is sent and the line is shown.
    SendMemo->clear();
    SendMemo->setFocus();
}

// ---- keys ------------------------------------------------------------------------------

void TMsgForm::keyPressEvent(QKeyEvent* event) {
    // Keys that reach the window from its other controls go through HandleKey as not from the
    // input; the keys it does not take go to the base class.
    if (!HandleKey(event, false)) ThemedWindow::keyPressEvent(event);
}

bool TMsgForm::eventFilter(QObject* watched, QEvent* event) {
    // Returning true eats the key so neither the input nor the view sees it.
    if (event->type() == QEvent::KeyPress && (watched == SendMemo || watched == ChMemo)) {
        if (HandleKey(static_cast<QKeyEvent*>(event), watched == SendMemo)) return true;
    } else if (event->type() == QEvent::MouseButtonPress &&
               (watched == ChMemo->viewport() || watched == SendMemo->viewport())) {
        // A mouse press in either text area counts as the user turning to the window.
        UserTurnedHere();
    }
    return ThemedWindow::eventFilter(watched, event);
}

void TMsgForm::UserTurnedHere() {
    // After a real turn, a later activation is no longer mistaken for the show's own one.
    showActivationPending_ = false;
    if (Flashing()) Attention();
}

// The window previews every key: its own first, then the view's copy; the input's keys
// are the composer's (the composer sees the keys typed into the input itself).
bool TMsgForm::HandleKey(QKeyEvent* event, bool fromInput) {
    // Any key counts as the user turning to the window and ends a flash.
    UserTurnedHere();
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Escape closes the window even while typing in the input.
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    // Ctrl+C or Ctrl+Insert copy the view's selection; the copy's result decides whether the key
    // is taken, otherwise it goes on to the input.
    if ((key == Qt::Key_C || key == Qt::Key_Insert) && mods == Qt::ControlModifier)
        return view_->CopySelectionToClipboard();
    // Keys from the input are left to the composer's own filter; others are passed on so that, for
    // instance, a printable character lands at the end of the input.
    return !fromInput && composer_->HandleKey(event, false);
}

// ---- links and file transfer -------------------------------------------------------------

void TMsgForm::LinkClicked(const std::string& target) {
    const FileLink link = ParseFileLink(target);
    // Any link that is not SAVEFILE or CANCELFILE opens as an ordinary link.
    if (link.kind == FileLink::Kind::None) {
        view_->OpenLink(target);
        return;
    }
    if (link.kind == FileLink::Kind::Cancel) {
        // Refuse gets the whole target and the peer, as the target names the file of the offer.
        transfer_->Refuse(target, PeerName);
        return;
    }
    // The dialog opens in "Received Files/" under the program folder, with the cleaned offered
    // name decoded through the view's code page.
    const QString folder = dm_.ProgramDir() + QStringLiteral("Received Files/");
    const QString path =
        dm_.Dlg().SaveFileAs(QStringLiteral("Save as"), QStringLiteral("All Files (*)"),
                             folder + view_->Decode(ProposedSaveName(link.fileName)));
    // Cancelling the dialog leaves the offer unanswered.
    if (!path.isEmpty()) transfer_->Accept(target, path);
}

void TMsgForm::FileButClick() {
    const QString path = dm_.Dlg().OpenFile(QStringLiteral("Open"), QStringLiteral("Any File (*)"));
    // Only regular files are offered; a cancelled dialog or a folder does nothing.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    transfer_->Offer(path, PeerName);
}

void TMsgForm::FileAnswer(bool accepted, const std::string& fileName, const QString& address,
                          quint16 port) {
    transfer_->Answer(accepted, fileName, address, port);
}

void TMsgForm::onProgress(qint64 done, qint64 total) {
    Progress->show();
    // The bar counts in kilobytes so files past 2 GB fit its int range.
    Progress->setMaximum(static_cast<int>(std::max<qint64>(1, total / 1024)));
    Progress->setValue(static_cast<int>(done / 1024));
}

void TMsgForm::HideProgress() {
    Progress->hide();
    // Resetting to 0 makes the next transfer's bar start empty.
    Progress->setValue(0);
}

// ---- finding and opening windows ---------------------------------------------------------

TMsgForm* FindMsgForm(const QString& componentName) {
    // An empty name never matches; otherwise the first top-level widget with the name decides, and
    // a widget that is not a TMsgForm gives null.
    if (componentName.isEmpty()) return nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->objectName() == componentName) return qobject_cast<TMsgForm*>(w);
    }
    return nullptr;
}

TMsgForm* FindMsgFormByPeer(const TDM& dm, std::string_view nickname) {
    if (nickname.empty()) return nullptr;
    // The peer's row gives the window name; null when there is no row or its window is gone.
    const int row = dm.Tables.MsgFormTable.Find("Name", nickname);
    if (row < 0) return nullptr;
    return FindMsgForm(QString::fromStdString(dm.Tables.MsgFormTable.GetAt(row, "FormName")));
}

TMsgForm* CreateMsgFormForIncoming(TDM& dm, const std::string& peer, const std::string& peerId) {
    // Without a parent the form is a top-level window, found by FindMsgForm and freed by
    // WA_DeleteOnClose.
    auto* form = new TMsgForm(dm);
    form->PeerOnline = true;
    form->SetIdleIcon();
    form->PeerName = peer;
    form->PeerId = peerId;
    form->Minimized = false;
    form->SetFrameCaption(dm.ToDisplay(peer));
    form->SetUp();
    // A message must not take the keyboard from whatever the user is typing in; the window
    // flashes until the user turns to it.
    form->setAttribute(Qt::WA_ShowWithoutActivating);
    // With the show not activating the window, this flag keeps a platform's own activation from
    // stopping the flash.
    form->showActivationPending_ = true;
    form->show();
    // The row holds the window name, the peer and Flash "1".
    dm.Tables.MsgFormTable.AppendValues({form->ComponentName().toStdString(), peer, "1"});
    return form;
}

void OpenMessageWindow(TDM& dm, const QString& nickname, const QString& userId, bool online) {
    if (nickname.isEmpty()) return;
    // The display nickname is turned back with FromDisplay because the table holds the peer in
    // that form.
    const std::string peer = dm.FromDisplay(nickname);
    // A window already open for the peer is reused: restored, raised and activated, with its
    // online state and caption refreshed.
    if (TMsgForm* form = FindMsgFormByPeer(dm, peer)) {
        form->showNormal();
        form->PeerOnline = online;
        if (!form->Flashing()) form->SetIdleIcon();
        form->raise();
        form->activateWindow();
        form->SetFrameCaption(nickname);
        return;
    }
    // SetUp is not called here; showEvent does it on the first show.
    auto* form = new TMsgForm(dm);
    form->SetFrameCaption(nickname);
    form->PeerName = peer;
    form->PeerId = dm.FromDisplay(userId);
    form->PeerOnline = online;
    form->SetIdleIcon();
    if (MainForm) {
        const QRect list = MainForm->frameGeometry();
        // Placed left of the contact list, top edges aligned; showEvent clamps a negative
        // position.
        form->move(list.left() - form->frameGeometry().width(), list.top());
    }
    // The row is added before the show with Flash "0".
    dm.Tables.MsgFormTable.AppendValues({form->ComponentName().toStdString(), peer, "0"});
    form->show();
    form->SetFrameCaption(nickname);
}

}  // namespace tarnix
