// SPDX-License-Identifier: MIT
#include "messages/HtmlView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnix {
namespace {

// Cap on remembered image answers; older views rarely show more distinct pictures.
constexpr int MaxRememberedImages = 512;
// Room around the lines, as a text document leaves around its text.
constexpr int Padding = 4;
// Further down than any content: scrolls to the end.
constexpr std::int64_t End = std::numeric_limits<std::int64_t>::max() / 4;
// Lines within this many screens above or below the screen keep their documents, so
// scrolling a little makes none again.
constexpr int ReachPages = 2;
// Documents of lines gone out of reach kept for lines coming in.
constexpr std::size_t MaxSpareDocuments = 4;

const QString& LineStyleSheet() {
    // Built once and set on every line document, so pre text in a line uses Courier New.
    static const QString sheet = QStringLiteral("pre { font-family: 'Courier New'; }");
    return sheet;
}

// Every conversation line ends with "<br> ": the line's own document already ends the line,
// and the extra break would show as an empty line.
QString WithoutTrailingBreak(QString html) {
    // Trailing spaces are skipped before looking for a final "<br>", matched in any case. For
    // example, "hi<BR>  " becomes "hi". Without a final break the html comes back unchanged,
    // spaces included.
    int end = html.size();
    while (end > 0 && html.at(end - 1) == QLatin1Char(' ')) --end;
    if (end >= 4 && html.mid(end - 4, 4).compare(QLatin1String("<br>"), Qt::CaseInsensitive) == 0)
        html.truncate(end - 4);
    return html;
}

QTextBlockFormat LineFormat() {
    QTextBlockFormat format;
    // Zero margins let line documents stack without gaps between them.
    format.setTopMargin(0);
    format.setBottomMargin(0);
    return format;
}

// The width a document takes with none of its rows wrapped, or -1 when its height may
// change with the width: a row wrapped, or a table or floating picture sizes itself to it.
int UnwrappedWidth(const QTextDocument& doc) {
    // A table or other child frame sizes itself to the width, so no fixed width is given.
    if (!doc.rootFrame()->childFrames().isEmpty()) return -1;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QString text = block.text();
        // Every row but the last must end in a LineSeparator, that is a forced break. A row ending
        // anywhere else was wrapped by the width.
        for (int i = 0; i + 1 < layout->lineCount(); ++i) {
            const QTextLine row = layout->lineAt(i);
            const int last = row.textStart() + row.textLength() - 1;
            if (last < 0 || last >= text.size() || text.at(last) != QChar::LineSeparator) return -1;
        }
    }
    return static_cast<int>(std::ceil(doc.idealWidth()));
}

// What QTextDocument::toPlainText makes of a document's text.
QString PlainFromRaw(QString text) {
    // Each character is replaced by exactly one character, so positions in raw text and plain text
    // stay the same.
    for (QChar& c : text) {
        switch (c.unicode()) {
            case 0xfdd0:  // a frame's start and end
            case 0xfdd1:
            case QChar::ParagraphSeparator:
            case QChar::LineSeparator:
                c = QLatin1Char('\n');
                break;
            case QChar::Nbsp:
                c = QLatin1Char(' ');
                break;
            default:
                break;
        }
    }
    return text;
}

const QImage& BlankPicture() {
    // Built once as a 16 by 16 transparent image, shared by every picture not yet answered.
    static const QImage blank = [] {
        QImage b(16, 16, QImage::Format_ARGB32_Premultiplied);
        b.fill(Qt::transparent);
        return b;
    }();
    return blank;
}

}  // namespace

QVariant HtmlView::LineDoc::loadResource(int type, const QUrl& name) {
    // Style sheets (<link>, @import) and anything else would be read from local paths as a
    // peer names them: a device grows memory without bound, a pipe hangs the program. The
    // answer is empty, not null: on a null one the document reads the file itself.
    if (type != QTextDocument::ImageResource) return QByteArray();
    const QString src = name.toString();
    // The source is recorded so that SetImage can find the lines that show this picture.
    pictures.insert(src);
    return view_.PicturePixmap(src);
}

