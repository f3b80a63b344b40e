// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "contacts/Main.h"
#include "messages/HtmlView.h"
#include "messages/Msg.h"
#include "support/ClientFixture.h"
#include "theme/Skin.h"
#include "theme/SkinLibrary.h"

namespace tarnix::test {
namespace {

using Panel = TSkinForm::Panel;

// The helpers read the theme both in memory (CurrentTheme) and from Data/def.skn (ThemeFile), so
// each test can tell a change that was applied from one that was saved.
class SkinEditorTest : public LoggedOnFixture {
protected:
    TSkinForm* OpenEditor() {
        session->Hooks().showSkinEditor();
        EXPECT_NE(SkinForm, nullptr);
        return SkinForm;
    }
    Theme& CurrentTheme() { return dm->Settings.CurrentTheme; }
    Theme ThemeFile(const QString& relative = QStringLiteral("Data/def.skn")) {
        Theme t;
        t.formColor = 1;  // shows whether the file was read at all
        EXPECT_TRUE(LoadSkinFile(t, Path(relative).toStdString()));
        return t;
    }
    // Returns the bytes of a w by h BMP file filled with one colour.
    static std::string Bmp(int w, int h, QColor color) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(color);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "BMP");
        return bytes.toStdString();
    }
    // The editor commits a number box on a key release, not on setText, so a release of End
    // follows the new text. That single release reads all three boxes.
    static void TypeInto(QLineEdit* box, const QString& text) {
        box->setText(text);
        QTest::keyRelease(box, Qt::Key_End);
    }
};

// The first opening copies def.skn to def_old.skn. Once a backup exists, later openings leave it
// alone, which the "older" marker shows.
TEST_F(SkinEditorTest, CreationBacksUpTheThemeOnce) {
    const std::string before = ReadFile(QStringLiteral("Data/def.skn"));
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(QFile::exists(Path(QStringLiteral("Data/def_old.skn"))));
    OpenEditor()->close();
    // qWait(0) lets the closed editor's deferred delete run before the editor is opened again.
    QTest::qWait(0);
    EXPECT_EQ(ReadFile(QStringLiteral("Data/def_old.skn")), before);
    WriteFile(QStringLiteral("Data/def_old.skn"), "older");
    OpenEditor();
    EXPECT_EQ(ReadFile(QStringLiteral("Data/def_old.skn")), "older");
}

// NodeAt counts nodes in tree order with parents included: node 1 holds 2 to 4, and node 5 holds 6
// to 12.
TEST_F(SkinEditorTest, EachTreePositionShowsItsPanel) {
    TSkinForm* skin = OpenEditor();
    const struct {
        int position;
        const char* caption;
        Panel panel;
    } cases[] = {
        {0, "Main Style", Panel::Style},         {2, "Color", Panel::Color},
        {3, "Border color", Panel::Color},       {4, "Border width", Panel::Size},
        {6, "Background image", Panel::Picture}, {7, "Background color", Panel::Color},
        {12, "Lines color", Panel::Color},       {13, "Buttons color", Panel::Color},
        {18, "Label color", Panel::Color},       {19, "Buttons style", Panel::Style},
        {20, "Main Menu style", Panel::Style},   {21, "Popup menu style", Panel::Style},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // Selected the way the user does: a mouse release over the node.
        QTreeWidgetItem* item = skin->NodeAt(c.position);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(0), QString::fromLatin1(c.caption));
        const QRect r = skin->SkinTree->visualItemRect(item);
        // Clicking the centre of the item's rectangle inside the viewport selects it the way a
        // user would.
        QTest::mouseClick(skin->SkinTree->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(skin->SelectedNode(), c.position);
        EXPECT_EQ(skin->CurrentPanel(), c.panel);
    }
    EXPECT_EQ(skin->NodeAt(1)->childCount(), 3);
    EXPECT_EQ(skin->NodeAt(5)->childCount(), 7);
    EXPECT_EQ(skin->NodeAt(23)->text(0), QStringLiteral("Load skin"));

    // The colour panel opens on the element's colour; the style panel on its code.
    CurrentTheme().linesColor = RgbColor(10, 20, 30);
    CurrentTheme().popupMenuStyle = 9;  // outside 1 to 5: DeepBlue, "Style 1"
    skin->SelectNode(12);
    // Slider 0 shows the red part of the element's colour, and number box 2 shows the blue part.
    EXPECT_EQ(skin->Sliders[0]->value(), 10);
    EXPECT_EQ(skin->NumberBoxes[2]->text(), QStringLiteral("30"));
    skin->SelectNode(TSkinForm::PopupMenuStyleNode);
    EXPECT_TRUE(skin->StyleButtons[2]->isChecked());
}

