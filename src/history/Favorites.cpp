// SPDX-License-Identifier: MIT
#include "history/Favorites.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "client/Data.h"
#include "contacts/Main.h"
#include "history/FavoritesFiles.h"
#include "platform/Dialogs.h"
#include "rooms/TableGridModel.h"
#include "session/Res.h"
#include "storage/FileHelpers.h"
#include "storage/JpegImage.h"
#include "storage/TableFile.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

// The single open form: the constructor sets it and the destructor clears it. ShowFavorites and
// ShowFavoritesAddPage create a form only while it is null.
TFavoritesForm* FavoritesForm = nullptr;

namespace {

// A function-local static, so the source exists on first use. It holds CaptureActiveWindow until
// SetCaptureSource replaces it.
TFavoritesForm::CaptureSource& Source() {
    static TFavoritesForm::CaptureSource source = &CaptureActiveWindow;
    return source;
}

// Converts a Qt path through toStdString for the std::filesystem-based file helpers.
std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

// The quarter-scale thumbnail of a capture: encoded as JPEG, then decoded scaled in memory.
QImage QuarterThumbnail(const QImage& image) {
    const std::string jpeg = EncodeJpegImage(image);
    // The JPEG round trip yields the thumbnail. For a 1600×1200 capture the existing comment's
    // quarter scale gives about 400×300.
    return DecodeJpegImage(jpeg, 4, std::max(image.width(), image.height()));
}

// Only a valid URL whose scheme, compared in lower case, is http, https, ftp or mailto passes, so
// a "file:" address is refused.
bool OpensAsLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("ftp") || scheme == QLatin1String("mailto"));
}

}  // namespace

void TFavoritesForm::SetCaptureSource(CaptureSource source) {
    // A null source brings back the default instead of storing an empty function, so Capture can
    // always call Source().
    Source() = source ? std::move(source) : CaptureSource(&CaptureActiveWindow);
}

void ShowFavorites(TDM& dm) {
    // The constructor assigns FavoritesForm itself, so the result of new need not be kept. With
    // WA_DeleteOnClose and the destructor, closing leaves the pointer null and the next call
    // builds a fresh form.
    if (!FavoritesForm) new TFavoritesForm(dm);
    FavoritesForm->show();
    FavoritesForm->raise();
    FavoritesForm->activateWindow();
}

void ShowFavoritesAddPage(TDM& dm) {
    if (!FavoritesForm) new TFavoritesForm(dm);
    // Capture shows, raises and activates the form itself.
    FavoritesForm->Capture();
}

