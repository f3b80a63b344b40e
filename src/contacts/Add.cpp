// SPDX-License-Identifier: MIT
#include "contacts/Add.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "client/Data.h"
#include "contacts/CountryBox.h"
#include "platform/Dialogs.h"
#include "protocol/FindGrammar.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "session/Res.h"
#include "theme/FormStyle.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

// This is the single open Find/Add window. The constructor sets it and the destructor clears it,
// so ShowAddForm can reuse an open one.
TAddForm* AddForm = nullptr;

namespace {

// These are column indices of the results model. ColumnCount comes last, giving the model's 6
// columns.
enum Column { NameCol, CountryCol, AgeCol, SexCol, StatusCol, RoomCol, ColumnCount };

QLineEdit* DigitsBox(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    box->setMaxLength(2);
    box->setFixedWidth(40);
    return box;
}

}  // namespace

TAddForm* ShowAddForm(TDM& dm) {
    // The constructor stores itself in AddForm, so the pointer from new need not be kept. An
    // existing window is raised instead of a new one being built.
    if (!AddForm) new TAddForm(dm);
    AddForm->show();
    AddForm->raise();
    AddForm->activateWindow();
    return AddForm;
}

TAddForm::TAddForm(TDM& dm, QWidget* parent) : ThemedWindow(parent), dm_(dm) {
    AddForm = this;
    setObjectName(QStringLiteral("AddForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetTitleButtons(CloseButton | MinButton);
    SetFrameCaption(QStringLiteral("Find/Add user"));

    auto* main = new QVBoxLayout(Body());
    main->setContentsMargins(10, 8, 10, 10);
    main->setSpacing(8);
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
    nameEdit_ = new QLineEdit(Body());
    sexBox_ = new QComboBox(Body());
    sexBox_->addItems({QStringLiteral(" "), QStringLiteral("Male"), QStringLiteral("Female")});
    minAgeEdit_ = DigitsBox(Body());
    maxAgeEdit_ = DigitsBox(Body());
    countryBox_ = new QComboBox(Body());
    countryBox_->setMinimumWidth(150);
    auto* ages = new QHBoxLayout;
    ages->setSpacing(6);
    ages->addWidget(minAgeEdit_);
    ages->addWidget(new QLabel(QStringLiteral("to"), Body()));
    ages->addWidget(maxAgeEdit_);
    ages->addStretch(1);
    const auto label = [this](const char* text) {
        return new QLabel(QString::fromLatin1(text), Body());
    };
    form->addWidget(label("Nickname:"), 0, 0);
    form->addWidget(nameEdit_, 0, 1);
    form->addWidget(label("Gender:"), 0, 2);
    form->addWidget(sexBox_, 0, 3);
    form->addWidget(label("Age from:"), 1, 0);
    form->addLayout(ages, 1, 1);
    form->addWidget(label("Country:"), 1, 2);
    form->addWidget(countryBox_, 1, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    main->addLayout(form);

    results_ = new QStandardItemModel(0, ColumnCount, this);
    results_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Country"),
                                         QStringLiteral("Age"), QStringLiteral("Gender"),
                                         QStringLiteral("Status"), QStringLiteral("Room")});
    grid_ = new QTableView(Body());
    grid_->setObjectName(QStringLiteral("Grid"));
    grid_->setModel(results_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->setColumnWidth(NameCol, 145);
    grid_->setColumnWidth(CountryCol, 130);
    grid_->setColumnWidth(AgeCol, 32);
    grid_->setColumnWidth(SexCol, 67);
    // Status and Room stay in the model but are hidden. FindResult fills them, and Add reads only
    // the name column.
    grid_->setColumnHidden(StatusCol, true);
    grid_->setColumnHidden(RoomCol, true);
    grid_->horizontalHeader()->setStretchLastSection(false);
    main->addWidget(grid_, 1);

    auto* buttons = new QHBoxLayout;
    exitBut_ = new ThemedButton(QStringLiteral("Exit"), Body());
    findBut_ = new ThemedButton(QStringLiteral("Find"), Body());
    addBut_ = new ThemedButton(QStringLiteral("Add"), Body());
    addBut_->setVisible(false);
    buttons->addWidget(exitBut_);
    buttons->addStretch(1);
    buttons->addWidget(addBut_);
    buttons->addWidget(findBut_);
    main->addLayout(buttons);
    connect(exitBut_, &QPushButton::clicked, this, &QWidget::close);
    connect(findBut_, &QPushButton::clicked, this, &TAddForm::Find);
    connect(addBut_, &QPushButton::clicked, this, &TAddForm::Add);
    // Enter anywhere in the window searches.
    for (QWidget* w : Body()->findChildren<QWidget*>()) w->installEventFilter(this);

    resize(420, 330 + TitleHeight());
    ApplyTheme();
}

TAddForm::~TAddForm() {
    if (AddForm == this) AddForm = nullptr;
}

bool TAddForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* combo = qobject_cast<QComboBox*>(watched);
        // Enter searches unless the watched widget is a combo box with its popup open; then the
        // key is left to pick an item. Returning true consumes the key.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            !(combo && combo->view()->isVisible())) {
            Find();
            return true;
        }
    }
    return ThemedWindow::eventFilter(watched, event);
}