// Changes apply as soon as they are made, with no Save: to the contact tree's style sheet, the
// message window's palettes and the page templates.
TEST_F(SkinEditorTest, AColourChangeReachesTheOpenWindowsAtOnce) {
    session->Hooks().openMessageWindow(QStringLiteral("bob"), QStringLiteral("7"), true);
    TMsgForm* msg = FindMsgFormByPeer(*dm, "bob");
    ASSERT_NE(msg, nullptr);
    TSkinForm* skin = OpenEditor();

    skin->SelectNode(7);  // Contact List / Background color
    TypeInto(skin->NumberBoxes[0], QStringLiteral("12"));
    TypeInto(skin->NumberBoxes[1], QStringLiteral("34"));
    TypeInto(skin->NumberBoxes[2], QStringLiteral("56"));
    EXPECT_EQ(CurrentTheme().listBackColor, RgbColor(12, 34, 56));
    // #0c2238 is 12, 34 and 56 written in hex.
    EXPECT_TRUE(MainForm->Tree()->styleSheet().contains(QStringLiteral("#0c2238")));

    skin->SelectNode(15);  // Edits color: the HTML views and their page templates
    skin->ColorBox->setCurrentIndex(skin->ColorBox->findText(QStringLiteral("Lime")));
    // The chosen index is passed to ChooseComboColor, and Lime must become (0, 255, 0) in
    // editsColor, in the memo's base colour and as "#00FF00" in msg.html.
    skin->ChooseComboColor(skin->ColorBox->currentIndex());
    EXPECT_EQ(CurrentTheme().editsColor, RgbColor(0, 255, 0));
    EXPECT_EQ(msg->ChMemo->palette().color(QPalette::Base), QColor(0, 255, 0));
    EXPECT_EQ(dm->Settings.PageColorText, "#00FF00");
    EXPECT_NE(ReadFile(QStringLiteral("Data/msg.html")).find("#00FF00"), std::string::npos);

    skin->SelectNode(2);  // Form / Color: every frame
    // Only one answer is queued, so the second click below gets none and counts as cancelled.
    dialogs.colorAnswers = {RgbColor(200, 100, 50)};
    QTest::mouseClick(skin->CustomBut, Qt::LeftButton);
    EXPECT_EQ(CurrentTheme().formColor, RgbColor(200, 100, 50));
    EXPECT_EQ(msg->Body()->palette().color(QPalette::Window), QColor(200, 100, 50));
    EXPECT_EQ(MainForm->Body()->palette().color(QPalette::Window), QColor(200, 100, 50));
    QTest::mouseClick(skin->CustomBut, Qt::LeftButton);  // cancelled: nothing changes
    EXPECT_EQ(CurrentTheme().formColor, RgbColor(200, 100, 50));
}