TFavoritesForm::TFavoritesForm(TDM& dm, QWidget* parent) : ThemedWindow(parent), dm_(dm) {
    FavoritesForm = this;
    setObjectName(QStringLiteral("FavoritesForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetTitleButtons(CloseButton | MaxButton | MinButton);
    SetFrameCaption(QStringLiteral("Favorites"));
    // Single-shot: CaptureLater starts it and Capture runs once after CaptureDelayMs. Starting it
    // again before it fires restarts the delay.
    captureTimer_.setSingleShot(true);
    captureTimer_.setInterval(CaptureDelayMs);
    connect(&captureTimer_, &QTimer::timeout, this, &TFavoritesForm::Capture);

    // The fields must be set before LoadFiles, which compares the loaded file against them.
    bookmarks_.SetFields(FavoritesFields());
    BuildControls();
    LoadFiles();
    // With folders loaded, the first top-level folder is expanded and selected, so the grid opens
    // filtered to its bookmarks. With none, nothing is selected.
    if (QTreeWidgetItem* top = TopFolder()) {
        top->setExpanded(true);
        SelectFolder(top);
    }
    // The height is 470 plus the themed title bar, so the body keeps 470 pixels.
    resize(700, 470 + TitleHeight());
    ApplyTheme();
}

TFavoritesForm::~TFavoritesForm() {
    // The guard keeps a newer form's pointer from being cleared when an older form is destroyed.
    if (FavoritesForm == this) FavoritesForm = nullptr;
}

void TFavoritesForm::BuildControls() {
    auto* main = new QHBoxLayout(Body());
    main->setContentsMargins(6, 6, 6, 6);
    main->setSpacing(6);

    auto* left = new QVBoxLayout;
    FolderTree = new QTreeWidget(Body());
    FolderTree->setObjectName(QStringLiteral("FolderTree"));
    FolderTree->setHeaderHidden(true);
    FolderTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FolderTree->setContextMenuPolicy(Qt::CustomContextMenu);
    FolderTree->setMinimumWidth(180);
    // The viewport filter lets a left click reselect the folder already current, for which
    // currentItemChanged does not fire.
    FolderTree->viewport()->installEventFilter(this);
    connect(FolderTree, &QTreeWidget::itemChanged, this, &TFavoritesForm::onFolderEdited);
    connect(FolderTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
                // The second folder picture marks the selected folder.
                const QSignalBlocker quiet(FolderTree);
                // The signal blocker keeps these icon changes from raising itemChanged, which
                // would reach onFolderEdited.
                if (before) before->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
                if (now) now->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
            });
    auto* menu = new QMenu(FolderTree);
    menu->addAction(QStringLiteral("Add"), this, &TFavoritesForm::AddFolder);
    menu->addAction(QStringLiteral("Rename"), this, &TFavoritesForm::RenameFolder);
    menu->addAction(QStringLiteral("Delete"), this, &TFavoritesForm::DeleteFolder);
    connect(FolderTree, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& at) {
        // The menu is styled on every popup, so a theme change since the last popup shows.
        SkinLibrary::Instance().StyleMenu(menu);
        menu->popup(FolderTree->viewport()->mapToGlobal(at));
    });
    left->addWidget(FolderTree, 1);
    auto* folderButtons = new QHBoxLayout;
    FolderAddBut = new ThemedButton(QStringLiteral("Add"), Body());
    FolderRenameBut = new ThemedButton(QStringLiteral("Rename"), Body());
    FolderDeleteBut = new ThemedButton(QStringLiteral("Delete"), Body());
    connect(FolderAddBut, &QPushButton::clicked, this, &TFavoritesForm::AddFolder);
    connect(FolderRenameBut, &QPushButton::clicked, this, &TFavoritesForm::RenameFolder);
    connect(FolderDeleteBut, &QPushButton::clicked, this, &TFavoritesForm::DeleteFolder);
    for (ThemedButton* b : {FolderAddBut, FolderRenameBut, FolderDeleteBut})
        folderButtons->addWidget(b);
    left->addLayout(folderButtons);
    main->addLayout(left);

    auto* right = new QVBoxLayout;
    FolderLabel = new QLabel(Body());
    FolderLabel->setObjectName(QStringLiteral("FolderLabel"));
    right->addWidget(FolderLabel);
    auto* top = new QHBoxLayout;
    ThumbImage = new QLabel(Body());
    ThumbImage->setObjectName(QStringLiteral("ThumbImage"));
    ThumbImage->setFixedSize(200, 150);
    ThumbImage->setAlignment(Qt::AlignCenter);
    top->addWidget(ThumbImage);
    auto* fields = new QVBoxLayout;
    const auto caption = [this](const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), Body());
        l->setProperty("fieldCaption", true);
        return l;
    };
    NameEdit = new QLineEdit(Body());
    UrlEdit = new QLineEdit(Body());
    DescrEdit = new QPlainTextEdit(Body());
    DescrEdit->setMaximumHeight(60);
    fields->addWidget(caption("Name"));
    fields->addWidget(NameEdit);
    fields->addWidget(caption("URL"));
    fields->addWidget(UrlEdit);
    fields->addWidget(caption("Description"));
    fields->addWidget(DescrEdit);
    top->addLayout(fields, 1);
    right->addLayout(top);

    auto* buttons = new QHBoxLayout;
    AddBut = new ThemedButton(QStringLiteral("Add"), Body());
    EditBut = new ThemedButton(QStringLiteral("Edit"), Body());
    DeleteBut = new ThemedButton(QStringLiteral("Delete"), Body());
    CaptureBut = new ThemedButton(QStringLiteral("Capture"), Body());
    GoBut = new ThemedButton(QStringLiteral("GO"), Body());
    connect(AddBut, &QPushButton::clicked, this, &TFavoritesForm::AddBookmark);
    connect(EditBut, &QPushButton::clicked, this, &TFavoritesForm::EditBookmark);
    connect(DeleteBut, &QPushButton::clicked, this, &TFavoritesForm::DeleteBookmark);
    connect(CaptureBut, &QPushButton::clicked, this, &TFavoritesForm::CaptureLater);
    connect(GoBut, &QPushButton::clicked, this, &TFavoritesForm::Go);
    CaptureBut->setToolTip(QStringLiteral("Captures the window in front after three seconds"));
    for (ThemedButton* b : {AddBut, EditBut, DeleteBut}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(CaptureBut);
    buttons->addWidget(GoBut);
    right->addLayout(buttons);

    // The model shows only the Name column and converts the table's bytes for display through dm_.
    model_ = new TableGridModel(
        bookmarks_, {{"Name", QStringLiteral("Name")}},
        [this](const std::string& bytes) { return dm_.ToDisplay(bytes); }, this);
    Grid = new QTableView(Body());
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(model_);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(18);
    Grid->setColumnWidth(0, 310);
    // The grid filter catches key releases, so moving with the arrow keys refreshes the fields
    // just as a click does.
    Grid->installEventFilter(this);
    connect(Grid, &QTableView::clicked, this, [this] { ShowCurrentBookmark(); });
    right->addWidget(Grid, 1);
    auto* hint = new QLabel(
        QStringLiteral("Ctrl+F12 adds the web page in front of you to the favorites."), Body());
    hint->setProperty("fieldCaption", true);
    right->addWidget(hint);
    main->addLayout(right, 1);
}

