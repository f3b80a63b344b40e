// SPDX-License-Identifier: MIT
#include "rooms/Chat.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTextCursor>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "client/Data.h"
#include "messages/ConversationView.h"
#include "messages/HtmlView.h"
#include "messages/LocalPictures.h"
#include "messages/MessageComposer.h"
#include "messages/Msg.h"
#include "messages/TextColor.h"
#include "platform/Dialogs.h"
#include "protocol/Ascii.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "rooms/JoinBook.h"
#include "rooms/MemberDelegate.h"
#include "rooms/MemberModel.h"
#include "rooms/RoomDirectory.h"
#include "rooms/RoomMedia.h"
#include "rooms/RoomWindows.h"
#include "session/Res.h"
#include "storage/FileHelpers.h"
#include "theme/SkinLibrary.h"

namespace tarnix {
namespace {

// Passed to the conversation view as its maxLines option.
constexpr int ViewMaxLines = 1000;

// The colour grid's index of a Windows colour; 0 when the grid has no such colour.
int GridIndexOf(WinColor color) {
    // This is a linear search that returns the first match. A colour not in the grid is saved as
    // index 0, which reloads as the grid's first colour.
    const auto& grid = MessageComposer::GridColors;
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (grid[i] == color) return static_cast<int>(i);
    return 0;
}

// A picture of the drawing pad: "file:///" sources naming a GIF, BMP or JPEG are answered
// from Data/Temp/ alone, and stay unanswered when the file is missing or empty. The smileys
// the program folder holds are "file:///" pictures too; they load as in the message window.
std::optional<QImage> TempPicture(const QString& programDir, const QString& src) {
    // A nullopt result leaves the view to load the source itself. An empty QImage answers the
    // source with no picture.
    if (!src.startsWith(QLatin1String("file:///"), Qt::CaseInsensitive)) return std::nullopt;
    if (QUrl(src).toLocalFile().startsWith(PictureFolder(programDir))) return std::nullopt;
    const QString lower = src.toLower();
    if (!lower.contains(QLatin1String("gif")) && !lower.contains(QLatin1String("bmp")) &&
        !lower.contains(QLatin1String("jpg")))
        return std::nullopt;
    // Only the reduced file name is kept, so the file is always looked up in Data/Temp, whatever
    // folder the source named.
    const std::string name = SafeFileName(ImageFileName(src.toStdString()));
    if (name.empty()) return QImage();
    const QFileInfo file(programDir + QStringLiteral("Data/Temp/") + QString::fromStdString(name));
    if (!file.isFile() || file.size() == 0) return QImage();
    return QImage(file.filePath());
}

}  // namespace

TChatForm::TChatForm(TDM& dm, JoinBook& joins, QWidget* parent)
    : ThemedWindow(parent), dm_(dm), joins_(joins), media_(std::make_unique<NoRoomMedia>()) {
    setAttribute(Qt::WA_DeleteOnClose);
    SetTitleButtons(CloseButton | MinButton | MaxButton);
    setWindowTitle(QStringLiteral("Chat Room"));
    // The handle makes the name unique among the open windows.
    static quint64 fallback = 0;
    const quint64 handle = static_cast<quint64>(winId());
    const QString byHandle = QStringLiteral("chat") + QString::number(handle);
    setObjectName(handle != 0 && !FindChatForm(byHandle)
                      ? byHandle
                      : QStringLiteral("chat") + QString::number(++fallback + 0x40000000ull));
    // The columns are listed with their widths. The Name index serves the Find and Locate calls in
    // AddMember, RemoveMember and MemberClicked.
    UserTable.SetFields(
        {{"Name", 250}, {"Owner", 1}, {"VCap", 1}, {"SCap", 1}, {"RDot", 1}, {"Soundnum", 11}});
    UserTable.AddIndex("Name");
    BuildControls();
    BuildFloorControls();
    setMinimumSize(MinClientWidth, MinClientHeight + TitleHeight());
    resize(820, 560);
}

TChatForm::~TChatForm() { Leave(); }

QString TChatForm::ProgramDir() const { return dm_.ProgramDir(); }

void TChatForm::BuildControls() {
    auto* main = new QVBoxLayout(Body());
    main->setContentsMargins(4, 2, 4, 4);
    main->setSpacing(3);

    BuildBanner(main);

    // The splitter holds three parts in this order: the video column (0), the chat side (1) and
    // the member panel (2). The stretch factors and the sizes indices further down depend on this
    // order.
    MainSplitter = new QSplitter(Qt::Horizontal, Body());
    MainSplitter->setChildrenCollapsible(false);
    main->addWidget(MainSplitter, 1);

    VideoColumn = new QWidget(MainSplitter);
    VideoColumn->setObjectName(QStringLiteral("VideoColumn"));
    VideoColumn->hide();
    BuildViewerControls(VideoColumn);

    auto* chatSide = new QSplitter(Qt::Vertical, MainSplitter);
    chatSide->setChildrenCollapsible(false);
    ConversationView::Options viewOptions;
    viewOptions.programDir = ProgramDir();
    viewOptions.webHost = dm_.Servers.WebHost;
    viewOptions.codePageFile = ProgramDir() + QStringLiteral("Data/ChatCharset.dat");
    viewOptions.maxLines = ViewMaxLines;
    view_ = new ConversationView(viewOptions, chatSide);
    view_->setMinimumHeight(30);
    const QString programDir = ProgramDir();
    view_->SetImageOverride(
        [programDir](const QString& src) { return TempPicture(programDir, src); });
    ChMemo = view_->Html();
    ChMemo->installEventFilter(this);
    connect(view_, &ConversationView::LinkActivated, this,
            [this](const std::string& target) { view_->OpenLink(target); });
    connect(view_, &ConversationView::Copied, this, [this] { SendMemo->setFocus(); });

    auto* inputArea = new QWidget(chatSide);
    inputArea->setMinimumHeight(25);
    auto* inputLayout = new QVBoxLayout(inputArea);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    inputLayout->setSpacing(3);
    MessageComposer::Options composerOptions;
    composerOptions.programDir = ProgramDir();
    composerOptions.codePageFile = ProgramDir() + QStringLiteral("Data/SendCharset.dat");
    composerOptions.fontSizes = RoomFontSizes;
    composer_ = new MessageComposer(composerOptions, inputArea);
    SelectColorBut = new QPushButton(QStringLiteral("Select My Color"));
    connect(SelectColorBut, &QPushButton::clicked, this, &TChatForm::SelectMyColor);
    composer_->AddToBar(SelectColorBut);
    // The smiley panel ends at the bottom of the formatting bar, one pixel left of the
    // member panel.
    composer_->SetPanelPlacement([this](const QRect& bar, const QSize& panel) {
        const int memberLeft = VTS->parentWidget()->mapTo(this, QPoint(0, 0)).x();
        return QPoint(memberLeft - 1 - panel.width(), bar.top() + bar.height() - panel.height());
    });
    SendMemo = composer_->Input();
    SendMemo->installEventFilter(this);
    connect(view_, &ConversationView::Pressed, composer_, &MessageComposer::HideSmileyPanel);
    connect(composer_, &MessageComposer::Submitted, this, &TChatForm::onSubmitted);
    inputLayout->addWidget(composer_, 1);

    auto* buttons = new QHBoxLayout;
    // Floor control has its own part; its buttons wait here.
    TalkBut = new QPushButton(QStringLiteral("Talk"), inputArea);
    HandBut = new QPushButton(QStringLiteral("Hand"), inputArea);
    PaintBut = new QPushButton(QStringLiteral("Paint"), inputArea);
    // Only Talk and Hand are disabled; Paint stays usable.
    for (QPushButton* b : {TalkBut, HandBut}) b->setEnabled(false);
    BuildPaintPad();
    SendBut = new QPushButton(QStringLiteral("Send"), inputArea);
    connect(SendBut, &QPushButton::clicked, this, &TChatForm::SendButClick);
    buttons->addWidget(TalkBut);
    buttons->addWidget(HandBut);
    buttons->addStretch(1);
    buttons->addWidget(PaintBut);
    buttons->addWidget(SendBut);
    inputLayout->addLayout(buttons);
    chatSide->setStretchFactor(0, 1);
    chatSide->setStretchFactor(1, 0);

    auto* memberPanel = new QWidget(MainSplitter);
    memberPanel->setObjectName(QStringLiteral("MemberPanel"));
    memberPanel->setMinimumWidth(MinMemberPanelWidth);
    auto* memberLayout = new QVBoxLayout(memberPanel);
    memberLayout->setContentsMargins(0, 0, 0, 0);
    members_ = new MemberModel(this);
    members_->SetDecoder([this](const std::string& bytes) { return dm_.ToDisplay(bytes); });
    VTS = new QTreeView(memberPanel);
    VTS->setObjectName(QStringLiteral("VTS"));
    VTS->setHeaderHidden(true);
    VTS->setRootIsDecorated(false);
    VTS->setUniformRowHeights(true);
    VTS->setIndentation(0);
    VTS->setModel(members_);
    delegate_ = new MemberDelegate(VTS);
    VTS->setItemDelegate(delegate_);
    VTS->installEventFilter(this);  // typed characters go to the input, not a tree search
    // Mouse releases on the viewport reach eventFilter, which turns them into MemberClicked calls.
    VTS->viewport()->installEventFilter(this);
    connect(VTS, &QTreeView::doubleClicked, this, [this] { MemberDoubleClicked(); });
    memberLayout->addWidget(VTS, 1);
    // The own audio/video panel belongs to the window that owns the media.
    MediaPanel = new QWidget(memberPanel);
    MediaPanel->setObjectName(QStringLiteral("MediaPanel"));
    MediaPanel->hide();
    auto* mediaLayout = new QVBoxLayout(MediaPanel);
    mediaLayout->setContentsMargins(0, 0, 0, 0);
    BuildVoiceControls(MediaPanel);
    BuildPublishControls(MediaPanel);
    memberLayout->addWidget(MediaPanel);
    MainSplitter->setStretchFactor(1, 1);
    MainSplitter->setStretchFactor(2, 0);
    // The member panel is capped at half the window width by giving the excess to the chat side.
    // With a window width of 820 the half is 410; a 450 panel gives extra 40, so sizes[2] drops by
    // 40 and sizes[1] grows by 40.
    connect(MainSplitter, &QSplitter::splitterMoved, this, [this, memberPanel] {
        const int half = width() / 2;
        if (memberPanel->width() > half) {
            QList<int> sizes = MainSplitter->sizes();
            const int extra = memberPanel->width() - half;
            sizes[2] -= extra;
            sizes[1] += extra;
            MainSplitter->setSizes(sizes);
        }
    });
    // The video column starts collapsed to 0 while it stays hidden.
    MainSplitter->setSizes({0, 600, 200});

    StatusLabel = new QLabel(Body());
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    main->addWidget(StatusLabel);

    MemberMenu = new QMenu(this);
    MemberTitleItem = MemberMenu->addAction(QString());
    MemberTitleItem->setEnabled(false);
    MemberMenu->addSeparator();
    MemberMenu->addAction(QStringLiteral("Send Message"), this, &TChatForm::SendMessageToSelected);
    MemberMenu->addAction(QStringLiteral("User Details"), this, &TChatForm::UserDetailsOfSelected);
    // Viewing video and moderating have their own parts.
    ShowVideoItem = MemberMenu->addAction(QStringLiteral("Show Video"), this,
                                          [this] { ToggleVideoWindow(SelectedMember.nickname); });
    // Ban starts disabled. The whole pack stays hidden until Open decides who may see it.
    auto* admins = new QMenu(QStringLiteral("Admins Pack"), MemberMenu);
    BanItem = admins->addAction(QStringLiteral("Ban"));
    BanItem->setEnabled(false);
    AdminsPackItem = MemberMenu->addMenu(admins);
    AdminsPackItem->setVisible(false);
}

TChatForm* FindChatForm(const QString& componentName) {
    // Windows that have left are skipped, so a closing window no longer claims its name. An empty
    // name never matches.
    if (componentName.isEmpty()) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TChatForm*>(w))
            if (form->objectName() == componentName && !form->HasLeft()) return form;
    return nullptr;
}