TEST_F(SkinEditorTest, NumberBoxesReadNonNumbersAsZeroAndCapAt255) {
    TSkinForm* skin = OpenEditor();
    skin->SelectNode(18);  // Label color
    const struct {
        const char* r;
        const char* g;
        const char* b;
        WinColor expected;
    } cases[] = {
        {"1", "2", "3", RgbColor(1, 2, 3)},
        {"abc", "", "-5", RgbColor(0, 0, 0)},
        {"300", "255", "99999999999", RgbColor(255, 255, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        skin->NumberBoxes[0]->setText(QString::fromLatin1(c.r));
        skin->NumberBoxes[1]->setText(QString::fromLatin1(c.g));
        TypeInto(skin->NumberBoxes[2], QString::fromLatin1(c.b));
        EXPECT_EQ(CurrentTheme().labelColor, c.expected);
        EXPECT_EQ(skin->Sliders[0]->value(), RedOf(c.expected));
    }
    // A slider drag shows its value at once and commits on release.
    QSlider* green = skin->Sliders[1];
    // While the slider is held down, moving it only updates the number box. Releasing it commits
    // 77 as the green part.
    green->setSliderDown(true);
    green->setValue(77);
    EXPECT_EQ(skin->NumberBoxes[1]->text(), QStringLiteral("77"));
    EXPECT_EQ(CurrentTheme().labelColor, RgbColor(255, 255, 0));
    green->setSliderDown(false);
    EXPECT_EQ(CurrentTheme().labelColor, RgbColor(255, 77, 0));
}

// A swatch click copies its colour into the working colour and the boxes. The theme stays
// unchanged until ColorSaveBut stores that colour in the selected element.
TEST_F(SkinEditorTest, ASwatchClickOnlyLoadsItsColour) {
    TSkinForm* skin = OpenEditor();
    skin->SelectNode(13);  // Buttons color
    const Theme before = CurrentTheme();
    QTest::mouseClick(skin->Swatches[4], Qt::LeftButton);  // OnLine Users color
    EXPECT_EQ(skin->WorkingColor(), before.onlineColor);
    EXPECT_EQ(skin->NumberBoxes[2]->text(), QString::number(BlueOf(before.onlineColor)));
    EXPECT_EQ(CurrentTheme(), before);
    // Saving then stores it in the selected element and in Data/def.skn.
    QTest::mouseClick(skin->ColorSaveBut, Qt::LeftButton);
    EXPECT_EQ(CurrentTheme().buttonsColor, before.onlineColor);
    EXPECT_EQ(ThemeFile().buttonsColor, before.onlineColor);
}

TEST_F(SkinEditorTest, SizeAndStylePanelsSaveToTheThemeFile) {
    TSkinForm* skin = OpenEditor();
    skin->SelectNode(TSkinForm::BorderWidthNode);
    // The border width starts at 2. A non-number saves as 0, the same way the number boxes read
    // it.
    EXPECT_EQ(skin->WidthBox->text(), QStringLiteral("2"));
    skin->WidthBox->setText(QStringLiteral("5"));
    QTest::mouseClick(skin->SizeSaveBut, Qt::LeftButton);
    EXPECT_EQ(CurrentTheme().borderWidth, 5);
    EXPECT_EQ(ThemeFile().borderWidth, 5);
    skin->WidthBox->setText(QStringLiteral("wide"));
    skin->SaveSize();
    EXPECT_EQ(ThemeFile().borderWidth, 0);

    // "Style 2" for the buttons only; the colours stay.
    const Theme before = CurrentTheme();
    skin->SelectNode(TSkinForm::ButtonsStyleNode);
    // For codes 1 to 5 the style code is the button index plus one: index 3 saves 4, which selects
    // BlueGlass for the buttons only.
    skin->StyleButtons[3]->setChecked(true);
    QTest::mouseClick(skin->StyleSaveBut, Qt::LeftButton);
    EXPECT_EQ(ThemeFile().buttonsStyle, 4);
    EXPECT_EQ(CurrentTheme().titleStyle, before.titleStyle);
    EXPECT_EQ(CurrentTheme().formColor, before.formColor);
    EXPECT_EQ(SkinLibrary::Instance().ButtonsLook(), Look::BlueGlass);

    // "Mac OS style" as the main style: all four looks, and the Mac form and border colour.
    skin->SelectNode(TSkinForm::MainStyleNode);
    // Index 1 is code 2 in the main style. It sets all four style codes and both the form and
    // border colours, and the main window takes the MacOS title height.
    skin->StyleButtons[1]->setChecked(true);
    skin->SaveStyle();
    const Theme saved = ThemeFile();
    EXPECT_EQ(saved.titleStyle, 2);
    EXPECT_EQ(saved.mainMenuStyle, 2);
    EXPECT_EQ(saved.popupMenuStyle, 2);
    EXPECT_EQ(saved.buttonsStyle, 2);
    EXPECT_EQ(saved.formColor, kMacFormColor);
    EXPECT_EQ(saved.borderColor, kMacFormColor);
    EXPECT_EQ(MainForm->TitleHeight(), MetricsOf(Look::MacOS).titleHeight);
}

TEST_F(SkinEditorTest, SaveSkinCutsTheNameAndLoadSkinReplacesTheTheme) {
    TSkinForm* skin = OpenEditor();
    CurrentTheme().moderatorsColor = RgbColor(1, 2, 3);
    // SaveSkin offers Data/ as the folder, keeps the name only up to its first dot and adds .skn,
    // so "my.blue.theme" is saved as Data/my.skn.
    dialogs.fileAnswers = {Path(QStringLiteral("Data/my.blue.theme"))};
    skin->SelectNode(TSkinForm::SaveSkinNode);
    ASSERT_EQ(dialogs.proposedPaths.size(), 1);
    EXPECT_EQ(dialogs.proposedPaths[0], Path(QStringLiteral("Data/")));
    EXPECT_EQ(ThemeFile(QStringLiteral("Data/my.skn")).moderatorsColor, RgbColor(1, 2, 3));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Data/my.blue.theme"))));

    // Loading another skin: the theme, Data/def.skn, the open windows and the style panel.
    Theme other;
    other.formColor = RgbColor(9, 9, 9);
    other.titleStyle = 5;
    ASSERT_TRUE(SaveSkinFile(other, Path(QStringLiteral("other.skn")).toStdString()));
    // With the old backup removed, the check below sees the backup this load makes of the previous
    // def.skn.
    QFile::remove(Path(QStringLiteral("Data/def_old.skn")));
    const std::string oldTheme = ReadFile(QStringLiteral("Data/def.skn"));
    dialogs.fileAnswers = {Path(QStringLiteral("other.skn"))};
    skin->SelectNode(TSkinForm::LoadSkinNode);
    EXPECT_EQ(CurrentTheme().formColor, RgbColor(9, 9, 9));
    EXPECT_EQ(ReadFile(QStringLiteral("Data/def.skn")), ReadFile(QStringLiteral("other.skn")));
    EXPECT_EQ(ReadFile(QStringLiteral("Data/def_old.skn")), oldTheme);
    EXPECT_EQ(skin->CurrentPanel(), Panel::Style);
    // Title style 5 checks StyleButtons[4], the index-plus-one rule again.
    EXPECT_TRUE(skin->StyleButtons[4]->isChecked());
    EXPECT_EQ(MainForm->Body()->palette().color(QPalette::Window), QColor(9, 9, 9));

    // Loading Data/def.skn itself leaves the file whole.
    const std::string current = ReadFile(QStringLiteral("Data/def.skn"));
    dialogs.fileAnswers = {Path(QStringLiteral("Data/def.skn"))};
    skin->LoadSkin();
    EXPECT_EQ(ReadFile(QStringLiteral("Data/def.skn")), current);
    EXPECT_EQ(CurrentTheme().formColor, RgbColor(9, 9, 9));
}

// A picture loads only while the Background image node is selected. Files that do not decode, and
// files over MaxBackgroundBytes, are refused with a message after the file dialog.
TEST_F(SkinEditorTest, BackgroundPictureLoadsClearsAndSaves) {
    TSkinForm* skin = OpenEditor();
    const std::string bmp = Bmp(8, 6, QColor(10, 200, 30));
    WriteFile(QStringLiteral("bg.bmp"), bmp);
    WriteFile(QStringLiteral("bad.bmp"), "BM not a picture");
    {
        QFile huge(Path(QStringLiteral("huge.bmp")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        huge.write(bmp.data(), static_cast<qint64>(bmp.size()));
        // The valid BMP is padded to one byte past the limit, so only its size can cause the
        // refusal.
        ASSERT_TRUE(huge.resize(TSkinForm::MaxBackgroundBytes + 1));
    }
    // Only while "Background image" is selected.
    skin->SelectNode(7);
    dialogs.fileAnswers = {Path(QStringLiteral("bg.bmp"))};
    skin->LoadBackground();
    EXPECT_TRUE(CurrentTheme().backgroundBmp.empty());
    // The file answer is still unused, which shows no file dialog was opened on node 7.
    EXPECT_EQ(dialogs.fileAnswers.size(), 1);

    skin->SelectNode(TSkinForm::BackgroundImageNode);
    for (const char* refused : {"bad.bmp", "huge.bmp"}) {
        SCOPED_TRACE(refused);
        dialogs.Clear();
        dialogs.fileAnswers = {Path(QString::fromLatin1(refused))};
        QTest::mouseClick(skin->PictureLoadBut, Qt::LeftButton);
        EXPECT_TRUE(CurrentTheme().backgroundBmp.empty());
        EXPECT_EQ(dialogs.boxes.size(), 2);  // the file dialog, then the refusal
    }
    dialogs.fileAnswers = {Path(QStringLiteral("bg.bmp"))};
    QTest::mouseClick(skin->PictureLoadBut, Qt::LeftButton);
    EXPECT_EQ(CurrentTheme().backgroundBmp, bmp);
    const QImage shown = skin->Preview->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    // The centre pixel shows that the preview displays the loaded picture.
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(10, 200, 30));
    QTest::mouseClick(skin->PictureSaveBut, Qt::LeftButton);
    EXPECT_EQ(ThemeFile().backgroundBmp, bmp);
    // Saving writes the picture to def.skn and adds a background-image to the contact tree's style
    // sheet.
    EXPECT_TRUE(MainForm->Tree()->styleSheet().contains(QStringLiteral("background-image")));

    // Clear empties the theme's picture and the preview, and SaveBackground then writes the theme
    // without a picture.
    QTest::mouseClick(skin->PictureClearBut, Qt::LeftButton);
    EXPECT_TRUE(CurrentTheme().backgroundBmp.empty());
    EXPECT_TRUE(skin->Preview->pixmap().isNull());
    skin->SaveBackground();
    EXPECT_TRUE(ThemeFile().backgroundBmp.empty());
}

}  // namespace
}  // namespace tarnix::test
