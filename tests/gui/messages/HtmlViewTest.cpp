// SPDX-License-Identifier: MIT
// The conversation view on its own: selecting across lines with the mouse, link clicks, late
// pictures, what the screen shows while old lines go, a new width, lines far from the screen
// that keep no document, and HTML that names local files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

#include "messages/ConversationView.h"
#include "messages/HtmlView.h"

namespace tarnix::test {
namespace {

// The event's own button is always the left one, and buttons gives what is held after it. The
// event goes straight to the viewport with sendEvent, so the view has handled it before the call
// returns and no event loop is needed.
void Mouse(HtmlView& view, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

// Presses at from, drags to to and lets go there.
void Drag(HtmlView& view, QPoint from, QPoint to) {
    // The move to the midpoint means the view sees a move before the target, as a real drag would.
    // When from equals to, every event lands on one point, so the call is a plain click.
    Mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, to, Qt::LeftButton);
    // After the release no button is held, so the held buttons are NoButton while the event's
    // button stays left.
    Mouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The middle of line i as the viewport shows it, at x.
QPoint At(const HtmlView& view, int i, int x) {
    // LineTop is in content coordinates, so subtracting the scroll value puts it in viewport
    // coordinates. For example, top 40, scroll 30 and height 20 give y = 40 - 30 + 10 = 20.
    return {x, view.LineTop(i) - view.verticalScrollBar()->value() + view.LineHeight(i) / 2};
}

// What the window shows now, as painted (and moved) so far, not painted afresh.
QImage OnScreen(QWidget& window) { return window.screen()->grabWindow(window.winId()).toImage(); }

// The first line ends in a break and a space, yet its expected text is just "first line", so a
// trailing break adds nothing to a line's plain text.
TEST(HtmlViewTest, TheMouseSelectsAcrossLinesAndTheCopyIsPlainText) {
    HtmlView view;
    view.resize(400, 200);
    view.show();
    view.SetLines({QStringLiteral("<b>first</b> line<br> "), QStringLiteral("second <i>line</i>"),
                   QStringLiteral("<font size=\"5\" color=\"#FF0000\">third</font> line")});
    // The last pixel column of the viewport lies past the end of each line's text, so a drag there
    // reaches the line's end.
    const int right = view.viewport()->width() - 1;
    const struct {
        const char* name;
        QPoint from, to;
        QString selected;
    } drags[] = {
        {"two whole lines", At(view, 1, 0), At(view, 2, right),
         QStringLiteral("second line\nthird line")},
        {"upwards", At(view, 2, right), At(view, 1, 0), QStringLiteral("second line\nthird line")},
        {"to the start of the next", At(view, 0, 0), At(view, 1, 0),
         QStringLiteral("first line\n")},
        {"below the last line", At(view, 2, 0), QPoint(10, view.viewport()->height() - 1),
         QStringLiteral("third line")},
        {"a click", At(view, 1, 30), At(view, 1, 30), QString()},
    };
    // The drags run in turn on one view, so each new press must replace the last selection. The
    // click case expects an empty text and HasSelection false.
    for (const auto& drag : drags) {
        Drag(view, drag.from, drag.to);
        EXPECT_EQ(view.SelectedText(), drag.selected) << drag.name;
        EXPECT_EQ(view.HasSelection(), !drag.selected.isEmpty()) << drag.name;
    }

    view.SelectAll();
    EXPECT_EQ(view.SelectedText(), QStringLiteral("first line\nsecond line\nthird line"));
    // Select all must match PlainText: the lines joined by "\n", with bold, italic and font
    // dropped.
    EXPECT_EQ(view.SelectedText(), view.PlainText());
    // The copy key goes to the view itself, and the clipboard must then hold the plain text, not
    // HTML.
    QTest::keySequence(&view, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), view.PlainText());

    // The oldest line goes: the selection keeps what is left of it.
    view.RemoveFirstLines(1);
    // One line is gone and two are left, so removing two more leaves no lines and hence no
    // selection.
    EXPECT_EQ(view.SelectedText(), QStringLiteral("second line\nthird line"));
    view.RemoveFirstLines(2);
    EXPECT_FALSE(view.HasSelection());
}

// Both paths point into an empty temporary directory, which is deleted when the test ends.
TEST(HtmlViewTest, TheOwnersCopyTakesTheViewsSelection) {
    QTemporaryDir dir;
    ConversationView::Options options;
    options.programDir = dir.path() + QLatin1Char('/');
    options.codePageFile = dir.path() + QStringLiteral("/ChatCharset.dat");
    ConversationView view(options);
    view.resize(400, 200);
    view.show();
    // With no lines and nothing selected, the copy reports false.
    EXPECT_FALSE(view.CopySelectionToClipboard());
    view.AddLine("<b>bob:</b> one<br> ");
    view.AddLine("<p>two</p><p>paragraphs</p>");
    view.SelectAll();
    ASSERT_TRUE(view.CopySelectionToClipboard());
    // The two paragraphs of the second line come out as two lines, and the first line's trailing
    // break is dropped.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("bob: one\ntwo\nparagraphs"));
}

TEST(HtmlViewTest, AClickOnALinkHandsItOverADragOnlySelects) {
    HtmlView view;
    view.resize(400, 200);
    view.show();
    view.AppendLine(QStringLiteral("<a href=\"SAVEFILE#bob@a b.txt\">save</a> or not"));
    QSignalSpy clicked(&view, &HtmlView::anchorClicked);
    // x = 8 falls inside the word "save", the link's text.
    const QPoint onLink = At(view, 0, 8);
    // Press and release on the same point count as a click, which must emit anchorClicked exactly
    // once.
    Drag(view, onLink, onLink);
    ASSERT_EQ(clicked.size(), 1);
    // The href is handed over as written, with its '#' and its space, both parsed by QUrl in the
    // same way.
    EXPECT_EQ(clicked[0][0].toUrl(), QUrl(QStringLiteral("SAVEFILE#bob@a b.txt")));
    // Pressing on the link and releasing elsewhere selects text and emits nothing more.
    Drag(view, onLink, At(view, 0, view.viewport()->width() - 1));
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_TRUE(view.HasSelection());
    // Past the text of the line, nothing is a link.
    Drag(view, At(view, 0, view.viewport()->width() - 1),
         At(view, 0, view.viewport()->width() - 1));
    EXPECT_EQ(clicked.size(), 1);
}

// The handler returns a null image for late.gif, so that picture is not there yet, and a 10x10
// picture for every other source.
TEST(HtmlViewTest, ALatePictureLaysOutOnlyTheLinesUsingIt) {
    HtmlView view;
    view.resize(400, 300);
    QStringList asked;
    view.SetImageHandler([&](const QString& src) {
        asked << src;
        QImage now(10, 10, QImage::Format_RGB32);
        now.fill(Qt::blue);
        return src == QLatin1String("late.gif") ? QImage() : now;
    });
    view.SetLines(
        {QStringLiteral("a"), QStringLiteral("<img src=\"late.gif\"> b"), QStringLiteral("c"),
         QStringLiteral("<img src=\"now.gif\"><img src=\"late.gif\">"), QStringLiteral("d")});
    // late.gif is used by two lines, yet the handler is asked for it only once: each source is
    // asked once, in the order first met.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("late.gif"), QStringLiteral("now.gif")}));
    // These heights are taken before the late picture exists, so they are the reference for the
    // lines that do not use it.
    std::vector<int> heights;
    for (int i = 0; i < view.LineCount(); ++i) heights.push_back(view.LineHeight(i));

    QImage late(30, 50, QImage::Format_RGB32);
    late.fill(Qt::red);
    // The late picture is 30x50, so the lines using it must grow to at least 50.
    view.SetImage(QStringLiteral("late.gif"), late);
    for (int i : {0, 2, 4})
        EXPECT_EQ(view.LineHeight(i), heights[static_cast<std::size_t>(i)]) << i;
    for (int i : {1, 3}) {
        EXPECT_GE(view.LineHeight(i), 50) << i;
        EXPECT_EQ(view.LineDocument(i)
                      ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("late.gif")))
                      .value<QImage>()
                      .size(),
                  QSize(30, 50));
    }
    // The lines lie edge to edge: each top equals the previous top plus its height.
    for (int i = 1; i < view.LineCount(); ++i)
        EXPECT_EQ(view.LineTop(i), view.LineTop(i - 1) + view.LineHeight(i - 1)) << i;
    // The content height is the bottom of the last line plus the top of the first, so the space
    // above the lines equals the space below. For example, a first top of 4 and a last bottom of
    // 120 give 124.
    EXPECT_EQ(view.ContentHeight(), view.LineTop(4) + view.LineHeight(4) + view.LineTop(0));
    // Laying out again (a new width) asks nobody again.
    view.resize(200, 300);
    EXPECT_EQ(asked.size(), 2);
}