void TFavoritesForm::ApplyTheme() {
    ThemedWindow::ApplyTheme();
    // Until BuildControls has made the grid, only the base theming runs.
    if (!Grid) return;
    SkinLibrary& lib = SkinLibrary::Instance();
    const Theme& t = lib.CurrentTheme();
    QFont lf(lib.FontName());
    if (dm_.Settings.Font.labelSize > 0) lf.setPointSize(dm_.Settings.Font.labelSize);
    // Every label except the thumbnail is restyled: the folder label takes the title colour, the
    // others the label colour.
    for (QLabel* l : Body()->findChildren<QLabel*>()) {
        if (l == ThumbImage) continue;
        l->setFont(lf);
        const WinColor color = l == FolderLabel ? t.titleColor : t.labelColor;
        l->setStyleSheet(QStringLiteral("color: %1;").arg(ToQColor(color).name()));
    }
    // Bold is set after the loop, because the loop gave the folder label the plain font.
    QFont bold = FolderLabel->font();
    bold.setBold(true);
    FolderLabel->setFont(bold);
    for (QWidget* w : {static_cast<QWidget*>(NameEdit), static_cast<QWidget*>(UrlEdit),
                       static_cast<QWidget*>(DescrEdit)})
        lib.StyleEdit(w);
    lib.StyleGrid(Grid);
    lib.StyleGrid(FolderTree);
    ThumbImage->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: 1px solid %2; }")
            .arg(ToQColor(t.editsColor).name(), ToQColor(t.editsBorderColor).name()));
    QFont bf(lib.FontName());
    if (dm_.Settings.Font.buttonSize > 0) bf.setPointSize(dm_.Settings.Font.buttonSize);
    for (ThemedButton* b : Body()->findChildren<ThemedButton*>()) {
        b->setFont(bf);
        b->update();
    }
}

QString TFavoritesForm::ImagesPath(const QString& name) const {
    return dm_.DataPath(QString::fromLatin1(kFavoritesImagesFolder) + QLatin1Char('/') + name);
}

void TFavoritesForm::LoadFiles() {
    // The images folder is created on load, before any thumbnail is read or written.
    QDir().mkpath(dm_.DataPath(QString::fromLatin1(kFavoritesImagesFolder)));
    const std::optional<std::string> tree =
        ReadFileBytes(FsPath(dm_.DataPath(QString::fromLatin1(kFavoritesTreeFile))));
    // A missing tree file reads as empty text and gives no folders.
    const std::vector<FolderLine> folders = ParseFolderTree(tree.value_or(std::string()));
    const QSignalBlocker quiet(FolderTree);
    std::vector<QTreeWidgetItem*> path;  // the last folder of each level
    for (const FolderLine& f : folders) {
        // path keeps the last folder of each level, and cutting it to f.level hangs the new item
        // under the folder one level up. Levels 0, 1, 1, 0 give A at the top, B and C under A, and
        // D at the top.
        path.resize(static_cast<std::size_t>(f.level));
        QTreeWidgetItem* item = path.empty()
                                    ? new QTreeWidgetItem(FolderTree, {dm_.ToDisplay(f.name)})
                                    : new QTreeWidgetItem(path.back(), {dm_.ToDisplay(f.name)});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
        path.push_back(item);
    }

    const auto base = FsPath(dm_.DataPath(QString::fromLatin1(kFavoritesBaseFile)));
    // If the loaded file lacks any bookmark field, the table is reset to the expected fields and
    // the file merged in, matching columns by name.
    if (LoadTableFile(bookmarks_, base)) {
        // A file without the bookmark fields is read into them by name.
        for (const MemField& f : FavoritesFields())
            if (bookmarks_.FieldIndex(f.name) < 0) {
                bookmarks_.SetFields(FavoritesFields());
                MergeTableFile(bookmarks_, base);
                break;
            }
    }
}

