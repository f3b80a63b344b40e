// SPDX-License-Identifier: MIT
#include "messages/HtmlView.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace tarnix {
namespace {

// Cap on remembered image answers; older views rarely show more distinct pictures.
constexpr int MaxRememberedImages = 512;

// Every conversation line ends with "<br> ": in one block per line the block end already
// breaks the line, and the extra break would show as an empty line.
QString WithoutTrailingBreak(QString html) {
    int end = html.size();
    while (end > 0 && html.at(end - 1) == QLatin1Char(' ')) --end;
    if (end >= 4 && html.mid(end - 4, 4).compare(QLatin1String("<br>"), Qt::CaseInsensitive) == 0)
        html.truncate(end - 4);
    return html;
}

QTextBlockFormat LineFormat() {
    QTextBlockFormat format;
    format.setTopMargin(0);
    format.setBottomMargin(0);
    return format;
}

}  // namespace

HtmlView::HtmlView(QWidget* parent) : QTextBrowser(parent) {
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = this->font();
    font.setPointSize(10);
    setFont(font);
    document()->setDefaultStyleSheet(QStringLiteral("pre { font-family: 'Courier New'; }"));
}

void HtmlView::SetBaseFolder(const QString& folder) {
    document()->setBaseUrl(QUrl::fromLocalFile(folder));
}

void HtmlView::InsertLine(QTextCursor& cursor, const QString& html, bool first) {
    QTextDocument* doc = document();
    const int before = first ? 0 : doc->blockCount();
    if (first) {
        cursor.setBlockFormat(LineFormat());
    } else {
        cursor.insertBlock(LineFormat(), QTextCharFormat());
    }
    // Markup a peer leaves open ends with its block, as it would end with its line.
    cursor.insertHtml(WithoutTrailingBreak(html));
    cursor.setBlockFormat(LineFormat());
    // A line with paragraphs or lists of its own takes several blocks.
    lineBlocks_.push_back(std::max(1, doc->blockCount() - before));
}

void HtmlView::AppendLine(const QString& html) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    InsertLine(cursor, html, lineBlocks_.empty());
    cursor.endEditBlock();
    ScrollToEnd();
}

void HtmlView::RemoveFirstLine() {
    if (lineBlocks_.empty()) return;
    QTextDocument* doc = document();
    const int blocks = lineBlocks_.front();
    lineBlocks_.pop_front();
    const QTextBlock next = doc->findBlockByNumber(blocks);
    if (lineBlocks_.empty() || !next.isValid()) {
        const QUrl base = doc->baseUrl();
        doc->clear();
        doc->setBaseUrl(base);
        lineBlocks_.clear();
        return;
    }
    QTextCursor cursor(doc);
    cursor.setPosition(0);
    cursor.setPosition(next.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void HtmlView::SetLines(const QStringList& lines) {
    QTextDocument* doc = document();
    const QUrl base = doc->baseUrl();
    doc->clear();
    doc->setBaseUrl(base);
    lineBlocks_.clear();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (const QString& line : lines) InsertLine(cursor, line, lineBlocks_.empty());
    cursor.endEditBlock();
    ScrollToEnd();
}

void HtmlView::ScrollToEnd() {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void HtmlView::SetImage(const QString& src, const QImage& image) {
    if (image.isNull()) return;
    if (images_.size() >= MaxRememberedImages) images_.clear();
    images_.insert(src, image);
    unanswered_.remove(src);
    QTextDocument* doc = document();
    doc->addResource(QTextDocument::ImageResource, QUrl(src), image);
    // The picture's size changes the lines that use it: lay the text out again.
    doc->markContentsDirty(0, doc->characterCount());
    ScrollToEnd();
}

QVariant HtmlView::loadResource(int type, const QUrl& name) {
    if (type != QTextDocument::ImageResource) return QTextBrowser::loadResource(type, name);
    const QString src = name.toString();
    QImage image = images_.value(src);
    if (image.isNull() && !unanswered_.contains(src)) {
        image = imageHandler_ ? imageHandler_(src) : QImage();
        if (!image.isNull()) {
            if (images_.size() >= MaxRememberedImages) images_.clear();
            images_.insert(src, image);
        } else {
            if (unanswered_.size() >= MaxRememberedImages) unanswered_.clear();
            unanswered_.insert(src);
        }
    }
    // A picture still on its way (or never coming) keeps a blank place until SetImage.
    static const QImage blank = [] {
        QImage b(16, 16, QImage::Format_ARGB32_Premultiplied);
        b.fill(Qt::transparent);
        return b;
    }();
    if (image.isNull()) image = blank;
    // Kept in the document, so a layout does not come back here for every picture of every
    // line on each change; that would make a long conversation slow.
    document()->addResource(QTextDocument::ImageResource, name, image);
    return image;
}

}  // namespace tarnix