TEST(HtmlViewTest, WhileOldLinesGoTheScreenShowsWhatAFreshViewShows) {
    const auto line = [](int i) {
        return QStringLiteral("<font color=\"#%1\" size=\"%2\">line %3</font> text")
            .arg(QString::number(0x101010 * (i % 15), 16).rightJustified(6, QLatin1Char('0')))
            .arg(2 + i % 4)
            .arg(i);
    };
    HtmlView view;
    view.resize(300, 160);
    view.show();
    QStringList lines;
    for (int i = 0; i < 40; ++i) lines << line(i);
    view.SetLines(lines);
    QApplication::processEvents();
    // Twelve lines arrive, and the old ones go one or two at a time: two when i is 42, 45, 48 or
    // 51. That leaves 40 + 12 - 16 = 36 lines, and the plain list is kept in step.
    for (int i = 40; i < 52; ++i) {
        view.AppendLine(line(i));
        lines << line(i);
        const int drop = i % 3 == 0 ? 2 : 1;
        view.RemoveFirstLines(drop);
        lines.erase(lines.begin(), lines.begin() + drop);
        QApplication::processEvents();
    }
    ASSERT_EQ(view.LineCount(), lines.size());
    EXPECT_EQ(view.LineText(view.LineCount() - 1), QStringLiteral("line 51 text"));
    // A point 5 pixels above the viewport's bottom falls in the newest line, so the view stayed at
    // the end.
    EXPECT_EQ(view.LineAt(view.viewport()->height() - 5), view.LineCount() - 1);
    QScrollBar* bar = view.verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    // The scroll range ends exactly where the content's bottom meets the viewport's bottom.
    EXPECT_EQ(bar->maximum(), view.ContentHeight() - view.viewport()->height());

    HtmlView fresh;
    fresh.resize(view.size());
    fresh.show();
    fresh.SetLines(lines);
    QApplication::processEvents();
    // The grabbed pixels of the view, after all these moves, must equal those of a view given the
    // final lines at once.
    const QImage shown = OnScreen(view);
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown == OnScreen(fresh));

    // Scrolled up, the lines on screen stay put while the oldest go.
    bar->setValue(bar->maximum() / 2);
    const QString top = view.LineText(view.LineAt(0));
    QApplication::processEvents();
    // Removing three lines above the screen must not move what is shown, so the scroll value drops
    // with the removed lines.
    view.RemoveFirstLines(3);
    EXPECT_EQ(view.LineText(view.LineAt(0)), top);
    QApplication::processEvents();
    // A view given the same remaining lines and scrolled to the same value must paint the same
    // pixels.
    fresh.SetLines(lines.mid(3));
    fresh.verticalScrollBar()->setValue(bar->value());
    QApplication::processEvents();
    EXPECT_TRUE(OnScreen(view) == OnScreen(fresh));
}

