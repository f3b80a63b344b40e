// SPDX-License-Identifier: MIT
// TAddForm, the find/add window: searches the server's user base and adds a match to the
// own contact list. Created on demand, frees itself when closed; the global AddForm is
// cleared then. UI thread only.
#pragma once

#include <QString>

#include "theme/ThemedWindow.h"

class QLineEdit;
class QComboBox;
class QTableView;
class QStandardItemModel;

namespace tarnix {

class TDM;
class ThemedButton;

class TAddForm : public ThemedWindow {
    Q_OBJECT

public:
    explicit TAddForm(TDM& dm, QWidget* parent = nullptr);
    ~TAddForm() override;

    void ApplyTheme() override;

    // RFind "OK": one matching user (fields 2..7 of the reply).
    void FindResult(const QString& nickname, const QString& countryCode, const QString& sex,
                    const QString& age, const QString& status, const QString& room);
    // RFind "NO".
    void FindNone();

    void Find();
    void Add();

    QString LastFindRoom() const { return lastFindRoom_; }
    QLineEdit* NameEdit() const { return nameEdit_; }
    QComboBox* SexBox() const { return sexBox_; }
    QLineEdit* MinAgeEdit() const { return minAgeEdit_; }
    QLineEdit* MaxAgeEdit() const { return maxAgeEdit_; }
    QComboBox* CountryBox() const { return countryBox_; }
    ThemedButton* FindButton() const { return findBut_; }
    ThemedButton* AddButton() const { return addBut_; }
    QTableView* Grid() const { return grid_; }
    QStandardItemModel* Results() const { return results_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDM& dm_;
    QLineEdit* nameEdit_ = nullptr;
    QComboBox* sexBox_ = nullptr;
    QLineEdit* minAgeEdit_ = nullptr;
    QLineEdit* maxAgeEdit_ = nullptr;
    QComboBox* countryBox_ = nullptr;
    QTableView* grid_ = nullptr;
    QStandardItemModel* results_ = nullptr;
    ThemedButton* exitBut_ = nullptr;
    ThemedButton* findBut_ = nullptr;
    ThemedButton* addBut_ = nullptr;
    QString lastFindRoom_;
};

extern TAddForm* AddForm;
// Shows the find/add window, creating it once.
TAddForm* ShowAddForm(TDM& dm);

}  // namespace tarnix
