// SPDX-License-Identifier: MIT
#include "rooms/List.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "client/Data.h"
#include "messages/TextColor.h"
#include "protocol/commands/RoomCommands.h"
#include "rooms/Chat.h"
#include "rooms/RoomDirectory.h"
#include "rooms/RoomRegistry.h"
#include "rooms/RoomWindows.h"
#include "rooms/TableGridModel.h"
#include "session/Res.h"

namespace tarnix {

// The single live groups window. It is cleared by the destructor only while it still points at
// this instance.
TListForm* ListForm = nullptr;

namespace {

// The Lock column: the grid colour, and the lock picture centred for a locked room.
class LockDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The cell is filled with the base colour instead of the default painting, so the raw Lock
    // text is never drawn. Only the exact string "1" gets the lock picture.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->fillRect(option.rect, option.palette.base());
        if (index.data().toString() != QLatin1String("1")) return;
        const QPixmap lock = TResForm::Picture(QStringLiteral("Lock"));
        // Moves a 14x14 square so its centre sits on the cell's centre. For a cell at (0,36) of
        // size 25x18, the cell centre is (12,44) and at.center() is (6,6), so the picture is drawn
        // from (6,38).
        const QRect at(QPoint(0, 0), QSize(14, 14));
        painter->drawPixmap(at.translated(option.rect.center() - at.center()), lock);
    }
};

// The grid is read-only with single-row selection, 18-pixel rows and no row numbers.
QTableView* MakeGrid(QWidget* parent, QAbstractItemModel* model) {
    auto* grid = new QTableView(parent);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    return grid;
}

// Returns -1 when no index is current, which callers treat as no selection.
int CurrentRow(const QTableView* grid) {
    const QModelIndex index = grid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

// Makes Join and Enter act on the first row without a click. It does nothing on an empty table.
void SelectFirst(QTableView* grid) {
    if (grid->model()->rowCount() > 0) grid->setCurrentIndex(grid->model()->index(0, 0));
}

}  // namespace

// Both tables are built in the initialiser list, before BuildControls binds the grid models to
// them.
TListForm::TListForm(TDM& dm, JoinBook& joins, QWidget* parent)
    : ThemedWindow(parent),
      GroupsTable(MakeGroupsTable()),
      RoomsTable(MakeRoomsTable()),
      dm_(dm),
      joins_(joins) {
    ListForm = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ListForm"));
    setWindowTitle(QStringLiteral("Groups"));
    SetTitleButtons(CloseButton | MinButton);
    BuildControls();
    resize(490, 420);
}

TListForm::~TListForm() {
    if (ListForm == this) ListForm = nullptr;
}

// Panels are overlays: children of Body() that are in no layout and stay hidden until CenterPanel
// places and shows them.
QFrame* TListForm::BuildPanel(const QString& title) {
    auto* panel = new QFrame(Body());
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(panel);
    auto* caption = new QLabel(title, panel);
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    layout->addWidget(caption, 0, Qt::AlignHCenter);
    panel->hide();
    return panel;
}

