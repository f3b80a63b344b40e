// SPDX-License-Identifier: MIT
#include "admin/Admin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "admin/AdminRules.h"
#include "client/Data.h"
#include "messages/TextColor.h"
#include "platform/Dialogs.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "rooms/RoomWindows.h"
#include "rooms/TableGridModel.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

// The constructor stores the live form here, and the destructor clears it only while it still
// points at that same instance. A form destroyed after a newer one has registered therefore leaves
// the newer pointer in place.
TAdminForm* AdminForm = nullptr;

namespace {

// Status label colours used by ShowUserRecord: green for an "OnLine" status and red for anything
// else.
constexpr WinColor OnLineColor = RgbColor(0, 128, 0);
constexpr WinColor OffLineColor = RgbColor(255, 0, 0);
// SetPassClick refuses a new password shorter than this. The count is taken in QString characters
// of the edit, before the text is turned into bytes.
constexpr int MinPasswordLength = 5;

// Builds the in-memory black list with a name, address, expiry-date and MAC column, indexed on
// Name. Name is the key that AddBlackRow, SetBlackDate and DeleteBlackRow search by.
MemTable MakeBlackTable() {
    MemTable table({{"Name", 26}, {"IP", 45}, {"RDate", 10}, {"MAC", 50}});
    table.AddIndex("Name");
    return table;
}

// The information list has a single text column, indexed so that AddInfoLine and DeleteInfoLine
// can find a line by its full text.
MemTable MakeInfoTable() {
    MemTable table({{"Info", 255}});
    table.AddIndex("Info");
    return table;
}

// Builds a read-only grid that selects whole rows, one at a time, with no row header. The single
// selection lets CurrentRow name exactly one row for the Edit and Delete actions.
QTableView* MakeGrid(QWidget* parent, QAbstractItemModel* model, const char* name) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// The grid's current row; the first when none was chosen; -1 when the grid is empty.
int CurrentRow(const QTableView* grid) {
    // currentIndex stays invalid until the user picks a row. Example: a three-row grid nobody
    // clicked yields 0, while an empty grid yields -1 and the callers return early.
    const QModelIndex index = grid->currentIndex();
    if (index.isValid()) return index.row();
    return grid->model()->rowCount() > 0 ? 0 : -1;
}

// Items are added in the given order. With blankItem an empty entry sits at index 0, which
// GetInfoClick resets the date lists to and which SelectDate matches for a blank date part.
QComboBox* MakeList(QWidget* parent, const char* name, bool blankItem,
                    const std::vector<std::string>& items) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    if (blankItem) list->addItem(QString());
    for (const std::string& item : items) list->addItem(QString::fromStdString(item));
    return list;
}

// Appends without choosing: a list nobody chose from stays without a choice.
void AppendKeepingChoice(QComboBox* list, const QString& text) {
    // QComboBox makes the first item added to an empty list current. Restoring -1 keeps
    // currentText empty, so MoveClick and DeleteRoomClick still see that nothing was chosen. A
    // list that already had a choice keeps it.
    const int chosen = list->currentIndex();
    list->addItem(text);
    if (chosen < 0) list->setCurrentIndex(-1);
}

