// SPDX-License-Identifier: MIT
// Watching video in the room window: publishers announced by the server, the three viewer
// slots, the video windows, and the pictures that reach them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "protocol/commands/Commands.h"
#include "rooms/Chat.h"
#include "rooms/MemberModel.h"
#include "support/ClientFixture.h"
#include "support/RoomMember.h"
#include "video/Video.h"
#include "video/VideoPayload.h"

namespace tarnix::test {
namespace {

// A picture of one colour from the publisher, as the relay delivers it.
std::string Picture(const std::string& name, QColor color, int width = 64, int height = 48) {
    // Three bytes per pixel, row after row, with no padding. The default 64 x 48 picture gives 64
    // * 48 * 3 = 9216 bytes, and every triple holds the colour's red, green and blue.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3));
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = static_cast<std::uint8_t>(color.red());
        pixels[i + 1] = static_cast<std::uint8_t>(color.green());
        pixels[i + 2] = static_cast<std::uint8_t>(color.blue());
    }
    // The stride is exactly width * 3, which matches the packed buffer above, so the encoder reads
    // each row straight after the one before.
    const VideoFrame frame{pixels.data(), width, height, width * 3, VideoFrame::Layout::Rgb24};
    return BuildVideoPayload(name, frame);
}

// The colour a picture shows in its middle; invalid when it shows none.
QColor Shown(const QLabel* image) {
    // A label that has never been given a picture, or has been emptied, returns a null pixmap.
    // That case yields an invalid QColor, so callers can test for an empty picture with isValid().
    const QPixmap pixmap = image->pixmap();
    if (pixmap.isNull()) return {};
    const QImage picture = pixmap.toImage();
    // Only the centre pixel is read, at (width / 2, height / 2) of the pixmap as the label holds
    // it.
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}
// Each channel must lie within 23 of the wanted value, so a red of 235 matches 255 but 231 does
// not. An invalid colour never matches, so Near(Shown(...)) fails on an empty label.
bool Near(QColor got, QColor want) {
    return got.isValid() && std::abs(got.red() - want.red()) < 24 &&
           std::abs(got.green() - want.green()) < 24 && std::abs(got.blue() - want.blue()) < 24;
}

// Each test starts logged on, with the Lobby window open and five members listed. Everything the
// client sent during setup has been discarded.
class ViewingTest : public LoggedOnFixture {
protected:
    void SetUp() override {
        LoggedOnFixture::SetUp();
        // Every test dereferences form, so SetUp stops here when the server does not let the
        // client in.
        form = ServerLetsIn("Lobby");
        ASSERT_NE(form, nullptr);
        std::string text;
        // "a.b" and "ab" are both members for the test on names that reduce alike. All five
        // members reach the client in one concatenated server text.
        for (const char* nick : {"alice", "bob", "carol", "a.b", "ab"})
            cmd::Append(text, test::PlainMember(nick, "Lobby"));
        ServerSays(text);
        // This empties the outgoing queue, so later TakeSent and TakeSentAs calls see only
        // commands the test itself caused.
        TakeSent();
    }
    void TearDown() override {
        // Any video window a test leaves open is deleted before the next test. The loop deletes
        // only TVideoForm instances and leaves other top-level widgets to the base fixture.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TVideoForm*>(w)) delete w;
        LoggedOnFixture::TearDown();
    }

    // This plays the server announcing that nick started (VCapON) or stopped (VCapOFF) publishing
    // in room.
    void Publishing(const std::string& nick, bool on, const std::string& room = "Lobby") {
        ServerSays(on ? cmd::Encode(cmd::VCapON{nick, room})
                      : cmd::Encode(cmd::VCapOFF{nick, room}));
    }
    // A member counts as marked only when three places agree: the user table's VCap column reads
    // "1", and the member model both knows the nick and has videoOn set. Find returns a negative
    // row for an absent name, which gives false.
    bool Marked(const std::string& nick) {
        const int row = form->UserTable.Find("Name", nick);
        return row >= 0 && form->UserTable.GetAt(row, "VCap") == "1" &&
               form->Members()->Find(nick) && form->Members()->Find(nick)->videoOn;
    }
    using Names = std::vector<std::string>;

