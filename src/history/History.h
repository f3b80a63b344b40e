// SPDX-License-Identifier: MIT
// THistoryForm, the "History" window: the partners the own user has history with (HTable),
// one partner's history as HTML (ChMemo), deleting the own copy of it, saving it to a file,
// and searching the whole own history for words. At most one exists (the global
// HistoryForm), freed when closed. UI thread only.
#pragma once

#include <QString>
#include <string>

#include "theme/ThemedWindow.h"

class QLabel;
class QLineEdit;
class QMenu;
class QStandardItemModel;
class QTableView;

namespace tarnix {

class HtmlView;
class ImageQueue;
class TDM;

class THistoryForm : public ThemedWindow {
    Q_OBJECT

public:
    explicit THistoryForm(TDM& dm, QWidget* parent = nullptr);
    ~THistoryForm() override;

    void ApplyTheme() override;

    // HList: a partner not listed yet gets a row.
    void AddPartner(const QString& userId, const QString& nickname);
    // Hist: the history text, the title Name(ID), the view loaded and at its end.
    void ShowHistory(const QString& userId, const QString& nickname, const std::string& html);
    // RFindHist: a hit joins the view, its partner the grid.
    void AddSearchHit(const QString& userId, const QString& nickname, const std::string& line);
    void SearchFoundNothing();

    // The buttons.
    void Refresh();
    void Get();
    void Delete();
    void SaveTo();
    void Search();
    // The view menu's "Copy".
    void CopySelection();
    // A user's "History" in the contact list: the history with that user.
    void GetFor(const QString& nickname, const QString& userId);

    const std::string& HistoryText() const { return historyText_; }
    QString Title() const;
    QStandardItemModel* HTable() const { return table_; }
    QTableView* Grid() const { return grid_; }
    HtmlView* ChMemo() const { return view_; }
    QLineEdit* SearchBox() const { return searchBox_; }
    QLabel* TitleLabel() const { return titleLabel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    int RowOf(const QString& userId) const;
    void LoadView();
    void ClearHistory();

    TDM& dm_;
    std::string historyText_;
    QStandardItemModel* table_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* historyLabel_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    HtmlView* view_ = nullptr;
    ImageQueue* images_ = nullptr;
    QMenu* menu_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
    ThemedButton* searchBut_ = nullptr;
    ThemedButton* refreshBut_ = nullptr;
    ThemedButton* getBut_ = nullptr;
    ThemedButton* deleteBut_ = nullptr;
    ThemedButton* saveBut_ = nullptr;
    ThemedButton* closeBut_ = nullptr;
};

extern THistoryForm* HistoryForm;
// Shows the history window, creating it once.
THistoryForm* ShowHistoryForm(TDM& dm);

}  // namespace tarnix