// ---- entering ------------------------------------------------------------------------

void TChatForm::Open(const std::string& room, const std::string& ownerFlag,
                     const std::string& group) {
    // MediaRoom is read before this window appends its own row. It is true only when no other chat
    // window is listed at that moment, so only that window owns the media.
    MediaRoom = dm_.Tables.ChatFormTable.Empty();
    MemTable& windows = dm_.Tables.ChatFormTable;
    windows.Append();
    // Leave later finds and deletes this row by the same FormName.
    windows.Set("FormName", ComponentName().toStdString());
    windows.Set("Name", room);
    windows.Set("Flash", "0");
    RoomName = room;
    GroupName = group;
    setWindowTitle(dm_.ToDisplay(room));
    dm_.Own.OwnMicHeld = false;
    // show runs FirstShow the first time, and FirstShow reads MediaRoom, so MediaRoom must already
    // be set at this point.
    show();
    AdminsPackItem->setVisible(IsModeratorType(dm_.Own.OwnType));
    // Only "1" marks an owner. The owner flag can show the admin pack but never hides it from a
    // moderator.
    IsRoomOwner = ownerFlag == "1";
    if (IsRoomOwner) AdminsPackItem->setVisible(true);
    SetFrameCaption(dm_.ToDisplay(room));
}

