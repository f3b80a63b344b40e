// SPDX-License-Identifier: MIT
// The capture control on its built-in source: the device lists, applying and reading the
// record, what a source that is gone does to Data/cam.cfg, and grabbing frames across the
// source's thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "support/ScriptedDialogs.h"
#include "support/WaitUntil.h"
#include "video/VCap.h"

namespace tarnix::test {
namespace {

// Each test gets a fresh temporary folder for cam.cfg and a ScriptedDialogs that collects message
// boxes, which tests check through boxes and Texts().
class VideoCaptureTest : public ::testing::Test {
protected:
    QString CamFile() const { return dir.path() + QStringLiteral("/cam.cfg"); }
    // An ASSERT in a void helper only returns from the helper, so the calling test goes on even
    // after a failed save.
    void KeepRecord(const TGraphConfig& config) const {
        ASSERT_TRUE(SaveGraphConfigFile(CamFile().toStdString(), config));
    }
    std::unique_ptr<TVideoCapture> NewCapture() {
        auto capture = std::make_unique<TVideoCapture>(dialogs, CamFile());
        // EXPECT is used because ASSERT cannot be used in a function that returns a value, so a
        // failed Initialize still hands back the capture.
        EXPECT_TRUE(capture->Initialize());  // the test pattern is always there
        return capture;
    }
    // What the video source dialog writes for the test pattern, at a size.
    static TGraphConfig Pattern(int width = 0, int height = 0) {
        TGraphConfig c;
        c.WantPreview = c.WantCapture = c.WantBitmaps = true;
        c.WantAudioPreview = false;
        c.VCapSource = TestPatternName;
        // A width and height of 0 leave the size to the source. The mode-size test shows that 0x0
        // gives 640x480 bitmaps.
        c.VCapModeWidth = width;
        c.VCapModeHeight = height;
        return c;
    }
    // Frames rendered from now on.
    static bool WaitFrames(TVideoCapture& capture, int frames) {
        // The spy is created inside the call, so only frames rendered after this point count,
        // never earlier ones.
        QSignalSpy rendered(&capture, &TVideoCapture::OnFrameRendered);
        return WaitUntil([&] { return rendered.count() >= frames; });
    }

