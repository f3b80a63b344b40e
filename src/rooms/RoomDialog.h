// SPDX-License-Identifier: MIT
// What "Join chat room" (TEnterForm) and "Create new room" (TNewRForm) share: the group
// list, the password and admin-code rows, OK and Close under the rows, the theme's colours,
// Enter for OK, and GetGroups each time the window is shown. UI thread only.
#pragma once

#include <QString>
#include <initializer_list>
#include <string>
#include <utility>

#include "theme/ThemedWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnix {

class TDM;

class RoomDialog : public ThemedWindow {
    Q_OBJECT

public:
    virtual void OkClick() = 0;

    QLabel* GroupLabel = nullptr;
    QComboBox* GroupBox = nullptr;
    QLabel* PassLabel = nullptr;
    QLineEdit* PassEdit = nullptr;
    QLabel* CodeLabel = nullptr;
    QLineEdit* CodeEdit = nullptr;
    QPushButton* OkBut = nullptr;
    QPushButton* CloseBut = nullptr;

protected:
    RoomDialog(TDM& dm, const QString& objectName, const QString& title, QWidget* parent);

    // Lays the rows out, each label beside its field (no label: the field alone), above
    // OK and Close.
    void SetRows(std::initializer_list<std::pair<QLabel*, QWidget*>> rows);
    // The password row takes input only for a locked room; off, its box is grey.
    void SetPasswordRowEnabled(bool on);
    // The chosen entry of a list the server filled, as the server spelt it.
    static std::string Chosen(const QComboBox* box);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    TDM& dm_;
};

}  // namespace tarnix
