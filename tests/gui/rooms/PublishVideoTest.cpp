// SPDX-License-Identifier: MIT
// Publishing video from the room window offscreen: the in-memory server, the video relay's
// twin and the capture control's built-in test pattern.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "protocol/commands/RoomCommands.h"
#include "rooms/Chat.h"
#include "support/ClientFixture.h"
#include "support/MemoryMediaConnection.h"
#include "support/WaitUntil.h"
#include "video/GraphConfig.h"
#include "video/VCap.h"
#include "video/VideoPayload.h"
#include "video/opt.h"
#include "voice/MediaStream.h"

namespace tarnix::test {
namespace {

class PublishVideoTest : public LoggedOnFixture {
protected:
    // The factory is swapped in after the base setup and before any room window exists, so the
    // first media room gets an in-memory connection; the dialog record is cleared so only boxes
    // raised by the test itself are counted.
    void SetUp() override {
        LoggedOnFixture::SetUp();
        TChatForm::SetVideoConnectionFactory([this] {
            auto connection = std::make_unique<MemoryMediaConnection>(kMaxMediaPayload);
            // The returned unique_ptr hands ownership to the caller, so relays only observes: an
            // entry stays usable only as long as that owner keeps the connection alive.
            relays.push_back(connection.get());
            return connection;
        });
        dialogs.Clear();
    }
    void TearDown() override {
        // Resetting the factory before the base teardown keeps later tests from calling a lambda
        // that captured this fixture after it is gone.
        TChatForm::SetVideoConnectionFactory({});
        LoggedOnFixture::TearDown();
    }
    // The media room, its relay connection up, what the connect sent taken.
    TChatForm* Connected() {
        // Entering the room is what makes the factory run, so exactly one relay is expected here;
        // FinishConnect then completes the handshake, and TakeSent drops what entering and
        // connecting sent (GetVideoUsers among them), so each test starts with an empty outbox.
        TChatForm* form = ServerLetsIn("Lobby");
        EXPECT_NE(form, nullptr);
        EXPECT_EQ(relays.size(), 1u);
        relays.back()->FinishConnect();
        TakeSent();
        return form;
    }
    void KeepRecord(const std::string& source) {
        // The record must be written before Connected, because the room window applies it when it
        // first shows; audio preview is switched off and preview, capture and bitmaps are switched
        // on for the named source.
        TGraphConfig c;
        c.WantPreview = c.WantCapture = c.WantBitmaps = true;
        c.WantAudioPreview = false;
        c.VCapSource = source;
        ASSERT_TRUE(SaveGraphConfigFile(Path("Data/cam.cfg").toStdString(), c));
    }
    // The speed panel's "Start" after typing keys into its emptied box.
    void StartWith(TChatForm* form, const QString& keys) {
        // The box is cleared before typing so the keys replace the interval the panel offers
        // instead of being added to it; clicking VCapBut while not publishing is what opens the
        // panel.
        form->VCapBut->click();
        ASSERT_TRUE(form->SpeedPanel->isVisible());
        form->SpeedEdit->clear();
        QTest::keyClicks(form->SpeedEdit, keys);
        form->SpeedStartBut->click();
    }
    std::vector<std::string> Sent() {
        // Only command names are kept, which is enough for the order checks below.
        std::vector<std::string> out;
        for (const Command& c : TakeSent()) out.push_back(c.name);
        return out;
    }

    // One entry per connection the factory made, in creation order; index 0 is the media room's.
    std::vector<MemoryMediaConnection*> relays;
};

// Follows the relay from opening through the handshake and the publisher request, then shows that
// a second room gets no video and that a lost relay is not reopened.
TEST_F(PublishVideoTest, TheMediaRoomConnectsSaysHelloAndAsksForPublishers) {
    TChatForm* form = ServerLetsIn("Lobby");
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(relays.size(), 1u);
    MemoryMediaConnection& relay = *relays.front();
    EXPECT_EQ(relay.host, QStringLiteral("video.host"));
    EXPECT_EQ(relay.port, 7002);
    // The status reads CamOFF until FinishConnect and switches to CamON straight after, with
    // nothing else in between.
    EXPECT_EQ(form->VideoStat->accessibleName(), QStringLiteral("CamOFF"));
    EXPECT_TRUE(form->PublishButtons->isVisibleTo(form));
    TakeSent();

    relay.FinishConnect();
    EXPECT_EQ(form->VideoStat->accessibleName(), QStringLiteral("CamON"));
    ASSERT_EQ(relay.written.size(), 1u);
    // The handshake is the single write made on connect and is compared byte for byte; besides the
    // access code it carries the own nickname and the room name among its fields.
    EXPECT_EQ(relay.written[0], "\x9A" + DefaultMediaAccessCode() +
                                    "0\x9C"
                                    "0\x9C"
                                    "1001\x9C"
                                    "alice\x9C"
                                    "Lobby\x9C");
    const auto asked = TakeSentAs<cmd::GetVideoUsers>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].room, "Lobby");
    EXPECT_EQ(asked[0].nickname, "alice");