    // QTemporaryDir removes the folder and cam.cfg when the fixture is destroyed, so tests do not
    // see each other's records.
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
};

TEST_F(VideoCaptureTest, ListsTheTestPatternLastAndNoCompressors) {
    auto capture = NewCapture();
    const auto& video = CapDevices(TCapDeviceCategory::VideoInput);
    ASSERT_FALSE(video.empty());
    EXPECT_EQ(video.back().DisplayName, TestPatternName);
    EXPECT_TRUE(video.back().TestPattern);
    EXPECT_TRUE(CapDevices(TCapDeviceCategory::VideoCompressor).empty());
    EXPECT_TRUE(CapDevices(TCapDeviceCategory::AudioCompressor).empty());
    // No source chosen yet: nothing to preview, no dialog.
    EXPECT_EQ(capture->VideoSource(), nullptr);
    EXPECT_FALSE(capture->StartPreview());
    EXPECT_EQ(capture->AvailableDialogs(), 0);

    // Rates from 1 to 50 inclusive are kept. Anything outside that range, including 0, 0.99 and
    // 50.01, falls back to 25.
    for (const auto& [rate, kept] : {std::pair{0.0, 25.0},
                                     {0.99, 25.0},
                                     {1.0, 1.0},
                                     {12.5, 12.5},
                                     {50.0, 50.0},
                                     {50.01, 25.0}}) {
        capture->SetFrameRate(rate);
        EXPECT_EQ(capture->FrameRate(), kept) << rate;
    }
}

TEST_F(VideoCaptureTest, GrabbingNeedsBitmapsAndARunningPreview) {
    auto capture = NewCapture();
    QSignalSpy grabbed(capture.get(), &TVideoCapture::OnBitmapGrabbed);
    TGraphConfig stopped = Pattern();
    stopped.WantPreview = false;
    TGraphConfig noBitmaps = Pattern();
    noBitmaps.WantBitmaps = false;
    struct Case {
        const char* what;
        TGraphConfig config;
        bool granted;
    };
    // The cases run in order on the same capture, and only the last has both preview and bitmaps
    // on. That makes exactly one grab granted, which the wait after the loop checks.
    for (const Case& k :
         {Case{"preview off", stopped, false}, Case{"bitmaps off", noBitmaps, false},
          Case{"previewing", Pattern(), true}}) {
        SCOPED_TRACE(k.what);
        capture->ApplyConfig(k.config);
        EXPECT_EQ(capture->Previewing(), k.config.WantPreview);
        EXPECT_EQ(capture->GrabFrame(), k.granted);
    }
    ASSERT_TRUE(WaitUntil([&] { return grabbed.count() == 1; }));
    capture->StopPreview();
    // After StopPreview, grabbing is refused again. None of these refusals raises a message box.
    EXPECT_FALSE(capture->GrabFrame());
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}

TEST_F(VideoCaptureTest, TwoRequestsBeforeAFrameGiveOneBitmapOfTheModeSize) {
    auto capture = NewCapture();
    QSignalSpy grabbed(capture.get(), &TVideoCapture::OnBitmapGrabbed);
    for (const auto& [w, h, size] :
         {std::tuple{0, 0, QSize(640, 480)}, std::tuple{320, 240, QSize(320, 240)}}) {
        grabbed.clear();
        capture->ApplyConfig(Pattern(w, h));
        ASSERT_TRUE(WaitFrames(*capture, 1));
        // Two requests made before the next frame give a single bitmap. After three more frames
        // the count must still be 1.
        EXPECT_TRUE(capture->GrabFrame());
        EXPECT_TRUE(capture->GrabFrame());
        ASSERT_TRUE(WaitUntil([&] { return grabbed.count() >= 1; }));
        ASSERT_TRUE(WaitFrames(*capture, 3));
        ASSERT_EQ(grabbed.count(), 1);
        // The bitmap is the first argument of the first emission.
        const auto bitmap = grabbed.front().front().value<QImage>();
        EXPECT_EQ(bitmap.size(), size);
        EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);  // pf24bit
    }
}

TEST_F(VideoCaptureTest, TheRecordComesBackWithItsAudioItemsAndTheChosenMode) {
    auto capture = NewCapture();
    TGraphConfig applied = Pattern(320, 240);
    applied.WantDVAudio = true;
    applied.PixelFormat = 7;
    applied.ACapModeSampleRate = 44100;
    applied.ACapModeChannels = 2;
    // No compressor exists here, so the expected record below clears VCompState.
    applied.VCompState = "\x01\x02";  // no compressor here: its state does not survive
    capture->ApplyConfig(applied);
    EXPECT_EQ(capture->AvailableDialogNames(), QStringList{QStringLiteral("Video Format")});

    // "Video Format" offers the pattern's sizes; the first one is taken.
    EXPECT_FALSE(capture->ShowDialog(1));
    QStringList offered;
    // The zero-delay timer fires once the modal dialog's own event loop is running, because
    // ShowDialog blocks until the dialog closes. The timer picks row 0 and accepts.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* modes = dialog->findChild<QListWidget*>(QStringLiteral("ModeList"));
        ASSERT_NE(modes, nullptr);
        for (int i = 0; i < modes->count(); ++i) offered << modes->item(i)->text();
        modes->setCurrentRow(0);
        static_cast<QDialog*>(dialog)->accept();
    });
    QSignalSpy modeChanged(capture.get(), &TVideoCapture::OnChangeVCapMode);
    EXPECT_TRUE(capture->ShowDialog(TVideoCapture::VideoFormatDialog));
    // The first of the four offered sizes is 160x120, which becomes the capture size with one
    // OnChangeVCapMode, while preview keeps running.
    EXPECT_EQ(offered.value(0), QStringLiteral("160 x 120, 15 frames/s"));
    EXPECT_EQ(offered.size(), 4);
    EXPECT_EQ(modeChanged.count(), 1);
    EXPECT_EQ(capture->CaptureSize(), QSize(160, 120));
    EXPECT_TRUE(capture->Previewing());
    TGraphConfig read;
    // expected takes AComp from applied, so this leftover value must be overwritten by ReadConfig.
    read.AComp = "left over";
    capture->ReadConfig(read);
    TGraphConfig expected = applied;
    expected.VCompState.clear();
    expected.VCapModeWidth = 160;
    expected.VCapModeHeight = 120;
    expected.VCapModeBits = 32;
    EXPECT_EQ(read, expected);
    // The written text must match as well as the == comparison.
    EXPECT_EQ(WriteGraphConfig(read), WriteGraphConfig(expected));
}

TEST_F(VideoCaptureTest, ASavedSourceThatIsGoneLeavesNoneAndTheRecordDeleted) {
    auto capture = NewCapture();
    TGraphConfig gone = Pattern();
    gone.VCapSource = "Camera Unplugged (2)";
    KeepRecord(gone);
    QSignalSpy changed(capture.get(), &TVideoCapture::OnChangeDevice);
    // A source name that is not in the device list clears the source, stops preview, deletes
    // Data/cam.cfg and emits OnChangeDevice once, without a message box. The read-back source name
    // is empty.
    capture->ApplyConfig(gone);
    EXPECT_EQ(capture->VideoSource(), nullptr);
    EXPECT_FALSE(capture->Previewing());
    EXPECT_FALSE(capture->GrabFrame());
    EXPECT_FALSE(QFile::exists(CamFile()));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    TGraphConfig read;
    capture->ReadConfig(read);
    EXPECT_EQ(read.VCapSource, "");
}

TEST_F(VideoCaptureTest, AGoneAudioInputRaisesCapInitErrorAndABadDepthIsShown) {
    auto capture = NewCapture();
    QSignalSpy initError(capture.get(), &TVideoCapture::CapInitError);
    TGraphConfig audio = Pattern();
    audio.WantAudio = true;
    audio.ACapSource = "Microphone That Left";
    // An audio input that is not in the list emits CapInitError once, but video preview still
    // starts.
    capture->ApplyConfig(audio);
    EXPECT_EQ(initError.count(), 1);
    EXPECT_TRUE(capture->Previewing());  // the audio input is never opened anyway

    TGraphConfig custom = Pattern();
    custom.PixelFormat = 8;
    // PixelFormat 8 stops preview and shows a single message box, with no further CapInitError.
    capture->ApplyConfig(custom);
    EXPECT_FALSE(capture->Previewing());
    EXPECT_EQ(dialogs.Texts(),
              QStringList{
                  QStringLiteral("Can't install SampleGrabber. Probably wrong color depth used?")});
    EXPECT_EQ(initError.count(), 1);
}

}  // namespace
}  // namespace tarnix::test