// Read-only value label whose text the user can still select with the mouse and copy.
QLabel* Value(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Returned as a QPushButton, so ApplyTheme's findChildren<QPushButton*> reaches every button made
// here.
QPushButton* Button(const QString& text, QWidget* parent, const char* name) {
    auto* button = new ThemedButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

}  // namespace

// BTable and InfoTable are built in the initializer list, and both models wrap them before any
// page is built. This order matters because BuildBlackListPage and BuildInformationPage hand those
// models to MakeGrid.
TAdminForm::TAdminForm(TDM& dm, QWidget* parent)
    : ThemedWindow(parent), BTable(MakeBlackTable()), InfoTable(MakeInfoTable()), dm_(dm) {
    AdminForm = this;
    // Closing the window deletes the form, and the destructor then clears AdminForm.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("AdminForm"));
    setWindowTitle(QStringLiteral("Admins Pack"));
    SetTitleButtons(CloseButton | MinButton);

    // Table cells hold the raw bytes from the server. Each model turns a cell into display text
    // through dm_ when it reads it, and Bytes does the reverse on the way out.
    const auto decode = [this](const std::string& bytes) { return dm_.ToDisplay(bytes); };
    blackModel_ = new TableGridModel(BTable,
                                     {{"Name", QStringLiteral("User Name")},
                                      {"IP", QStringLiteral("IP")},
                                      {"RDate", QStringLiteral("Date Expired")},
                                      {"MAC", QStringLiteral("MAC")}},
                                     decode, this);
    infoModel_ = new TableGridModel(InfoTable, {{"Info", QStringLiteral("Info")}}, decode, this);

    // Laid out inside Body() rather than on the window itself, so the themed title area set up by
    // ThemedWindow stays separate from the pages.
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(6, 4, 6, 6);
    Pages = new QTabWidget(Body());
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addTab(BuildUsersPage(), QStringLiteral("Users"));
    Pages->addTab(BuildBlackListPage(), QStringLiteral("Black List"));
    Pages->addTab(BuildInformationPage(), QStringLiteral("Information"));
    layout->addWidget(Pages);
    // Connected only after the tabs exist, so adding them fires no PageChanged. From then on,
    // switching to the black-list or information page refetches that page's list.
    connect(Pages, &QTabWidget::currentChanged, this, &TAdminForm::PageChanged);

    // Enter anywhere in the window asks for the user's record.
    installEventFilter(this);
    // Key presses reach the focused child before its window, so filtering only the form would miss
    // an Enter typed into an edit. Every descendant whose top-level window is this form gets the
    // filter. This has to run after the pages are built, because widgets created later are not
    // covered.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->window() == this) w->installEventFilter(this);
    resize(780, 600);
}

TAdminForm::~TAdminForm() {
    // Leaves the global alone if another form has taken it over in the meantime.
    if (AdminForm == this) AdminForm = nullptr;
}

// ---- building ----------------------------------------------------------------------------

QWidget* TAdminForm::BuildUsersPage() {
    // Created without a parent; addTab in the constructor reparents the page to the tab widget.
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);

    // The user: name, record and the actions on the whole account.
    auto* user = new QGroupBox(QStringLiteral("User"), page);
    auto* userLayout = new QGridLayout(user);
    UserNameEdit = new QLineEdit(user);
    UserNameEdit->setObjectName(QStringLiteral("UserNameEdit"));
    auto* getInfo = Button(QStringLiteral("Get Info"), user, "GetInfoBut");
    auto* delUser = Button(QStringLiteral("Delete from base"), user, "DelUserBut");
    auto* kick = Button(QStringLiteral("Global Kick"), user, "KickBut");
    auto* closeSocket = Button(QStringLiteral("Close Socket"), user, "CloseSocketBut");
    CloseTextEdit = new QLineEdit(user);
    CloseTextEdit->setObjectName(QStringLiteral("CloseTextEdit"));
    NewPassEdit = new QLineEdit(user);
    NewPassEdit->setObjectName(QStringLiteral("NewPassEdit"));
    NewPassEdit->setEchoMode(QLineEdit::Password);
    auto* setPass = Button(QStringLiteral("Set password"), user, "SetPassBut");
    OnLineValue = Value(user, "OnLineValue");
    StatusValue = Value(user, "StatusValue");
    IpValue = Value(user, "IpValue");
    GroupValue = Value(user, "GroupValue");
    RoomValue = Value(user, "RoomValue");
    MacValue = Value(user, "MacValue");
    EmailValue = Value(user, "EmailValue");
    // row advances only where a line ends. Get Info and Delete share row 1, Kick sits alone on row
    // 2, and Close Socket shares row 3 with its text field.
    int row = 0;
    userLayout->addWidget(new QLabel(QStringLiteral("User Name:"), user), row, 0);
    userLayout->addWidget(UserNameEdit, row++, 1);
    userLayout->addWidget(getInfo, row, 0);
    userLayout->addWidget(delUser, row++, 1);
    userLayout->addWidget(kick, row++, 0);
    userLayout->addWidget(closeSocket, row, 0);
    userLayout->addWidget(CloseTextEdit, row++, 1);
    userLayout->addWidget(new QLabel(QStringLiteral("All OnLine Users"), user), row, 0);
    userLayout->addWidget(OnLineValue, row++, 1);
    userLayout->addWidget(new QLabel(QStringLiteral("Status:"), user), row, 0);
    userLayout->addWidget(StatusValue, row++, 1);
    userLayout->addWidget(new QLabel(QStringLiteral("IP:"), user), row, 0);
    userLayout->addWidget(IpValue, row++, 1);
    userLayout->addWidget(new QLabel(QStringLiteral("User in Group:"), user), row, 0);
    userLayout->addWidget(GroupValue, row++, 1);
    userLayout->addWidget(new QLabel(QStringLiteral("Room:"), user), row, 0);
    userLayout->addWidget(RoomValue, row++, 1);
    userLayout->addWidget(new QLabel(QStringLiteral("User MAC:"), user), row, 0);
    userLayout->addWidget(MacValue, row++, 1);
    userLayout->addWidget(new QLabel(QStringLiteral("User Email:"), user), row, 0);
    userLayout->addWidget(EmailValue, row++, 1);
    userLayout->addWidget(new QLabel(QStringLiteral("New password"), user), row, 0);
    userLayout->addWidget(NewPassEdit, row++, 1);
    userLayout->addWidget(setPass, row++, 1);
    // The stretch on the row after the last one keeps all the fields packed at the top of the
    // group.
    userLayout->setRowStretch(row, 1);
    connect(getInfo, &QPushButton::clicked, this, &TAdminForm::GetInfoClick);
    connect(delUser, &QPushButton::clicked, this, &TAdminForm::DelUserClick);
    connect(kick, &QPushButton::clicked, this, &TAdminForm::KickClick);
    connect(closeSocket, &QPushButton::clicked, this, &TAdminForm::CloseSocketClick);
    connect(setPass, &QPushButton::clicked, this, &TAdminForm::SetPassClick);

    // Restrictions (the red dot).
    auto* rdot = new QGroupBox(QStringLiteral("Red Dot"), page);
    auto* rdotLayout = new QGridLayout(rdot);
    NoTextBox = new QCheckBox(QStringLiteral("No text"), rdot);
    NoVideoBox = new QCheckBox(QStringLiteral("No Video"), rdot);
    NoVoiceBox = new QCheckBox(QStringLiteral("No Voice"), rdot);
    NotAllBox = new QCheckBox(QStringLiteral("Not All"), rdot);
    auto* rdotBut = Button(QStringLiteral("Update Red Dot"), rdot, "RDotBut");
    rdotLayout->addWidget(NoTextBox, 0, 0);
    rdotLayout->addWidget(NoVideoBox, 0, 1);
    rdotLayout->addWidget(NoVoiceBox, 1, 0);
    rdotLayout->addWidget(NotAllBox, 1, 1);
    rdotLayout->addWidget(rdotBut, 2, 0, 1, 2);
    connect(rdotBut, &QPushButton::clicked, this, &TAdminForm::RDotClick);

    // User type and its end.
    const int lastYear = LastListYear(QDate::currentDate().year());
    auto* type = new QGroupBox(QStringLiteral("User type"), page);
    auto* typeLayout = new QGridLayout(type);
    // Item order is the wire value: UserTypeClick sends currentIndex, so Normal, Paid, Moderator
    // and Admin go out as 0 to 3. TypeIndex maps a server type back to one of these indexes.
    TypeBox = MakeList(type, "TypeBox", false, {"Normal", "Paid", "Moderator", "Admin"});
    // These lists start with a blank item so that an expiry can be shown, and sent, as unset.
    DayBox = MakeList(type, "DayBox", true, DayItems());
    MonthBox = MakeList(type, "MonthBox", true, MonthItems());
    YearBox = MakeList(type, "YearBox", true, YearItems(FirstTypeYear, lastYear));
    auto* typeBut = Button(QStringLiteral("Update user type"), type, "TypeBut");
    typeLayout->addWidget(TypeBox, 0, 0, 1, 3);
    typeLayout->addWidget(DayBox, 1, 0);
    typeLayout->addWidget(MonthBox, 1, 1);
    typeLayout->addWidget(YearBox, 1, 2);
    typeLayout->addWidget(typeBut, 2, 0, 1, 3);
    connect(typeBut, &QPushButton::clicked, this, &TAdminForm::UserTypeClick);

    // Painting and echo permissions.
    auto* rest = new QGroupBox(QStringLiteral("Restrictions"), page);
    auto* restLayout = new QHBoxLayout(rest);
    PainterBox = new QCheckBox(QStringLiteral("Enable Painter"), rest);
    EchoBox = new QCheckBox(QStringLiteral("Enable Echo"), rest);
    auto* restBut = Button(QStringLiteral("Save"), rest, "RestBut");
    restLayout->addWidget(PainterBox);
    restLayout->addWidget(EchoBox);
    restLayout->addWidget(restBut);
    connect(restBut, &QPushButton::clicked, this, &TAdminForm::RestClick);

    // Name colour.
    auto* color = new QGroupBox(QStringLiteral("User Color"), page);
    auto* colorLayout = new QHBoxLayout(color);
    ColorPanel = new QFrame(color);
    ColorPanel->setObjectName(QStringLiteral("ColorPanel"));
    ColorPanel->setFrameShape(QFrame::Box);
    ColorPanel->setAutoFillBackground(true);
    ColorPanel->setFixedSize(40, 24);
    auto* setColor = Button(QStringLiteral("Set User Color"), color, "SetColorBut");
    auto* updateColor = Button(QStringLiteral("Update User Color"), color, "UpdateColorBut");
    colorLayout->addWidget(ColorPanel);
    colorLayout->addWidget(setColor);
    colorLayout->addWidget(updateColor);
    connect(setColor, &QPushButton::clicked, this, &TAdminForm::SetColorClick);
    connect(updateColor, &QPushButton::clicked, this, &TAdminForm::UpdateColorClick);
    // The panel starts black (0) until a user record supplies a colour.
    SetPanelColor(0);

    // Teleport.
    auto* tele = new QGroupBox(QStringLiteral("Teleport"), page);
    auto* teleLayout = new QHBoxLayout(tele);
    // The teleport, delete and codec lists all start empty. AddGroupItem and AddRoomItem fill
    // them.
    TeleGroupBox = MakeList(tele, "TeleGroupBox", false, {});
    TeleRoomBox = MakeList(tele, "TeleRoomBox", false, {});
    auto* move = Button(QStringLiteral("Move"), tele, "MoveBut");
    teleLayout->addWidget(TeleGroupBox, 1);
    teleLayout->addWidget(TeleRoomBox, 1);
    teleLayout->addWidget(move);
    connect(move, &QPushButton::clicked, this, &TAdminForm::MoveClick);

    // System message.
    auto* sys = new QGroupBox(QStringLiteral("System Message"), page);
    auto* sysLayout = new QHBoxLayout(sys);
    SysMsgEdit = new QLineEdit(sys);
    SysMsgEdit->setObjectName(QStringLiteral("SysMsgEdit"));
    auto* sysBut = Button(QStringLiteral("Send"), sys, "SysMsgBut");
    sysLayout->addWidget(SysMsgEdit, 1);
    sysLayout->addWidget(sysBut);
    connect(sysBut, &QPushButton::clicked, this, &TAdminForm::SysMsgClick);

    // Deleting a room or a whole group.
    auto* del = new QGroupBox(QStringLiteral("Delete Room\\Group"), page);
    auto* delLayout = new QHBoxLayout(del);
    DelGroupBox = MakeList(del, "DelGroupBox", false, {});
    DelRoomBox = MakeList(del, "DelRoomBox", false, {});
    auto* delBut = Button(QStringLiteral("Delete"), del, "DelBut");
    delLayout->addWidget(DelGroupBox, 1);
    delLayout->addWidget(DelRoomBox, 1);
    delLayout->addWidget(delBut);
    connect(delBut, &QPushButton::clicked, this, &TAdminForm::DeleteRoomClick);

    // A room's voice codec.
    auto* codec = new QGroupBox(QStringLiteral("Select Room Voice Codec"), page);
    auto* codecLayout = new QGridLayout(codec);
    CodecGroupBox = MakeList(codec, "CodecGroupBox", false, {});
    CodecRoomBox = MakeList(codec, "CodecRoomBox", false, {});
    CodecTitle = new QLabel(QStringLiteral("Voice Codec"), codec);
    CodecTitle->setObjectName(QStringLiteral("CodecTitle"));
    CodecList = new QListWidget(codec);
    CodecList->setObjectName(QStringLiteral("CodecList"));
    // The codec lines are shown in a fixed-pitch font, and the minimum width below is measured in
    // that font.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    CodecList->setFont(fixed);
    // One line for each codec, from CodecText(0) through CodecText(CodecCount - 1).
    for (int n = 0; n < CodecCount; ++n) CodecList->addItem(QString::fromStdString(CodecText(n)));
    // Wide enough for the longest line beside the vertical scroll bar: no sideways scrolling.
    CodecList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width is the widest line, plus the frame on both sides, plus the width of the vertical
    // scroll bar.
    CodecList->setMinimumWidth(CodecList->sizeHintForColumn(0) + 2 * CodecList->frameWidth() +
                               CodecList->verticalScrollBar()->sizeHint().width());
    CodecValue = new QLineEdit(codec);
    CodecValue->setObjectName(QStringLiteral("CodecValue"));
    // The field is filled only from the list selection. CodecClick turns its text into the value
    // it sends through CodecNumber.
    CodecValue->setReadOnly(true);
    auto* codecBut = Button(QStringLiteral("Set Voice Codec"), codec, "CodecBut");
    codecLayout->addWidget(CodecGroupBox, 0, 0);
    codecLayout->addWidget(CodecRoomBox, 0, 1);
    codecLayout->addWidget(CodecTitle, 1, 0, 1, 2);
    codecLayout->addWidget(CodecList, 2, 0, 1, 2);
    codecLayout->addWidget(CodecValue, 3, 0);
    codecLayout->addWidget(codecBut, 3, 1);
    // currentRowChanged reports -1 when the list has no current row, so the handler checks for it
    // before calling item(). A real row copies its text into the title and CodecWord of that text
    // into the value field.
    connect(CodecList, &QListWidget::currentRowChanged, this, [this](int item) {
        if (item < 0) return;
        const QString text = CodecList->item(item)->text();
        CodecTitle->setText(text);
        CodecValue->setText(QString::fromStdString(CodecWord(text.toStdString())));
    });
    connect(codecBut, &QPushButton::clicked, this, &TAdminForm::CodecClick);

    // These are parallel arrays: entry i of each pairs a group list with its room list.
    // AddGroupItem appends to all three group lists and AddRoomItem to all three room lists.
    groupLists_ = {DelGroupBox, CodecGroupBox, TeleGroupBox};
    roomLists_ = {DelRoomBox, CodecRoomBox, TeleRoomBox};
    for (int i = 0; i < groupLists_.size(); ++i) {
        QComboBox* groups = groupLists_[i];
        QComboBox* rooms = roomLists_[i];
        // A minimum of ten characters keeps the empty lists from shrinking to nothing before any
        // group arrives.
        groups->setMinimumContentsLength(10);
        rooms->setMinimumContentsLength(10);
        // activated fires only when the user picks an item, not when items are appended in code.
        // Filling the lists therefore never sends a room request by itself.
        connect(groups, &QComboBox::activated, this,
                [this, groups, rooms] { GroupChosen(groups, rooms); });
    }

    // The User group spans rows 0–3 of column 0, and the codec group spans all six rows of column
    // 2.
    grid->addWidget(user, 0, 0, 4, 1);
    grid->addWidget(rdot, 0, 1);
    grid->addWidget(type, 1, 1);
    grid->addWidget(rest, 2, 1);
    grid->addWidget(color, 3, 1);
    grid->addWidget(tele, 4, 0);
    grid->addWidget(sys, 4, 1);
    grid->addWidget(del, 5, 0);
    grid->addWidget(codec, 0, 2, 6, 1);
    return page;
}

