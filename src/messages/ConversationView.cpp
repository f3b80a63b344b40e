// SPDX-License-Identifier: MIT
#include "messages/ConversationView.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>
#include <QVBoxLayout>

#include "messages/CodePageChoice.h"
#include "messages/HtmlView.h"
#include "messages/ImageQueue.h"
#include "messages/LocalPictures.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

ConversationView::ConversationView(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), lines_(options_.maxLines) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    html_ = new HtmlView(this);
    html_->setObjectName(QStringLiteral("ChMemo"));
    html_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse presses reach the scroll area's viewport rather than html_ itself, so the filter sits
    // there. eventFilter turns each press into Pressed.
    html_->viewport()->installEventFilter(this);
    layout->addWidget(html_);
    connect(html_, &HtmlView::anchorClicked, this, &ConversationView::onAnchorClicked);

    // Pictures the queue finishes are handed to html_->SetImage. That call remeasures and repaints
    // every line that shows that source.
    images_ = new ImageQueue(
        PictureFolder(options_.programDir), options_.webHost,
        [this](const QString& src, const QImage& image) { html_->SetImage(src, image); }, this);
    // The owner's override is asked first. With no override, or when it answers nullopt, the
    // queue's Request answers.
    html_->SetImageHandler([this](const QString& src) {
        if (imageOverride_) {
            if (std::optional<QImage> answer = imageOverride_(src)) return *answer;
        }
        return images_->Request(src);
    });

    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("&Clear My Text Chat"), this, &ConversationView::ClearChat);
    menu_->addAction(QStringLiteral("Select &All"), this, &ConversationView::SelectAll);
    menu_->addAction(QStringLiteral("C&opy"), this, &ConversationView::CopySelection);
    codePage_ = new CodePageChoice(options_.codePageFile, menu_);
    menu_->addMenu(codePage_->Menu());
    // A new code page makes every kept line go through Decode again. This works because lines_
    // keeps the wire bytes, not decoded text.
    connect(codePage_, &CodePageChoice::Changed, this, &ConversationView::Reload);
    connect(html_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(html_->mapToGlobal(pos)); });
}

ConversationView::~ConversationView() = default;

void ConversationView::AddLine(std::string line) {
    // The line is decoded before it is moved into lines_.
    const QString shown = Decode(line);
    lines_.Append(std::move(line));
    html_->AppendLine(shown);
    // Append may drop the oldest kept line, so the view drops as many of its first lines as it has
    // beyond the list. For example, with maxLines 1000 the view may hold 1001 after the append
    // while the list keeps 1000, and one line goes.
    const auto held = static_cast<std::size_t>(html_->LineCount());
    if (held > lines_.Size()) html_->RemoveFirstLines(static_cast<int>(held - lines_.Size()));
}

void ConversationView::Reload() {
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(lines_.Size()));
    // Each kept byte line is decoded with the current code page. SetLines then rebuilds the view
    // from scratch.
    for (std::size_t i = 0; i < lines_.Size(); ++i) shown << Decode(lines_.At(i));
    html_->SetLines(shown);
}

void ConversationView::RemoveLinesContaining(std::string_view text) {
    if (lines_.RemoveContaining(text) > 0) Reload();
}

void ConversationView::Reset() {
    // Resetting the cache makes the next Smileys() call look in the program folder again.
    smileys_.reset();
    lines_.Clear();
    html_->SetLines({});
    images_->Clear();
}

void ConversationView::ClearChat() {
    lines_.Clear();
    // The background comes back to the color ApplyTheme last set. The list then restarts with one
    // empty line.
    QPalette p = html_->palette();
    p.setColor(QPalette::Base, ToQColor(background_));
    html_->setPalette(p);
    lines_.Append(std::string());
    Reload();
}

void ConversationView::SelectAll() { html_->SelectAll(); }

void ConversationView::CopySelection() {
    QString text = html_->SelectedText();
    // A selection ending in a line break loses that last break. Reload rebuilds the view, which
    // drops the selection.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    if (!text.isEmpty()) {
        QApplication::clipboard()->setText(text);
        Reload();
    }
    // Copied is emitted even when nothing was selected.
    emit Copied();
}

bool ConversationView::CopySelectionToClipboard() {
    // Unlike CopySelection, the text is neither trimmed nor reloaded, so the selection stays.
    if (!html_->HasSelection()) return false;
    QApplication::clipboard()->setText(html_->SelectedText());
    return true;
}

int ConversationView::Charset() const { return codePage_->Number(); }

void ConversationView::SetCharset(int number) { codePage_->Choose(number); }

void ConversationView::LoadCharset() { codePage_->Load(); }

QString ConversationView::Decode(std::string_view bytes) const { return codePage_->Decode(bytes); }

const SmileySource& ConversationView::Smileys() const {
    // The mutable optional is filled on the first call, so later calls cost nothing until Reset.
    if (smileys_) return *smileys_;
    SmileySource& source = smileys_.emplace();
    source.programDir = options_.programDir.toStdString();
    source.webHost = options_.webHost;
    // Smileys 1 to 16 are checked, and entry n-1 records whether smiley n's file exists.
    for (int n = 1; n <= 16; ++n)
        source.local[static_cast<std::size_t>(n - 1)] =
            QFileInfo(SmileyPicture(options_.programDir, n)).isFile();
    return source;
}

bool ConversationView::OpenLink(const std::string& target) const {
    // Message HTML comes from other users: only web and mail links leave the program.
    if (!IsOpenableLink(target)) return false;
    // The bytes are decoded in the view's code page before they become a URL.
    QDesktopServices::openUrl(QUrl(Decode(target)));
    return true;
}

void ConversationView::onAnchorClicked(const QUrl& url) {
    // The view hands links over percent-encoded; offers carry the peer's bytes as written.
    emit LinkActivated(codePage_->Encode(QUrl::fromPercentEncoding(url.toEncoded())));
}

bool ConversationView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == html_->viewport() && event->type() == QEvent::MouseButtonPress) emit Pressed();
    // The press is only observed, never consumed, so selection and link clicks still happen.
    return QWidget::eventFilter(watched, event);
}

void ConversationView::ApplyTheme(const Theme& theme, const QString& fontName) {
    // The color is kept so that ClearChat can put it back.
    background_ = theme.editsColor;
    QPalette p = html_->palette();
    p.setColor(QPalette::Base, ToQColor(theme.editsColor));
    html_->setPalette(p);
    if (fontName.isEmpty()) return;
    QFont f = html_->font();
    f.setFamily(fontName);
    html_->setFont(f);
}

}  // namespace tarnix