    // This stays null only when SetUp's assertion has already failed.
    TChatForm* form = nullptr;
};

TEST_F(ViewingTest, PublishersComeAndGoFromChoosersSlotsAndWindows) {
    Publishing("bob", true);
    Publishing("carol", true);
    Publishing("bob", true);                 // told twice: listed once
    Publishing("carol", true, "Elsewhere");  // a room without a window: nothing
    EXPECT_TRUE(Marked("bob"));
    EXPECT_TRUE(Marked("carol"));
    EXPECT_FALSE(Marked("ab"));
    // All three slot choosers list the same publishers in announcement order. The repeated VCapON
    // for bob added no second entry.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(form->ChooserPublishers(k), (Names{"bob", "carol"})) << k;
        EXPECT_EQ(form->SlotPublisher(k), "") << k;  // offered, not chosen
    }

    // Each choice sends one VCapFrom. For a slot the watcher is the 1-based slot number, so carol
    // in slot 0 gives "1". The window asks with its object name, "bobVideo".
    form->ChooseSlotPublisher(0, "carol");
    form->ChooseSlotPublisher(1, "bob");
    form->ToggleVideoWindow("bob");
    // Only VCapFrom commands are collected, in the order sent. The size check demands exactly one
    // per request.
    const std::vector<cmd::VCapFrom> asked = TakeSentAs<cmd::VCapFrom>();
    ASSERT_EQ(asked.size(), 3u);
    const auto text = [](const cmd::VCapFrom& c) {
        return c.nickname + " " + c.publisher + " " + c.watcher;
    };
    EXPECT_EQ(text(asked[0]), "alice carol 1");
    EXPECT_EQ(text(asked[1]), "alice bob 2");
    EXPECT_EQ(text(asked[2]), "alice bob bobVideo");
    TVideoForm* window = FindVideoForm("bob");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Video - bob"));
    EXPECT_EQ(window->objectName(), QStringLiteral("bobVideo"));

    // Pictures are routed by the publisher's name in the payload. Bob's red reaches both slot 1
    // and his window, and carol's blue reaches only slot 0.
    form->ShowVideoPayload(Picture("bob", Qt::red));
    form->ShowVideoPayload(Picture("carol", Qt::blue));
    EXPECT_TRUE(Near(Shown(form->Slots[1].Image), Qt::red));
    EXPECT_TRUE(Near(Shown(form->Slots[0].Image), Qt::blue));
    EXPECT_TRUE(Near(Shown(window->VImage), Qt::red));

    // bob stops: his slot, every chooser and his window forget him; carol stays.
    Publishing("bob", false);
    // The window's removal is finished by the event loop, so it runs before FindVideoForm is
    // checked.
    QApplication::processEvents();
    EXPECT_FALSE(Marked("bob"));
    EXPECT_EQ(form->SlotPublisher(1), "");
    EXPECT_EQ(form->Slots[1].Box->currentText(), QString());
    EXPECT_FALSE(Shown(form->Slots[1].Image).isValid());
    for (int k = 0; k < 3; ++k) EXPECT_EQ(form->ChooserPublishers(k), Names{"carol"}) << k;
    EXPECT_EQ(FindVideoForm("bob"), nullptr);
    EXPECT_EQ(form->SlotPublisher(0), "carol");
    EXPECT_TRUE(Near(Shown(form->Slots[0].Image), Qt::blue));