    // A second room window has no video of its own.
    TChatForm* second = ServerLetsIn("Other");
    ASSERT_NE(second, nullptr);
    // The second window has no video client, and the factory was not called again, so relays still
    // holds one entry.
    EXPECT_EQ(second->DVClient, nullptr);
    EXPECT_EQ(relays.size(), 1u);

    // The relay goes away: no reconnection while the window lives.
    relay.PeerClose();
    EXPECT_EQ(form->VideoStat->accessibleName(), QStringLiteral("CamOFF"));
    // Losing the relay stops the capture timer as well as resetting the status.
    EXPECT_FALSE(form->CapTimer->isActive());
    // Waiting 50 ms lets queued timers fire, so a deferred reconnect would show up as a second
    // open.
    QTest::qWait(50);
    EXPECT_EQ(relay.opens, 1);
}

TEST_F(PublishVideoTest, StartWithoutACameraPublishesNothingButSaysSo) {
    TChatForm* form = Connected();
    EXPECT_EQ(form->VCapBut->text(), QStringLiteral("Start Publish"));
    form->VCapBut->click();
    EXPECT_TRUE(form->SpeedPanel->isVisible());
    // With no Data/vspeed.dat the panel offers 300.
    EXPECT_EQ(form->SpeedEdit->text(), QStringLiteral("300"));
    // The panel is centred on the form to within one pixel on both axes.
    EXPECT_NEAR(form->SpeedPanel->geometry().center().x(), form->rect().center().x(), 1);
    EXPECT_NEAR(form->SpeedPanel->geometry().center().y(), form->rect().center().y(), 1);
    // Cancel hides the panel and sends nothing.
    form->SpeedCancelBut->click();
    EXPECT_FALSE(form->SpeedPanel->isVisible());
    EXPECT_TRUE(Sent().empty());

    // Typing "5x0-" into the emptied box leaves "50": the box accepts only the digits, as the next
    // check shows.
    StartWith(form, QStringLiteral("5x0-"));
    EXPECT_EQ(form->SpeedEdit->text(), QStringLiteral("50"));
    EXPECT_FALSE(form->SpeedPanel->isVisible());
    const auto on = TakeSentAs<cmd::VCapON>();
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].nickname, "alice");
    EXPECT_EQ(on[0].room, "Lobby");
    EXPECT_EQ(form->VCapBut->text(), QStringLiteral("Stop Publish"));
    EXPECT_TRUE(form->PublishingVideo());
    // A valid interval is written to Data/vspeed.dat as "50\r\n" and becomes the capture timer's
    // interval in milliseconds.
    EXPECT_EQ(ReadFile(QStringLiteral("Data/vspeed.dat")), "50\r\n");
    EXPECT_EQ(form->CapTimer->interval(), 50);
    EXPECT_TRUE(form->CapTimer->isActive());
    // Ticks come and go, but without a camera set up there is no picture.
    QTest::qWait(300);
    EXPECT_EQ(relays.front()->written.size(), 1u);  // the handshake alone

    // Clicking while publishing stops it at once, sending only VCapOFF and stopping the timer.
    form->VCapBut->click();
    EXPECT_EQ(Sent(), std::vector<std::string>{"VCapOFF"});
    EXPECT_EQ(form->VCapBut->text(), QStringLiteral("Start Publish"));
    EXPECT_FALSE(form->CapTimer->isActive());
    // The next "Start Publish" offers the kept interval.
    form->VCapBut->click();
    // The interval saved by the last start, not the default 300, is what the next start offers.
    EXPECT_EQ(form->SpeedEdit->text(), QStringLiteral("50"));
}