TEST(HtmlViewTest, ANewWidthLaysTheLinesOutAgainAndKeepsTheEnd) {
    HtmlView view;
    view.resize(600, 120);
    view.show();
    const QString words = QStringLiteral("many words ").repeated(12);
    view.SetLines({QStringLiteral("short"), words, QStringLiteral("short"), words, words,
                   QStringLiteral("end")});
    // This is the long line's height at 600 pixels, to compare against after the view narrows and
    // widens again.
    const int wide = view.LineHeight(1);
    EXPECT_EQ(view.LineHeight(0), view.LineHeight(2));
    view.resize(180, 120);
    QApplication::processEvents();
    // At 180 pixels the long line wraps into more than twice its wide height, while the short
    // lines keep equal heights.
    EXPECT_GT(view.LineHeight(1), 2 * wide);
    EXPECT_EQ(view.LineHeight(0), view.LineHeight(2));
    for (int i = 1; i < view.LineCount(); ++i)
        EXPECT_EQ(view.LineTop(i), view.LineTop(i - 1) + view.LineHeight(i - 1)) << i;
    QScrollBar* bar = view.verticalScrollBar();
    // A view that was at its end stays at its end after the width changes.
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(view.LineAt(view.viewport()->height() - 5), view.LineCount() - 1);
    view.resize(600, 120);
    QApplication::processEvents();
    // Widening back returns the long line to its first height.
    EXPECT_EQ(view.LineHeight(1), wide);
}

