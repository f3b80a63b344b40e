// SPDX-License-Identifier: MIT
// The conversation view of the message, room and history windows: HTML lines stacked under
// each other. Each line keeps its HTML, its text and its height at the current width; only
// the lines near the screen (and the ends of the selection) also keep a laid-out document,
// made again when a line comes back into reach. So a line added lays out only itself, the
// oldest dropped costs no more in a full view than in a short one, and scrolling to the end
// moves the pixels already on screen, so only the new line is painted. A new width lays out
// again only the lines whose height can change. Image requests of the HTML go to a handler
// (the picture queue), which may answer at once or later through SetImage. Lines come from
// other users, so the view loads nothing but those pictures: no style sheet, no local file.
// UI thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QUrl>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace tarnix {

class HtmlView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Answers an image request (src as written in the HTML; the view has no base folder, so
    // a plain name such as "x.gif" arrives as it is): an image now, or a null image when the
    // answer comes later through SetImage, or never.
    using ImageHandler = std::function<QImage(const QString& src)>;

    explicit HtmlView(QWidget* parent = nullptr);
    ~HtmlView() override;

    void SetImageHandler(ImageHandler handler) { imageHandler_ = std::move(handler); }

    // Appends one line and scrolls to the end.
    void AppendLine(const QString& html);
    // Drops the oldest count lines; what is on screen stays where it is.
    void RemoveFirstLines(int count);
    // Replaces the whole content by lines, oldest first, and scrolls to the end.
    void SetLines(const QStringList& lines);
    int LineCount() const { return static_cast<int>(lines_.size()); }
    void ScrollToEnd();

    // A late answer to an image request: the lines using src are laid out again.
    void SetImage(const QString& src, const QImage& image);
    // The picture shown for src: the handler's answer (asked once), or a blank place while
    // there is none.
    QImage Picture(const QString& src);

    // What the view shows. Line i counts from the oldest line held. The document is made on
    // demand for a line out of reach and stays valid until the view next changes.
    const QTextDocument* LineDocument(int i) const;
    QString LineText(int i) const;
    // All lines as plain text, one per line break.
    QString PlainText() const;
    // Where line i lies, in pixels from the top of the content (not of the screen).
    int LineTop(int i) const;
    int LineHeight(int i) const;
    int ContentHeight() const;
    // The line under a point of the viewport, or -1.
    int LineAt(int viewportY) const;
    // How many lines hold a laid-out document now: those near the screen and the ends of
    // the selection, whatever the number of lines.
    int DocumentCount() const { return static_cast<int>(withDoc_.size()); }

    // The selection, made with the mouse or SelectAll, across lines.
    bool HasSelection() const;
    // The selected text, lines (and paragraphs within a line) separated by '\n'.
    QString SelectedText() const;
    void SelectAll();
    void ClearSelection();

signals:
    // A click on a link, target as written in the HTML.
    void anchorClicked(const QUrl& link);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // One line's own document: its resources come from the view only.
    class LineDoc final : public QTextDocument {
    public:
        explicit LineDoc(HtmlView& view) : view_(view) {}
        // Sources this line asked for, so a late picture relayouts only its lines.
        QSet<QString> pictures;

    protected:
        QVariant loadResource(int type, const QUrl& name) override;

    private:
        HtmlView& view_;
    };
    struct Line {
        QString html;
        // The document's text: positions in the line are indices into it.
        QString raw;
        // Sources this line asks for, so a late picture relayouts only its lines.
        QStringList pictures;
        // Laid out at the current width; only while the line is near the screen or selected.
        mutable std::unique_ptr<LineDoc> doc;
        std::int64_t top = 0;  // in the view's running coordinates, see base_
        int height = 0;
        // The width the line takes with no wrapped row, when its height cannot change at
        // any width above it; -1 when a new width must lay it out again.
        int unwrapped = -1;
    };
    // A place in the text: a line counted since the view was filled (stays valid while
    // older lines go), and a character position in it.
    struct Spot {
        std::int64_t line = 0;
        int pos = 0;
        auto operator<=>(const Spot&) const = default;
    };

    std::unique_ptr<LineDoc> MakeDoc(const QString& html);
    void Recycle(std::unique_ptr<LineDoc> doc);
    void Fill(LineDoc& doc, const QString& html) const;
    // Takes height, text and pictures from doc, laid out at the current width.
    static void Measure(Line& line, LineDoc& doc);
    // Measures a line without a document of its own, in the scratch document.
    void MeasureAside(Line& line);
    // The line's document, made when it has none.
    LineDoc& Doc(int i) const;
    // Drops the documents of lines out of reach of the screen and of the selection.
    void Trim();
    bool NearScreen(int i) const;
    void Push(const QString& html, bool withDoc);
    void Clear();
    // Lays the lines out at the current width; allLines after a font change, otherwise
    // lines whose height cannot change keep it.
    void RelayoutAll(bool allLines);
    // Moves every line after i when line i's height changed.
    void Restack(int from);
    int TextWidth() const;
    std::int64_t Origin() const;
    // Sets the scroll bar for the content and shows it from top (running coordinates) on.
    void UpdateScroll(std::int64_t top);
    void MoveTo(std::int64_t top);
    bool AtEnd() const;
    int IndexAt(std::int64_t y) const;
    Spot SpotAt(const QPoint& viewportPoint) const;
    QString AnchorAt(const QPoint& viewportPoint) const;
    void SetCursorSpot(const Spot& spot);
    void UpdateLines(std::int64_t fromLine, std::int64_t toLine);
    QPixmap PicturePixmap(const QString& src);

    ImageHandler imageHandler_;
    // Answers already given, so a relayout does not ask the handler again.
    QHash<QString, QImage> images_;
    QHash<QString, QPixmap> pixmaps_;
    QSet<QString> unanswered_;

    std::deque<Line> lines_;
    // Numbers (as Spot::line) of the lines holding a document; a few screens' worth.
    mutable std::vector<std::int64_t> withDoc_;
    std::unique_ptr<LineDoc> scratch_;
    std::vector<std::unique_ptr<LineDoc>> spares_;
    std::int64_t firstLine_ = 0;  // number of lines_.front(), counted since the view began
    // Lines sit one under the other in running coordinates that never move while lines come
    // and go: base_ is the top of the oldest line held, end_ the bottom of the newest.
    std::int64_t base_ = 0;
    std::int64_t end_ = 0;
    std::int64_t shownTop_ = 0;  // the running coordinate at the top of the viewport
    int layoutWidth_ = -1;
    bool syncing_ = false;

    Spot anchor_;
    Spot cursor_;
    bool selecting_ = false;
    QString pressedLink_;
};

}  // namespace tarnix
