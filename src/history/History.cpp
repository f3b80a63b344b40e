// SPDX-License-Identifier: MIT
#include "history/History.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "client/Data.h"
#include "history/HistoryText.h"
#include "messages/HtmlView.h"
#include "messages/ImageQueue.h"
#include "messages/LocalPictures.h"
#include "platform/Dialogs.h"
#include "protocol/commands/Commands.h"
#include "session/Res.h"
#include "storage/FileHelpers.h"
#include "theme/FormStyle.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

// The constructor sets this and the destructor clears it, so it is non-null exactly while a window
// exists.
THistoryForm* HistoryForm = nullptr;

namespace {

// Column indices of table_: the user id first, the nickname second.
enum Column { IdCol, NameCol };

}  // namespace

THistoryForm* ShowHistoryForm(TDM& dm) {
    // The result of new is not kept, because the constructor itself stores the window in
    // HistoryForm. After a close, WA_DeleteOnClose frees it and the destructor resets the global,
    // so the next call builds a fresh window.
    if (!HistoryForm) new THistoryForm(dm);
    HistoryForm->show();
    HistoryForm->raise();
    HistoryForm->activateWindow();
    return HistoryForm;
}

THistoryForm::THistoryForm(TDM& dm, QWidget* parent) : ThemedWindow(parent), dm_(dm) {
    HistoryForm = this;
    setObjectName(QStringLiteral("HistoryForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetTitleButtons(CloseButton | MinButton | MaxButton);
    SetFrameCaption(QStringLiteral("History"));

    auto* main = new QVBoxLayout(Body());
    main->setContentsMargins(8, 6, 8, 8);
    main->setSpacing(6);

    // The model starts empty with two columns; rows are added only by AddPartner.
    table_ = new QStandardItemModel(0, 2, this);
    table_->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Name")});
    for (int c : {IdCol, NameCol})
        table_->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignCenter);
    grid_ = new QTableView(Body());
    grid_->setObjectName(QStringLiteral("HTable"));
    grid_->setModel(table_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->setColumnWidth(IdCol, 64);
    grid_->setColumnWidth(NameCol, 364);
    grid_->setMinimumHeight(90);
    // The slot takes no index: Get reads the grid's current index, which the double click has
    // already moved.
    connect(grid_, &QTableView::doubleClicked, this, &THistoryForm::Get);

    auto* titleRow = new QHBoxLayout;
    historyLabel_ = new QLabel(QStringLiteral("History:"), Body());
    titleLabel_ = new QLabel(Body());
    titleLabel_->setObjectName(QStringLiteral("TitleLabel"));
    titleLabel_->setTextFormat(Qt::PlainText);
    titleRow->addWidget(historyLabel_);
    titleRow->addWidget(titleLabel_, 1);
    searchBox_ = new QLineEdit(Body());
    searchBox_->setObjectName(QStringLiteral("SearchBox"));
    searchBox_->setMaxLength(static_cast<int>(kHistorySearchMaxBytes));
    searchBox_->setPlaceholderText(QStringLiteral("Words to find"));
    searchBox_->setFixedWidth(180);
    searchBut_ = new ThemedButton(QStringLiteral("Search"), Body());
    titleRow->addWidget(searchBox_);
    titleRow->addWidget(searchBut_);
    connect(searchBox_, &QLineEdit::returnPressed, this, &THistoryForm::Search);
    connect(searchBut_, &QPushButton::clicked, this, &THistoryForm::Search);

    view_ = new HtmlView(Body());
    view_->setObjectName(QStringLiteral("ChMemo"));
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The history holds the same smileys and pictures as the conversations: the same
    // picture cache under the program folder answers them.
    images_ = new ImageQueue(
        PictureFolder(dm_.ProgramDir()), dm_.Servers.WebHost,
        [this](const QString& src, const QImage& image) { view_->SetImage(src, image); }, this);
    // Pictures the view asks for go to images_, and each one that arrives is handed back to the
    // view through the callback given above.
    view_->SetImageHandler([this](const QString& src) { return images_->Request(src); });
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("Copy"), this, &THistoryForm::CopySelection);
    connect(view_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(view_->mapToGlobal(pos)); });

    auto* split = new QSplitter(Qt::Vertical, Body());
    split->addWidget(grid_);
    auto* lower = new QWidget(split);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addLayout(titleRow);
    lowerLayout->addWidget(view_, 1);
    split->addWidget(lower);
    // The lower pane, with the title row and the history text, gets three times the grid's share
    // of extra height.
    split->setStretchFactor(1, 3);
    main->addWidget(split, 1);

    auto* buttons = new QHBoxLayout;
    refreshBut_ = new ThemedButton(QStringLiteral("Refresh"), Body());
    getBut_ = new ThemedButton(QStringLiteral("Get"), Body());
    deleteBut_ = new ThemedButton(QStringLiteral("Delete"), Body());
    saveBut_ = new ThemedButton(QStringLiteral("Save To..."), Body());
    closeBut_ = new ThemedButton(QStringLiteral("Close"), Body());
    for (ThemedButton* b : {refreshBut_, getBut_, deleteBut_, saveBut_}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(closeBut_);
    main->addLayout(buttons);
    connect(refreshBut_, &QPushButton::clicked, this, &THistoryForm::Refresh);
    connect(getBut_, &QPushButton::clicked, this, &THistoryForm::Get);
    connect(deleteBut_, &QPushButton::clicked, this, &THistoryForm::Delete);
    connect(saveBut_, &QPushButton::clicked, this, &THistoryForm::SaveTo);
    connect(closeBut_, &QPushButton::clicked, this, &QWidget::close);

    // TitleHeight is added so the body keeps 480 pixels under the themed title bar.
    resize(520, 480 + TitleHeight());
    ApplyTheme();
}

THistoryForm::~THistoryForm() {
    if (HistoryForm == this) HistoryForm = nullptr;
}

void THistoryForm::showEvent(QShowEvent* event) {
    ThemedWindow::showEvent(event);
    const QIcon icon = TResForm::OnIcon();
    if (!icon.isNull()) setWindowIcon(icon);
    ApplyTheme();
}

void THistoryForm::ApplyTheme() {
    ThemedWindow::ApplyTheme();
    // This guards against a call made before the constructor has built the controls, when grid_ is
    // still null.
    if (!grid_) return;
    const FontFile& sizes = dm_.Settings.Font;
    StyleLabels({historyLabel_, titleLabel_}, sizes.labelSize);
    StyleEdits({searchBox_}, sizes.editSize);
    grid_->setFont(searchBox_->font());
    SkinLibrary::Instance().StyleGrid(grid_);
    QPalette p = view_->palette();
    p.setColor(QPalette::Base, Qt::white);
    // The history text is always drawn on white, whatever base colour the theme gives.
    view_->setPalette(p);
    StyleButtons({searchBut_, refreshBut_, getBut_, deleteBut_, saveBut_, closeBut_},
                 sizes.buttonSize);
}

// Linear scan comparing the id column's display text; -1 when no row has the id.
int THistoryForm::RowOf(const QString& userId) const {
    for (int r = 0; r < table_->rowCount(); ++r)
        if (table_->item(r, IdCol)->text() == userId) return r;
    return -1;
}

QString THistoryForm::Title() const { return titleLabel_->text(); }

void THistoryForm::AddPartner(const QString& userId, const QString& nickname) {
    // Duplicate partners are ignored, so a search that hits one user many times leaves a single
    // row.
    if (RowOf(userId) >= 0) return;
    table_->appendRow({new QStandardItem(userId), new QStandardItem(nickname)});
    // The first row becomes current only when nothing is current yet, so Get and Delete always
    // have a row to act on.
    if (!grid_->currentIndex().isValid()) grid_->setCurrentIndex(table_->index(0, IdCol));
}

void THistoryForm::LoadView() {
    QStringList lines;
    // historyText_ keeps the raw text; only the view gets the converted lines.
    for (const std::string& line : SplitTextLines(historyText_)) lines << dm_.ToDisplay(line);
    // Pending picture requests from the text being replaced are cleared before the new lines are
    // set.
    images_->Clear();
    view_->SetLines(lines);
    view_->ScrollToEnd();
}

void THistoryForm::ClearHistory() {
    historyText_.clear();
    LoadView();
}

void THistoryForm::ShowHistory(const QString& userId, const QString& nickname,
                               const std::string& html) {
    historyText_ = html;
    // The title is "nickname(id)", for example "Ann(42)"; SaveTo later proposes a file name from
    // this text.
    titleLabel_->setText(nickname + QLatin1Char('(') + userId + QLatin1Char(')'));
    LoadView();
}

void THistoryForm::AddSearchHit(const QString& userId, const QString& nickname,
                                const std::string& line) {
    AddPartner(userId, nickname);
    // Hits are joined with CR LF, so historyText_ keeps the same line shape as a loaded history
    // for LoadView and SaveTo. The view is appended to rather than rebuilt.
    if (!historyText_.empty()) historyText_ += "\r\n";
    historyText_ += line;
    view_->AppendLine(dm_.ToDisplay(line));
}

void THistoryForm::SearchFoundNothing() {
    titleLabel_->setText(QStringLiteral("Nothing found: ") + searchBox_->text());
}

void THistoryForm::Refresh() {
    // The grid and the view are emptied even when offline, so a refresh without a connection shows
    // an empty window.
    table_->removeRows(0, table_->rowCount());
    ClearHistory();
    if (!dm_.Connected()) return;
    dm_.SendCommand(
        cmd::Encode(cmd::GetHList{.userId = dm_.Own.OwnId, .nickname = dm_.Own.OwnName}));
}

void THistoryForm::Get() {
    // With no current row, row 0 is used. The empty-table check comes before any item is read.
    const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : 0;
    if (table_->rowCount() == 0 || !dm_.Connected()) return;
    dm_.SendCommand(
        cmd::Encode(cmd::GetHist{.userId = dm_.FromDisplay(table_->item(row, IdCol)->text()),
                                 .nickname = dm_.FromDisplay(table_->item(row, NameCol)->text())}));
}

void THistoryForm::GetFor(const QString& nickname, const QString& userId) {
    // A call with an empty nickname sends nothing.
    if (nickname.isEmpty() || !dm_.Connected()) return;
    dm_.SendCommand(cmd::Encode(
        cmd::GetHist{.userId = dm_.FromDisplay(userId), .nickname = dm_.FromDisplay(nickname)}));
}

void THistoryForm::Delete() {
    if (table_->rowCount() == 0) return;
    // The id and name are read before the confirmation box, which can run the event loop.
    const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : 0;
    const QString userId = table_->item(row, IdCol)->text();
    const QString name = table_->item(row, NameCol)->text();
    if (!dm_.Dlg().Confirm(QStringLiteral("Delete history for ") + name + QLatin1Char('?'))) return;
    // The box may have let replies in: the row is looked up again.
    const int now = RowOf(userId);
    // The server is told only when connected, but the row and the shown history are removed
    // locally either way.
    if (dm_.Connected())
        dm_.SendCommand(cmd::Encode(
            cmd::DelHist{.userId = dm_.FromDisplay(userId), .nickname = dm_.FromDisplay(name)}));
    if (now >= 0) table_->removeRow(now);
    ClearHistory();
}

void THistoryForm::SaveTo() {
    const QString folder = dm_.DataPath(QStringLiteral("History"));
    // The History data folder is created so the dialog can open inside it.
    QDir().mkpath(folder);
    // The title names another user: only a plain base name of it is proposed.
    const QString proposed =
        folder + QLatin1Char('/') +
        QString::fromStdString(SafeSaveBaseName(titleLabel_->text().toStdString()));
    const QString chosen = dm_.Dlg().SaveFileAs(
        QStringLiteral("Save To..."), QStringLiteral("HTML File (*.htm);;All Files (*)"), proposed);
    if (chosen.isEmpty()) return;
    // WithHtmSuffix can change the chosen path, so the file written may differ from the one picked
    // in the dialog.
    const QString path = QString::fromStdString(WithHtmSuffix(chosen.toStdString()));
    QFile file(path);
    // A failed open and a short write both report the file's error text; the raw bytes of
    // historyText_ are written without conversion.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(historyText_.data(), static_cast<qint64>(historyText_.size())) !=
            static_cast<qint64>(historyText_.size())) {
        dm_.Dlg().Error(file.errorString());
    }
}

