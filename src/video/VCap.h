// SPDX-License-Identifier: MIT
// TVideoCapture, the webcam control: lists the capture devices, shows the live preview of
// the chosen video source in its own area and hands over single frames on request. Sources
// are the system's cameras (QCamera into a QMediaCaptureSession with our QVideoSink) and the
// built-in "Test pattern", which needs no camera. Its settings travel as a TGraphConfig
// (Data/cam.cfg).
//
// Threads: the control lives on the UI thread. Frames arrive on the source's own thread
// (the camera backend's, or the pattern's); there only the grab request and the frame
// buffers are touched, under one lock, and the UI thread is told through queued calls.
// Bitmaps are made and every signal is emitted on the UI thread.
//
// File capture and audio belong to the record only: the control never records to a file
// and never opens an audio device (voice owns the microphone), so those items are kept and
// written back unchanged.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "video/CamConfig.h"

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

namespace tarnix {

class Dialogs;

enum class TPixelFormat {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};
enum class TDVResolution { dvrDontWorry, dvrFull, dvrHalf, dvrQuater, dvrDC };

// One entry of a device list.
struct TCapDeviceInfo {
    std::string FriendlyName;  // as the device reports it
    std::string DisplayName;   // trimmed, " (n)" for the n-th of the same friendly name
    QByteArray DeviceId;       // the system's id; empty for the test pattern
    bool TestPattern = false;
};

enum class TCapDeviceCategory { VideoInput, AudioInput, VideoCompressor, AudioCompressor };

inline constexpr char TestPatternName[] = "Test pattern";

// The process-wide device lists, filled by FillCapDeviceLists (UI thread). Video inputs are
// the cameras followed by the test pattern; the compressor lists stay empty.
const std::vector<TCapDeviceInfo>& CapDevices(TCapDeviceCategory category);
void FillCapDeviceLists();
void ClearCapDeviceLists();

// The built-in source's picture number frame: moving colour bars and the frame counter.
QImage DrawTestPattern(QSize size, int frame);

class TVideoCapture : public QWidget {
    Q_OBJECT

public:
    // The device dialogs by index; only "Video Format" (0) exists here.
    static constexpr int DialogCount = 14;
    static constexpr int VideoFormatDialog = 0;
    static QString DialogName(int index);
    static constexpr int TestPatternFramesPerSecond = 15;
    static constexpr QSize TestPatternDefaultSize{640, 480};

    // configFile: Data/cam.cfg, deleted when the record names a video source that is gone.
    TVideoCapture(Dialogs& dialogs, QString configFile, QWidget* parent = nullptr);
    ~TVideoCapture() override;

    // ---- properties (defaults of the control; ApplyConfig replaces most of them)
    bool WantPreview = true;
    bool WantCapture = true;
    bool WantBitmaps = true;
    bool WantAudio = true;
    bool WantAudioPreview = true;
    bool WantDVAudio = true;
    TPixelFormat BitmapPixelFormat = TPixelFormat::pf24bit;
    TDVResolution DVResolution = TDVResolution::dvrDontWorry;
    bool UseFrameRate = false;
    bool UseTempFile = false;
    bool UseTimeLimit = false;
    int TimeLimit = 0;  // seconds
    bool DoPreallocFile = false;
    int PreallocFileSize = 1;
    QString CaptureFileName;
    QString TempCaptureFileName;
    // Frames per second; a value outside 1...50 becomes 25.
    double FrameRate() const { return frameRate_; }
    void SetFrameRate(double rate);

    // Fills the device lists; true when there is at least one video input.
    bool Initialize();
    // Tears the graph down and rebuilds it for the record's devices and modes (busy cursor
    // meanwhile); starts the preview when the build succeeds and WantPreview is set.
    void ApplyConfig(const TGraphConfig& config);
    // The record reset to its defaults and filled from the control.
    void ReadConfig(TGraphConfig& config) const;

    bool StartPreview();
    void StopPreview();
    bool Previewing() const { return previewing_; }
    // The control never records to a file.
    bool Capturing() const { return false; }

    // Asks for the next frame; OnBitmapGrabbed follows once, however many requests came
    // before it. Refused (false) without WantBitmaps or while not previewing.
    bool GrabFrame();

    // The dialogs available for the current graph, bit n for index n.
    quint16 AvailableDialogs() const { return availableDialogs_; }
    QStringList AvailableDialogNames() const;
    // Shows dialog index when available; false otherwise.
    bool ShowDialog(int index);

    // The chosen video source; null for none.
    const TCapDeviceInfo* VideoSource() const;
    // The size of the frames the source delivers (the chosen mode).
    QSize CaptureSize() const { return mode_; }
    // The modes the video source offers ("Video Format"): sizes, each with its rates.
    struct Mode {
        QSize size;
        double minRate = 0, maxRate = 0;
        QString Text() const;
    };
    std::vector<Mode> SourceModes() const;
    // Picks a mode of SourceModes(); the preview restarts when it ran.
    void SelectMode(const Mode& mode);

signals:
    void OnStartPreview();
    void OnStopPreview();
    void OnChangeDevice();
    void OnChangeCompressor();
    void OnChangeVCapMode();
    void OnFrameRendered();
    // The running camera went away or failed; the preview has stopped.
    void OnDeviceLost();
    void OnBitmapGrabbed(const QImage& bitmap);
    // The record names an audio input that is not there.
    void CapInitError();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool CreateFilters();
    bool BuildGraph();
    void TearDown();
    void DeleteConfigFile() const;
    void SelectStoredMode();
    // Any thread: a frame from the running source.
    void FrameArrived(const QImage& frame);
    void DeliverGrab();
    void StartPattern();
    void StopPattern();
    void onCameraError();

    Dialogs& dialogs_;
    QString configFile_;
    double frameRate_ = 25;
    int videoSource_ = -1;  // index into the video inputs
    int audioSource_ = -1;  // index into the audio inputs; never opened
    TGraphConfig applied_;  // the modes and audio items as last applied
    QSize mode_;
    bool graphBuilt_ = false;
    bool previewing_ = false;
    quint16 availableDialogs_ = 0;

    QCamera* camera_ = nullptr;
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QVideoSink> sink_;
    class PatternThread;
    std::unique_ptr<PatternThread> pattern_;

    // Shared with the source's thread.
    std::atomic<bool> grabRequested_{false};
    std::atomic<bool> repaintPending_{false};
    mutable QMutex frameLock_;
    QImage latest_;   // for the preview
    QImage grabbed_;  // the frame a grab asked for
};

}  // namespace tarnix