QWidget* TAdminForm::BuildBlackListPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // The grid shows blackModel_, which wraps BTable, so grid rows are used directly as BTable
    // rows.
    BlackGrid = MakeGrid(page, blackModel_, "BlackGrid");
    BlackGrid->setColumnWidth(0, 180);
    BlackGrid->setColumnWidth(1, 160);
    BlackGrid->setColumnWidth(2, 100);
    layout->addWidget(BlackGrid, 1);

    auto* fields = new QGridLayout;
    BNameEdit = new QLineEdit(page);
    BNameEdit->setObjectName(QStringLiteral("BNameEdit"));
    BIpEdit = new QLineEdit(page);
    BIpEdit->setObjectName(QStringLiteral("BIpEdit"));
    BMacEdit = new QLineEdit(page);
    BMacEdit->setObjectName(QStringLiteral("BMacEdit"));
    const int lastYear = LastListYear(QDate::currentDate().year());
    // These lists have no blank item, so a ban date normally has all three parts. A list is left
    // without a choice only when SelectDate finds no match for a part.
    BDayBox = MakeList(page, "BDayBox", false, DayItems());
    BMonthBox = MakeList(page, "BMonthBox", false, MonthItems());
    BYearBox = MakeList(page, "BYearBox", false, YearItems(FirstBanYear, lastYear));
    fields->addWidget(new QLabel(QStringLiteral("User Name"), page), 0, 0);
    fields->addWidget(BNameEdit, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("IP"), page), 1, 0);
    fields->addWidget(BIpEdit, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("MAC"), page), 2, 0);
    fields->addWidget(BMacEdit, 2, 1);
    auto* date = new QHBoxLayout;
    date->addWidget(BDayBox);
    date->addWidget(BMonthBox);
    date->addWidget(BYearBox);
    date->addStretch(1);
    fields->addWidget(new QLabel(QStringLiteral("Date Expired"), page), 3, 0);
    fields->addLayout(date, 3, 1);
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    auto* refresh = Button(QStringLiteral("Refresh"), page, "BRefreshBut");
    auto* add = Button(QStringLiteral("Add"), page, "BAddBut");
    auto* edit = Button(QStringLiteral("Edit User"), page, "BEditBut");
    auto* save = Button(QStringLiteral("Save"), page, "BSaveBut");
    auto* remove = Button(QStringLiteral("Remove"), page, "BRemoveBut");
    // Buttons are placed left to right in this order, with a stretch after them.
    for (QPushButton* b : {refresh, add, edit, save, remove}) buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(refresh, &QPushButton::clicked, this, &TAdminForm::BlackRefreshClick);
    connect(add, &QPushButton::clicked, this, &TAdminForm::BlackAddClick);
    connect(edit, &QPushButton::clicked, this, &TAdminForm::BlackEditClick);
    connect(save, &QPushButton::clicked, this, &TAdminForm::BlackSaveClick);
    connect(remove, &QPushButton::clicked, this, &TAdminForm::BlackRemoveClick);
    return page;
}

