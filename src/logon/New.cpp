// SPDX-License-Identifier: MIT
#include "logon/New.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "client/Data.h"
#include "contacts/CountryBox.h"
#include "messages/WireText.h"
#include "platform/Dialogs.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "session/Res.h"
#include "theme/FormStyle.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

// The constructor sets this pointer and the destructor clears it, so at most one registration
// window exists.
TNewForm* NewForm = nullptr;

namespace {
constexpr int kMaxNickname = 26;
}

TNewForm* ShowNewForm(TDM& dm, QWidget* logonWindow) {
    // The constructor stores itself in NewForm, so the result of new need not be kept; a second
    // call reuses the open window.
    if (!NewForm) new TNewForm(dm, logonWindow);
    // The logon window is hidden while registering, and closeEvent shows it again.
    if (logonWindow) logonWindow->hide();
    NewForm->show();
    NewForm->raise();
    NewForm->activateWindow();
    return NewForm;
}

void CloseNewForm() {
    if (NewForm) NewForm->close();
}

TNewForm::TNewForm(TDM& dm, QWidget* logonWindow) : dm_(dm), logonWindow_(logonWindow) {
    NewForm = this;
    setObjectName(QStringLiteral("NewForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetTitleButtons(CloseButton | MinButton);
    SetResizable(false);
    SetFrameCaption(QStringLiteral("Register new user"));

    auto* main = new QVBoxLayout(Body());
    main->setContentsMargins(14, 10, 14, 12);
    main->setSpacing(10);
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(6);
    form->setLabelAlignment(Qt::AlignRight);
    nameEdit_ = new QLineEdit(Body());
    // Longer input is cut to its first 26 characters; the caret stays at the end.
    nameEdit_->setMaxLength(kMaxNickname);
    passEdit_ = new QLineEdit(Body());
    passEdit_->setEchoMode(QLineEdit::Password);
    pass2Edit_ = new QLineEdit(Body());
    pass2Edit_->setEchoMode(QLineEdit::Password);
    mailEdit_ = new QLineEdit(Body());
    sexBox_ = new QComboBox(Body());
    sexBox_->addItems({QStringLiteral("Male"), QStringLiteral("Female")});
    // No gender is selected at first, so if the user never picks one the gender is sent as an
    // empty text.
    sexBox_->setCurrentIndex(-1);
    countryBox_ = new QComboBox(Body());
    ageEdit_ = new QLineEdit(Body());
    // The validator allows only digits and the length limit allows two of them, so the age is
    // empty or between 0 and 99.
    ageEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ageEdit_));
    ageEdit_->setMaxLength(2);
    ageEdit_->setFixedWidth(48);
    form->addRow(QStringLiteral("Nickname:"), nameEdit_);
    form->addRow(QStringLiteral("Password:"), passEdit_);
    form->addRow(QStringLiteral("Confirm password:"), pass2Edit_);
    form->addRow(QStringLiteral("E-mail:"), mailEdit_);
    form->addRow(QStringLiteral("Gender:"), sexBox_);
    form->addRow(QStringLiteral("Country:"), countryBox_);
    form->addRow(QStringLiteral("Age:"), ageEdit_);
    main->addLayout(form);
    main->addStretch(1);
    auto* buttons = new QHBoxLayout;
    exitBut_ = new ThemedButton(QStringLiteral("Exit"), Body());
    regBut_ = new ThemedButton(QStringLiteral("Register"), Body());
    buttons->addWidget(exitBut_);
    buttons->addStretch(1);
    buttons->addWidget(regBut_);
    main->addLayout(buttons);
    connect(exitBut_, &QPushButton::clicked, this, &QWidget::close);
    connect(regBut_, &QPushButton::clicked, this, &TNewForm::Register);
    // Register is the default button, so Enter in a field presses it.
    regBut_->setDefault(true);

    // The title bar height is added so that the body itself gets 250 pixels.
    resize(320, 250 + TitleHeight());
    // ApplyTheme returns early after the base styling while regBut_ is null, so this call runs
    // only once the buttons exist.
    ApplyTheme();
}

TNewForm::~TNewForm() {
    if (NewForm == this) NewForm = nullptr;
}

void TNewForm::showEvent(QShowEvent* event) {
    ThemedWindow::showEvent(event);
    const QIcon icon = TResForm::OnIcon();
    if (!icon.isNull()) setWindowIcon(icon);
    ApplyTheme();
    // The country list is filled only on the first show, when it is still empty.
    if (countryBox_->count() == 0) FillCountryBox(*countryBox_, dm_, false);
}

void TNewForm::closeEvent(QCloseEvent* event) {
    // The logon window is shown on every kind of close: the Exit button, the title bar close
    // button, or CloseNewForm.
    if (logonWindow_) logonWindow_->show();
    ThemedWindow::closeEvent(event);
}

void TNewForm::ApplyTheme() {
    ThemedWindow::ApplyTheme();
    if (!regBut_) return;
    const FontFile& sizes = dm_.Settings.Font;
    StyleLabels(Body()->findChildren<QLabel*>(), sizes.labelSize);
    StyleEdits({nameEdit_, passEdit_, pass2Edit_, mailEdit_, sexBox_, countryBox_, ageEdit_},
               sizes.editSize);
    StyleButtons({exitBut_, regBut_}, sizes.buttonSize);
}

void TNewForm::Register() {
    if (nameEdit_->text().size() < 3) {
        dm_.Dlg().Error(dm_.LangText(15));
        nameEdit_->setFocus();
        return;
    }
    if (passEdit_->text().size() < 5) {
        dm_.Dlg().Error(dm_.LangText(16));
        passEdit_->setFocus();
        return;
    }
    // The second box guards against a mistyped password that would lock the account.
    if (pass2Edit_->text() != passEdit_->text()) {
        dm_.Dlg().Error(QStringLiteral("The two passwords are not the same."));
        pass2Edit_->setFocus();
        return;
    }
    const QString unsendable =
        UnsendableLogonText(nameEdit_->text(), passEdit_->text(), dm_.Settings.Font.charset);
    if (!unsendable.isEmpty()) {
        dm_.Dlg().Error(unsendable);
        return;
    }
    // The selected item's data, not its displayed text, is sent as the country code.
    const std::string code = dm_.FromDisplay(countryBox_->currentData().toString());
    // While the form is not connected, nothing is sent and no message is shown.
    if (!dm_.Connected()) return;
    dm_.SendCommand(cmd::Encode(cmd::NewUser{.nickname = dm_.FromDisplay(nameEdit_->text()),
                                             .password = dm_.FromDisplay(passEdit_->text()),
                                             .country = code,
                                             .gender = dm_.FromDisplay(sexBox_->currentText()),
                                             .age = ageEdit_->text().toStdString(),
                                             .mac = dm_.Settings.MacText,
                                             .email = dm_.FromDisplay(mailEdit_->text())}));
}

}  // namespace tarnix