HtmlView::HtmlView(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With horizontal scrolling off, lines wrap to the viewport width instead.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    QFont font = this->font();
    font.setPointSize(10);
    setFont(font);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    // Line tops are in content coordinates. Origin lies Padding above the first kept line, so an
    // empty view starts there.
    shownTop_ = Origin();
    scratch_ = std::make_unique<LineDoc>(*this);
    // The scratch document measures lines that keep no document of their own.
    scratch_->setUndoRedoEnabled(false);
}

HtmlView::~HtmlView() = default;

// The scroll bar's value is shownTop_ minus Origin(). For example, with base_ 5000 after old lines
// were dropped, Origin is 4996 and value 0 means shownTop_ 4996.
std::int64_t HtmlView::Origin() const { return base_ - Padding; }

int HtmlView::TextWidth() const { return std::max(1, viewport()->width() - 2 * Padding); }

// The content height is the stacked line heights plus Padding above and below.
int HtmlView::ContentHeight() const { return static_cast<int>(end_ - base_) + 2 * Padding; }

void HtmlView::Fill(LineDoc& doc, const QString& html) const {
    doc.pictures.clear();
    doc.setDocumentMargin(0);
    // The font and width are read fresh on each fill, so a reused or scratch document follows the
    // view's current state.
    doc.setDefaultFont(font());
    doc.setDefaultStyleSheet(LineStyleSheet());
    doc.setTextWidth(layoutWidth_);
    // One edit: the line is laid out once, when it is complete.
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    cursor.setBlockFormat(LineFormat());
    // Markup a peer leaves open ends with its line.
    cursor.insertHtml(html);
    // Run again after the insert, this covers the block the cursor ends in, which inserted HTML
    // may have given margins.
    cursor.setBlockFormat(LineFormat());
    cursor.endEditBlock();
}

std::unique_ptr<HtmlView::LineDoc> HtmlView::MakeDoc(const QString& html) {
    std::unique_ptr<LineDoc> doc;
    // A spare document is emptied by clear() before it is filled again.
    if (spares_.empty()) {
        doc = std::make_unique<LineDoc>(*this);
        doc->setUndoRedoEnabled(false);
    } else {
        doc = std::move(spares_.back());
        spares_.pop_back();
        doc->clear();
    }
    Fill(*doc, html);
    return doc;
}

void HtmlView::Recycle(std::unique_ptr<LineDoc> doc) {
    // A line going out of reach hands its document to the next line coming in.
    if (doc && spares_.size() < MaxSpareDocuments) spares_.push_back(std::move(doc));
}

void HtmlView::Measure(Line& line, LineDoc& doc) {
    // The height is rounded up so stacked integer tops never overlap. raw keeps the text for
    // selection and copying without the document.
    line.height = static_cast<int>(std::ceil(doc.size().height()));
    line.unwrapped = UnwrappedWidth(doc);
    line.raw = doc.toRawText();
    line.pictures = QStringList(doc.pictures.begin(), doc.pictures.end());
}

void HtmlView::MeasureAside(Line& line) {
    // The scratch document is reused for each aside measurement, so the line keeps no document.
    scratch_->clear();
    Fill(*scratch_, line.html);
    Measure(line, *scratch_);
}