void TAddForm::keyPressEvent(QKeyEvent* event) {
    // This handles Enter when the window itself has focus, which the child event filter does not
    // see.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Find();
        return;
    }
    ThemedWindow::keyPressEvent(event);
}

void TAddForm::showEvent(QShowEvent* event) {
    ThemedWindow::showEvent(event);
    const QIcon icon = TResForm::OnIcon();
    if (!icon.isNull()) setWindowIcon(icon);
    ApplyTheme();
    // The country list is filled again on every show, so it follows changes in the country table
    // between openings.
    FillCountryBox(*countryBox_, dm_, true);
}

void TAddForm::ApplyTheme() {
    ThemedWindow::ApplyTheme();
    if (!grid_) return;
    const FontFile& sizes = dm_.Settings.Font;
    StyleLabels(Body()->findChildren<QLabel*>(), sizes.labelSize);
    StyleEdits({nameEdit_, minAgeEdit_, maxAgeEdit_, sexBox_, countryBox_}, sizes.editSize);
    grid_->setFont(countryBox_->font());
    SkinLibrary::Instance().StyleGrid(grid_);
    StyleButtons({exitBut_, findBut_, addBut_}, sizes.buttonSize);
}

void TAddForm::Find() {
    // With no connection the search is dropped silently, without a box.
    if (!dm_.Connected()) return;
    FindCriteria c;
    c.nickname = dm_.FromDisplay(nameEdit_->text());
    c.gender = dm_.FromDisplay(sexBox_->currentText());
    c.minAge = minAgeEdit_->text().toStdString();
    c.maxAge = maxAgeEdit_->text().toStdString();
    // Index 0 of the country box counts as no country chosen.
    c.countryChosen = countryBox_->currentIndex() > 0;
    c.countryCode = dm_.FromDisplay(countryBox_->currentData().toString());
    // Criteria with nothing set show language text 25, and nothing is sent.
    if (FindCriteriaEmpty(c)) {
        dm_.Dlg().Information(dm_.LangText(25));
        return;
    }
    // Old rows are cleared and Find is disabled until FindResult or FindNone re-enables it. This
    // blocks a second search while one is pending.
    results_->removeRows(0, results_->rowCount());
    findBut_->setEnabled(false);
    dm_.SendCommand(cmd::Encode(
        cmd::Find{.filter = BuildFindFilter(c), .room = dm_.FromDisplay(lastFindRoom_)}));
}

void TAddForm::FindResult(const QString& nickname, const QString& countryCode, const QString& sex,
                          const QString& age, const QString& status, const QString& room) {
    // Each result row overwrites lastFindRoom_, so the next Find sends the room of the last row
    // that arrived.
    lastFindRoom_ = room;
    addBut_->setVisible(true);
    findBut_->setEnabled(true);
    const QString country = CountryName(dm_, countryCode);
    QList<QStandardItem*> items;
    for (const QString& v : {nickname, country, age, sex, status, room})
        items << new QStandardItem(v);
    results_->appendRow(items);
    // Only the first row becomes current. Later rows do not move a selection the user already
    // made.
    if (!grid_->currentIndex().isValid()) grid_->setCurrentIndex(results_->index(0, NameCol));
}

void TAddForm::FindNone() {
    // FindNone shows language text 26, hides Add again and re-enables Find.
    dm_.Dlg().Information(dm_.LangText(26));
    addBut_->setVisible(false);
    findBut_->setEnabled(true);
    findBut_->update();
}

void TAddForm::Add() {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid()) return;
    // Only the Name column of the current row is used to identify the user to add.
    const QString nickname = results_->item(current.row(), NameCol)->text();
    const std::string nick = dm_.FromDisplay(nickname);
    // A nickname already in the online or offline table is refused. The box shows text 19, the
    // nickname and text 20, and nothing is sent.
    if (dm_.Tables.AUserTable.Find("Name", nick) >= 0 ||
        dm_.Tables.PUserTable.Find("Name", nick) >= 0) {
        dm_.Dlg().Information(dm_.LangText(19) + QLatin1Char(' ') + nickname + QLatin1Char(' ') +
                              dm_.LangText(20));
        return;
    }
    // The add request carries the own name and the nickname. It is sent only while connected, and
    // silently skipped otherwise.
    if (dm_.Connected())
        dm_.SendCommand(cmd::Encode(cmd::AddCList{.ownName = dm_.Own.OwnName, .nickname = nick}));
}

}  // namespace tarnix