void TFavoritesForm::SaveTree() {
    std::vector<FolderLine> folders;
    // The walk is depth-first, parents before children, with the level numbering ParseFolderTree
    // reads back, so the tree keeps its shape across save and load.
    const std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int level) {
        folders.push_back({level, dm_.FromDisplay(item->text(0))});
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), level + 1);
    };
    for (int i = 0; i < FolderTree->topLevelItemCount(); ++i) walk(FolderTree->topLevelItem(i), 0);
    WriteFileBytes(FsPath(dm_.DataPath(QString::fromLatin1(kFavoritesTreeFile))),
                   FolderTreeText(folders));
}

void TFavoritesForm::SaveBase() {
    SaveTableFile(bookmarks_, FsPath(dm_.DataPath(QString::fromLatin1(kFavoritesBaseFile))));
}

void TFavoritesForm::showEvent(QShowEvent* event) {
    ThemedWindow::showEvent(event);
    // Folders are re-sorted on every show, since they may have been added or renamed out of order.
    FolderTree->sortItems(0, Qt::AscendingOrder);
    if (firstShown_) return;
    firstShown_ = true;
    if (ResForm) setWindowIcon(ResForm->windowIcon());
    // Where Ctrl+F12 cannot be registered, the capture has a button of its own.
    CaptureBut->setVisible(!(MainForm && MainForm->FavoritesHotkeyRegistered()));
    ApplyTheme();
    FolderTree->setFocus();
}

void TFavoritesForm::closeEvent(QCloseEvent* event) {
    captureTimer_.stop();
    // Both files are written on every close. In this file the tree is otherwise written only when
    // a folder is deleted.
    SaveTree();
    SaveBase();
    ThemedWindow::closeEvent(event);
}

bool TFavoritesForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FolderTree->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left-button release over an item selects it; a release over empty space leaves
        // the selection as it was.
        if (mouse->button() == Qt::LeftButton)
            if (QTreeWidgetItem* item = FolderTree->itemAt(mouse->position().toPoint()))
                SelectFolder(item);
    } else if (watched == Grid && event->type() == QEvent::KeyRelease) {
        ShowCurrentBookmark();
    }
    // The event is always passed on, so the tree and grid still handle it themselves.
    return ThemedWindow::eventFilter(watched, event);
}

QTreeWidgetItem* TFavoritesForm::TopFolder() const { return FolderTree->topLevelItem(0); }

QString TFavoritesForm::FolderName(QTreeWidgetItem* folder) const {
    return folder ? folder->text(0) : QString();
}

QTreeWidgetItem* TFavoritesForm::SelectedOrTop() {
    // With nothing selected, the top folder becomes current, so Add and Rename have a target
    // whenever a folder exists. With no folders, null is returned.
    if (!FolderTree->currentItem() && TopFolder()) FolderTree->setCurrentItem(TopFolder());
    return FolderTree->currentItem();
}

void TFavoritesForm::Refilter() {
    // The grid keeps rows whose ID equals the current folder's name in table bytes, so bookmarks
    // belong to a folder by name, not by tree position. The first remaining row becomes current.
    model_->SetFilter("ID", dm_.FromDisplay(FolderName(FolderTree->currentItem())));
    if (model_->rowCount() > 0) Grid->setCurrentIndex(model_->index(0, 0));
}

void TFavoritesForm::SelectFolder(QTreeWidgetItem* folder) {
    if (!folder) return;
    FolderTree->setCurrentItem(folder);
    Refilter();
    FolderLabel->setText(FolderName(folder));
    ShowCurrentBookmark();
}

int TFavoritesForm::CurrentTableRow() const {
    // Maps the grid row through the filter to its table row. A grid with no current index passes
    // -1.
    return model_->TableRow(Grid->currentIndex().isValid() ? Grid->currentIndex().row() : -1);
}