QWidget* TAdminForm::BuildInformationPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    InfoGrid = MakeGrid(page, infoModel_, "InfoGrid");
    layout->addWidget(InfoGrid, 1);
    InfoEdit = new QLineEdit(page);
    InfoEdit->setObjectName(QStringLiteral("InfoEdit"));
    layout->addWidget(InfoEdit);
    auto* buttons = new QHBoxLayout;
    auto* refresh = Button(QStringLiteral("Refresh"), page, "IRefreshBut");
    auto* add = Button(QStringLiteral("Add"), page, "IAddBut");
    auto* remove = Button(QStringLiteral("Delete"), page, "IDeleteBut");
    for (QPushButton* b : {refresh, add, remove}) buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(refresh, &QPushButton::clicked, this, &TAdminForm::InfoRefreshClick);
    connect(add, &QPushButton::clicked, this, &TAdminForm::InfoAddClick);
    connect(remove, &QPushButton::clicked, this, &TAdminForm::InfoDeleteClick);
    return page;
}

void TAdminForm::ApplyTheme() {
    // The base theme is applied first. The form then overrides the window colour, the text colour
    // of every button, and the font family when a font name is set; an empty name keeps the
    // current font.
    ThemedWindow::ApplyTheme();
    const Theme& theme = dm_.Settings.CurrentTheme;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(theme.formColor));
    setPalette(pal);
    for (QPushButton* b : findChildren<QPushButton*>()) SetTextColor(b, theme.buttonsFontColor);
    const QString fontName = QString::fromStdString(dm_.Settings.Font.name);
    if (!fontName.isEmpty()) {
        QFont f = font();
        f.setFamily(fontName);
        setFont(f);
    }
    update();
}