void TChatForm::showEvent(QShowEvent* event) {
    // FirstShow runs once per window, before the base class handles the event.
    if (!shownOnce_) {
        shownOnce_ = true;
        FirstShow();
    }
    ThemedWindow::showEvent(event);
}

void TChatForm::FirstShow() {
    setWindowIcon(TResForm::OnIcon());
    // Voice and video come with their own parts: every window shows them hidden for now.
    VideoColumn->hide();
    MediaPanel->hide();
    TalkBut->setVisible(MediaRoom);
    ApplyTheme();
    // Text chat defaults, then the style kept from the last room.
    composer_->SetHtmlSize(2);
    QFont f = SendMemo->font();
    f.setPointSize(10);
    SendMemo->setFont(f);
    composer_->SetBold(true);
    composer_->SetItalic(false);
    view_->Reset();
    NameColor = "#000000";
    if (const auto kept = LoadChatColorFile(std::filesystem::path(ProgramDir().toStdString()) /
                                            "Data" / "chatcolor.dat")) {
        composer_->SetBold(kept->bold);
        composer_->SetItalic(kept->italic);
        // sizeIndex is saved 0-based and htmlSize is 1-based; CurrentTextStyle subtracts the 1
        // that this line adds back. For example, htmlSize 2 is saved as 1 and restored as 2.
        composer_->SetHtmlSize(kept->sizeIndex + 1);
        // colorIndex is the grid position that GridIndexOf produced when the style was saved.
        composer_->SetFontColor(
            MessageComposer::GridColors[static_cast<std::size_t>(kept->colorIndex)]);
        NameColor = kept->nameColor;
    }
    FitOnScreen();
    view_->LoadCharset();
    composer_->LoadCharset();
    PaintBut->setVisible(dm_.Own.PaintAllowed);
    SendMemo->setFocus();
    CloseGroupsWindow();
    RequestBanner("0");
    StartVoice();
    StartVideo();
    StartViewing();
}

