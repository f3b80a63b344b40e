// SPDX-License-Identifier: MIT
#include "messages/HtmlView.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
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

void HtmlView::InsertLine(QTextCursor& cursor, const QString& html, bool first) {
    QTextDocument* doc = document();
    const int before = first ? 0 : doc->blockCount();
    if (first) {
        cursor.setBlockFormat(LineFormat());
    } else {
        cursor.insertBlock(LineFormat(), QTextCharFormat());
    }
    // Markup a peer leaves open ends with its block, as it would end with its line.
    const QString line = WithoutTrailingBreak(html);
    if (line.contains(QLatin1String("<img"), Qt::CaseInsensitive))
        cursor.insertFragment(LineFragment(line));
    else
        cursor.insertHtml(line);
    cursor.setBlockFormat(LineFormat());
    // A line with paragraphs or lists of its own takes several blocks.
    lineBlocks_.push_back(std::max(1, doc->blockCount() - before));
}

QTextDocumentFragment HtmlView::LineFragment(const QString& html) {
    scratch_.clear();
    scratch_.setDefaultStyleSheet(document()->defaultStyleSheet());
    scratch_.setDefaultFont(document()->defaultFont());
    QTextCursor cursor(&scratch_);
    cursor.insertHtml(html);
    // The HTML reader gives every picture a frame of its own. A frame added or removed
    // anywhere makes the document walk all of its text to rebuild its frame tree, so with a
    // picture on each line every append and every dropped line cost as much as the whole
    // view. A picture in the text flow shows the same without its frame; floating ones
    // keep theirs.
    QList<QPair<int, QTextImageFormat>> pictures;
    for (QTextBlock block = scratch_.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            QTextCharFormat format = piece.charFormat();
            if (!format.isImageFormat() || format.objectIndex() < 0) continue;
            const auto* frame = qobject_cast<QTextFrame*>(scratch_.objectForFormat(format));
            if (frame && frame->frameFormat().position() != QTextFrameFormat::InFlow) continue;
            format.setObjectIndex(-1);
            // One picture per object character, also where several share a format.
            for (int i = 0; i < piece.length(); ++i)
                pictures.append({piece.position() + i, format.toImageFormat()});
        }
    }
    // The format of an object character cannot be changed in place: put a new one there.
    for (const auto& [position, format] : pictures) {
        QTextCursor picture(&scratch_);
        picture.setPosition(position);
        picture.setPosition(position + 1, QTextCursor::KeepAnchor);
        picture.removeSelectedText();
        picture.insertImage(format);
    }
    cursor.select(QTextCursor::Document);
    return QTextDocumentFragment(cursor);
}

void HtmlView::AppendLine(const QString& html) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    InsertLine(cursor, html, lineBlocks_.empty());
    cursor.endEditBlock();
    ScrollToEnd();
}

void HtmlView::RemoveFirstLines(int count) {
    count = std::min(count, LineCount());
    if (count <= 0) return;
    QTextDocument* doc = document();
    int blocks = 0;
    for (int i = 0; i < count; ++i) {
        blocks += lineBlocks_.front();
        lineBlocks_.pop_front();
    }
    const QTextBlock next = doc->findBlockByNumber(blocks);
    if (lineBlocks_.empty() || !next.isValid()) {
        doc->clear();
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
    doc->clear();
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
    // Style sheets (<link>, @import) and anything else would be read from local paths as a
    // peer names them: a device grows memory without bound, a pipe hangs the program. The
    // answer is empty, not null: on a null one the document reads the file itself.
    if (type != QTextDocument::ImageResource) return QByteArray();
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