HtmlView::LineDoc& HtmlView::Doc(int i) const {
    const Line& line = lines_[static_cast<std::size_t>(i)];
    if (!line.doc) {
        // Filling a cache: the line itself does not change.
        auto* self = const_cast<HtmlView*>(this);
        line.doc = self->MakeDoc(line.html);
        // withDoc_ holds absolute line numbers, firstLine_ plus the index, which stay valid as
        // first lines are dropped.
        withDoc_.push_back(firstLine_ + i);
        const int height = static_cast<int>(std::ceil(line.doc->size().height()));
        if (height != line.height) {
            // A picture answered since the line was measured: it takes its new place.
            self->lines_[static_cast<std::size_t>(i)].height = height;
            self->Restack(i);
            // The scroll range is updated later from the event loop, not inside this const lookup
            // that paintEvent calls.
            QMetaObject::invokeMethod(
                self, [self] { self->UpdateScroll(self->shownTop_); }, Qt::QueuedConnection);
            viewport()->update();
        }
    }
    return *line.doc;
}

bool HtmlView::NearScreen(int i) const {
    const Line& line = lines_[static_cast<std::size_t>(i)];
    const std::int64_t reach =
        static_cast<std::int64_t>(ReachPages) * std::max(viewport()->height(), 100);
    return line.top + line.height > shownTop_ - reach &&
           line.top < shownTop_ + viewport()->height() + reach;
}

void HtmlView::Trim() {
    // Entries for lines holding the selection's two ends, or lying near the screen, stay. Every
    // other entry hands its document to Recycle.
    std::erase_if(withDoc_, [this](std::int64_t n) {
        const std::int64_t i = n - firstLine_;
        // A line dropped took its document with it.
        if (i < 0 || i >= LineCount()) return true;
        if (n == anchor_.line || n == cursor_.line || NearScreen(static_cast<int>(i))) return false;
        Recycle(std::move(lines_[static_cast<std::size_t>(i)].doc));
        return true;
    });
}

void HtmlView::Push(const QString& html, bool withDoc) {
    // After a width change, the lines already held are relaid first, so the new line is measured
    // at the same width as the others.
    if (TextWidth() != layoutWidth_) RelayoutAll(false);
    Line line;
    line.html = WithoutTrailingBreak(html);
    if (withDoc) {
        line.doc = MakeDoc(line.html);
        Measure(line, *line.doc);
        // The index this line is about to take, as an absolute number.
        withDoc_.push_back(firstLine_ + LineCount());
    } else {
        MeasureAside(line);
    }
    // New lines stack below the current end.
    line.top = end_;
    end_ += line.height;
    lines_.push_back(std::move(line));
}

void HtmlView::AppendLine(const QString& html) {
    // A line that comes in while the end is on screen is painted at once.
    Push(html, AtEnd() || lines_.empty());
    ScrollToEnd();
    // Scrolling moved the lines already painted; only the new one is drawn.
    const Line& line = lines_.back();
    const std::int64_t y = line.top - shownTop_;
    // The rectangle is repainted only when the new line overlaps the viewport.
    if (y < viewport()->height() && y + line.height > 0)
        viewport()->update(QRect(0, static_cast<int>(y), viewport()->width(), line.height));
}

void HtmlView::RemoveFirstLines(int count) {
    count = std::min(count, LineCount());
    if (count <= 0) return;
    // Dropping every line goes through Clear, which keeps the absolute numbering moving forward.
    if (count == LineCount()) {
        Clear();
        UpdateScroll(End);
        return;
    }
    lines_.erase(lines_.begin(), lines_.begin() + count);
    // Tops are not renumbered, only base_ moves. The lines on screen therefore keep their
    // positions while the scroll range shrinks above them.
    firstLine_ += count;
    base_ = lines_.front().top;
    UpdateScroll(shownTop_);
}

void HtmlView::Clear() {
    // firstLine_ moves past the cleared lines rather than back to zero, so numbers from before
    // never match new lines.
    firstLine_ += static_cast<std::int64_t>(lines_.size());
    lines_.clear();
    withDoc_.clear();
    base_ = end_ = 0;
    shownTop_ = Origin();
    anchor_ = cursor_ = Spot{firstLine_, 0};
    selecting_ = false;
    viewport()->update();
}

void HtmlView::SetLines(const QStringList& lines) {
    Clear();
    // The lines on screen make their documents when painted.
    for (const QString& line : lines) Push(line, false);
    ScrollToEnd();
    viewport()->update();
}