// Lines of every kind whose height a width may or may not change.
QStringList MixedLines(int count) {
    // Six kinds of line cycle by i % 6: a trailing break with a non-breaking space, long text, two
    // paragraphs, a full-width table, a left-floating picture beside text, and big text with an
    // inline picture.
    const QString words = QStringLiteral("many words ").repeated(9);
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        switch (i % 6) {
            case 0:
                lines << QStringLiteral("<b>bob:</b> line %1&nbsp;kept<br> ").arg(i);
                break;
            case 1:
                lines << QStringLiteral("%1 %2").arg(i).arg(words);
                break;
            case 2:
                lines << QStringLiteral("<p>%1 first</p><p>second<br>third</p>").arg(i);
                break;
            case 3:
                lines << QStringLiteral(
                             "<table width=\"100%\"><tr><td>%1 cell</td><td>%2</td>"
                             "</tr></table>")
                             .arg(i)
                             .arg(words);
                break;
            case 4:
                lines
                    << QStringLiteral("<img src=\"p.gif\" align=\"left\">%1 %2").arg(i).arg(words);
                break;
            default:
                lines << QStringLiteral("<font size=\"6\">%1</font> <img src=\"p.gif\">").arg(i);
        }
    }
    return lines;
}

void SetPictures(HtmlView& view) {
    // Every source gets the same 24x30 picture, so views built apart lay out alike.
    view.SetImageHandler([](const QString&) {
        QImage picture(24, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        return picture;
    });
}

// Heights and texts line by line.
void ExpectSameLines(const HtmlView& view, const HtmlView& fresh, const char* when) {
    // ASSERT_EQ returns only from this helper, so the calling test goes on after a count mismatch.
    ASSERT_EQ(view.LineCount(), fresh.LineCount()) << when;
    for (int i = 0; i < view.LineCount(); ++i) {
        EXPECT_EQ(view.LineHeight(i), fresh.LineHeight(i)) << when << ", line " << i;
        EXPECT_EQ(view.LineTop(i), fresh.LineTop(i)) << when << ", line " << i;
        EXPECT_EQ(view.LineText(i), fresh.LineText(i)) << when << ", line " << i;
    }
    EXPECT_EQ(view.ContentHeight(), fresh.ContentHeight()) << when;
}

TEST(HtmlViewTest, LinesFarFromTheScreenKeepNoDocumentAndMeasureAsThoseThatDo) {
    const QStringList lines = MixedLines(300);
    // One line at a time with the end on screen: each line is laid out in its own document,
    // which goes when the line moves out of reach.
    HtmlView added;
    // The pictures are set before any line arrives, so every layout sees them.
    SetPictures(added);
    added.resize(500, 150);
    added.show();
    for (const QString& line : lines) added.AppendLine(line);
    // 300 lines leave fewer than 60 documents, so lines far from the screen hold none.
    EXPECT_LT(added.DocumentCount(), 60);
    HtmlView loaded;
    SetPictures(loaded);
    loaded.resize(500, 150);
    loaded.show();
    // Loading all the lines at once gives the reference that line-by-line adding must match.
    loaded.SetLines(lines);
    ExpectSameLines(added, loaded, "added against loaded");

    // A new width lays out again the lines it changes, with or without a document.
    for (int width : {140, 900, 500}) {
        added.resize(width, 150);
        HtmlView fresh;
        SetPictures(fresh);
        fresh.resize(width, 150);
        fresh.show();
        fresh.SetLines(lines);
        // The UTF-8 bytes are a temporary that lasts until the end of the full expression, which
        // covers the call.
        ExpectSameLines(added, fresh, QStringLiteral("width %1").arg(width).toUtf8().constData());
    }
    // A document made for a line out of reach shows what its height says.
    const QTextDocument* first = added.LineDocument(1);
    EXPECT_EQ(static_cast<int>(std::ceil(first->size().height())), added.LineHeight(1));
    EXPECT_EQ(first->toPlainText(), added.LineText(1));
}

// A small view of many mixed lines, the first one given, shown at its top: most lines
// are out of reach of the documents kept around the screen.
void ShowAtTop(HtmlView& view, int count, const QString& firstLine) {
    SetPictures(view);
    view.resize(400, 120);
    view.show();
    QStringList lines = MixedLines(count);
    // The chosen line replaces the first mixed line, so the test knows what sits at the top.
    lines[0] = firstLine;
    view.SetLines(lines);
    // SetLines leaves the view at its end, as the other tests check, so it is scrolled back to the
    // top here.
    view.verticalScrollBar()->setValue(0);
    QApplication::processEvents();
}

TEST(HtmlViewTest, ALineBackFromOutOfReachShowsAndSelectsAsBefore) {
    HtmlView view;
    ShowAtTop(view, 200,
              QStringLiteral("<i>alice:</i> <font color=\"#FF0000\">alpha beta</font> gamma"));
    QScrollBar* bar = view.verticalScrollBar();
    const QImage top = OnScreen(view);
    // x = 95 aims at some word of the first line; only that the word belongs to the line is
    // checked.
    const QPoint beta = At(view, 0, 95);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, beta);
    const QString word = view.SelectedText();
    EXPECT_FALSE(word.isEmpty());
    EXPECT_TRUE(QStringLiteral("alice: alpha beta gamma").contains(word)) << word.toStdString();

    // To the end, where a click moves the selection away, and back: the top lines are
    // made again.
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    Drag(view, QPoint(5, 5), QPoint(5, 5));
    EXPECT_FALSE(view.HasSelection());
    // Fewer than 40 documents remain for 200 lines.
    EXPECT_LT(view.DocumentCount(), 40);
    bar->setValue(0);
    QApplication::processEvents();
    // Back at the top, the first lines get documents made afresh, and they must paint the pixels
    // grabbed before.
    EXPECT_TRUE(OnScreen(view) == top);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, beta);
    // The same double-click must pick the same word, so the new documents break words as before.
    EXPECT_EQ(view.SelectedText(), word);
}