TEST_F(PublishVideoTest, AnInvalidIntervalIsReportedAndPublishingStillStarts) {
    // The file exists before the window opens, so the timer already starts at 700 ms.
    WriteFile(QStringLiteral("Data/vspeed.dat"), "700\r\n");
    TChatForm* form = Connected();
    EXPECT_EQ(form->CapTimer->interval(), 700);
    // "0" is refused: a box names the error, but VCapON still goes out, and both the file and the
    // timer keep 700.
    StartWith(form, QStringLiteral("0"));
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Please enter valid speed interval")});
    EXPECT_EQ(Sent(), std::vector<std::string>{"VCapON"});
    EXPECT_EQ(form->VCapBut->text(), QStringLiteral("Stop Publish"));
    EXPECT_EQ(ReadFile(QStringLiteral("Data/vspeed.dat")), "700\r\n");
    EXPECT_EQ(form->CapTimer->interval(), 700);  // the old interval is kept
}

TEST_F(PublishVideoTest, PublishingTheTestPatternSendsHalfSizePicturesWithTheOwnName) {
    KeepRecord(TestPatternName);
    TChatForm* form = Connected();
    // The record was applied at first show, and its preview stopped again.
    ASSERT_NE(form->VCapture->VideoSource(), nullptr);
    // Applying the record started a preview and then stopped it again, so the source is present
    // but idle.
    EXPECT_FALSE(form->VCapture->Previewing());
    MemoryMediaConnection& relay = *relays.front();

    // Starting to publish turns the preview back on.
    StartWith(form, QStringLiteral("40"));
    EXPECT_TRUE(form->VCapture->Previewing());
    // Waiting for at least four writes means the handshake plus at least three pictures.
    ASSERT_TRUE(WaitUntil([&] { return relay.written.size() >= 4; }));
    // Index 0 is the handshake, so pictures are read from index 1 on.
    for (std::size_t i = 1; i < relay.written.size(); ++i) {
        SCOPED_TRACE(i);
        MediaStreamReader reader;
        std::vector<std::string> payloads;
        // Returning true from the callback tells the reader to keep going after each payload.
        reader.Feed(relay.written[i], [&](std::string_view p) {
            payloads.emplace_back(p);
            return true;
        });
        ASSERT_EQ(payloads.size(), 1u);  // one whole packet per write
        const auto video = ParseVideoPayload(payloads[0]);
        ASSERT_TRUE(video);
        // The payload opens with a 16-byte name field: the nickname padded on the right with
        // spaces.
        EXPECT_EQ(payloads[0].substr(0, 16), "alice           ");
        // The picture in each packet is a JPEG whose header gives 320 by 240.
        EXPECT_EQ(JpegHeaderSize(video->jpeg), (PictureSize{320, 240}));
    }

    // Stopped: no further pictures.
    form->VCapBut->click();
    // The first wait lets a tick already under way finish; after that, the count must not grow for
    // 200 ms.
    QTest::qWait(100);
    const std::size_t after = relay.written.size();
    QTest::qWait(200);
    EXPECT_EQ(relay.written.size(), after);
}

TEST_F(PublishVideoTest, ASavedCameraThatIsGoneLeavesNoneAndTheRecordDeleted) {
    // The record names a camera that does not exist, so nothing is opened and the record file is
    // deleted without any box.
    KeepRecord("Camera That Left (2)");
    TChatForm* form = Connected();
    EXPECT_EQ(form->VCapture->VideoSource(), nullptr);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Data/cam.cfg"))));
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}

TEST_F(PublishVideoTest, ACaptureInitErrorDeletesTheRecord) {
    // The audio input the record names has gone: the control says so, the room forgets it.
    TGraphConfig c;
    // Video is set to the test pattern, which exists, while audio is switched on with an input
    // that does not; the video source is still opened, yet the failure to start the audio deletes
    // the whole record.
    c.WantPreview = c.WantBitmaps = c.WantAudio = true;
    c.VCapSource = TestPatternName;
    c.ACapSource = "Microphone That Left";
    ASSERT_TRUE(SaveGraphConfigFile(Path("Data/cam.cfg").toStdString(), c));
    TChatForm* form = Connected();
    EXPECT_NE(form->VCapture->VideoSource(), nullptr);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Data/cam.cfg"))));
}