void TChatForm::FitOnScreen() {
    // The window is shrunk to the screen size. On a screen exactly 800 pixels wide it is also
    // moved to the top-left corner before being clamped to the work area.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect full = screen->geometry();
    resize(std::min(width(), full.width()), std::min(height(), full.height()));
    if (full.width() == 800) move(0, 0);
    ClampToWorkArea(this);
}

void TChatForm::ApplyTheme() {
    ThemedWindow::ApplyTheme();
    const Theme& theme = dm_.Settings.CurrentTheme;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(theme.formColor));
    setPalette(pal);
    const QString fontName = QString::fromStdString(dm_.Settings.Font.name);
    // The view and composer get a copy of the theme with a white edit colour, so they are white
    // whatever the theme says. SelectMyColor assumes that white background.
    Theme white = theme;
    white.editsColor = RgbColor(255, 255, 255);
    view_->ApplyTheme(white, fontName);
    composer_->ApplyTheme(white, fontName, dm_.Settings.Font.editSize);
    for (QPushButton* b : {SendBut, TalkBut, HandBut, PaintBut, SelectColorBut})
        SetTextColor(b, theme.buttonsFontColor);
    delegate_->SetFontName(fontName);
    QFont statusFont = StatusLabel->font();
    if (!fontName.isEmpty()) statusFont.setFamily(fontName);
    statusFont.setPointSize(dm_.Settings.Font.titleSize);
    StatusLabel->setFont(statusFont);
    VTS->setStyleSheet(QStringLiteral("QTreeView { border: 1px solid %1; }")
                           .arg(ToQColor(theme.editsBorderColor).name()));
    update();
}

