// SPDX-License-Identifier: MIT
#include "logon/First.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "client/Data.h"
#include "contacts/Main.h"
#include "logon/New.h"
#include "messages/WireText.h"
#include "platform/Dialogs.h"
#include "platform/ServerConnection.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "session/Res.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

// The constructor sets this pointer; the destructor and closeEvent clear it. LogonWindows uses it
// to close the logon window.
TFirstForm* FirstForm = nullptr;

namespace {

void SetTextColor(QWidget* w, WinColor c) {
    // All three colour roles are set, so the colour applies whether the widget paints as a label,
    // a button or a check box.
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, ToQColor(c));
    pal.setColor(QPalette::ButtonText, ToQColor(c));
    pal.setColor(QPalette::Text, ToQColor(c));
    w->setPalette(pal);
}

}  // namespace

TFirstForm::TFirstForm(TDM& dm, QWidget* parent) : ThemedWindow(parent), dm_(dm) {
    FirstForm = this;
    setObjectName(QStringLiteral("FirstForm"));
    // Closing deletes the form, and the destructor then clears FirstForm.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(TResForm::OnIcon());
    setWindowTitle(QStringLiteral("TarnixChat Logon"));

    SetTitleButtons(CloseButton | MinButton);
    SetResizable(false);
    QWidget* body = Body();
    TitleLabel = new QLabel(QStringLiteral("Login"), body);
    NameLabel = new QLabel(QStringLiteral("NickName:"), body);
    NameBox = new QComboBox(body);
    PassLabel = new QLabel(QStringLiteral("Password:"), body);
    PassEdit = new QLineEdit(body);
    SaveBox = new QCheckBox(QStringLiteral("Save password"), body);
    NewBut = new ThemedButton(QStringLiteral("New"), body);
    LoginBut = new ThemedButton(QStringLiteral("login"), body);
    StatusLabel = new QLabel(body);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    NameBox->setObjectName(QStringLiteral("NameBox"));
    PassLabel->setObjectName(QStringLiteral("PassLabel"));
    PassEdit->setObjectName(QStringLiteral("PassEdit"));
    SaveBox->setObjectName(QStringLiteral("SaveBox"));
    NewBut->setObjectName(QStringLiteral("NewBut"));
    LoginBut->setObjectName(QStringLiteral("LoginBut"));
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));

    NameBox->setEditable(true);
    NameBox->setInsertPolicy(QComboBox::NoInsert);
    PassEdit->setEchoMode(QLineEdit::Password);
    TitleLabel->setAlignment(Qt::AlignCenter);
    QFont tf = TitleLabel->font();
    tf.setBold(true);
    TitleLabel->setFont(tf);
    // Controls start disabled; TDM's LogonControlsEnabled signal turns them on once the connection
    // allows a logon.
    SetControlsEnabled(false);

    auto* grid = new QGridLayout;
    grid->addWidget(NameLabel, 0, 0);
    grid->addWidget(NameBox, 0, 1);
    grid->addWidget(PassLabel, 1, 0);
    grid->addWidget(PassEdit, 1, 1);
    grid->addWidget(SaveBox, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NewBut);
    buttons->addStretch();
    buttons->addWidget(LoginBut);
    auto* main = new QVBoxLayout(body);
    main->setContentsMargins(16, 12, 16, 10);
    main->addWidget(TitleLabel);
    main->addLayout(grid);
    main->addLayout(buttons);
    main->addWidget(StatusLabel);
    resize(310, 230);

    connect(LoginBut, &QPushButton::clicked, this, &TFirstForm::LoginButClick);
    connect(NewBut, &QPushButton::clicked, this, &TFirstForm::NewButClick);
    connect(NameBox, &QComboBox::editTextChanged, this, &TFirstForm::onNameEdited);
    connect(NameBox, &QComboBox::activated, this, &TFirstForm::onNameChosen);
    connect(SaveBox, &QCheckBox::clicked, this, &TFirstForm::onSaveBoxClicked);
    connect(&dm_, &TDM::StatusText, StatusLabel, &QLabel::setText);
    connect(&dm_, &TDM::LogonControlsEnabled, this, &TFirstForm::SetControlsEnabled);
    // While the server is tried again the user may already type; logging on waits for it.
    connect(&dm_, &TDM::LogonTypingEnabled, this, [this] {
        NameBox->setEnabled(true);
        PassEdit->setEnabled(true);
    });
    // Keys are previewed by the form: Enter anywhere logs on.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

TFirstForm::~TFirstForm() {
    if (FirstForm == this) FirstForm = nullptr;
}

void TFirstForm::SetControlsEnabled(bool enabled) {
    NameBox->setEnabled(enabled);
    PassEdit->setEnabled(enabled);
    NewBut->setEnabled(enabled);
    LoginBut->setEnabled(enabled);
    if (enabled) {
        NewBut->update();
        LoginBut->update();
    }
}

void TFirstForm::ApplyTheme() {
    ThemedWindow::ApplyTheme();
    // NameBox is null until the constructor has built the widgets, so a call made earlier does
    // only the base styling.
    if (!NameBox) return;
    const Theme& t = dm_.Settings.CurrentTheme;
    const FontFile& f = dm_.Settings.Font;
    SetTextColor(NewBut, t.buttonsFontColor);
    SetTextColor(LoginBut, t.buttonsFontColor);
    SetTextColor(TitleLabel, t.titleColor);
    for (QWidget* w : {static_cast<QWidget*>(NameLabel), static_cast<QWidget*>(PassLabel),
                       static_cast<QWidget*>(StatusLabel), static_cast<QWidget*>(SaveBox)})
        SetTextColor(w, t.labelColor);
    SkinLibrary::Instance().StyleEdit(NameBox);
    SkinLibrary::Instance().StyleEdit(PassEdit);
    const QString family = QString::fromStdString(f.name);
    auto sized = [&](QWidget* w, int size) {
        QFont font = w->font();
        font.setFamily(family);
        // A size of zero or less keeps the widget's current point size; only the font family
        // changes.
        if (size > 0) font.setPointSize(size);
        w->setFont(font);
    };
    sized(TitleLabel, f.titleSize);
    sized(StatusLabel, f.editSize);
    sized(NameBox, f.editSize);
    sized(PassEdit, f.editSize);
    sized(SaveBox, f.editSize);
    sized(NameLabel, f.labelSize);
    sized(PassLabel, f.labelSize);
    sized(NewBut, f.buttonSize);
    sized(LoginBut, f.buttonSize);
    update();
}