TEST_F(PublishVideoTest, TheCameraWindowChoosesTheTestPatternAndTheSpeed) {
    TChatForm* form = Connected();
    form->VOptBut->click();
    TOptForm* opt = form->OptForm();
    ASSERT_NE(opt, nullptr);
    EXPECT_EQ(opt->windowTitle(), QStringLiteral("Camera Configuration"));
    // With no Data/vspeed.dat the speed box shows 1; the speed is counted in seconds here and in
    // milliseconds in the file.
    EXPECT_EQ(opt->SpeedBox->currentText(), QStringLiteral("1"));
    // The list of format dialogs is empty until a video source is chosen.
    EXPECT_EQ(opt->DialogBox->count(), 0);  // no source yet

    // "Set Camera": the video source dialog, "Test pattern", OK.
    QStringList offered;
    // The source dialog is modal and runs its own loop inside click(), so the answering code is
    // queued first and runs from within that loop, picking the last row and accepting.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TFGraphConfig*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Video configuration"));
        for (int i = 0; i < dialog->VideoBox->count(); ++i)
            offered << dialog->VideoBox->item(i)->text();
        // The last row is the one the later check expects to be "Test pattern".
        dialog->VideoBox->setCurrentRow(dialog->VideoBox->count() - 1);
        dialog->accept();
    });
    opt->SetCamBut->click();
    EXPECT_EQ(offered.back(), QStringLiteral("Test pattern"));
    // Accepting saves the choice to Data/cam.cfg with preview, bitmaps and capture switched on,
    // audio, audio preview and the temp file switched off, and starts the preview.
    const auto kept = LoadGraphConfigFile(Path("Data/cam.cfg").toStdString());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->VCapSource, "Test pattern");
    EXPECT_TRUE(kept->WantPreview && kept->WantBitmaps && kept->WantCapture);
    EXPECT_FALSE(kept->WantAudio || kept->WantAudioPreview || kept->UseTempFile);
    EXPECT_TRUE(form->VCapture->Previewing());
    // Changing the device refills the format list, which now holds one entry.
    EXPECT_EQ(opt->DialogBox->count(), 1);  // refilled when the device changed
    EXPECT_EQ(opt->DialogBox->item(0)->text(), QStringLiteral("Video Format"));

    // The speed goes to the file and the room's timer as milliseconds.
    opt->ChooseSpeed(3);
    EXPECT_EQ(ReadFile(QStringLiteral("Data/vspeed.dat")), "3000\r\n");
    EXPECT_EQ(form->CapTimer->interval(), 3000);
    // Closing the camera stops the preview but keeps the source and the speed.
    opt->CloseCamBut->click();
    EXPECT_FALSE(form->VCapture->Previewing());
    opt->CloseBut->click();
    // The window goes away only after CloseBut's click returns, so the test polls until the room
    // no longer reports it, then reopens it and finds the saved speed 3 read back.
    ASSERT_TRUE(WaitUntil([&] { return form->OptForm() == nullptr; }));
    form->VOptBut->click();
    ASSERT_NE(form->OptForm(), nullptr);
    EXPECT_EQ(form->OptForm()->SpeedBox->currentText(), QStringLiteral("3"));
}

TEST_F(PublishVideoTest, ARestrictionOrClosingStopsPublishingWithVCapOff) {
    TChatForm* form = Connected();
    StartWith(form, QStringLiteral("100"));
    TakeSent();
    // What SetRDot for the own nickname does before it reaches the window.
    dm->Own.OwnRDot.noVideo = true;
    // Restricting video while publishing sends VCapOFF, resets the button text and hides the
    // publish buttons.
    form->ApplyVideoRestrictions(/*noVideo=*/true, /*notAll=*/false);
    EXPECT_EQ(Sent(), std::vector<std::string>{"VCapOFF"});
    EXPECT_EQ(form->VCapBut->text(), QStringLiteral("Start Publish"));
    EXPECT_FALSE(form->PublishButtons->isVisibleTo(form));
    // Restricted, "Start" starts nothing.
    form->SpeedStartBut->click();
    EXPECT_TRUE(Sent().empty());
    dm->Own.OwnRDot.noVideo = false;
    // Lifting the restriction only shows the buttons again; publishing has to be started anew.
    form->ApplyVideoRestrictions(false, false);
    EXPECT_TRUE(form->PublishButtons->isVisibleTo(form));

    StartWith(form, QStringLiteral("100"));
    // Stopping the preview does not end publishing, so closing must still send VCapOFF.
    form->VCapture->StopPreview();  // publishing without a preview still says goodbye
    TakeSent();
    form->close();
    // VCapOFF goes out before ExitRoom.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"VCapOFF", "ExitRoom"}));
}

}  // namespace
}  // namespace tarnix::test