void TAdminForm::showEvent(QShowEvent* event) {
    ThemedWindow::showEvent(event);
    // Spontaneous shows come from the window system, for example when the window is restored from
    // minimised. Only a show requested by the application re-themes the form, asks for the groups
    // and the online count, and resets the page.
    if (event->spontaneous()) return;
    ApplyTheme();
    // The answers to these requests are shown by AddGroupItem and ShowOnLineCount.
    Send(cmd::Encode(cmd::GetGroups{.nickname = dm_.Own.OwnName}));
    Send(cmd::Encode(cmd::GetOnLineCount{.nickname = dm_.Own.OwnName}));
    ClampToWorkArea(this);
    // Every show opens on Users. If another page was current, this fires PageChanged, which does
    // nothing for the Users page.
    Pages->setCurrentIndex(UsersPage);
    UserNameEdit->setFocus();
}

// Any Return or Enter pressed in a filtered widget, including the message and info edits, runs
// GetInfoClick and is consumed, so that widget never receives the key.
bool TAdminForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            GetInfoClick();
            return true;
        }
    }
    return ThemedWindow::eventFilter(watched, event);
}

// ---- helpers -----------------------------------------------------------------------------

void TAdminForm::Send(const std::string& text) { dm_.SendCommand(text); }

// An empty text shows the message and returns false, and every caller stops at that point.
bool TAdminForm::Required(const QString& text, const QString& message) {
    if (!text.isEmpty()) return true;
    dm_.Dlg().Information(message);
    return false;
}

// Returns whether the user answered yes to the question; the action is sent only on yes.
bool TAdminForm::Confirmed(const QString& question) { return dm_.Dlg().Confirm(question); }

// Widgets hold display text. FromDisplay turns it back into the bytes the commands carry, the
// reverse of the models' ToDisplay.
std::string TAdminForm::Bytes(const QLineEdit* edit) const { return dm_.FromDisplay(edit->text()); }

std::string TAdminForm::Bytes(const QComboBox* list) const {
    return dm_.FromDisplay(list->currentText());
}

QString TAdminForm::UserName() const { return UserNameEdit->text(); }

void TAdminForm::SetPanelColor(WinColor color) {
    // Only the low 24 bits are kept, so 0x01FF0000 becomes 0xFF0000. Both the panel and
    // UpdateColorClick use this masked value.
    panelColor_ = color & 0xFFFFFF;
    QPalette p = ColorPanel->palette();
    p.setColor(QPalette::Window, ToQColor(panelColor_));
    ColorPanel->setPalette(p);
}

void TAdminForm::SelectDate(const DateItems& items, QComboBox* day, QComboBox* month,
                            QComboBox* year) {
    // A blank text is the blank item where the list has one, else no choice at all.
    day->setCurrentIndex(day->findText(QString::fromStdString(items.day)));
    // findText returns -1 when the text is absent, which leaves that list with no choice and an
    // empty currentText. ChosenDate then reports that part as blank.
    month->setCurrentIndex(month->findText(QString::fromStdString(items.month)));
    year->setCurrentIndex(year->findText(QString::fromStdString(items.year)));
}

DateItems TAdminForm::ChosenDate(const QComboBox* day, const QComboBox* month,
                                 const QComboBox* year) const {
    // Returns the three texts exactly as shown, with an empty string for a blank item or a list
    // without a choice.
    return {day->currentText().toStdString(), month->currentText().toStdString(),
            year->currentText().toStdString()};
}

void TAdminForm::GroupChosen(QComboBox* groups, QComboBox* rooms) {
    // The rooms are cleared first so that rooms from the previous group do not remain. Rooms that
    // arrive later are appended to all three room lists, not just this one.
    rooms->clear();
    if (groups->currentIndex() < 0) return;
    Send(cmd::Encode(cmd::GetRooms{.group = Bytes(groups)}));
}

// ---- dispatcher operations ---------------------------------------------------------------