void TFavoritesForm::SetThumbnail(const QImage& image) {
    thumbnail_ = image;
    if (image.isNull()) {
        ThumbImage->clear();
        return;
    }
    // The label shows a scaled copy, while thumbnail_ keeps the full image that AddBookmark saves.
    ThumbImage->setPixmap(QPixmap::fromImage(image).scaled(ThumbImage->size(), Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation));
}

void TFavoritesForm::ShowCurrentBookmark() {
    // In add mode the fields hold the capture, and a click in the grid does not overwrite them.
    if (addMode_) return;
    // The thumbnail is cleared first, so a row without a picture shows none. With no current row,
    // the text fields keep what they held.
    SetThumbnail({});
    const int row = CurrentTableRow();
    if (row < 0) return;
    // Img comes from a file anyone may have edited: only a name inside Favorites/Images.
    const std::string img = ThumbnailBaseName(bookmarks_.GetAt(row, "Img"));
    if (!img.empty()) {
        const QString file = ImagesPath(QString::fromStdString(img));
        if (QFileInfo(file).isFile()) SetThumbnail(QImage(file));
    }
    NameEdit->setText(dm_.ToDisplay(bookmarks_.GetAt(row, "Name")));
    UrlEdit->setText(dm_.ToDisplay(bookmarks_.GetAt(row, "URL")));
    DescrEdit->setPlainText(dm_.ToDisplay(bookmarks_.GetAt(row, "Descr")));
}

void TFavoritesForm::SetAddMode(bool on) {
    addMode_ = on;
    GoBut->setText(on ? QStringLiteral("ADD") : QStringLiteral("GO"));
}