void TListForm::BuildControls() {
    // Both models show cells through ToDisplay, so the tables keep raw bytes and only the view
    // converts them.
    const auto decode = [this](const std::string& bytes) { return dm_.ToDisplay(bytes); };
    // Each pair maps a table column to its header. The groups table's "Name" column is headed
    // "Categories" and its "Groups" column is headed "Rooms".
    groupsModel_ = new TableGridModel(
        GroupsTable, {{"Name", QStringLiteral("Categories")}, {"Groups", QStringLiteral("Rooms")}},
        decode, this);
    roomsModel_ = new TableGridModel(RoomsTable,
                                     {{"Lock", QStringLiteral("Lock")},
                                      {"Name", QStringLiteral("Name")},
                                      {"Users", QStringLiteral("Users")},
                                      {"Status", QStringLiteral("Status")}},
                                     decode, this);
    auto* main = new QVBoxLayout(Body());
    main->setContentsMargins(6, 4, 6, 6);
    auto* gridHost = new QWidget(Body());
    // The stacked layout holds the groups grid at index 0 and the rooms grid at index 1. ShowRooms
    // switches between them.
    grids_ = new QStackedLayout(gridHost);
    GroupsGrid = MakeGrid(gridHost, groupsModel_);
    GroupsGrid->setObjectName(QStringLiteral("GroupsGrid"));
    RoomsGrid = MakeGrid(gridHost, roomsModel_);
    RoomsGrid->setObjectName(QStringLiteral("RoomsGrid"));
    RoomsGrid->setItemDelegateForColumn(0, new LockDelegate(RoomsGrid));
    grids_->addWidget(GroupsGrid);
    grids_->addWidget(RoomsGrid);
    main->addWidget(gridHost, 1);
    // Double-click here, and Return or Enter through eventFilter, all go to JoinClick. JoinClick
    // either opens a group or enters a room, depending on roomsShown_.
    for (QTableView* grid : {GroupsGrid, RoomsGrid}) {
        connect(grid, &QTableView::doubleClicked, this, &TListForm::JoinClick);
        grid->installEventFilter(this);
    }

    auto* buttons = new QHBoxLayout;
    InvisibleBox = new QCheckBox(QStringLiteral("Invisible"), Body());
    JoinBut = new QPushButton(QStringLiteral("Join"), Body());
    RefreshBut = new QPushButton(QStringLiteral("Refresh"), Body());
    CategoriesBut = new QPushButton(QStringLiteral("Categories"), Body());
    CreateBut = new QPushButton(QStringLiteral("Create"), Body());
    // AddRoomEntry shows Create and CategoriesClick hides it again, so it appears only after a
    // rooms listing arrives.
    CreateBut->hide();
    connect(JoinBut, &QPushButton::clicked, this, &TListForm::JoinClick);
    connect(RefreshBut, &QPushButton::clicked, this, &TListForm::RefreshClick);
    connect(CategoriesBut, &QPushButton::clicked, this, &TListForm::CategoriesClick);
    connect(CreateBut, &QPushButton::clicked, this, &TListForm::CreateClick);
    buttons->addWidget(InvisibleBox);
    buttons->addStretch(1);
    for (QPushButton* b : {CreateBut, CategoriesBut, RefreshBut, JoinBut}) buttons->addWidget(b);
    main->addLayout(buttons);

    CreatePanel = BuildPanel(QStringLiteral("Create New Room"));
    auto* create = static_cast<QVBoxLayout*>(CreatePanel->layout());
    RoomNameEdit = new QLineEdit(CreatePanel);
    RoomNameEdit->setObjectName(QStringLiteral("RoomNameEdit"));
    LockedBox = new QCheckBox(QStringLiteral("Locked"), CreatePanel);
    CreatePassEdit = new QLineEdit(CreatePanel);
    CreatePassEdit->setEchoMode(QLineEdit::Password);
    CreateCodeEdit = new QLineEdit(CreatePanel);
    CreateCodeEdit->setEnabled(false);  // the code sent from here is always empty
    create->addWidget(new QLabel(QStringLiteral("Room Name"), CreatePanel));
    create->addWidget(RoomNameEdit);
    create->addWidget(LockedBox);
    create->addWidget(new QLabel(QStringLiteral("Password:"), CreatePanel));
    create->addWidget(CreatePassEdit);
    create->addWidget(new QLabel(QStringLiteral("Admin code:"), CreatePanel));
    create->addWidget(CreateCodeEdit);
    auto* createButtons = new QHBoxLayout;
    auto* createOk = new QPushButton(QStringLiteral("OK"), CreatePanel);
    auto* createClose = new QPushButton(QStringLiteral("Close"), CreatePanel);
    createButtons->addWidget(createOk);
    createButtons->addWidget(createClose);
    create->addLayout(createButtons);
    connect(createOk, &QPushButton::clicked, this, &TListForm::CreateOkClick);
    // Return in the name field submits just like OK.
    connect(RoomNameEdit, &QLineEdit::returnPressed, this, &TListForm::CreateOkClick);
    connect(createClose, &QPushButton::clicked, this, &TListForm::HideCreatePanel);
    connect(LockedBox, &QCheckBox::toggled, this, &TListForm::SetLockedEnabled);
    // Runs once so the password field starts disabled and grey, matching the unchecked Locked box.
    SetLockedEnabled(false);

    PassPanel = BuildPanel(QStringLiteral("Enter Pasword"));
    auto* pass = static_cast<QVBoxLayout*>(PassPanel->layout());
    PassEdit = new QLineEdit(PassPanel);
    PassEdit->setObjectName(QStringLiteral("PassEdit"));
    PassEdit->setEchoMode(QLineEdit::Password);
    pass->addWidget(PassEdit);
    auto* passButtons = new QHBoxLayout;
    auto* passOk = new QPushButton(QStringLiteral("OK"), PassPanel);
    auto* passClose = new QPushButton(QStringLiteral("Close"), PassPanel);
    passButtons->addWidget(passOk);
    passButtons->addWidget(passClose);
    pass->addLayout(passButtons);
    connect(passOk, &QPushButton::clicked, this, &TListForm::PasswordOkClick);
    connect(PassEdit, &QLineEdit::returnPressed, this, &TListForm::PasswordOkClick);
    // Close only hides the panel. The typed password stays until JoinClick clears it for the next
    // locked room.
    connect(passClose, &QPushButton::clicked, PassPanel, &QWidget::hide);
}