void TAdminForm::ShowUserRecord(const cmd::RGetAInfo& r) {
    // The nickname "NO" stands for an unknown user. Only the status, the address, the red-dot
    // boxes and the colour are reset; every other field keeps what it showed before.
    if (r.nickname == "NO") {
        IpValue->setText(QStringLiteral("0.0.0.0"));
        StatusValue->setText(QStringLiteral("No such nickname"));
        SetTextColor(StatusValue, 0);
        for (QCheckBox* box : {NoTextBox, NoVideoBox, NoVoiceBox, NotAllBox})
            box->setChecked(false);
        SetPanelColor(0);
        return;
    }
    // The nickname is copied into the ban field so that Add on the Black List page can use this
    // user at once.
    BNameEdit->setText(dm_.ToDisplay(r.nickname));
    // A password typed for the previous user does not carry over to this one.
    NewPassEdit->clear();
    // The colour text goes through SafeStrToInt, and SetPanelColor then keeps only its low 24
    // bits.
    SetPanelColor(static_cast<WinColor>(SafeStrToInt(r.color)));
    GroupValue->setText(dm_.ToDisplay(r.group));
    RoomValue->setText(dm_.ToDisplay(r.room));
    MacValue->setText(dm_.ToDisplay(r.mac));
    BMacEdit->setText(dm_.ToDisplay(r.mac));
    EmailValue->setText(dm_.ToDisplay(r.email));
    // Only the exact string "1" ticks a box; any other value, including empty, clears it.
    PainterBox->setChecked(r.painter == "1");
    EchoBox->setChecked(r.echo == "1");
    // An empty type leaves TypeBox at index 0, where GetInfoClick put it.
    if (!r.type.empty()) TypeBox->setCurrentIndex(TypeIndex(r.type));
    // An expiry shorter than 8 characters leaves the date lists on the blank items that
    // GetInfoClick chose.
    if (r.expiry.size() >= 8) {
        const int lastYear = LastListYear(QDate::currentDate().year());
        SelectDate(ReadServerDate(r.expiry, FirstTypeYear, lastYear), DayBox, MonthBox, YearBox);
    }
    // Any status other than exactly "OnLine" is shown as OffLine, in red.
    const bool online = r.status == "OnLine";
    StatusValue->setText(online ? QStringLiteral("OnLine") : QStringLiteral("OffLine"));
    SetTextColor(StatusValue, online ? OnLineColor : OffLineColor);
    // Empty rights keep the boxes that GetInfoClick cleared. Otherwise RightsBoxes gives them in
    // the order text, video, voice, all.
    if (!r.rights.empty()) {
        const std::array<bool, 4> boxes = RightsBoxes(r.rights);
        NoTextBox->setChecked(boxes[0]);
        NoVideoBox->setChecked(boxes[1]);
        NoVoiceBox->setChecked(boxes[2]);
        NotAllBox->setChecked(boxes[3]);
    }
    // Without an address the ban fields must not keep the previous user's.
    IpValue->setText(r.ip.empty() ? QStringLiteral("0.0.0.0") : dm_.ToDisplay(r.ip));
    // The ban field gets the raw address, which stays empty when there is none, while IpValue
    // shows 0.0.0.0.
    BIpEdit->setText(dm_.ToDisplay(r.ip));
}

void TAdminForm::ShowOnLineCount(const std::string& count) {
    // The count text is shown as it arrives, converted for display only.
    OnLineValue->setText(dm_.ToDisplay(count));
}

void TAdminForm::AddGroupItem(const std::string& group) {
    // The same group is appended to all three group lists, and each list keeps whatever choice it
    // had.
    for (QComboBox* list : groupLists_) AppendKeepingChoice(list, dm_.ToDisplay(group));
}

void TAdminForm::AddRoomItem(const std::string& room) {
    for (QComboBox* list : roomLists_) AppendKeepingChoice(list, dm_.ToDisplay(room));
}

bool TAdminForm::AddBlackRow(const std::string& nickname, const std::string& ip,
                             const std::string& date, const std::string& mac) {
    // A nickname already in the table is rejected: the call returns false and both the table and
    // the grid stay unchanged.
    if (BTable.Find("Name", nickname) >= 0) return false;
    BTable.AppendValues({nickname, ip, date, mac});
    // A new row only needs Appended, whereas a changed or removed row makes the model Reload.
    blackModel_->Appended();
    return true;
}

bool TAdminForm::SetBlackDate(const std::string& nickname, const std::string& date) {
    // A nickname not in the table returns false; otherwise only its RDate cell is replaced.
    const int row = BTable.Find("Name", nickname);
    if (row < 0) return false;
    BTable.SetAt(row, BTable.FieldIndex("RDate"), date);
    blackModel_->Reload();
    return true;
}

bool TAdminForm::DeleteBlackRow(const std::string& nickname) {
    // Delete runs only after Locate has found the nickname; an unknown name returns false and
    // deletes nothing.
    if (!BTable.Locate("Name", nickname)) return false;
    BTable.Delete();
    blackModel_->Reload();
    return true;
}

bool TAdminForm::AddInfoLine(const std::string& text) {
    // A line whose text is already in the list is not added twice, and the call returns false.
    if (InfoTable.Find("Info", text) >= 0) return false;
    InfoTable.AppendValues({text});
    infoModel_->Appended();
    return true;
}

bool TAdminForm::DeleteInfoLine(const std::string& text) {
    // As with the black list, Delete runs only after a successful Locate of the exact text.
    if (!InfoTable.Locate("Info", text)) return false;
    InfoTable.Delete();
    infoModel_->Reload();
    return true;
}

void TAdminForm::BanUser(const std::string& nickname) {
    // The page is switched first. Coming from another page, this runs BlackRefreshClick, which
    // clears and refetches the list. The reply to GetInfoClick then fills in the MAC and address
    // fields.
    Pages->setCurrentIndex(BlackListPage);
    UserNameEdit->setText(dm_.ToDisplay(nickname));
    BNameEdit->setText(dm_.ToDisplay(nickname));
    GetInfoClick();
}

void TAdminForm::PageChanged(int index) {
    // Both lists are refetched each time their page is entered; the Users page fetches nothing
    // here.
    if (index == BlackListPage) {
        BlackRefreshClick();
    } else if (index == InformationPage) {
        InfoRefreshClick();
    }
}