// ---- members -------------------------------------------------------------------------

void TChatForm::AddMember(const MemberRow& member) {
    // A duplicate nickname is ignored, which keeps UserTable and the model row for row in step.
    // VCap is stored as "1" or "0" for MemberClicked to read.
    if (UserTable.Find("Name", member.nickname) >= 0) return;
    UserTable.Append();
    UserTable.Set("Name", member.nickname);
    UserTable.Set("Owner", member.owner ? "1" : "0");
    UserTable.Set("VCap", member.videoOn ? "1" : "0");
    members_->AddMember(member);
    if (member.invisible && member.nickname == dm_.Own.OwnName)
        ShowStatusText(QStringLiteral("You are invisible in this room"));
}

void TChatForm::RemoveMember(std::string_view nickname) {
    // Locate moves the table's current row and Delete removes that row. An unknown nickname
    // changes nothing.
    if (!UserTable.Locate("Name", nickname)) return;
    UserTable.Delete();
    members_->RemoveMember(nickname);
}

void TChatForm::ClearMembers() {
    UserTable.Clear();
    members_->Clear();
}

void TChatForm::SetMemberColor(std::string_view nickname, WinColor color) {
    members_->SetColor(nickname, color);
}

void TChatForm::ShowStatusText(const QString& text) { StatusLabel->setText(text); }

QString TChatForm::StatusText() const { return StatusLabel->text(); }

void TChatForm::MemberClicked(const QModelIndex& index, Qt::MouseButton button) {
    // Only a member present in both the model and UserTable is selected. Any button updates the
    // selection, but only the right button opens the menu.
    const MemberRow* member = members_->RowAt(index);
    if (!member) return;
    const int row = UserTable.Find("Name", member->nickname);
    if (row < 0) return;
    SelectedMember = {member->nickname, member->userId, member->userType, member->rights};
    MemberTitleItem->setText(dm_.ToDisplay(member->nickname));
    if (button != Qt::RightButton) return;
    ShowVideoItem->setVisible(UserTable.GetAt(row, "VCap") == "1");
    // The Ban item shows only when the own type is exactly "3".
    BanItem->setVisible(dm_.Own.OwnType == "3");
    const QWidget* panel = VTS->parentWidget();
    const QPoint panelLeft = panel->mapToGlobal(QPoint(0, 0));
    const QPoint treeTop = VTS->mapToGlobal(QPoint(0, 0));
    // The menu opens 165 pixels left of the member panel and 24 pixels below the top of the tree.
    MemberMenu->popup(QPoint(panelLeft.x() - 165, treeTop.y() + 24));
}

