// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "theme/LookPainter.h"
#include "theme/SkinLibrary.h"
#include "theme/ThemedWindow.h"

namespace tarnix {
namespace {

// The folder path is joined to bitmap names with no separator added, as in the bitmap loop below,
// so its value must already end with one.
const QString kLooksDir = QStringLiteral(TARNIX_TEST_LOOKS_DIR);

class ThemedWindowTest : public ::testing::Test {
protected:
    // Each test points the shared SkinLibrary singleton at the test bitmaps before it creates any
    // window, so every look resolves its bitmaps from the same folder.
    void SetUp() override { SkinLibrary::Instance().SetLooksFolder(kLooksDir); }
    // Passing nullptr stops the library from using this fixture's theme_, whose address UseTheme
    // handed over, so the next test does not start with it.
    void TearDown() override { SkinLibrary::Instance().UseTheme(nullptr); }
    // One code goes into all four style fields, so title, menus and buttons share a look.
    // ApplyThemeToOpenWindows then re-themes windows that already exist, which is how a window
    // built before this call picks up the new look.
    void UseTheme(int lookCode, WinColor border = RgbColor(140, 203, 255)) {
        theme_ = Theme{};
        theme_.titleStyle = theme_.mainMenuStyle = theme_.popupMenuStyle = theme_.buttonsStyle =
            static_cast<std::uint8_t>(lookCode);
        theme_.borderColor = border;
        SkinLibrary::Instance().UseTheme(&theme_);
        ApplyThemeToOpenWindows("DejaVu Sans");
    }

private:
    // Owned by the fixture, so the address given to SkinLibrary stays valid until TearDown clears
    // it.
    Theme theme_;
};

// Keeps the base ApplyTheme and adds a counter, so a test can see which windows a theme change
// reached.
class CountingWindow : public ThemedWindow {
public:
    int applied = 0;
    void ApplyTheme() override {
        ThemedWindow::ApplyTheme();
        ++applied;
    }
};

// Every name from AllLookResourceNames must have a readable PNG in the looks folder.
// PaintLookResource must give a null image both for the NOLOOK prefix and for a part name that
// WINXP does not have.
TEST_F(ThemedWindowTest, GeneratedBitmapsExistForEveryResourceName) {
    const QString folder = kLooksDir;
    for (const QString& name : AllLookResourceNames()) {
        QImage img(folder + name + ".png");
        ASSERT_FALSE(img.isNull()) << name.toStdString();
    }
    EXPECT_TRUE(AllLookResourceNames().contains("WINXP_TITLEBTN_CLOSE_MOUSEDOWN"));
    EXPECT_TRUE(AllLookResourceNames().contains("MACOS_MENU_SELECT"));
    EXPECT_TRUE(PaintLookResource("NOLOOK_TITLE_LEFT").isNull());
    EXPECT_TRUE(PaintLookResource("WINXP_NO_SUCH_PART").isNull());
}

// Look code -> look whose bitmaps the frame uses and the top of its title buttons.
TEST_F(ThemedWindowTest, LookCodeSelectsBitmapsAndCodesOutsideRangeGiveDeepBlue) {
    struct Case {
        int code;
        Look look;
        int buttonTop;
    };
    // Codes 1 to 5 map to the five looks in order, and 0, 6 and 255 all fall back to DeepBlue. The
    // expected top of the close button differs by look: 6 for WinXP and MacOS, 8 for DeepBlue and
    // Protein, 9 for BlueGlass.
    const Case cases[] = {{1, Look::WinXP, 6},     {2, Look::MacOS, 6},     {3, Look::DeepBlue, 8},
                          {4, Look::BlueGlass, 9}, {5, Look::Protein, 8},   {0, Look::DeepBlue, 8},
                          {6, Look::DeepBlue, 8},  {255, Look::DeepBlue, 8}};
    ThemedWindow w;
    w.SetTitleButtons(ThemedWindow::CloseButton | ThemedWindow::MaxButton |
                      ThemedWindow::MinButton);
    w.resize(300, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        UseTheme(c.code);
        EXPECT_EQ(SkinLibrary::Instance().TitleLook(), c.look);
        const QImage left(kLooksDir +
                          QString::fromStdString(LookResourceName(c.look, "TITLE_LEFT")) + ".png");
        // The title height is taken from the look's TITLE_LEFT bitmap, so replacing that bitmap
        // changes the bar height.
        EXPECT_EQ(w.TitleHeight(), left.height());
        const QRect close = w.TitleButtonRect(ThemedWindow::CloseButton);
        EXPECT_EQ(close.top(), c.buttonTop);
        EXPECT_EQ(close.size(), MetricsOf(c.look).titleButton);
        // CLOSE at the right end, then MAX, then MIN to its left.
        EXPECT_LT(w.TitleButtonRect(ThemedWindow::MaxButton).right(), close.left());
        EXPECT_LT(w.TitleButtonRect(ThemedWindow::MinButton).right(),
                  w.TitleButtonRect(ThemedWindow::MaxButton).left());
        // The body starts under the title bar.
        w.show();
        // processEvents lets the layout run after show, so the body's top reflects the title
        // height of the look just applied.
        QApplication::processEvents();
        EXPECT_EQ(w.Body()->geometry().top(), left.height());
    }
}

TEST_F(ThemedWindowTest, CaptionIsBlackOrWhiteByBrightnessOfTitleColour) {
    struct Case {
        WinColor border;
        QColor ink;
    };
    // Navy and grey 191 get white ink, while green and grey 231 get black. A plain channel average
    // of the green case is 87, below the 191 grey, so the brightness measure must weight green
    // more than red or blue.
    const Case cases[] = {{RgbColor(0, 0, 128), Qt::white},
                          {RgbColor(191, 191, 191), Qt::white},
                          {RgbColor(30, 192, 40), Qt::black},
                          {RgbColor(231, 231, 231), Qt::black}};
    ThemedWindow w;
    w.SetFrameCaption("WWWWWWWW HHHH");
    w.resize(320, 120);
    for (const Case& c : cases) {
        // Look 3 is used throughout; only the border colour changes, and that colour decides the
        // caption ink.
        UseTheme(3, c.border);
        EXPECT_EQ(w.CaptionColor(), c.ink);
        // The painted caption carries the ink; the other of the two never appears there.
        const QImage img = w.grab().toImage();
        const QColor other = c.ink == Qt::white ? QColor(Qt::black) : QColor(Qt::white);
        int inkPixels = 0, otherPixels = 0;
        const int th = w.TitleHeight();
        // The scan covers the middle third of the title height, between x 10 and 149, where the
        // caption lies. For example, a title height of 24 scans rows 8 to 15.
        for (int y = th / 3; y < th * 2 / 3; ++y) {
            for (int x = 10; x < 150; ++x) {
                const QColor px = img.pixelColor(x, y);
                inkPixels += px == c.ink;
                otherPixels += px == other;
            }
        }
        EXPECT_GT(inkPixels, 20) << c.border;
        // A single pixel of the opposite colour inside that band fails the case.
        EXPECT_EQ(otherPixels, 0) << c.border;
    }
}

TEST_F(ThemedWindowTest, ResizeZonesOfTheFrame) {
    UseTheme(1);
    ThemedWindow w;
    w.SetTitleButtons(ThemedWindow::CloseButton);
    w.resize(200, 300);
    struct Case {
        QPoint at;
        Qt::Edges edges;
    };
    // On this 200x300 window with look 1, the left, right and bottom edges are 3 pixels wide (x 0
    // to 2, x 197 to 199, y 297 to 299). The top edge also stops before y 3. The corner zone
    // reaches 5 pixels in from both sides, so (195,295) counts as bottom-right although it is
    // outside both 3-pixel bands.
    const Case cases[] = {
        {{100, 299}, Qt::BottomEdge},
        {{100, 297}, Qt::BottomEdge},
        {{100, 296}, {}},
        {{0, 150}, Qt::LeftEdge},
        {{2, 150}, Qt::LeftEdge},
        {{3, 150}, {}},
        {{199, 150}, Qt::RightEdge},
        {{197, 150}, Qt::RightEdge},
        {{195, 295}, Qt::BottomEdge | Qt::RightEdge},  // the 5-pixel corner wins
        {{199, 299}, Qt::BottomEdge | Qt::RightEdge},
        {{100, 0}, Qt::TopEdge},
        {{100, 3}, {}},
        {{100, 150}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w.ResizeEdgesAt(c.at), c.edges) << c.at.x() << "," << c.at.y();
    // A window that is not resizable reports no edges at any point, including points that hit
    // edges above.
    w.SetResizable(false);
    EXPECT_EQ(w.ResizeEdgesAt({100, 299}), Qt::Edges());
    EXPECT_EQ(w.ResizeEdgesAt({0, 150}), Qt::Edges());
}

TEST_F(ThemedWindowTest, TitleButtonsCloseAndMaximise) {
    UseTheme(1);
    ThemedWindow w;
    w.SetTitleButtons(ThemedWindow::CloseButton | ThemedWindow::MaxButton);
    w.setGeometry(50, 60, 240, 180);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A button that was not requested has a null rect, which is how a caller can tell it is
    // absent.
    EXPECT_TRUE(w.TitleButtonRect(ThemedWindow::MinButton).isNull());

    // Max toggles. The first click fills the screen's available geometry, and the second restores
    // exactly the geometry set before.
    QTest::mouseClick(&w, Qt::LeftButton, {}, w.TitleButtonRect(ThemedWindow::MaxButton).center());
    EXPECT_TRUE(w.IsMaximizedToWorkArea());
    EXPECT_EQ(w.geometry(), w.screen()->availableGeometry());
    QTest::mouseClick(&w, Qt::LeftButton, {}, w.TitleButtonRect(ThemedWindow::MaxButton).center());
    EXPECT_FALSE(w.IsMaximizedToWorkArea());
    EXPECT_EQ(w.geometry(), QRect(50, 60, 240, 180));

    // Press on CLOSE but release elsewhere: nothing happens.
    QTest::mousePress(&w, Qt::LeftButton, {},
                      w.TitleButtonRect(ThemedWindow::CloseButton).center());
    // A click counts only when the press and the release land on the same button.
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(w.isVisible());
    QTest::mouseClick(&w, Qt::LeftButton, {},
                      w.TitleButtonRect(ThemedWindow::CloseButton).center());
    EXPECT_FALSE(w.isVisible());
}

TEST_F(ThemedWindowTest, ThemeChangeReachesEveryOpenWindowAndOnlyThose) {
    auto* a = new CountingWindow;
    auto* b = new CountingWindow;
    UseTheme(2);
    // Both windows exist before UseTheme, so one call each shows the change reached every open
    // window.
    EXPECT_EQ(a->applied, 1);
    EXPECT_EQ(b->applied, 1);
    delete a;
    // Deleting a removed it from OpenWindows, so only b gets this second change.
    UseTheme(4);
    EXPECT_EQ(b->applied, 2);
    EXPECT_EQ(ThemedWindow::OpenWindows().size(), 1);
    delete b;
    EXPECT_TRUE(ThemedWindow::OpenWindows().isEmpty());
}

TEST_F(ThemedWindowTest, MenuBarIsTwentyTwoPixelsUnderTheTitle) {
    UseTheme(2);
    ThemedWindow w;
    w.MenuBar()->addMenu("File");
    w.resize(250, 200);
    w.show();
    QApplication::processEvents();
    // The bar defaults to 22 pixels and sits directly under the title. The body starts below the
    // bar.
    EXPECT_EQ(w.MenuBar()->height(), 22);
    EXPECT_EQ(w.MenuBar()->geometry().top(), w.TitleHeight());
    EXPECT_EQ(w.Body()->geometry().top(), w.TitleHeight() + 22);
    w.MenuBar()->SetBarHeight(26);
    // The relayout after SetBarHeight runs only once events are processed, so the body check must
    // come after this call.
    QApplication::processEvents();
    EXPECT_EQ(w.Body()->geometry().top(), w.TitleHeight() + 26);
}

// MacOS draws its menu bar from MACOS_MENU_BAR; the other looks keep it flat in the form colour.
TEST_F(ThemedWindowTest, MenuBarBackgroundFollowsTheMenuLook) {
    ThemedWindow w;
    w.MenuBar()->addMenu("File");
    w.resize(250, 200);
    w.show();
    for (int code : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(code);
        UseTheme(code);
        QApplication::processEvents();
        const QImage bar = w.MenuBar()->grab().toImage();
        // The sample is taken 5 pixels in from the right at row 11, the middle of the 22-pixel bar
        // and away from the File entry at the left.
        const QColor px = bar.pixelColor(bar.width() - 5, 11);
        if (code == 2) {
            const QImage macBar(kLooksDir + "MACOS_MENU_BAR.png");
            // The MacOS bar must show the bitmap's centre colour at its far right, so the bitmap
            // must reach across the whole bar width.
            EXPECT_EQ(px, macBar.pixelColor(macBar.width() / 2, 11));
        } else {
            // Every other look fills the bar with the current theme's formColor.
            EXPECT_EQ(px, ToQColor(SkinLibrary::Instance().CurrentTheme().formColor));
        }
    }
}

}  // namespace
}  // namespace tarnix