    // "X" empties the slot without a word to the server.
    form->Slots[0].MBut->click();
    EXPECT_EQ(form->SlotPublisher(0), "");
    EXPECT_FALSE(Shown(form->Slots[0].Image).isValid());
    // The queue was emptied by the TakeSentAs call above, so any command sent by the click would
    // show here.
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(ViewingTest, TypeZeroSeesOneStillPicturePerChoiceOthersSeeEveryPicture) {
    Publishing("bob", true);
    for (const char* type : {"0", "1"}) {
        // The same form serves both passes. The window is closed at the end of each pass, so the
        // second pass opens a fresh one.
        dm->Own.OwnType = type;
        const bool still = std::string(type) == "0";
        form->ChooseSlotPublisher(0, "bob");
        form->ChooseSlotPublisher(2, "bob");  // one publisher in two slots
        form->ToggleVideoWindow("bob");
        TVideoForm* window = FindVideoForm("bob");
        ASSERT_NE(window, nullptr);
        form->ShowVideoPayload(Picture("bob", Qt::red));
        form->ShowVideoPayload(Picture("bob", Qt::green));
        // For type "0" the slots keep red, the first picture after the choice. For type "1" they
        // show green, the latest picture.
        const QColor inSlots = still ? QColor(Qt::red) : QColor(Qt::green);
        EXPECT_TRUE(Near(Shown(form->Slots[0].Image), inSlots)) << type;
        EXPECT_TRUE(Near(Shown(form->Slots[2].Image), inSlots)) << type;
        EXPECT_FALSE(Shown(form->Slots[1].Image).isValid()) << type;
        // The window is live for every type.
        EXPECT_TRUE(Near(Shown(window->VImage), Qt::green)) << type;
        // Choosing again asks for one more picture in that slot only.
        form->ChooseSlotPublisher(0, "bob");
        // Re-choosing slot 0 rearms only that slot. Blue lands there for both types, while slot 2
        // under type "0" still holds red.
        form->ShowVideoPayload(Picture("bob", Qt::blue));
        EXPECT_TRUE(Near(Shown(form->Slots[0].Image), Qt::blue)) << type;
        EXPECT_TRUE(Near(Shown(form->Slots[2].Image), still ? QColor(Qt::red) : QColor(Qt::blue)))
            << type;
        form->ToggleVideoWindow("bob");  // closes it
        QApplication::processEvents();
        EXPECT_EQ(FindVideoForm("bob"), nullptr) << type;
    }
}

TEST_F(ViewingTest, PicturesThatCannotBeShownAreDropped) {
    Publishing("bob", true);
    form->ChooseSlotPublisher(0, "bob");
    form->ShowVideoPayload(Picture("bob", Qt::red));
    ASSERT_TRUE(Near(Shown(form->Slots[0].Image), Qt::red));

    // The header of a small picture rewritten to claim 60000 x 60000.
    std::string huge = Picture("bob", Qt::blue);
    // The search starts after the name part of the payload. The bytes 60000 >> 8 (234) and 60000 &
    // 0xFF (96) are then written high first into the two-byte fields at sof + 5 and sof + 7.
    const std::size_t sof = huge.find("\xFF\xC0", VideoNameLength);
    ASSERT_NE(sof, std::string::npos);
    for (std::size_t at : {sof + 5, sof + 7}) {
        huge[at] = static_cast<char>(60000 >> 8);
        huge[at + 1] = static_cast<char>(60000 & 0xFF);
    }
    // This keeps the name and only the first 40 bytes of picture.
    const std::string broken = Picture("bob", Qt::blue).substr(0, VideoNameLength + 40);
    for (const std::string& payload : {huge, broken, std::string("bob"), std::string()}) {
        // The slot is rearmed before each payload, so it would take the next picture. Red
        // surviving therefore proves the payload was rejected, not merely ignored by the
        // still-picture rule.
        form->Slots[0].SlotAwaitingFrame = true;
        form->ShowVideoPayload(payload);
        EXPECT_TRUE(Near(Shown(form->Slots[0].Image), Qt::red)) << payload.size();
    }
}

TEST_F(ViewingTest, VideoWindowsBelongToTheirPublisherEvenWhenNamesReduceAlike) {
    Publishing("a.b", true);
    Publishing("ab", true);
    form->ToggleVideoWindow("a.b");
    form->ToggleVideoWindow("ab");
    TVideoForm* dotted = FindVideoForm("a.b");
    TVideoForm* plain = FindVideoForm("ab");
    ASSERT_NE(dotted, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(dotted, plain);
    // Both object names are "abVideo", so a lookup by object name alone could not tell the windows
    // apart. The test still requires two distinct windows, each found by its publisher.
    EXPECT_EQ(dotted->objectName(), QStringLiteral("abVideo"));
    EXPECT_EQ(plain->objectName(), QStringLiteral("abVideo"));
    form->ShowVideoPayload(Picture("ab", Qt::red));
    EXPECT_TRUE(Near(Shown(plain->VImage), Qt::red));
    EXPECT_FALSE(Shown(dotted->VImage).isValid());
    // Only the dotted publisher stops, and only his window goes. The plain one is still the same
    // object.
    Publishing("a.b", false);
    QApplication::processEvents();
    EXPECT_EQ(FindVideoForm("a.b"), nullptr);
    EXPECT_EQ(FindVideoForm("ab"), plain);

    // The member menu offers "Show Video" for publishers only, and it toggles the window.
    form->MemberClicked(form->Members()->IndexOf("carol"), Qt::RightButton);
    form->MemberMenu->hide();
    EXPECT_FALSE(form->ShowVideoItem->isVisible());
    form->MemberClicked(form->Members()->IndexOf("ab"), Qt::RightButton);
    form->MemberMenu->hide();
    EXPECT_TRUE(form->ShowVideoItem->isVisible());
    // The window for "ab" is open, so the first trigger closes it and the second opens a new one.
    form->ShowVideoItem->trigger();
    QApplication::processEvents();
    EXPECT_EQ(FindVideoForm("ab"), nullptr);
    form->ShowVideoItem->trigger();
    EXPECT_NE(FindVideoForm("ab"), nullptr);
}

TEST_F(ViewingTest, ViewButtonShowsTheSlotsUnlessVideoIsBarred) {
    EXPECT_TRUE(form->MediaRoom);
    // isVisibleTo(form) judges visibility relative to the form, so it holds even when the form is
    // not shown on screen.
    EXPECT_TRUE(form->VideoColumn->isVisibleTo(form));
    EXPECT_EQ(form->VShowBut->text(), QStringLiteral("View"));
    EXPECT_FALSE(form->VPanel->isVisibleTo(form));
    form->VShowBut->click();
    EXPECT_EQ(form->VShowBut->text(), QStringLiteral("Hide"));
    EXPECT_TRUE(form->VPanel->isVisibleTo(form));
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(form->Slots[static_cast<std::size_t>(k)].Image->isVisibleTo(form));
    form->VShowBut->click();
    EXPECT_EQ(form->VShowBut->text(), QStringLiteral("View"));
    EXPECT_FALSE(form->VPanel->isVisibleTo(form));

    // Barred from video: the column goes, and "View" would not open it.
    form->VShowBut->click();
    ServerSays(cmd::Encode(cmd::SetRDot{"alice", "0100"}));
    EXPECT_FALSE(form->VideoColumn->isVisibleTo(form));
    EXPECT_EQ(form->VShowBut->text(), QStringLiteral("View"));
    // While video is barred, the click leaves the panel hidden.
    form->VShowBut->click();
    EXPECT_FALSE(form->VPanel->isVisibleTo(form));
    // The second SetRDot with "0000" brings the column back.
    ServerSays(cmd::Encode(cmd::SetRDot{"alice", "0000"}));
    EXPECT_TRUE(form->VideoColumn->isVisibleTo(form));
}

}  // namespace
}  // namespace tarnix::test