void HtmlView::ScrollToEnd() { UpdateScroll(End); }

bool HtmlView::AtEnd() const {
    // Also true when there is nothing to scroll, because the maximum is then 0.
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void HtmlView::UpdateScroll(std::int64_t top) {
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    const int maximum = std::max(0, ContentHeight() - page);
    // setRange and setValue may call scrollContentsBy. syncing_ keeps those calls from moving, and
    // MoveTo runs once with the clamped value.
    syncing_ = true;
    bar->setRange(0, maximum);
    bar->setPageStep(std::max(1, page));
    bar->setSingleStep(std::max(1, fontMetrics().height()));
    // The top is clamped into the scroll range, so End lands on the maximum. For example, a
    // content height of 1200 with a 400 page gives a maximum of 800.
    bar->setValue(static_cast<int>(std::clamp<std::int64_t>(top - Origin(), 0, maximum)));
    syncing_ = false;
    MoveTo(Origin() + bar->value());
}

void HtmlView::scrollContentsBy(int, int) {
    // This runs when the user moves the scroll bar.
    if (!syncing_) MoveTo(Origin() + verticalScrollBar()->value());
}

void HtmlView::MoveTo(std::int64_t top) {
    // delta is positive when the view moves toward earlier lines, and the viewport contents then
    // scroll down.
    const std::int64_t delta = shownTop_ - top;
    shownTop_ = top;
    // Documents are trimmed on every call, even one that does not move.
    Trim();
    if (delta == 0) return;
    // What is on screen moves; only the strip it uncovers is painted.
    if (std::abs(delta) < viewport()->height() && viewport()->isVisible())
        viewport()->scroll(0, static_cast<int>(delta));
    else
        viewport()->update();
}

void HtmlView::RelayoutAll(bool allLines) {
    layoutWidth_ = TextWidth();
    for (Line& line : lines_) {
        if (line.doc) {
            line.doc->setDefaultFont(font());
            line.doc->setTextWidth(layoutWidth_);
            Measure(line, *line.doc);
        } else if (allLines || line.unwrapped < 0 || line.unwrapped + 1 >= layoutWidth_) {
            MeasureAside(line);
        }
    }
    Restack(0);
}

void HtmlView::Restack(int from) {
    if (from >= LineCount()) return;
    // Restacking starts at the bottom of the line before from, or at base_ for the first line.
    std::int64_t top = from == 0 ? base_ : lines_[from - 1].top + lines_[from - 1].height;
    for (auto it = lines_.begin() + from; it != lines_.end(); ++it) {
        it->top = top;
        top += it->height;
    }
    end_ = top;
}

void HtmlView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // AtEnd is read before relayout changes the range.
    const bool atEnd = AtEnd();
    std::int64_t top = shownTop_;
    if (TextWidth() != layoutWidth_) {
        // The first line on screen stays first.
        const int first = IndexAt(shownTop_);
        // The offset into the first visible line is kept, clamped to that line's new height, so
        // the same text stays at the top.
        const std::int64_t into = first >= 0 ? shownTop_ - lines_[first].top : 0;
        RelayoutAll(false);
        if (first >= 0)
            top = lines_[first].top + std::min<std::int64_t>(into, lines_[first].height);
        viewport()->update();
    }
    UpdateScroll(atEnd ? End : top);
}

void HtmlView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        const bool atEnd = AtEnd();
        // A new font changes every line's size, including lines that keep no document.
        RelayoutAll(true);
        UpdateScroll(atEnd ? End : shownTop_);
        viewport()->update();
    } else if (event->type() == QEvent::PaletteChange) {
        viewport()->update();
    }
}

