// SPDX-License-Identifier: MIT
#include "contacts/Main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "client/Data.h"
#include "contacts/About.h"
#include "contacts/Add.h"
#include "contacts/ContactDelegate.h"
#include "contacts/ContactTreeModel.h"
#include "contacts/InfoTicker.h"
#include "contacts/WindowPosition.h"
#include "platform/Dialogs.h"
#include "platform/GlobalHotkey.h"
#include "platform/ServerConnection.h"
#include "platform/SystemTray.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "session/Res.h"
#include "storage/TableFile.h"
#include "theme/LookPainter.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

// Set by the constructor and cleared by the destructor; ContactWindows builds a contact list only
// while this is null and forwards ticker calls through it.
TMainForm* MainForm = nullptr;

namespace {

// The starting size of the window; RestorePosition hands the current size to PlaceWindow, which
// may move or resize it.
constexpr int kDesignedWidth = 214;
constexpr int kDesignedHeight = 470;
// The F12 key's virtual-key code; showEvent registers it with Control as the favorites hotkey.
constexpr int kVkF12 = 0x7B;

// An unset hook makes its menu entry or button do nothing instead of calling an empty
// std::function, which would throw.
void Call(const std::function<void()>& hook) {
    if (hook) hook();
}

enum class ToolIcon { Find, Favorites, Groups, CreateRoom };

// Tool button pictures, drawn so they follow no file and scale cleanly.
QIcon MakeToolIcon(ToolIcon kind) {
    // 24 x 24, matching the tool buttons' icon size; drawing starts on a transparent fill so only
    // the shapes show.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor line(30, 60, 120);
    switch (kind) {
        case ToolIcon::Find: {
            QRadialGradient lens(QPointF(9, 8), 7);
            lens.setColorAt(0, QColor(235, 248, 255));
            lens.setColorAt(1, QColor(150, 200, 245));
            p.setPen(QPen(line, 2));
            p.setBrush(lens);
            p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
            p.setPen(QPen(QColor(120, 80, 30), 3.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(15, 15), QPointF(21, 21));
            break;
        }
        case ToolIcon::Favorites: {
            QPainterPath star;
            for (int i = 0; i < 10; ++i) {
                // Ten vertices every 36 degrees from straight up, alternating outer radius 10.5
                // and inner radius 4.6; the first is (12, 2), the top point.
                const double a = -M_PI / 2 + i * M_PI / 5;
                const double rad = i % 2 ? 4.6 : 10.5;
                const QPointF pt(12 + rad * std::cos(a), 12.5 + rad * std::sin(a));
                i ? star.lineTo(pt) : star.moveTo(pt);
            }
            star.closeSubpath();
            QLinearGradient g(0, 2, 0, 22);
            g.setColorAt(0, QColor(255, 236, 120));
            g.setColorAt(1, QColor(238, 160, 20));
            p.setPen(QPen(QColor(150, 90, 0), 1.2));
            p.setBrush(g);
            p.drawPath(star);
            break;
        }
        case ToolIcon::Groups: {
            // Each figure is a head circle 5 pixels above the given point and a rounded body below
            // it; the third, drawn last, lies in front of the other two.
            const auto person = [&p](QPointF at, const QColor& c) {
                p.setPen(QPen(c.darker(170), 1));
                p.setBrush(c);
                p.drawEllipse(at + QPointF(0, -5), 3.6, 3.6);
                p.drawRoundedRect(QRectF(at.x() - 5.5, at.y() - 0.5, 11, 8), 4, 4);
            };
            person(QPointF(8, 12), QColor(110, 180, 250));
            person(QPointF(16, 12), QColor(120, 210, 120));
            person(QPointF(12, 15), QColor(250, 190, 90));
            break;
        }
        case ToolIcon::CreateRoom: {
            QLinearGradient g(0, 3, 0, 19);
            g.setColorAt(0, QColor(255, 255, 255));
            g.setColorAt(1, QColor(200, 222, 250));
            p.setPen(QPen(line, 1.3));
            p.setBrush(g);
            p.drawRoundedRect(QRectF(2.5, 3.5, 15, 12), 3, 3);
            // A green badge with a white plus at the lower right, over the room's rounded frame.
            p.setBrush(QColor(60, 170, 70));
            p.setPen(QPen(QColor(20, 100, 30), 1));
            p.drawEllipse(QPointF(17, 17), 5.5, 5.5);
            p.setPen(QPen(Qt::white, 2));
            p.drawLine(QPointF(17, 14), QPointF(17, 20));
            p.drawLine(QPointF(14, 17), QPointF(20, 17));
            break;
        }
    }
    return QIcon(pm);
}

// A nickname as the title of a menu: a "&" stays a "&" instead of marking a shortcut key.
QString MenuText(QString nickname) {
    // For example "A&B" becomes "A&&B", which the menu shows as A&B.
    return nickname.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

TMainForm::TMainForm(TDM& dm, const MainFormHooks& hooks, QWidget* parent)
    : ThemedWindow(parent), dm_(dm), hooks_(hooks) {
    // Set before anything else so ContactWindows can call through MainForm right after new
    // returns.
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    // Closing deletes the window; the destructor then clears MainForm and ends the main client
    // connection.
    setAttribute(Qt::WA_DeleteOnClose);
    SetTitleButtons(CloseButton | MaxButton | MinButton);
    // The group captions are language texts: a new language renames them at once.
    connect(&dm_, &TDM::LanguageChanged, this, &TMainForm::CreateGroupRows);

    BuildMenus();

    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(2, 3, 2, 2);
    layout->setSpacing(3);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    tools->setContentsMargins(2, 0, 2, 0);
    struct Tool {
        const char* tip;
        ToolIcon icon;
        std::function<void()> action;
    };
    // Find opens the find/add window directly; the other three go through the hooks and do nothing
    // when a hook is unset.
    const Tool toolList[] = {
        {"Find", ToolIcon::Find, [this] { ShowAddForm(dm_); }},
        {"Favorites", ToolIcon::Favorites, [this] { Call(hooks_.showFavorites); }},
        {"Groups", ToolIcon::Groups, [this] { Call(hooks_.showGroups); }},
        {"Create Chat Room", ToolIcon::CreateRoom, [this] { Call(hooks_.showCreateRoom); }},
    };
    for (const Tool& t : toolList) {
        auto* b = new QToolButton(Body());
        // The tooltip text doubles as the object name, e.g. "Create Chat Room".
        b->setObjectName(QString::fromLatin1(t.tip));
        b->setToolTip(QString::fromLatin1(t.tip));
        b->setIcon(MakeToolIcon(t.icon));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        b->setFixedSize(34, 32);
        connect(b, &QToolButton::clicked, this, t.action);
        tools->addWidget(b);
    }
    tools->addStretch(1);
    layout->addLayout(tools);

    vts_ = new QTreeView(Body());
    vts_->setObjectName(QStringLiteral("VTS"));
    vts_->setHeaderHidden(true);
    vts_->setRootIsDecorated(false);
    vts_->setIndentation(0);
    vts_->setExpandsOnDoubleClick(false);
    vts_->setItemsExpandable(false);
    vts_->setUniformRowHeights(false);
    vts_->setSelectionMode(QAbstractItemView::SingleSelection);
    vts_->setFrameShape(QFrame::NoFrame);
    vts_->setFocusPolicy(Qt::StrongFocus);
    // The delegate is parented to the tree, so it goes with it.
    delegate_ = new ContactDelegate(dm_, vts_);
    vts_->setItemDelegate(delegate_);
    {
        // The model belongs to TDM rather than to this window; the view only shows it.
        ContactTreeModel* model = &dm_.ContactTree();
        vts_->setModel(model);
        // A burst reaches the view as one reset; keep what the user had open, selected and
        // scrolled to across it.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                &TMainForm::RememberViewState);
        connect(model, &QAbstractItemModel::modelReset, this, &TMainForm::RestoreGroupExpansion);
        // Only top-level rows count: row 0 is the online group, any other row the offline group;
        // the flags outlive model resets and RestoreGroupExpansion reapplies them.
        connect(vts_, &QTreeView::collapsed, this, [this](const QModelIndex& idx) {
            if (!idx.parent().isValid())
                (idx.row() == 0 ? onlineCollapsed_ : offlineCollapsed_) = true;
        });
        connect(vts_, &QTreeView::expanded, this, [this](const QModelIndex& idx) {
            if (!idx.parent().isValid())
                (idx.row() == 0 ? onlineCollapsed_ : offlineCollapsed_) = false;
        });
    }
    // Mouse releases on the viewport go to eventFilter, which drives the stored selection and the
    // popups.
    vts_->viewport()->installEventFilter(this);
    // The clicked index is ignored: TreeDoubleClick uses the online name stored by the release
    // that came just before.
    connect(vts_, &QTreeView::doubleClicked, this,
            [this](const QModelIndex&) { TreeDoubleClick(); });
    layout->addWidget(vts_, 1);

    infoPanel_ = new InfoTicker(Body());
    infoPanel_->setObjectName(QStringLiteral("InfoPanel"));
    infoPanel_->setFixedHeight(20);
    connect(infoPanel_, &InfoTicker::PassFinished, this, &TMainForm::OnTickerPassFinished);
    // The ticker stops as soon as an exit begins.
    connect(&dm_, &TDM::ExitBegun, this, &TMainForm::StopTicker);
    layout->addWidget(infoPanel_);

    BuildPopups();
    resize(kDesignedWidth, kDesignedHeight);
    // Leaving through the delayed exit closes no window, but the place is kept all the same.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { SavePosition(); });
    ApplyTheme();
}

TMainForm::~TMainForm() {
    if (MainForm == this) MainForm = nullptr;
    // Frees the Ctrl+F12 favorites hotkey registered on first show.
    if (ResForm) ResForm->Hotkeys().Unregister(TResForm::FavoritesHotkeyId);
    // Closing the contact list deactivates the main client connection when it is still active.
    if (dm_.MainClient().Active()) dm_.MainClient().SetActive(false);
}

// Turns display text into the byte form the tables and commands use; every table lookup and
// command in this window goes through it.
std::string TMainForm::Bytes(const QString& text) const { return dm_.FromDisplay(text); }

void TMainForm::BuildMenus() {
    ThemedMenuBar* bar = MenuBar();
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Find/Add user"), this, [this] { ShowAddForm(dm_); });
    file->addAction(QStringLiteral("My Info"), this, &TMainForm::SendMyInfo);
    // Kept so SetAdminsPackVisible can show it; it stays hidden until then, e.g. for a
    // non-administrator.
    adminsPack_ =
        file->addAction(QStringLiteral("Admins Pack"), this, [this] { Call(hooks_.showAdmin); });
    adminsPack_->setVisible(false);
    file->addAction(QStringLiteral("Setup"), this, [this] { Call(hooks_.showSetup); });
    file->addSeparator();
    file->addAction(QStringLiteral("Exit"), this, &TMainForm::AskExit);
    QMenu* services = bar->addMenu(QStringLiteral("Services"));
    services->addAction(QStringLiteral("Favorites"), this, [this] { Call(hooks_.showFavorites); });
    services->addAction(QStringLiteral("Skin Editor"), this,
                        [this] { Call(hooks_.showSkinEditor); });
    services->addAction(QStringLiteral("History"), this, [this] { Call(hooks_.showHistory); });
    QMenu* chat = bar->addMenu(QStringLiteral("Chat"));
    chat->addAction(QStringLiteral("Groups"), this, [this] { Call(hooks_.showGroups); });
    chat->addAction(QStringLiteral("Create Room"), this, [this] { Call(hooks_.showCreateRoom); });
    chat->addAction(QStringLiteral("Join Room"), this, [this] { Call(hooks_.showJoinRoom); });
    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    help->addAction(QStringLiteral("About"), this, &TMainForm::ShowAbout);
}

void TMainForm::BuildPopups() {
    // One popup per group; each opens with a disabled title action that TreeMouseRelease fills
    // with the nickname.
    onPopup_ = new QMenu(this);
    onPopup_->setObjectName(QStringLiteral("OnPopup"));
    onTitle_ = onPopup_->addAction(QString());
    onTitle_->setEnabled(false);
    onPopup_->addSeparator();
    onPopup_->addAction(QStringLiteral("Send Message"), this, [this] {
        if (hooks_.openMessageWindow) hooks_.openMessageWindow(onlineName_, onlineId_, true);
    });
    onPopup_->addAction(QStringLiteral("User Info"), this, [this] { SendUserInfo(onlineName_); });
    // Delete and Add are kept so TreeMouseRelease can show just one of them, depending on whether
    // the user is in the contact list.
    onDelete_ = onPopup_->addAction(QStringLiteral("Delete User"), this,
                                    [this] { SendDeleteUser(onlineName_); });
    onAdd_ =
        onPopup_->addAction(QStringLiteral("Add User"), this, [this] { SendAddUser(onlineName_); });
    onPopup_->addAction(QStringLiteral("History"), this,
                        [this] { SendHistory(onlineName_, onlineId_); });
    // Kept so TreeMouseRelease can hide Invite when no room window is open or the row is the own
    // user.
    onInvite_ = onPopup_->addAction(QStringLiteral("Invite"), this, [this] {
        if (hooks_.invite) hooks_.invite(onlineName_);
    });

    // The offline popup has no Add or Invite but offers Online Action, which ties a sound file to
    // the user.
    offPopup_ = new QMenu(this);
    offPopup_->setObjectName(QStringLiteral("OffPopup"));
    offTitle_ = offPopup_->addAction(QString());
    offTitle_->setEnabled(false);
    offPopup_->addSeparator();
    offPopup_->addAction(QStringLiteral("Send Message"), this, [this] {
        if (hooks_.openMessageWindow) hooks_.openMessageWindow(offlineName_, offlineId_, false);
    });
    offPopup_->addAction(QStringLiteral("User Info"), this, [this] { SendUserInfo(offlineName_); });
    offPopup_->addAction(QStringLiteral("Delete User"), this,
                         [this] { SendDeleteUser(offlineName_); });
    offPopup_->addAction(QStringLiteral("History"), this,
                         [this] { SendHistory(offlineName_, offlineId_); });
    offPopup_->addAction(QStringLiteral("Online Action"), this,
                         [this] { OnlineAction(offlineName_); });
}

void TMainForm::ApplyTheme() {
    ThemedWindow::ApplyTheme();
    // Returns early while vts_ is still null, that is when ApplyTheme runs before the constructor
    // has built the tree.
    if (!vts_) return;
    SkinLibrary& lib = SkinLibrary::Instance();
    const Theme& t = lib.CurrentTheme();
    const QColor form = ToQColor(t.formColor);
    QFont f(lib.FontName());
    f.setPointSize(9);
    f.setBold(true);
    vts_->setFont(f);
    // Plain colours first; replaced below only when the background picture could be written out.
    QString background = QStringLiteral("QTreeView { background-color: %1; border: 1px solid %2; }")
                             .arg(ToQColor(t.listBackColor).name(), form.darker(135).name());
    // The theme's background picture tiles behind the rows.
    if (!t.backgroundBmp.empty()) {
        // A style sheet takes a picture only as a file, so its bytes are written to the temp
        // folder; if that file cannot be opened, the plain colour style stays.
        const QString file = dm_.ProgramDir() + QStringLiteral("Data/Temp/clbackground.bmp");
        QFile out(file);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(t.backgroundBmp.data(), static_cast<qint64>(t.backgroundBmp.size()));
            out.close();
            background = QStringLiteral(
                             "QTreeView { background-color: %1; background-image: url(%2); "
                             "border: 1px solid %3; }")
                             .arg(ToQColor(t.listBackColor).name(), file, form.darker(135).name());
        }
    }
    vts_->setStyleSheet(background);
    infoPanel_->SetColors(ToQColor(t.listBackColor), ToQColor(t.listTitleColor));
    QFont tf(lib.FontName());
    tf.setPointSize(8);
    infoPanel_->setFont(tf);
    const LookMetrics m = MetricsOf(lib.MainMenuLook());
    // Hover fill is the look's selection colour at alpha 60; pressed uses the same colour at 120.
    QColor hover = m.selectFill;
    hover.setAlpha(60);
    for (QToolButton* b : Body()->findChildren<QToolButton*>()) {
        b->setStyleSheet(
            QStringLiteral(
                "QToolButton { border: 1px solid transparent; border-radius: 4px; }"
                "QToolButton:hover { border: 1px solid %1; background: rgba(%2,%3,%4,%5); }"
                "QToolButton:pressed { background: rgba(%2,%3,%4,120); }")
                .arg(m.selectFrame.name())
                .arg(hover.red())
                .arg(hover.green())
                .arg(hover.blue())
                .arg(hover.alpha()));
    }
    lib.StyleMenu(onPopup_);
    lib.StyleMenu(offPopup_);
    // Every menu under the menu bar, submenus included, gets the current look.
    for (QMenu* menu : MenuBar()->findChildren<QMenu*>()) lib.StyleMenu(menu);
    vts_->viewport()->update();
}

void TMainForm::SetAdminsPackVisible(bool visible) { adminsPack_->setVisible(visible); }

void TMainForm::CreateGroupRows() {
    // Rebuilds the two group rows with captions from the language table and expands everything;
    // runs on first show and on each language change.
    dm_.ContactTree().CreateGroupRows(dm_.LangText(74), dm_.LangText(99));
    vts_->expandAll();
}

void TMainForm::RememberViewState() {
    // Runs just before a model reset: keeps the current row's kind and nickname and the scroll
    // position for RestoreGroupExpansion.
    const QModelIndex current = vts_->currentIndex();
    currentKind_ = current.data(ContactTreeModel::KindRole).toString();
    currentName_ = current.data(ContactTreeModel::NicknameRole).toString();
    scrollValue_ = vts_->verticalScrollBar()->value();
}

void TMainForm::RestoreGroupExpansion() {
    // Does nothing when the view shows some other model.
    auto* model = qobject_cast<ContactTreeModel*>(vts_->model());
    if (!model) return;
    vts_->setExpanded(model->GroupIndex(ContactTreeModel::Group::Online), !onlineCollapsed_);
    vts_->setExpanded(model->GroupIndex(ContactTreeModel::Group::Offline), !offlineCollapsed_);
    if (!currentName_.isEmpty()) {
        // The first three characters of the remembered kind name the group; the same user is
        // reselected only if still listed there.
        const QModelIndex again = model->UserIndex(currentKind_.left(3), currentName_);
        if (again.isValid()) vts_->setCurrentIndex(again);
    }
    // QScrollBar clamps the value, so a list that got shorter scrolls to its end instead.
    vts_->verticalScrollBar()->setValue(scrollValue_);
}

void TMainForm::showEvent(QShowEvent* event) {
    ThemedWindow::showEvent(event);
    // Only the first show sets up the icon, hotkey, group rows and position; showing again from
    // the tray keeps the current state.
    if (firstShown_) return;
    firstShown_ = true;
    QIcon icon = TResForm::OnIcon();
    // Without a status icon the 32-pixel logo of the About window is used.
    if (icon.isNull()) icon = QIcon(TAboutForm::Logo(32));
    setWindowIcon(icon);
    if (ResForm) {
        // Ctrl+F12 pressed anywhere opens the favorites add page through its hook.
        favoritesHotkey_ =
            ResForm->Hotkeys().Register(TResForm::FavoritesHotkeyId, kVkF12, GlobalHotkey::Control);
        connect(&ResForm->Hotkeys(), &GlobalHotkey::Pressed, this, [this](int id) {
            if (id == TResForm::FavoritesHotkeyId) Call(hooks_.showFavoritesAddPage);
        });
    }
    ApplyTheme();
    CreateGroupRows();
    RestorePosition();
}

void TMainForm::RestorePosition() {
    // Falls back to the primary screen; with no screen at all the geometry is left as it is.
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect avail = s->availableGeometry();
    // WorkArea takes right and bottom edges as left+width and top+height; e.g. 0,0 at 1920 x 1040
    // gives {0, 0, 1920, 1040}.
    const WorkArea area{avail.left(), avail.top(), avail.left() + avail.width(),
                        avail.top() + avail.height()};
    std::optional<std::string> bytes;
    QFile f(dm_.ProgramDir() + QStringLiteral("position.dat"));
    // At most 64 bytes are read; a missing file leaves bytes empty, and PlaceWindow has no saved
    // place to go on.
    if (f.open(QIODevice::ReadOnly)) bytes = f.read(64).toStdString();
    const WindowRect r = PlaceWindow(bytes, width(), height(), area);
    setGeometry(r.left, r.top, r.width, r.height);
}

void TMainForm::SavePosition() const {
    // When maximized the normal geometry is saved, so the next start does not come back at the
    // maximized size.
    const QRect g = IsMaximizedToWorkArea() ? normalGeometry() : geometry();
    const std::string bytes = PositionFileBytes({g.left(), g.top(), g.width(), g.height()});
    QFile f(dm_.ProgramDir() + QStringLiteral("position.dat"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The desktop's close (a key, the task bar) goes the way of the title's close button;
    // otherwise the program would stay logged on with no window to come back to.
    if (event->spontaneous()) {
        event->ignore();
        CloseRequested();
        return;
    }
    // Closes that are not spontaneous save the position and then close normally.
    SavePosition();
    ThemedWindow::closeEvent(event);
}

void TMainForm::MinimizeRequested() {
    // The contact list lives on in the tray icon; without a tray, hidden would be lost.
    if (SystemTrayAvailable())
        hide();
    else
        showMinimized();
}

void TMainForm::CloseRequested() {
    if (!SystemTrayAvailable()) {
        // Nowhere to hide to: closing is exiting, after the question.
        AskExit();
        return;
    }
    // Hidden first, so answering no leaves the list in the tray.
    hide();
    if (dm_.Dlg().Confirm(QStringLiteral("Close program?"))) AskExit();
}

void TMainForm::AskExit() {
    // The exit starts only after a yes; a no changes nothing.
    if (dm_.Dlg().Confirm(QStringLiteral("Are you sure you want to exit?"))) dm_.BeginExit();
}

// ---- ticker

bool TMainForm::TickerRunning() const { return infoPanel_->Running(); }

void TMainForm::StartTicker(const QString& text) { infoPanel_->Start(text); }

void TMainForm::StopTicker() { infoPanel_->Stop(); }

void TMainForm::OnTickerPassFinished() {
    MemTable& info = dm_.Tables.InfoTable;
    // InfoPosition is 1-based: the row just shown; the next one follows.
    const int next = dm_.Tables.InfoPosition;
    // A negative position or one past the last row ends the rotation and the ticker stays stopped;
    // e.g. with InfoPosition 1 and 3 rows, row 1 runs next and the position becomes 2, and at 3
    // nothing more runs.
    if (next < 0 || next >= static_cast<int>(info.RecordCount())) return;
    dm_.Tables.InfoPosition = next + 1;
    infoPanel_->Start(dm_.ToDisplay(info.GetAt(next, "Info")));
}

// ---- row operations

void TMainForm::AddUserRow(const QString& group, const QString& nickname,
                           const QString& inContactList, const QString& colorText) {
    // The "AIM" group reads the online users' table, any other group the other table; only the
    // online table supplies a status.
    MemTable& table = group == QLatin1String("AIM") ? dm_.Tables.AUserTable : dm_.Tables.PUserTable;
    const int row = table.Find("Name", Bytes(nickname));
    // A nickname missing from its table adds no row.
    if (row < 0) return;
    ContactUser user;
    user.nickname = dm_.ToDisplay(table.GetAt(row, "Name"));
    user.userId = dm_.ToDisplay(table.GetAt(row, "ID"));
    if (group == QLatin1String("AIM")) user.status = dm_.ToDisplay(table.GetAt(row, "Status"));
    dm_.ContactTree().AddUserRow(group, user, inContactList, colorText);
}

void TMainForm::RemoveUserRow(const QString& group, const QString& nickname) {
    dm_.ContactTree().RemoveUserRow(group, nickname);
}

void TMainForm::SetContactMark(const QString& nickname, const QString& value) {
    dm_.ContactTree().SetContactMark(nickname, value);
}

void TMainForm::SetUserColor(const QString& nickname, quint32 color) {
    dm_.ContactTree().SetUserColor(nickname, color);
}

// ---- commands

void TMainForm::SendAddUser(const QString& nickname) {
    // An empty nickname, as when a popup action runs before any row was picked, sends nothing.
    if (nickname.isEmpty()) return;
    dm_.SendCommand(
        cmd::Encode(cmd::AddCList{.ownName = dm_.Own.OwnName, .nickname = Bytes(nickname)}));
}

void TMainForm::SendDeleteUser(const QString& nickname) {
    if (nickname.isEmpty()) return;
    dm_.SendCommand(
        cmd::Encode(cmd::DelCList{.ownName = dm_.Own.OwnName, .nickname = Bytes(nickname)}));
}

void TMainForm::SendUserInfo(const QString& nickname) {
    if (nickname.isEmpty()) return;
    const std::string nick = Bytes(nickname);
    // GetInfo and GetPhoto go in one transmission, so the details window gets both the details and
    // the picture.
    std::string text = cmd::Encode(cmd::GetInfo{.nickname = nick});
    cmd::Append(text, cmd::GetPhoto{.nickname = nick});
    dm_.SendCommand(text);
}

void TMainForm::SendMyInfo() {
    // The photo too: saving the own details must not send an empty one over it.
    std::string text = cmd::Encode(cmd::GetInfo{.nickname = dm_.Own.OwnName});
    cmd::Append(text, cmd::GetPhoto{.nickname = dm_.Own.OwnName});
    dm_.SendCommand(text);
}

void TMainForm::SendHistory(const QString& nickname, const QString& userId) {
    // Needs both a nickname and the hook; otherwise nothing happens.
    if (nickname.isEmpty() || !hooks_.showUserHistory) return;
    hooks_.showUserHistory(nickname, userId);
}

void TMainForm::OnlineAction(const QString& nickname) {
    if (nickname.isEmpty()) return;
    const QString file =
        dm_.Dlg().OpenFile(QStringLiteral("Open Wave File"), QStringLiteral("Wave-Files (*.wav)"));
    // Cancelling the file dialog gives an empty name and ends here.
    if (file.isEmpty()) return;
    MemTable& actions = dm_.Tables.ActionTable;
    // Each user may hold only one action file; an existing row is reported with its file name and
    // left as it is.
    const int row = actions.Find("UserName", Bytes(nickname));
    if (row >= 0) {
        const QString existing =
            QFileInfo(dm_.ToDisplay(actions.GetAt(row, "FileName"))).fileName();
        dm_.Dlg().Information(QStringLiteral("User ") + nickname +
                              QStringLiteral(" already have action file ") + existing);
        return;
    }
    // The new row holds the nickname, the file path and "1", and the table is written to disk
    // straight away.
    actions.AppendValues({Bytes(nickname), Bytes(file), "1"});
    SaveTableFile(actions, std::filesystem::path(
                               dm_.DataPath(QStringLiteral("Data/Actions.dat")).toStdString()));
    dm_.Dlg().Information(QStringLiteral("For user ") + nickname +
                          QStringLiteral(" sound action ") + QFileInfo(file).fileName() +
                          QStringLiteral(" installed."));
}

void TMainForm::ShowAbout() {
    // One About window at a time: the QPointer turns null when the window is deleted, and the next
    // call makes a new one.
    static QPointer<TAboutForm> about;
    if (!about) {
        about = new TAboutForm(QString::fromStdString(dm_.Settings.Version));
        // Centred on the contact list when first made; later calls just show and raise it where it
        // is.
        about->move(geometry().center() - about->rect().center());
    }
    about->show();
    about->raise();
}

// ---- mouse on the tree

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // Only releases on the tree's viewport are looked at, and the event is always passed on, so
    // the tree still handles the click itself.
    if (watched == vts_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        TreeMouseRelease(me->position().toPoint(), me->button());
    }
    return ThemedWindow::eventFilter(watched, event);
}

void TMainForm::TreeMouseRelease(const QPoint& pos, Qt::MouseButton button) {
    const QModelIndex index = vts_->indexAt(pos);
    if (!index.isValid()) return;
    // A group row opens or closes on a release of any button.
    if (index.data(ContactTreeModel::IsGroupRole).toBool()) {
        vts_->setExpanded(index, !vts_->isExpanded(index));
        return;
    }
    const QString nickname = index.data(ContactTreeModel::NicknameRole).toString();
    // Mapped to screen coordinates for the popup.
    const QPoint global = vts_->viewport()->mapToGlobal(pos);
    if (index.data(ContactTreeModel::OnlineRole).toBool()) {
        MemTable& users = dm_.Tables.AUserTable;
        const int row = users.Find("Name", Bytes(nickname));
        // An empty table or an unlisted nickname leaves the stored name and id unchanged and shows
        // no popup.
        if (users.Empty() || row < 0) return;
        onlineName_ = nickname;
        onlineId_ = dm_.ToDisplay(users.GetAt(row, "ID"));
        onTitle_->setText(MenuText(nickname));
        const bool contact = index.data(ContactTreeModel::InContactListRole).toBool();
        onDelete_->setVisible(contact);
        onAdd_->setVisible(!contact);
        // Invite needs an open room window, and nobody invites himself.
        bool roomOpen = false;
        MemTable& rooms = dm_.Tables.ChatFormTable;
        // Only the ChatFormTable's current record is checked: its FormName must match the object
        // name of some open top-level window.
        if (rooms.RecNo() >= 0) {
            const QString formName = dm_.ToDisplay(rooms.Get("FormName"));
            for (QWidget* w : QApplication::topLevelWidgets())
                roomOpen |= !formName.isEmpty() && w->objectName() == formName;
        }
        // The comparison is made in byte form against Own.OwnName.
        onInvite_->setVisible(roomOpen && Bytes(nickname) != dm_.Own.OwnName);
        // A left release only records the user for double-click and the popup actions; a right
        // release also opens the popup.
        if (button == Qt::RightButton) onPopup_->popup(global);
    } else {
        MemTable& users = dm_.Tables.PUserTable;
        const int row = users.Find("Name", Bytes(nickname));
        if (users.Empty() || row < 0) return;
        offlineName_ = nickname;
        offlineId_ = dm_.ToDisplay(users.GetAt(row, "ID"));
        offTitle_->setText(MenuText(nickname));
        if (button == Qt::RightButton) offPopup_->popup(global);
    }
}

void TMainForm::TreeDoubleClick() {
    // Opens a message window for the last online user picked by a release; before any such pick
    // nothing happens.
    if (onlineName_.isEmpty()) return;
    if (hooks_.openMessageWindow) hooks_.openMessageWindow(onlineName_, onlineId_, true);
}

}  // namespace tarnix