void TFavoritesForm::Capture() {
    // Add mode turns GO into ADD and holds ShowCurrentBookmark back until AddBookmark ends it.
    SetAddMode(true);
    const WindowShot shot = Source()();
    if (!shot.image.isNull()) SetThumbnail(QuarterThumbnail(shot.image));
    if (!shot.title.isEmpty()) NameEdit->setText(shot.title);
    // The address comes from the clipboard when it holds a web address.
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        UrlEdit->setText(text);
    DescrEdit->setPlainText(QStringLiteral("Added: ") +
                            QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    show();
    raise();
    activateWindow();
}

void TFavoritesForm::CaptureLater() { captureTimer_.start(); }

void TFavoritesForm::AddBookmark() {
    const int current = CurrentTableRow();
    const QString currentName =
        current >= 0 ? dm_.ToDisplay(bookmarks_.GetAt(current, "Name")) : QString();
    const QString name = NameEdit->text();
    // Nothing is added, and add mode stays on, when the name is empty, the URL is empty, or the
    // name equals the selected bookmark's, as when ADD is pressed without renaming.
    if (name == currentName || name.isEmpty() || UrlEdit->text().isEmpty()) return;
    QTreeWidgetItem* folder = SelectedOrTop();
    // A new name no bookmark and no file in Favorites/Images uses; none without a picture.
    std::string img;
    if (!thumbnail_.isNull())
        img = NextThumbnailName(bookmarks_, [this](const std::string& candidate) {
            return QFileInfo::exists(ImagesPath(QString::fromStdString(candidate)));
        });
    // The values follow the table's field order, and the last one is the folder name in table
    // bytes.
    bookmarks_.AppendValues({dm_.FromDisplay(name), dm_.FromDisplay(UrlEdit->text()),
                             dm_.FromDisplay(DescrEdit->toPlainText()), img,
                             dm_.FromDisplay(FolderName(folder))});
    SaveBase();
    Refilter();
    // The new record is the table's last. GridRow gives a negative row when the filter hides it,
    // and then the selection is left alone.
    const int added = model_->GridRow(static_cast<int>(bookmarks_.RecordCount()) - 1);
    if (added >= 0) Grid->setCurrentIndex(model_->index(added, 0));
    // The picture is written after the record is saved. The folder is created again in case it was
    // removed since loading.
    if (!img.empty()) {
        QDir().mkpath(dm_.DataPath(QString::fromLatin1(kFavoritesImagesFolder)));
        thumbnail_.save(ImagesPath(QString::fromStdString(img)), "JPG");
    }
    SetAddMode(false);
}

void TFavoritesForm::EditBookmark() {
    const int row = CurrentTableRow();
    if (row < 0) return;
    // MoveTo puts the cursor on the selected row, so the Sets write there; Img and the folder are
    // kept.
    bookmarks_.MoveTo(row);
    bookmarks_.Set("Name", dm_.FromDisplay(NameEdit->text()));
    bookmarks_.Set("URL", dm_.FromDisplay(UrlEdit->text()));
    bookmarks_.Set("Descr", dm_.FromDisplay(DescrEdit->toPlainText()));
    SaveBase();
    // The grid index is kept across Reload, so the same row stays current.
    const QModelIndex index = Grid->currentIndex();
    model_->Reload();
    Grid->setCurrentIndex(index);
}

void TFavoritesForm::DeleteBookmark() {
    const int row = CurrentTableRow();
    if (row < 0) return;
    const QString name = dm_.ToDisplay(bookmarks_.GetAt(row, "Name"));
    if (!dm_.Dlg().Confirm(QStringLiteral("Delete: ") + name + QStringLiteral("?"))) return;
    const std::string img = ThumbnailBaseName(bookmarks_.GetAt(row, "Img"));
    // The picture file goes before its row, while the row still names it.
    if (!img.empty()) QFile::remove(ImagesPath(QString::fromStdString(img)));
    bookmarks_.MoveTo(row);
    bookmarks_.Delete();
    SaveBase();
    // After Refilter, the folder's first row is current and its fields are shown.
    Refilter();
    ShowCurrentBookmark();
}

void TFavoritesForm::Go() {
    if (addMode_) {
        AddBookmark();
        return;
    }
    const QString text = UrlEdit->text().trimmed();
    if (text.isEmpty()) return;
    // Unlike Capture, the address is parsed in tolerant mode; OpensAsLink still limits which
    // schemes open.
    const QUrl url(text);
    if (!OpensAsLink(url)) {
        dm_.Dlg().Error(QStringLiteral("Only http, https, ftp and mailto addresses are opened."));
        return;
    }
    QDesktopServices::openUrl(url);
}

void TFavoritesForm::AddFolder() {
    QTreeWidgetItem* parent = SelectedOrTop();
    if (!parent) return;
    auto* item = new QTreeWidgetItem(QStringList{QString()});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
    {
        // Blocked so that inserting the empty item raises no itemChanged before the edit starts.
        const QSignalBlocker quiet(FolderTree);
        parent->addChild(item);
    }
    parent->setExpanded(true);
    FolderTree->setCurrentItem(item);
    // Holding a value, even an empty one, marks an edit as pending; onFolderEdited acts only while
    // it does.
    editedFolderName_ = QString();
    FolderTree->editItem(item);
}

void TFavoritesForm::RenameFolder() {
    QTreeWidgetItem* folder = SelectedOrTop();
    if (!folder) return;
    editedFolderName_ = FolderName(folder);
    FolderTree->editItem(folder);
}

void TFavoritesForm::onFolderEdited(QTreeWidgetItem* item) {
    // Only an edit started by Add or Rename on the current item is handled. The optional is reset
    // at once, so later itemChanged signals, such as icon changes, are ignored.
    if (!editedFolderName_ || item != FolderTree->currentItem()) return;
    const std::string oldName = dm_.FromDisplay(*editedFolderName_);
    editedFolderName_.reset();
    const std::string newName = dm_.FromDisplay(item->text(0));
    // The bookmarks go with their folder's name.
    const int id = bookmarks_.FieldIndex("ID");
    for (int row = 0; row < static_cast<int>(bookmarks_.RecordCount()); ++row)
        if (bookmarks_.GetAt(row, id) == oldName) bookmarks_.SetAt(row, id, newName);
    SaveBase();
    FolderTree->sortItems(0, Qt::AscendingOrder);
    SelectFolder(item);
}

void TFavoritesForm::DeleteFolder() {
    QTreeWidgetItem* folder = FolderTree->currentItem();
    // The top folder cannot be deleted. Deleting any other folder also removes its subfolders from
    // the tree.
    if (!folder || folder == TopFolder()) return;
    if (!dm_.Dlg().Confirm(QStringLiteral("Delete: ") + FolderName(folder) + QStringLiteral("?")))
        return;
    // Its bookmarks stay in the table: a folder of the same name shows them again.
    delete folder;
    SaveTree();
    // The tree's current item after the deletion, or else the top folder, becomes selected.
    SelectFolder(FolderTree->currentItem() ? FolderTree->currentItem() : TopFolder());
}

}  // namespace tarnix