QPixmap HtmlView::PicturePixmap(const QString& src) {
    auto it = pixmaps_.constFind(src);
    // At 512 entries the whole cache is emptied at once rather than one entry at a time.
    if (it != pixmaps_.constEnd()) return *it;
    const QPixmap pixmap = QPixmap::fromImage(Picture(src));
    if (pixmaps_.size() >= MaxRememberedImages) pixmaps_.clear();
    pixmaps_.insert(src, pixmap);
    return pixmap;
}

QImage HtmlView::Picture(const QString& src) {
    QImage image = images_.value(src);
    // A source the handler answered with a null image is remembered and not asked again until
    // SetImage delivers it.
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
    return image.isNull() ? BlankPicture() : image;
}

void HtmlView::SetImage(const QString& src, const QImage& image) {
    // A null image leaves the source in unanswered_.
    if (image.isNull()) return;
    if (images_.size() >= MaxRememberedImages) images_.clear();
    images_.insert(src, image);
    // The old pixmap for this source is dropped so that documents loading it again get the new
    // one.
    pixmaps_.remove(src);
    unanswered_.remove(src);
    const bool atEnd = AtEnd();
    int moved = -1;
    for (int i = 0; i < LineCount(); ++i) {
        Line& line = lines_[i];
        if (!line.pictures.contains(src)) continue;
        const int before = line.height;
        if (line.doc) {
            // The whole document is marked for layout again before it is measured with the
            // picture.
            line.doc->markContentsDirty(0, line.doc->characterCount());
            Measure(line, *line.doc);
        } else {
            MeasureAside(line);
        }
        // Only the first line whose height changed is noted, because restacking from it moves
        // every line below.
        if (line.height != before && moved < 0) moved = i;
    }
    if (moved >= 0) Restack(moved);
    UpdateScroll(atEnd ? End : shownTop_);
    viewport()->update();
}

const QTextDocument* HtmlView::LineDocument(int i) const {
    // Asking for the document may create one for a line that has none.
    return i >= 0 && i < LineCount() ? &Doc(i) : nullptr;
}

QString HtmlView::LineText(int i) const {
    return i >= 0 && i < LineCount() ? PlainFromRaw(lines_[i].raw) : QString();
}

QString HtmlView::PlainText() const {
    QStringList text;
    text.reserve(LineCount());
    for (const Line& line : lines_) text << PlainFromRaw(line.raw);
    return text.join(QLatin1Char('\n'));
}

int HtmlView::LineTop(int i) const {
    return i >= 0 && i < LineCount() ? static_cast<int>(lines_[i].top - Origin()) : -1;
}

int HtmlView::LineHeight(int i) const { return i >= 0 && i < LineCount() ? lines_[i].height : 0; }

int HtmlView::IndexAt(std::int64_t y) const {
    if (lines_.empty()) return -1;
    const auto after = std::upper_bound(lines_.begin(), lines_.end(), y,
                                        [](std::int64_t v, const Line& l) { return v < l.top; });
    // upper_bound finds the first line whose top is below y, and the line before it holds y. For
    // example, with tops 0, 20 and 50, y=25 gives index 1. A y above every line clamps to 0.
    return std::max(0, static_cast<int>(after - lines_.begin()) - 1);
}

int HtmlView::LineAt(int viewportY) const {
    const std::int64_t y = shownTop_ + viewportY;
    // Unlike IndexAt, a point outside the lines gives -1.
    if (y < base_ || y >= end_) return -1;
    return IndexAt(y);
}

// ---- selection ---------------------------------------------------------------------------

HtmlView::Spot HtmlView::SpotAt(const QPoint& point) const {
    // Above the lines, the spot is the start of the first line. Below them, it is the end of the
    // last line.
    if (lines_.empty()) return {firstLine_, 0};
    const std::int64_t y = shownTop_ + point.y();
    if (y < base_) return {firstLine_, 0};
    const int last = LineCount() - 1;
    if (y >= end_) return {firstLine_ + last, static_cast<int>(lines_[last].raw.size())};
    const int i = IndexAt(y);
    const Line& line = lines_[i];
    // x loses the left padding and y becomes relative to the line's top, matching the document's
    // own coordinates.
    const QPointF inLine(point.x() - Padding, static_cast<qreal>(y - line.top));
    const int pos = Doc(i).documentLayout()->hitTest(inLine, Qt::FuzzyHit);
    return {firstLine_ + i, std::max(0, pos)};
}