void TFirstForm::showEvent(QShowEvent* event) {
    ThemedWindow::showEvent(event);
    // The form is shown again after the registration window closes, and this check keeps the
    // account list from reloading and the connection from reopening each time.
    if (!firstShow_) return;
    firstShow_ = false;
    setWindowIcon(TResForm::OnIcon());
    setWindowTitle(QStringLiteral("TarnixChat Logon"));
    ApplyTheme();
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    // The controls are disabled again because a fresh connection is about to be opened; TDM's
    // signals turn them back on.
    SetControlsEnabled(false);

    MemTable& accounts = dm_.Tables.AccountTable;
    // Signals are blocked so that filling the box and setting its text does not run onNameEdited
    // or onNameChosen.
    NameBox->blockSignals(true);
    NameBox->clear();
    for (int r = 0; r < static_cast<int>(accounts.RecordCount()); ++r)
        NameBox->addItem(dm_.ToDisplay(accounts.GetAt(r, "Name")));
    NameBox->setCurrentIndex(-1);
    NameBox->setEditText(QString());
    // SavedAccountIndex is 1-based and 0 means none: a value of 2 selects record 1. If MoveTo
    // fails, both fields stay empty.
    if (dm_.Settings.SavedAccountIndex > 0 && accounts.MoveTo(dm_.Settings.SavedAccountIndex - 1)) {
        NameBox->setEditText(dm_.ToDisplay(accounts.Get("Name")));
        PassEdit->setText(dm_.ToDisplay(accounts.Get("Pass")));
    }
    NameBox->blockSignals(false);
    SaveBox->setChecked(dm_.Settings.SavePassword);

    // The connection opens only after the fields are filled and disabled, so its status and enable
    // signals find the form ready.
    dm_.OpenConnection();
}

void TFirstForm::LoginButClick() {
    const QString name = NameBox->currentText();
    // A nickname needs at least 3 characters and a password at least 5, counted as QString units;
    // the first failure shows its error and moves focus to the field.
    if (name.size() < 3) {
        dm_.Dlg().Error(dm_.LangText(17));
        NameBox->setFocus();
        return;
    }
    if (PassEdit->text().size() < 5) {
        dm_.Dlg().Error(dm_.LangText(18));
        PassEdit->setFocus();
        return;
    }
    // A letter that cannot travel in a field would reach the server as another one.
    const QString unsendable =
        UnsendableLogonText(name, PassEdit->text(), dm_.Settings.Font.charset);
    if (!unsendable.isEmpty()) {
        dm_.Dlg().Error(unsendable);
        return;
    }
    // While the form is not connected, nothing is sent and no message is shown.
    if (dm_.Connected())
        dm_.SendCommand(cmd::Encode(cmd::Login{.nickname = dm_.FromDisplay(name),
                                               .password = dm_.FromDisplay(PassEdit->text()),
                                               .mac = dm_.Settings.MacText}));
}

void TFirstForm::NewButClick() {
    // ShowNewForm also hides this window and receives it as the logon window, which the
    // registration form shows again when it closes.
    hide();
    TNewForm* form = ShowNewForm(dm_, this);
    form->setWindowTitle(dm_.LangText(12));
}

void TFirstForm::onNameEdited(const QString& text) {
    // A typed or pasted name longer than 26 characters is cut to 26; setting the text fires this
    // slot again, and the second call returns at once.
    if (text.size() <= MaxNameLength) return;
    NameBox->setEditText(text.left(MaxNameLength));
    if (QLineEdit* edit = NameBox->lineEdit()) edit->setCursorPosition(MaxNameLength);
}

void TFirstForm::onNameChosen(int index) {
    // Index -1 is ignored. When the chosen name is found in AccountTable, its stored password
    // fills the password field.
    if (index < 0) return;
    if (dm_.Tables.AccountTable.Locate("Name", dm_.FromDisplay(NameBox->itemText(index))))
        PassEdit->setText(dm_.ToDisplay(dm_.Tables.AccountTable.Get("Pass")));
}

void TFirstForm::onSaveBoxClicked(bool checked) {
    dm_.Settings.SavePassword = checked;
    dm_.SetSettingsLine(1, checked ? "1" : "0");
}

bool TFirstForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both Return and keypad Enter are consumed, so the focused child never sees them, and a
        // logon is attempted.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            LoginButClick();
            return true;
        }
    }
    return ThemedWindow::eventFilter(watched, event);
}

// The custom minimize button minimizes the window normally.
void TFirstForm::MinimizeRequested() { showMinimized(); }

void TFirstForm::closeEvent(QCloseEvent* event) {
    // Before any logon there is nothing else on screen: closing ends the program.
    if (!MainForm && ResForm) ResForm->close();
    // The pointer is cleared here as well as in the destructor, because deletion only comes later;
    // from this point nothing can reach the closing window.
    if (FirstForm == this) FirstForm = nullptr;
    ThemedWindow::closeEvent(event);
}

}  // namespace tarnix
