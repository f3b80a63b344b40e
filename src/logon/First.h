// SPDX-License-Identifier: MIT
// TFirstForm: the logon window. Opens the server connection when first shown, checks the
// nickname and password and sends Login; TDM's connection events drive its status line and
// enable its controls. Closing it before any logon ends the program. UI thread only.
#pragma once

#include "theme/ThemedWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnix {

class TDM;

class TFirstForm : public ThemedWindow {
    Q_OBJECT

public:
    static constexpr int MaxNameLength = 26;

    explicit TFirstForm(TDM& dm, QWidget* parent = nullptr);
    ~TFirstForm() override;

    void ApplyTheme() override;

    // Handlers, public so the start-up and tests drive them like the user would.
    void LoginButClick();
    void NewButClick();

    QComboBox* NameBox = nullptr;
    QLineEdit* PassEdit = nullptr;
    QCheckBox* SaveBox = nullptr;
    QPushButton* NewBut = nullptr;
    QPushButton* LoginBut = nullptr;
    QLabel* TitleLabel = nullptr;
    QLabel* NameLabel = nullptr;
    QLabel* PassLabel = nullptr;
    QLabel* StatusLabel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void MinimizeRequested() override;

private:
    void SetControlsEnabled(bool enabled);
    void onNameEdited(const QString& text);
    void onNameChosen(int index);
    void onSaveBoxClicked(bool checked);

    TDM& dm_;
    bool firstShow_ = true;
};

// The global reference; cleared when the window closes.
extern TFirstForm* FirstForm;

}  // namespace tarnix