// ---- "Users" -----------------------------------------------------------------------------

void TAdminForm::GetInfoClick() {
    // Without a connection the click does nothing and shows no message.
    if (!dm_.Connected()) return;
    if (!Required(UserName(), QStringLiteral("Please enter User name"))) return;
    // These fields are reset before asking, so parts the reply leaves out (empty rights or type, a
    // short expiry) show defaults rather than the previous user's values.
    for (QCheckBox* box : {NoTextBox, NoVideoBox, NoVoiceBox, NotAllBox}) box->setChecked(false);
    TypeBox->setCurrentIndex(0);
    // Index 0 is the blank item in each of these lists.
    for (QComboBox* list : {DayBox, MonthBox, YearBox}) list->setCurrentIndex(0);
    Send(cmd::Encode(cmd::GetAInfo{.nickname = Bytes(UserNameEdit)}));
}

void TAdminForm::DelUserClick() {
    if (!dm_.Connected()) return;
    const QString name = UserName();
    if (!Required(name, QStringLiteral("Please enter User name"))) return;
    if (!Confirmed(QStringLiteral("Delete User ") + name + QStringLiteral(" from DataBase?")))
        return;
    Send(cmd::Encode(cmd::DelUser{.nickname = Bytes(UserNameEdit)}));
}

void TAdminForm::KickClick() {
    if (!dm_.Connected()) return;
    const QString name = UserName();
    if (!Required(name, QStringLiteral("Please enter User name"))) return;
    // The question wording is kept as it stands.
    if (!Confirmed(QStringLiteral("Kik User ") + name + QStringLiteral(" ?"))) return;
    Send(cmd::Encode(cmd::KikUser{.nickname = Bytes(UserNameEdit)}));
}

void TAdminForm::CloseSocketClick() {
    if (!dm_.Connected()) return;
    const QString name = UserName();
    if (!Required(name, QStringLiteral("Please enter User name"))) return;
    if (!Confirmed(QStringLiteral("Close socket for ") + name + QStringLiteral(" ?"))) return;
    // The close text may be empty; only the user name is required.
    Send(
        cmd::Encode(cmd::CloseUser{.nickname = Bytes(UserNameEdit), .text = Bytes(CloseTextEdit)}));
}

void TAdminForm::RDotClick() {
    if (!dm_.Connected()) return;
    if (!Required(UserName(), QStringLiteral("Please enter User name"))) return;
    // The four boxes are packed by RightsString in the same order in which ShowUserRecord unpacks
    // them.
    Send(cmd::Encode(
        cmd::SetRDot{.nickname = Bytes(UserNameEdit),
                     .rights = RightsString(NoTextBox->isChecked(), NoVideoBox->isChecked(),
                                            NoVoiceBox->isChecked(), NotAllBox->isChecked())}));
}

void TAdminForm::UserTypeClick() {
    if (!dm_.Connected()) return;
    if (!Required(UserName(), QStringLiteral("Please enter User name"))) return;
    // A record with an unknown type leaves the list without a choice: nothing to send.
    if (!Required(TypeBox->currentText(), QStringLiteral("Please select User type"))) return;
    // The type goes out as its index in decimal, so "Paid" becomes "1". The expiry is TypeDate of
    // the three chosen parts, blanks included.
    Send(cmd::Encode(cmd::SetUserType{.nickname = Bytes(UserNameEdit),
                                      .type = std::to_string(TypeBox->currentIndex()),
                                      .expiry = TypeDate(ChosenDate(DayBox, MonthBox, YearBox))}));
}

void TAdminForm::RestClick() {
    if (!dm_.Connected()) return;
    if (!Required(UserName(), QStringLiteral("Please enter User name"))) return;
    // Each permission goes out as "1" when its box is ticked and "0" otherwise.
    Send(cmd::Encode(cmd::SetRest{.nickname = Bytes(UserNameEdit),
                                  .painter = PainterBox->isChecked() ? "1" : "0",
                                  .echo = EchoBox->isChecked() ? "1" : "0"}));
}

void TAdminForm::SetColorClick() {
    // The dialog starts from the current panel colour, and the panel changes only when ChooseColor
    // returns true. customColors_ keeps the custom colours between calls.
    quint32 color = panelColor_;
    if (dm_.Dlg().ChooseColor(color, customColors_)) SetPanelColor(color);
}

void TAdminForm::UpdateColorClick() {
    if (!dm_.Connected()) return;
    // The colour goes out in decimal, so green 0x00FF00 is sent as "65280".
    Send(cmd::Encode(
        cmd::SetUColor{.nickname = Bytes(UserNameEdit), .color = std::to_string(panelColor_)}));
}

// The password goes to the server only; the field is emptied once it is sent.
void TAdminForm::SetPassClick() {
    if (!dm_.Connected()) return;
    if (!Required(UserName(), QStringLiteral("Please enter User name"))) return;
    // The length is counted in characters, so "abcd" (4) is refused and "abcde" (5) is accepted.
    if (NewPassEdit->text().size() < MinPasswordLength) {
        dm_.Dlg().Information(QStringLiteral("The new password needs at least 5 characters"));
        return;
    }
    Send(
        cmd::Encode(cmd::SetPass{.nickname = Bytes(UserNameEdit), .password = Bytes(NewPassEdit)}));
    // The password is emptied only after it has been sent; a refused password stays in the field.
    NewPassEdit->clear();
}

void TAdminForm::MoveClick() {
    if (!dm_.Connected()) return;
    // All three must be non-empty. Because room lists keep no automatic choice, a group without a
    // picked room is refused here.
    if (TeleGroupBox->currentText().isEmpty() || TeleRoomBox->currentText().isEmpty() ||
        UserName().isEmpty()) {
        dm_.Dlg().Information(QStringLiteral("Please Select User, Groups and Rooms name"));
        return;
    }
    Send(cmd::Encode(cmd::MoveUser{.group = Bytes(TeleGroupBox),
                                   .room = Bytes(TeleRoomBox),
                                   .nickname = Bytes(UserNameEdit)}));
}