QString HtmlView::AnchorAt(const QPoint& point) const {
    const int i = LineAt(point.y());
    if (i < 0) return {};
    const Line& line = lines_[i];
    const QPointF inLine(point.x() - Padding, static_cast<qreal>(shownTop_ + point.y() - line.top));
    return Doc(i).documentLayout()->anchorAt(inLine);
}

bool HtmlView::HasSelection() const {
    const Spot& lo = std::min(anchor_, cursor_);
    const Spot& hi = std::max(anchor_, cursor_);
    // Both ends among the dropped lines: nothing of it is left.
    return lo != hi && hi.line >= firstLine_ && !lines_.empty();
}

QString HtmlView::SelectedText() const {
    if (!HasSelection()) return {};
    Spot lo = std::min(anchor_, cursor_);
    const Spot hi = std::max(anchor_, cursor_);
    // When the start of the selection lies among dropped lines, it begins at the first kept line
    // instead.
    if (lo.line < firstLine_) lo = {firstLine_, 0};
    QStringList parts;
    for (std::int64_t n = lo.line; n <= hi.line; ++n) {
        const int i = static_cast<int>(n - firstLine_);
        const QString& raw = lines_[static_cast<std::size_t>(i)].raw;
        const int from = n == lo.line ? lo.pos : 0;
        const int to = n == hi.line ? hi.pos : static_cast<int>(raw.size());
        // A whole line is taken from raw text, whose separators are turned into breaks below.
        if (from == 0 && to == raw.size()) {
            // A whole line needs no document: its text is the selection.
            parts << raw;
            continue;
        }
        QTextCursor cursor(&Doc(i));
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        parts << cursor.selectedText();
    }
    QString text = parts.join(QLatin1Char('\n'));
    // Paragraphs within a line come out as separators; the clipboard wants line breaks.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void HtmlView::SelectAll() {
    if (lines_.empty()) return;
    anchor_ = {firstLine_, 0};
    cursor_ = {firstLine_ + LineCount() - 1, static_cast<int>(lines_.back().raw.size())};
    // The old ends of the selection may now lose their documents.
    Trim();
    viewport()->update();
}

void HtmlView::ClearSelection() {
    if (!HasSelection()) return;
    anchor_ = cursor_;
    viewport()->update();
}

void HtmlView::SetCursorSpot(const Spot& spot) {
    if (spot == cursor_) return;
    // Only the lines between the old and the new cursor are repainted.
    const std::int64_t from = std::min(spot.line, cursor_.line);
    const std::int64_t to = std::max(spot.line, cursor_.line);
    cursor_ = spot;
    UpdateLines(from, to);
}

void HtmlView::UpdateLines(std::int64_t fromLine, std::int64_t toLine) {
    // The range is clamped to the kept lines, and the rectangle below is clamped to the viewport.
    const int from = static_cast<int>(std::max<std::int64_t>(fromLine - firstLine_, 0));
    const int to = static_cast<int>(std::min<std::int64_t>(toLine - firstLine_, LineCount() - 1));
    if (from > to) return;
    const std::int64_t top = std::max<std::int64_t>(lines_[from].top - shownTop_, 0);
    const std::int64_t bottom = std::min<std::int64_t>(
        lines_[to].top + lines_[to].height - shownTop_, viewport()->height());
    if (bottom > top)
        viewport()->update(0, static_cast<int>(top), viewport()->width(),
                           static_cast<int>(bottom - top));
}

// ---- painting and input -------------------------------------------------------------------

