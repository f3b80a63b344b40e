// SPDX-License-Identifier: MIT
// The conversation view of the message and room windows: a read-only QTextBrowser that
// shows one text block per conversation line. Appending a line lays out only that block.
// Dropping lines at the top moves every block below them, so owners drop old lines several
// at a time (RemoveFirstLines) rather than one per line added. Image requests of the HTML go
// to a handler (the picture queue), which may answer at once or later through SetImage.
// Lines come from other users, so the view loads nothing but those pictures: no style sheet,
// no local file. UI thread only.
#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <deque>
#include <functional>
#include <string_view>

namespace tarnix {

class HtmlView : public QTextBrowser {
    Q_OBJECT

public:
    // Answers an image request (src as written in the HTML; the view has no base folder, so
    // a plain name such as "x.gif" arrives as it is): an image now, or a null image when the
    // answer comes later through SetImage, or never.
    using ImageHandler = std::function<QImage(const QString& src)>;

    explicit HtmlView(QWidget* parent = nullptr);

    void SetImageHandler(ImageHandler handler) { imageHandler_ = std::move(handler); }

    // Appends one line as its own block and scrolls to the end.
    void AppendLine(const QString& html);
    // Drops the oldest count lines in one edit.
    void RemoveFirstLines(int count);
    // Replaces the whole content by lines, oldest first, and scrolls to the end.
    void SetLines(const QStringList& lines);
    int LineCount() const { return static_cast<int>(lineBlocks_.size()); }
    void ScrollToEnd();

    // A late answer to an image request: the picture appears wherever src is used.
    void SetImage(const QString& src, const QImage& image);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    // Where a line's HTML is parsed before it joins the view: it loads no resource at all.
    class Scratch final : public QTextDocument {
    protected:
        QVariant loadResource(int, const QUrl&) override { return {}; }
    };

    void InsertLine(QTextCursor& cursor, const QString& html, bool first);
    QTextDocumentFragment LineFragment(const QString& html);

    ImageHandler imageHandler_;
    Scratch scratch_;
    // Answers already given, so a relayout does not ask the handler again.
    QHash<QString, QImage> images_;
    QSet<QString> unanswered_;
    // Blocks each shown line takes, oldest first.
    std::deque<int> lineBlocks_;
};

}  // namespace tarnix