void TAdminForm::SysMsgClick() {
    if (!dm_.Connected()) return;
    if (!Required(SysMsgEdit->text(), QStringLiteral("Please enter Message"))) return;
    Send(cmd::Encode(cmd::SysMsg{.text = Bytes(SysMsgEdit)}));
}

// No room chosen (or the "NO" of a group without rooms): the whole group goes.
void TAdminForm::DeleteRoomClick() {
    if (!dm_.Connected()) return;
    // These are display texts, used only for the checks and the questions; the commands carry
    // Bytes of the same lists.
    const QString group = DelGroupBox->currentText();
    const QString room = DelRoomBox->currentText();
    if (!Required(group, QStringLiteral("Please Select Groups or Rooms name"))) return;
    // An empty room, or the literal "NO", means the whole group is deleted after its own
    // confirmation.
    if (room.isEmpty() || room == QLatin1String("NO")) {
        if (!Confirmed(QStringLiteral("Delete Groups ") + group +
                       QStringLiteral(" with All Rooms?")))
            return;
        Send(cmd::Encode(cmd::DelGroup{.group = Bytes(DelGroupBox)}));
        return;
    }
    if (!Confirmed(QStringLiteral("Delete Room ") + room + QStringLiteral(" ?"))) return;
    Send(cmd::Encode(cmd::DelRoom{.group = Bytes(DelGroupBox), .room = Bytes(DelRoomBox)}));
}

void TAdminForm::CodecClick() {
    if (!dm_.Connected()) return;
    // CodecNumber converts the text that the codec list copied into CodecValue.
    Send(cmd::Encode(cmd::SetCodec{.codec = CodecNumber(CodecValue->text().toStdString()),
                                   .group = Bytes(CodecGroupBox),
                                   .room = Bytes(CodecRoomBox)}));
}

// ---- "Black List" ------------------------------------------------------------------------

void TAdminForm::BlackRefreshClick() {
    // The local table and grid are cleared before asking, so rows arriving through AddBlackRow
    // fill an empty list. This runs whether or not the form is connected.
    BTable.Clear();
    blackModel_->Reload();
    Send(cmd::Encode(cmd::GetBlack{}));
}

void TAdminForm::BlackAddClick() {
    if (!dm_.Connected()) return;
    if (!Required(BNameEdit->text(), QStringLiteral("Please enter User name"))) return;
    // The date is BanDate of the three chosen parts. The address and MAC come from fields that
    // ShowUserRecord may have filled.
    Send(cmd::Encode(cmd::AddBlack{.nickname = Bytes(BNameEdit),
                                   .date = BanDate(ChosenDate(BDayBox, BMonthBox, BYearBox)),
                                   .ip = Bytes(BIpEdit),
                                   .mac = Bytes(BMacEdit)}));
}

void TAdminForm::BlackEditClick() {
    // With no row picked this works on the first row, and an empty list does nothing.
    const int row = CurrentRow(BlackGrid);
    if (row < 0) return;
    BNameEdit->setText(dm_.ToDisplay(BTable.GetAt(row, "Name")));
    const int lastYear = LastListYear(QDate::currentDate().year());
    // The stored RDate is read back against the ban year range, and SelectDate leaves without a
    // choice any part it cannot match.
    SelectDate(ReadServerDate(BTable.GetAt(row, "RDate"), FirstBanYear, lastYear), BDayBox,
               BMonthBox, BYearBox);
}

void TAdminForm::BlackSaveClick() {
    if (!dm_.Connected()) return;
    // Only the name is checked; Edit User normally supplies it and the chosen date.
    if (!Required(BNameEdit->text(), QStringLiteral("Please press button \"Edit User\" first")))
        return;
    Send(cmd::Encode(cmd::EditBlack{.nickname = Bytes(BNameEdit),
                                    .date = BanDate(ChosenDate(BDayBox, BMonthBox, BYearBox))}));
}

void TAdminForm::BlackRemoveClick() {
    if (!dm_.Connected()) return;
    const QString name = BNameEdit->text();
    if (!Required(name, QStringLiteral("Please press button \"Edit User\" first"))) return;
    // The ban is lifted by nickname only, after a confirmation that names the user.
    if (!Confirmed(QStringLiteral("Are you sure you want to lift the ban from ") + name +
                   QStringLiteral(" ?")))
        return;
    Send(cmd::Encode(cmd::DelBlack{.nickname = Bytes(BNameEdit)}));
}

// ---- "Information" -----------------------------------------------------------------------

void TAdminForm::InfoRefreshClick() {
    // As with the black list, the table is emptied first and AddInfoLine refills it from the
    // reply.
    InfoTable.Clear();
    infoModel_->Reload();
    Send(cmd::Encode(cmd::GetInfoList{}));
}

void TAdminForm::InfoAddClick() {
    if (!dm_.Connected()) return;
    if (!Required(InfoEdit->text(), QStringLiteral("Please enter Info"))) return;
    Send(cmd::Encode(cmd::AddInfoList{.text = Bytes(InfoEdit)}));
}

// An empty list has no line to delete: nothing is asked or sent.
void TAdminForm::InfoDeleteClick() {
    if (!dm_.Connected()) return;
    // Without a picked row this targets the first line, and an empty list returns here.
    const int row = CurrentRow(InfoGrid);
    if (row < 0) return;
    // The stored bytes are sent unchanged rather than re-encoded display text, so the server
    // receives exactly the line it listed.
    const std::string text = InfoTable.GetAt(row, "Info");
    if (!Confirmed(QStringLiteral("Delete Info ") + dm_.ToDisplay(text) + QStringLiteral(" ?")))
        return;
    Send(cmd::Encode(cmd::DelInfoList{.text = text}));
}

}  // namespace tarnix