TEST(HtmlViewTest, ACopySpanningLinesOutOfReachTakesTheirWholeText) {
    HtmlView view;
    ShowAtTop(view, 120, QStringLiteral("start <b>from</b> here"));
    QScrollBar* bar = view.verticalScrollBar();
    // From the last word of the first line to below the last line, across lines without
    // documents.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                       At(view, 0, view.viewport()->width() - 1));
    ASSERT_EQ(view.SelectedText(), QStringLiteral("here"));
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    // A shift-click below the last line extends the selection to the end, across lines that hold
    // no document.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(10, view.viewport()->height() - 1));
    EXPECT_LT(view.DocumentCount(), 40);
    const QString selected = view.SelectedText();
    QTest::keySequence(&view, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), selected);

    // What each line's document holds, as a cursor over all of it reads it.
    QString expected = QStringLiteral("here");
    for (int i = 1; i < view.LineCount(); ++i) {
        // LineDocument supplies a document for any line. The cursor starts at its beginning and
        // selects through End, so it covers the whole line.
        QTextCursor all(const_cast<QTextDocument*>(view.LineDocument(i)));
        all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        expected += QLatin1Char('\n') + all.selectedText();
    }
    // QTextCursor::selectedText writes paragraph breaks as U+2029 and line breaks as U+2028, so
    // both become "\n" to match the copied text.
    expected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    expected.replace(QChar::LineSeparator, QLatin1Char('\n'));
    EXPECT_EQ(selected, expected);
    EXPECT_TRUE(expected.contains(QStringLiteral("line 6\u00a0kept")));
    EXPECT_TRUE(expected.contains(QStringLiteral("2 first\nsecond\nthird")));
}

TEST(HtmlViewTest, LinesNamingLocalFilesLoadNothingButThroughTheHandler) {
    QTemporaryDir dir;
    QImage onDisk(33, 44, QImage::Format_RGB32);
    onDisk.fill(Qt::green);
    const QString path = dir.path() + QStringLiteral("/p.png");
    // A real 33x44 picture lies on disk at the named path.
    ASSERT_TRUE(onDisk.save(path, "PNG"));
    HtmlView view;
    QStringList asked;
    view.SetImageHandler([&](const QString& src) {
        asked << src;
        return QImage();
    });
    const QString fileUrl = QUrl::fromLocalFile(path).toString();
    // The three lines name the file as a bare path, as a file URL, and as a stylesheet and table
    // background.
    view.SetLines({QStringLiteral("<img src=\"%1\">").arg(path),
                   QStringLiteral("<img src=\"%1\">").arg(fileUrl),
                   QStringLiteral("<link rel=\"stylesheet\" href=\"%1\"><table background=\"%2\">"
                                  "<tr><td>x</td></tr></table>")
                       .arg(path, path)});
    // The handler is asked for both picture forms, exactly as written.
    EXPECT_TRUE(asked.contains(path));
    EXPECT_TRUE(asked.contains(fileUrl));
    // The handler returns null for both picture lines, so neither document may hold a 33x44 image,
    // and neither line may reach 44 pixels high.
    for (int i = 0; i < 2; ++i) {
        const QTextDocument* doc = view.LineDocument(i);
        for (const QString& src : {path, fileUrl})
            EXPECT_NE(doc->resource(QTextDocument::ImageResource, QUrl(src)).value<QImage>().size(),
                      onDisk.size())
                << i;
        EXPECT_LT(view.LineHeight(i), 44) << i;
    }
    // The stylesheet named by the path must come back empty, so nothing was read from the file.
    EXPECT_TRUE(view.LineDocument(2)
                    ->resource(QTextDocument::StyleSheetResource, QUrl(path))
                    .toByteArray()
                    .isEmpty());
}

}  // namespace
}  // namespace tarnix::test