// The base is grey (192,192,192) when disabled and the theme's edit colour when enabled.
// ApplyTheme does not call this, so a theme change reaches the field only on the next toggle.
void TListForm::SetLockedEnabled(bool on) {
    CreatePassEdit->setEnabled(on);
    QPalette p = CreatePassEdit->palette();
    p.setColor(QPalette::Base,
               on ? ToQColor(dm_.Settings.CurrentTheme.editsColor) : QColor(192, 192, 192));
    CreatePassEdit->setPalette(p);
}

void TListForm::ApplyTheme() {
    ThemedWindow::ApplyTheme();
    const Theme& theme = dm_.Settings.CurrentTheme;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(theme.formColor));
    setPalette(pal);
    // An empty font name leaves the current family unchanged.
    const QString fontName = QString::fromStdString(dm_.Settings.Font.name);
    for (QPushButton* b : {JoinBut, RefreshBut, CategoriesBut, CreateBut})
        SetTextColor(b, theme.buttonsFontColor);
    if (!fontName.isEmpty()) {
        QFont f = font();
        f.setFamily(fontName);
        setFont(f);
    }
    update();
}

// Sets fixed pixel widths. Status stays in the model but its column is hidden. This runs on every
// show and after every room entry.
void TListForm::SetColumns() {
    GroupsGrid->setColumnWidth(0, 412);
    GroupsGrid->setColumnWidth(1, 44);
    RoomsGrid->setColumnWidth(0, 25);
    RoomsGrid->setColumnWidth(1, 388);
    RoomsGrid->setColumnWidth(2, 41);
    RoomsGrid->setColumnHidden(3, true);
}

// Each show starts the groups list over. The table is emptied and reloaded before GetGroups, so
// old rows don't show while waiting; new rows arrive through AddGroupEntry.
void TListForm::showEvent(QShowEvent* event) {
    ThemedWindow::showEvent(event);
    ApplyTheme();
    GroupsTable.Clear();
    groupsModel_->Reload();
    dm_.SendCommand(cmd::Encode(cmd::GetGroups{.nickname = dm_.Own.OwnName}));
    ClampToWorkArea(this);
    // The Invisible box is shown only for moderator types. Hiding it also unchecks it, so a hidden
    // box never feeds JoinInvisibleFlag a true value.
    InvisibleBox->setVisible(IsModeratorType(dm_.Own.OwnType));
    if (!InvisibleBox->isVisible()) InvisibleBox->setChecked(false);
    SetColumns();
}