void TChatForm::SendMessageToSelected() {
    if (SelectedMember.nickname.empty()) return;
    OpenMessageWindow(dm_, dm_.ToDisplay(SelectedMember.nickname),
                      dm_.ToDisplay(SelectedMember.userId), true);
}

void TChatForm::UserDetailsOfSelected() {
    if (SelectedMember.nickname.empty()) return;
    // GetInfo and GetPhoto go out in a single transmission, GetInfo first.
    std::string text = cmd::Encode(cmd::GetInfo{.nickname = SelectedMember.nickname});
    cmd::Append(text, cmd::GetPhoto{.nickname = SelectedMember.nickname});
    dm_.SendCommand(text);
}

// ---- text chat -------------------------------------------------------------------------

void TChatForm::AddChatText(std::string_view html) {
    std::string line = SmileysToImages(html, view_->Smileys());
    // Each line sent to the view ends with "<br> ".
    line.append("<br> ");
    view_->AddLine(std::move(line));
}

void TChatForm::ClearView() { view_->Reset(); }

void TChatForm::SendButClick() { composer_->Submit(); }

void TChatForm::onSubmitted(const std::string& text, const OutgoingStyle& style) {
    // While the drawing pad is shown, submitting sends the picture and not the text.
    if (PadShown()) {
        SendPicture();
        return;
    }
    // These cases return silently and leave the input as it is.
    if (dm_.Own.OwnRDot.noText || !IsSendableText(text) || !dm_.Connected()) return;
    const std::optional<std::string> prepared = PrepareRoomText(text);
    if (!prepared) {
        SendMemo->setFocus();
        return;
    }
    const std::string html = RoomTextHtml(*prepared, NameColor, dm_.Own.OwnName, style);
    dm_.SendCommand(cmd::Encode(
        cmd::ChatMsg{.room = RoomName, .sender = dm_.Own.OwnName, .html = StripMarkBytes(html)}));
    // The input is cleared only after the command has gone out.
    SendMemo->clear();
    if (isVisible()) SendMemo->setFocus();
}

void TChatForm::SelectMyColor() {
    const QString file = ProgramDir() + QStringLiteral("Data/customcolor.dat");
    QList<quint32> custom;
    if (const auto text = ReadFileBytes(std::filesystem::path(file.toStdString()))) {
        for (WinColor c : ParseCustomColors(*text)) custom << c;
    }
    quint32 color = 0;
    // NameColor is expected as "#rrggbb"; any other length counts as black. For example, "#FF8000"
    // gives 255, 128 and 0. A single non-hex digit leaves color at 0.
    const std::string hex = NameColor.size() == 7 ? NameColor.substr(1) : std::string("000000");
    const auto channel = [&](std::size_t i) {
        return static_cast<quint32>(HexDigitValue(hex[i]) * 16 + HexDigitValue(hex[i + 1]));
    };
    if (std::all_of(hex.begin(), hex.end(), [](char c) { return HexDigitValue(c) >= 0; }))
        color = RgbColor(channel(0), channel(2), channel(4));
    // Cancelling the dialog changes nothing and writes no file.
    if (!dm_.Dlg().ChooseColor(color, custom)) return;
    const WinColor background = RgbColor(255, 255, 255);  // the view is always white
    // The chosen colour is adjusted for readability against the view's white background.
    NameColor = NameColorText(ReadableNameColor(color, background));
    CustomColors kept;
    // Slots past the dialog's custom list stay white, and custom entries beyond the fixed size are
    // dropped.
    kept.fill(RgbColor(255, 255, 255));
    for (std::size_t i = 0; i < kept.size() && i < static_cast<std::size_t>(custom.size()); ++i)
        kept[i] = custom[static_cast<qsizetype>(i)];
    WriteFileBytes(std::filesystem::path(file.toStdString()), CustomColorsText(kept));
}