void HtmlView::paintEvent(QPaintEvent* event) {
    if (lines_.empty()) return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    Spot lo = std::min(anchor_, cursor_);
    const Spot hi = std::max(anchor_, cursor_);
    if (lo.line < firstLine_) lo = {firstLine_, 0};
    const bool selection = HasSelection();
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));

    // Painting starts at the line under the clip's top and stops at the first line below its
    // bottom. Doc creates documents for the lines painted.
    for (int i = std::max(0, IndexAt(shownTop_ + area.top())); i < LineCount(); ++i) {
        const Line& line = lines_[i];
        const std::int64_t y = line.top - shownTop_;
        if (y > area.bottom()) break;
        LineDoc& doc = Doc(i);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        // The clip is moved into the line's coordinates, matching the painter's translation below.
        context.clip = QRectF(area.translated(-Padding, -static_cast<int>(y)));
        const std::int64_t n = firstLine_ + i;
        if (selection && n >= lo.line && n <= hi.line) {
            QAbstractTextDocumentLayout::Selection part;
            part.cursor = QTextCursor(&doc);
            part.cursor.setPosition(n == lo.line ? lo.pos : 0);
            part.cursor.setPosition(n == hi.line ? hi.pos : static_cast<int>(line.raw.size()),
                                    QTextCursor::KeepAnchor);
            part.format = selected;
            context.selections.append(part);
        }
        painter.save();
        painter.translate(Padding, static_cast<qreal>(y));
        painter.setClipRect(context.clip);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
    }
}

void HtmlView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // The link under the press is kept. Release opens it only if the pointer is still on it and no
    // selection was dragged.
    pressedLink_ = AnchorAt(at);
    const Spot spot = SpotAt(at);
    if (event->modifiers() & Qt::ShiftModifier) {
        SetCursorSpot(spot);
    } else {
        if (HasSelection()) viewport()->update();
        anchor_ = cursor_ = spot;
    }
    selecting_ = true;
    // The old ends of the selection may go out of reach.
    Trim();
}

void HtmlView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (!selecting_ || !(event->buttons() & Qt::LeftButton)) {
        // When not dragging, the pointer shows a hand over links and a text cursor elsewhere.
        viewport()->setCursor(AnchorAt(at).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
        return;
    }
    // Dragging past an edge scrolls that way.
    QScrollBar* bar = verticalScrollBar();
    // The scroll bar moves by how far the pointer is past the edge. Its scrollContentsBy call then
    // moves the view.
    if (at.y() < 0) bar->setValue(bar->value() + at.y());
    if (at.y() >= viewport()->height())
        bar->setValue(bar->value() + at.y() - viewport()->height() + 1);
    SetCursorSpot(SpotAt(at));
}

void HtmlView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    selecting_ = false;
    // The pressed link is cleared whatever the outcome.
    const QString link = std::exchange(pressedLink_, QString());
    if (!link.isEmpty() && !HasSelection() && AnchorAt(event->position().toPoint()) == link)
        emit anchorClicked(QUrl(link));
}

void HtmlView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const int i = LineAt(at.y());
    if (i < 0) return;
    QTextCursor word(&Doc(i));
    // The word around the clicked spot is selected within that one line.
    word.setPosition(SpotAt(at).pos);
    word.select(QTextCursor::WordUnderCursor);
    anchor_ = {firstLine_ + i, word.selectionStart()};
    cursor_ = {firstLine_ + i, word.selectionEnd()};
    selecting_ = false;
    Trim();
    UpdateLines(firstLine_ + i, firstLine_ + i);
}

void HtmlView::keyPressEvent(QKeyEvent* event) {
    // Copy and Select All are handled here and not passed on to the scroll area.
    if (event == QKeySequence::Copy) {
        if (HasSelection()) QApplication::clipboard()->setText(SelectedText());
        return;
    }
    if (event == QKeySequence::SelectAll) {
        SelectAll();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace tarnix