void TListForm::resizeEvent(QResizeEvent* event) {
    ThemedWindow::resizeEvent(event);
    // Any open overlay panel is re-centred as the window resizes.
    if (CreatePanel->isVisible()) CenterPanel(CreatePanel);
    if (PassPanel->isVisible()) CenterPanel(PassPanel);
}

void TListForm::CenterPanel(QFrame* panel) {
    // The panel is sized to its contents but at least 220 pixels wide. For a 478x380 body and a
    // 220x120 panel, it moves to (129,130).
    panel->adjustSize();
    panel->resize(std::max(panel->width(), 220), panel->height());
    panel->move((Body()->width() - panel->width()) / 2, (Body()->height() - panel->height()) / 2);
    panel->raise();
    panel->show();
}

// ---- dispatcher operations -------------------------------------------------------------

void TListForm::AddGroupEntry(const std::string& group, const std::string& roomCount) {
    // When AddGroupRow declines the row, the view and selection are left as they were.
    if (!AddGroupRow(GroupsTable, group, roomCount)) return;
    groupsModel_->Reload();
    SelectFirst(GroupsGrid);
}

void TListForm::AddRoomEntry(const std::string& room, const std::string& users,
                             const std::string& lock, const std::string& status) {
    // Sorting by users happens only when a row was added. The reload, the Create button and the
    // switch to the rooms view happen for every entry, even a declined one.
    if (AddRoomRow(RoomsTable, room, users, lock, status)) SortRoomsByUsers(RoomsTable);
    roomsModel_->Reload();
    CreateBut->show();
    ShowRooms(true);
    // An entry named "NO" gets no first-row selection.
    if (room != "NO") SelectFirst(RoomsGrid);
    SetColumns();
}

void TListForm::RoomCreated(const std::string& room, const std::string& lock) {
    HideCreatePanel();
    // Find returns a negative index when no row matches, so an already-listed room is not added
    // twice. The create panel is hidden either way.
    if (RoomsTable.Find("Name", room) >= 0) return;
    RoomsTable.Append();
    // A new row starts with 0 users, and with lock "0" when none was given.
    RoomsTable.Set("Lock", lock.empty() ? "0" : lock);
    RoomsTable.Set("Name", room);
    RoomsTable.Set("Users", "0");
    roomsModel_->Reload();
}

void TListForm::HideCreatePanel() { CreatePanel->hide(); }

void TListForm::ShowRooms(bool shown) {
    // roomsShown_ decides what JoinClick and RefreshClick do. It is kept alongside the stacked
    // index.
    roomsShown_ = shown;
    grids_->setCurrentIndex(shown ? 1 : 0);
}

// ---- buttons -------------------------------------------------------------------------------

std::string TListForm::CurrentGroup() const {
    // Reads the groups grid even while the rooms grid is showing. The hidden grid keeps its
    // current row, so this still names the open group.
    const int row = CurrentRow(GroupsGrid);
    return row < 0 ? std::string() : GroupsTable.GetAt(row, "Name");
}

bool TListForm::CurrentRoom(std::string& room, std::string& lock) const {
    const int row = CurrentRow(RoomsGrid);
    // On false, room and lock are left untouched.
    if (row < 0) return false;
    room = RoomsTable.GetAt(row, "Name");
    lock = RoomsTable.GetAt(row, "Lock");
    return true;
}

bool TListForm::SendJoin(const std::string& room, const std::string& password) {
    // This join sends five fields, including the invisible flag built from the user's type and the
    // checkbox; the invitation form's join sends four. The result is LeaveAndJoin's.
    return LeaveAndJoin(dm_, joins_,
                        cmd::JoinRoom{.nickname = dm_.Own.OwnName,
                                      .group = CurrentGroup(),
                                      .room = room,
                                      .password = password,
                                      .invisible = std::string(JoinInvisibleFlag(
                                          dm_.Own.OwnType, InvisibleBox->isChecked())),
                                      .fieldCount = 5},
                        SameRoom::Nothing);
}

