// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "contacts/ContactTreeModel.h"
#include "contacts/Main.h"
#include "session/Res.h"
#include "setup/Setup.h"
#include "storage/TableFile.h"
#include "support/ClientFixture.h"

namespace tarnix::test {
namespace {

// The tests expect the Qt F12 key to be stored and registered as code 123.
constexpr int kF12 = 123;

class SetupTest : public ClientFixture {
protected:
    // Every test starts from a prepared folder. Tests that need a hotkey file write it before
    // calling StartLoggedOn.
    void SetUp() override {
        ClientFixture::SetUp();
        PrepareFolder();
    }
    // ASSERT inside this void helper only returns from the helper, so a test calling it goes on
    // after a failure.
    void StartLoggedOn() {
        Start();
        LogOn("alice");
        ASSERT_NE(MainForm, nullptr);
        TakeSent();
    }
    // EXPECT is used because gtest's fatal ASSERT cannot appear in a function that returns a
    // value. On failure, callers get nullptr.
    TSetupForm* OpenSetup() {
        session->Hooks().showSetup();
        EXPECT_NE(SetupForm, nullptr);
        return SetupForm;
    }
    // The cast only holds while the res form's hotkey object is a RecordingHotkey.
    RecordingHotkey& Keys() { return static_cast<RecordingHotkey&>(ResForm->Hotkeys()); }
    // A closed window is deleted once the event loop runs.
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    bool HotkeyFileExists() const { return QFile::exists(Path(QStringLiteral("Data/hotkey.dat"))); }
};

TEST_F(SetupTest, AKeyReleasedAnywhereWithAltSavesTwoLinesAndRegisters) {
    StartLoggedOn();
    TSetupForm* setup = OpenSetup();
    EXPECT_EQ(setup->Label2->text(), QStringLiteral("F12"));  // the layout's text, key 0
    EXPECT_EQ(setup->HotkeyCode(), 0);
    // Keys typed into the action grid also choose the hotkey.
    setup->Pages->setCurrentIndex(2);
    QTest::keyClick(setup->ActionGrid, Qt::Key_F12);
    EXPECT_TRUE(setup->PressLabel->isHidden());
    EXPECT_EQ(setup->HotkeyCode(), kF12);
    EXPECT_EQ(setup->Label2->text(), QStringLiteral("F12"));
    // Each key press replaces the chosen key, so the F12 pressed last on the page widget, together
    // with Alt, is what gets saved.
    QTest::keyClick(setup->Label2, Qt::Key_K);
    EXPECT_EQ(setup->Label2->text(), QStringLiteral("K"));
    QTest::keyClick(setup->Pages, Qt::Key_F12);
    setup->AltBut->setChecked(true);
    hotkeys.clear();
    // Save writes the code and the modifier word on separate CRLF lines and registers them under
    // MicHotkeyId. It also closes the form, which is deleted once qWait runs the event loop.
    QTest::mouseClick(setup->SaveBut, Qt::LeftButton);

    EXPECT_EQ(ReadFile(QStringLiteral("Data/hotkey.dat")), "123\r\nALT\r\n");
    ASSERT_EQ(hotkeys.size(), 1u);
    EXPECT_EQ(hotkeys[0].id, TResForm::MicHotkeyId);
    EXPECT_EQ(hotkeys[0].key, kF12);
    EXPECT_EQ(hotkeys[0].modifiers, GlobalHotkey::Alt);
    EXPECT_TRUE(dm->Settings.HotkeyRegistered);
    QTest::qWait(0);
    EXPECT_EQ(SetupForm, nullptr);  // saved and closed
}

TEST_F(SetupTest, ClearAndSaveDeletesTheFileAndUnregisters) {
    WriteFile(QStringLiteral("Data/hotkey.dat"), "77\r\nCTRL\r\n");
    StartLoggedOn();
    ASSERT_TRUE(dm->Settings.HotkeyRegistered);
    TSetupForm* setup = OpenSetup();
    EXPECT_EQ(setup->Label2->text(), QStringLiteral("M"));
    EXPECT_TRUE(setup->CtrlBut->isChecked());
    QTest::mouseClick(setup->ClearBut, Qt::LeftButton);
    EXPECT_TRUE(setup->Label2->text().isEmpty());
    EXPECT_FALSE(setup->CtrlBut->isChecked() || setup->AltBut->isChecked() ||
                 setup->ShiftBut->isChecked());
    QTest::mouseClick(setup->SaveBut, Qt::LeftButton);

    EXPECT_FALSE(HotkeyFileExists());
    EXPECT_EQ(Keys().unregistered, std::vector<int>{TResForm::MicHotkeyId});
    EXPECT_FALSE(dm->Settings.HotkeyRegistered);
    EXPECT_FALSE(Keys().Press(77, GlobalHotkey::Control));
}

// Saving a new key drops the old one: Ctrl with 77 no longer emits MicHotkeyPressed, and Shift
// with F12 does.
TEST_F(SetupTest, OnlyTheNewKeyTogglesTheMicrophone) {
    WriteFile(QStringLiteral("Data/hotkey.dat"), "77\r\nCTRL\r\n");
    StartLoggedOn();
    ASSERT_NE(ServerLetsIn("Lobby"), nullptr);
    QSignalSpy mic(ResForm, &TResForm::MicHotkeyPressed);
    ASSERT_TRUE(Keys().Press(77, GlobalHotkey::Control));
    EXPECT_EQ(mic.count(), 1);

    TSetupForm* setup = OpenSetup();
    QTest::keyClick(setup, Qt::Key_F12);
    setup->ShiftBut->setChecked(true);
    setup->SaveHotkey();

    EXPECT_EQ(ReadFile(QStringLiteral("Data/hotkey.dat")), "123\r\nSHIFT\r\n");
    EXPECT_FALSE(Keys().Press(77, GlobalHotkey::Control));
    EXPECT_EQ(mic.count(), 1);
    EXPECT_TRUE(Keys().Press(kF12, GlobalHotkey::Shift));
    EXPECT_EQ(mic.count(), 2);
}

TEST_F(SetupTest, SavingTheLayoutsNameWritesKeyZeroAndRegistersNothing) {
    // Without a file the page shows "F12" for key 0: the file gets the single line 0, and a
    // key without a modifier gets no second line.
    StartLoggedOn();
    hotkeys.clear();
    TSetupForm* setup = OpenSetup();
    setup->AltBut->setChecked(true);
    setup->SaveHotkey();
    // With key 0, the checked modifier is still written as a second line, yet nothing is
    // registered.
    EXPECT_EQ(ReadFile(QStringLiteral("Data/hotkey.dat")), "0\r\nALT\r\n");
    EXPECT_TRUE(hotkeys.empty());
    EXPECT_FALSE(dm->Settings.HotkeyRegistered);

    // Deleting the file and flushing the closed form makes the next OpenSetup build a new form
    // with no modifier checked.
    QFile::remove(Path(QStringLiteral("Data/hotkey.dat")));
    Flush();
    setup = OpenSetup();
    setup->SaveHotkey();
    EXPECT_EQ(ReadFile(QStringLiteral("Data/hotkey.dat")), "0\r\n");
    EXPECT_TRUE(hotkeys.empty());

    Flush();
    setup = OpenSetup();
    QTest::keyClick(setup, Qt::Key_P);
    setup->SaveHotkey();
    // P gives code 80. With no modifier, only one line is written, but the key is still
    // registered, with NoModifier.
    EXPECT_EQ(ReadFile(QStringLiteral("Data/hotkey.dat")), "80\r\n");
    ASSERT_EQ(hotkeys.size(), 1u);
    EXPECT_EQ(hotkeys[0].modifiers, GlobalHotkey::NoModifier);
}

TEST_F(SetupTest, LanguageSetRenamesTheGroupsAndItsSaveSavesTheHotkeyAndCloses) {
    std::string german;
    // german.txt has 100 lines. Only entries 74 and 99 hold words, and the online and offline
    // group headings use those two.
    for (int i = 0; i < 100; ++i) {
        german += i == 74 ? "Angemeldet" : i == 99 ? "Abgemeldet" : "Text " + std::to_string(i);
        german += "\r\n";
    }
    WriteFile(QStringLiteral("Data/Lang/german.txt"), german);
    // A one-line aaa.txt still shows up, first in the list, so any .txt file in Data/Lang counts
    // and the names are sorted.
    WriteFile(QStringLiteral("Data/Lang/aaa.txt"), "x\r\n");
    StartLoggedOn();
    const QModelIndex online = dm->ContactTree().GroupIndex(ContactTreeModel::Group::Online);
    const QString before = online.data().toString();
    TSetupForm* setup = OpenSetup();
    QStringList names;
    for (int i = 0; i < setup->LangBox->count(); ++i) names << setup->LangBox->item(i)->text();
    EXPECT_EQ(names, QStringList({"aaa", "english", "german"}));
    EXPECT_EQ(setup->LangBox->currentItem()->text(), QStringLiteral("english"));

    // Row 2 is german in the sorted list. Set applies it at once and writes its name to font.dat.
    setup->LangBox->setCurrentRow(2);
    QTest::mouseClick(setup->SetBut, Qt::LeftButton);
    EXPECT_EQ(dm->Settings.Font.languageName, "german");
    EXPECT_NE(ReadFile(QStringLiteral("Data/font.dat")).find("german"), std::string::npos);
    EXPECT_FALSE(before.contains(QStringLiteral("Angemeldet")));
    // The heading must end with the language word framed by single spaces. Before the switch it
    // did not contain that word.
    EXPECT_TRUE(online.data().toString().endsWith(QStringLiteral(" Angemeldet ")));
    EXPECT_TRUE(dm->ContactTree()
                    .GroupIndex(ContactTreeModel::Group::Offline)
                    .data()
                    .toString()
                    .endsWith(QStringLiteral(" Abgemeldet ")));
    EXPECT_EQ(dm->LangText(74), QStringLiteral("Angemeldet"));

    // The Language page's "Save" is the hotkey's.
    QTest::keyClick(setup->LangBox, Qt::Key_F12);
    QTest::mouseClick(setup->LangSaveBut, Qt::LeftButton);
    // No modifier is checked, so only the key line is written.
    EXPECT_EQ(ReadFile(QStringLiteral("Data/hotkey.dat")), "123\r\n");
    QTest::qWait(0);
    EXPECT_EQ(SetupForm, nullptr);
}

// The edit goes through the grid's model. ActionSaveBut writes Data/Actions.dat with all three
// fields and, unlike the hotkey's Save, leaves the form open.
TEST_F(SetupTest, SoundActionsAreEditedInPlaceAndSaved) {
    StartLoggedOn();
    dm->Tables.ActionTable.AppendValues({"bob", "/snd/old.wav", "1"});
    TSetupForm* setup = OpenSetup();
    QAbstractItemModel* model = setup->ActionGrid->model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("UserName"));
    EXPECT_EQ(setup->ActionGrid->columnWidth(0), 100);
    EXPECT_EQ(setup->ActionGrid->columnWidth(1), 190);
    ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("/snd/new.wav")));
    QTest::mouseClick(setup->ActionSaveBut, Qt::LeftButton);
    EXPECT_NE(SetupForm, nullptr);  // stays open

    MemTable saved;
    ASSERT_TRUE(LoadTableFile(saved, Path(QStringLiteral("Data/Actions.dat")).toStdString()));
    ASSERT_EQ(saved.RecordCount(), 1u);
    EXPECT_EQ(saved.GetAt(0, "UserName"), "bob");
    EXPECT_EQ(saved.GetAt(0, "FileName"), "/snd/new.wav");
    EXPECT_EQ(saved.GetAt(0, "Using"), "1");
}

// Closing without saving discards the F12 choice: the file and the registration stay as they were
// loaded.
TEST_F(SetupTest, CloseLeavesTheHotkeyAlone) {
    WriteFile(QStringLiteral("Data/hotkey.dat"), "77\r\nCTRL\r\n");
    StartLoggedOn();
    TSetupForm* setup = OpenSetup();
    QTest::keyClick(setup, Qt::Key_F12);
    setup->close();
    QTest::qWait(0);
    EXPECT_EQ(ReadFile(QStringLiteral("Data/hotkey.dat")), "77\r\nCTRL\r\n");
    EXPECT_TRUE(Keys().Press(77, GlobalHotkey::Control));
}

}  // namespace
}  // namespace tarnix::test
