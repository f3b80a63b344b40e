// SPDX-License-Identifier: MIT
// TNewForm, the registration window, opened from the logon window before logon. Frees
// itself when closed (the global NewForm is cleared then) and shows the logon window again.
// UI thread only.
#pragma once

#include <QPointer>
#include <QString>

#include "theme/ThemedWindow.h"

class QLineEdit;
class QComboBox;

namespace tarnix {

class TDM;
class ThemedButton;

class TNewForm : public ThemedWindow {
    Q_OBJECT

public:
    explicit TNewForm(TDM& dm, QWidget* logonWindow = nullptr);
    ~TNewForm() override;

    void ApplyTheme() override;
    // Validates and, while connected, sends NewUser.
    void Register();

    QLineEdit* NameEdit() const { return nameEdit_; }
    QLineEdit* PassEdit() const { return passEdit_; }
    QLineEdit* Pass2Edit() const { return pass2Edit_; }
    QLineEdit* MailEdit() const { return mailEdit_; }
    QComboBox* SexBox() const { return sexBox_; }
    QComboBox* CountryBox() const { return countryBox_; }
    QLineEdit* AgeEdit() const { return ageEdit_; }
    ThemedButton* RegisterButton() const { return regBut_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TDM& dm_;
    QPointer<QWidget> logonWindow_;
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* passEdit_ = nullptr;
    QLineEdit* pass2Edit_ = nullptr;
    QLineEdit* mailEdit_ = nullptr;
    QComboBox* sexBox_ = nullptr;
    QComboBox* countryBox_ = nullptr;
    QLineEdit* ageEdit_ = nullptr;
    ThemedButton* exitBut_ = nullptr;
    ThemedButton* regBut_ = nullptr;
};

extern TNewForm* NewForm;
// Opens the registration window (creating it once); the logon window hides meanwhile and
// is shown again when the registration window closes.
TNewForm* ShowNewForm(TDM& dm, QWidget* logonWindow);
// A successful RNewUser closes the registration window; does nothing when none is open.
void CloseNewForm();

}  // namespace tarnix