ChatTextStyle TChatForm::CurrentTextStyle() const {
    const OutgoingStyle& style = composer_->Style();
    return {.colorIndex = GridIndexOf(style.fontColor),
            .bold = style.bold,
            .italic = style.italic,
            .sizeIndex = style.htmlSize - 1,
            .nameColor = NameColor};
}

// ---- keys ----------------------------------------------------------------------------

void TChatForm::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(event, false)) ThemedWindow::keyPressEvent(event);
}

bool TChatForm::eventFilter(QObject* watched, QEvent* event) {
    // Keys from the input, the view and the member tree all pass through HandleKey. An event is
    // consumed only when HandleKey handled it; otherwise the base class filter sees it.
    if (event->type() == QEvent::KeyPress &&
        (watched == SendMemo || watched == ChMemo || (VTS && watched == VTS))) {
        if (HandleKey(static_cast<QKeyEvent*>(event), watched == SendMemo)) return true;
    } else if (VTS && watched == VTS->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        MemberClicked(VTS->indexAt(mouse->position().toPoint()), mouse->button());
    }
    return ThemedWindow::eventFilter(watched, event);
}

bool TChatForm::HandleKey(QKeyEvent* event, bool fromInput) {
    // The keypad modifier is masked out, so keypad keys count as unmodified.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        close();
        return true;
    }
    const bool copyKey = event->key() == Qt::Key_C || event->key() == Qt::Key_Insert;
    // Ctrl+C and Ctrl+Insert are consumed only when the view had a selection to copy; otherwise
    // they fall through.
    if (copyKey && mods == Qt::ControlModifier && view_->CopySelectionToClipboard()) return true;
    if (fromInput) return false;  // the composer's own filter sees the input's keys
    // Keys from the view or the member tree are handed to the composer, for example its formatting
    // shortcuts.
    return composer_->HandleKey(event, false);
}

// ---- leaving ----------------------------------------------------------------------------

void TChatForm::closeEvent(QCloseEvent* event) {
    Leave();
    ThemedWindow::closeEvent(event);
}

void TChatForm::Leave() {
    // Both closeEvent and the destructor call Leave; this flag makes the second call a no-op.
    if (left_) return;
    left_ = true;
    composer_->HideSmileyPanel();
    // Closing: give back the floor, so the others do not wait on a member who left.
    std::string text;
    // The floor is released only when the own nickname is found among the members.
    if (const MemberRow* own = members_->Find(dm_.Own.OwnName)) {
        if (own->hasMic)
            cmd::Append(
                text,
                cmd::DelMic{.nickname = dm_.Own.OwnName, .room = RoomName, .group = GroupName});
        if (own->handRaised)
            cmd::Append(
                text,
                cmd::SetHand{.nickname = dm_.Own.OwnName, .room = RoomName, .group = GroupName});
    }
    media_->Stop();
    StopVideo();
    StopBanner();
    // Destruction, at once: the server hears ExitRoom before whatever the caller sends next
    // on the same connection, and the next window finds the table without this one.
    if (!RoomName.empty()) {
        cmd::Append(
            text, cmd::ExitRoom{.nickname = dm_.Own.OwnName, .group = GroupName, .room = RoomName});
    }
    // Floor release and ExitRoom go out as one transmission, with ExitRoom last.
    if (!text.empty()) dm_.SendCommand(text);
    MemTable& windows = dm_.Tables.ChatFormTable;
    if (windows.Locate("FormName", ComponentName().toStdString())) windows.Delete();
    if (!RoomName.empty()) joins_.Forget(RoomName);
    // A window that was never shown has not loaded the kept style, so it writes nothing and leaves
    // the saved file as it was.
    if (shownOnce_) {
        SaveChatColorFile(
            std::filesystem::path(ProgramDir().toStdString()) / "Data" / "chatcolor.dat",
            CurrentTextStyle());
    }
}

}  // namespace tarnix