void THistoryForm::Search() {
    const std::string words = dm_.FromDisplay(searchBox_->text().trimmed());
    // Nothing happens when the trimmed words are empty, when HistoryMatchQuery leaves nothing to
    // search for, or when offline. In those cases the current grid and text stay as they are.
    if (words.empty() || HistoryMatchQuery(words).empty() || !dm_.Connected()) return;
    // Old partners and text are cleared before the request, so AddSearchHit builds the results
    // from nothing.
    table_->removeRows(0, table_->rowCount());
    titleLabel_->setText(QStringLiteral("Search: ") + searchBox_->text().trimmed());
    ClearHistory();
    dm_.SendCommand(cmd::Encode(cmd::FindHist{.nickname = dm_.Own.OwnName, .words = words}));
}

void THistoryForm::CopySelection() {
    QString text = view_->textCursor().selectedText();
    // selectedText marks line breaks with the Unicode paragraph and line separators, not '\n';
    // both become CR LF for the clipboard.
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    // A selection that ends with a line break loses it.
    if (text.size() > 1 && text.at(text.size() - 2) == QLatin1Char('\r')) text.chop(2);
    if (text.isEmpty()) return;
    QApplication::clipboard()->setText(text);
    // Rebuilding the view from historyText_ drops the selection and scrolls back to the end.
    LoadView();
}

}  // namespace tarnix
