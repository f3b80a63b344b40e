// SPDX-License-Identifier: MIT
// TFavoritesForm, the "Favorites" window: a local bookmark store. A sorted tree of folders on
// the left, the bookmarks of the selected folder in a grid, the current bookmark's thumbnail,
// Name, URL and Description above it. Ctrl+F12 (or "Capture" where no hotkey registers)
// captures the window in front into add mode. Files under Favorites/ (FavoritesFiles.h);
// nothing goes to the server. One at a time, created on demand, freed when closed. UI thread
// only.
#pragma once

#include <QImage>
#include <QTimer>
#include <functional>
#include <optional>

#include "platform/ActiveWindow.h"
#include "storage/MemTable.h"
#include "theme/ThemedWindow.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarnix {

class TDM;
class TableGridModel;

class TFavoritesForm : public ThemedWindow {
    Q_OBJECT

public:
    // Where captures come from (tests replace the platform's).
    using CaptureSource = std::function<WindowShot()>;
    static void SetCaptureSource(CaptureSource source);
    static constexpr int CaptureDelayMs = 3000;

    explicit TFavoritesForm(TDM& dm, QWidget* parent = nullptr);
    ~TFavoritesForm() override;
    void ApplyTheme() override;

    bool InAddMode() const { return addMode_; }
    // Add mode with the window in front: thumbnail, title, the clipboard's http(s) address, the
    // date; then the window comes to the front.
    void Capture();
    // "Capture": the same after three seconds, time to bring the page to the front.
    void CaptureLater();

    // Bookmarks.
    void AddBookmark();
    void EditBookmark();
    void DeleteBookmark();
    // "GO" opens the URL (http, https, ftp, mailto only); "ADD" adds.
    void Go();
    // Folders.
    void AddFolder();
    void RenameFolder();
    void DeleteFolder();
    void SelectFolder(QTreeWidgetItem* folder);
    QTreeWidgetItem* TopFolder() const;
    QString FolderName(QTreeWidgetItem* folder) const;
    // The grid's current bookmark into the thumbnail and the fields.
    void ShowCurrentBookmark();

    const QImage& Thumbnail() const { return thumbnail_; }

    QTreeWidget* FolderTree = nullptr;
    ThemedButton* FolderAddBut = nullptr;
    ThemedButton* FolderRenameBut = nullptr;
    ThemedButton* FolderDeleteBut = nullptr;
    QLabel* FolderLabel = nullptr;
    QLabel* ThumbImage = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* UrlEdit = nullptr;
    QPlainTextEdit* DescrEdit = nullptr;
    QTableView* Grid = nullptr;
    ThemedButton* AddBut = nullptr;
    ThemedButton* EditBut = nullptr;
    ThemedButton* DeleteBut = nullptr;
    ThemedButton* GoBut = nullptr;
    ThemedButton* CaptureBut = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void LoadFiles();
    void SaveTree();
    void SaveBase();
    void Refilter();
    void SetAddMode(bool on);
    void SetThumbnail(const QImage& image);
    void onFolderEdited(QTreeWidgetItem* item);
    QTreeWidgetItem* SelectedOrTop();
    int CurrentTableRow() const;
    QString ImagesPath(const QString& name) const;

    TDM& dm_;
    MemTable bookmarks_;
    TableGridModel* model_ = nullptr;
    QImage thumbnail_;
    QTimer captureTimer_;
    bool addMode_ = false;
    bool firstShown_ = false;
    std::optional<QString> editedFolderName_;  // the name before an edit of the tree
};

// The global reference; set while the window exists.
extern TFavoritesForm* FavoritesForm;
// "Favorites": creates the window when needed and shows it.
void ShowFavorites(TDM& dm);
// Ctrl+F12: creates the window when needed, captures into add mode, shows it.
void ShowFavoritesAddPage(TDM& dm);

}  // namespace tarnix