void TListForm::JoinClick() {
    // In the groups view, Join opens the selected group: it sets the title, empties the rooms
    // table and sends GetRooms. The view switches to rooms only when AddRoomEntry receives a
    // reply.
    if (!roomsShown_) {
        const std::string group = CurrentGroup();
        if (group.empty()) return;
        setWindowTitle(QStringLiteral("Groups - ") + dm_.ToDisplay(group));
        RoomsTable.Clear();
        roomsModel_->Reload();
        dm_.SendCommand(cmd::Encode(cmd::GetRooms{.group = group}));
        return;
    }
    std::string room, lock;
    if (!CurrentRoom(room, lock)) return;
    // Joining the room whose window is current does nothing.
    if (CurrentChatForm(dm_) && CurrentRoomName(dm_) == room) return;
    // A locked room first opens the password panel. The room is kept in passwordRoom_, so a
    // selection change while the panel is open does not change which room is joined.
    if (lock == "1") {
        passwordRoom_ = room;
        PassEdit->clear();
        CenterPanel(PassPanel);
        PassEdit->setFocus();
        return;
    }
    // An unlocked room is joined at once with an empty password.
    SendJoin(room, {});
}

// No, or the window open is for this room: nothing happens and the panel stays.
void TListForm::PasswordOkClick() {
    if (SendJoin(passwordRoom_, dm_.FromDisplay(PassEdit->text()))) PassPanel->hide();
}

void TListForm::RefreshClick() {
    // Refresh reloads whichever list is showing. The rooms query uses the group still current in
    // the hidden groups grid.
    if (roomsShown_) {
        RoomsTable.Clear();
        roomsModel_->Reload();
        dm_.SendCommand(cmd::Encode(cmd::GetRooms{.group = CurrentGroup()}));
    } else {
        GroupsTable.Clear();
        groupsModel_->Reload();
        dm_.SendCommand(cmd::Encode(cmd::GetGroups{.nickname = dm_.Own.OwnName}));
    }
}

void TListForm::CategoriesClick() {
    // RoomsTable keeps its rows here; the next JoinClick or Refresh clears them.
    ShowRooms(false);
    CreateBut->hide();
}

void TListForm::CreateClick() {
    // Only the name is cleared. The Locked box and password keep their last values.
    RoomNameEdit->clear();
    CenterPanel(CreatePanel);
    RoomNameEdit->setFocus();
}

void TListForm::CreateOkClick() {
    const std::string room = dm_.FromDisplay(RoomNameEdit->text());
    // An empty name sends nothing.
    if (room.empty()) return;
    const bool locked = LockedBox->isChecked();
    // The password is sent only when Locked is checked, and the admin code is always empty. The
    // panel stays open until RoomCreated hides it.
    dm_.SendCommand(cmd::Encode(
        cmd::NewRoom{.group = CurrentGroup(),
                     .room = room,
                     .password = locked ? dm_.FromDisplay(CreatePassEdit->text()) : std::string(),
                     .nickname = dm_.Own.OwnName,
                     .permanent = std::string(NewRoomPermanentFlag(dm_.Own.OwnType)),
                     .adminCode = {}}));
}

// ---- keys ------------------------------------------------------------------------------

void TListForm::keyPressEvent(QKeyEvent* event) {
    // Escape returns to the groups view without closing the window. Unlike CategoriesClick, it
    // leaves the Create button shown.
    if (event->key() == Qt::Key_Escape) {
        ShowRooms(false);
        return;
    }
    ThemedWindow::keyPressEvent(event);
}

bool TListForm::eventFilter(QObject* watched, QEvent* event) {
    // The filter catches keys before the table view handles them. Return or Enter joins, Escape
    // goes back, and returning true consumes the key.
    if (event->type() == QEvent::KeyPress && (watched == GroupsGrid || watched == RoomsGrid)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            JoinClick();
            return true;
        }
        if (key == Qt::Key_Escape) {
            ShowRooms(false);
            return true;
        }
    }
    return ThemedWindow::eventFilter(watched, event);
}

}  // namespace tarnix
