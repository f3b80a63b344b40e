// SPDX-License-Identifier: MIT
#include "video/VCap.h"

#include <QApplication>
#include <QAudioDevice>
#include <QCamera>
#include <QCameraDevice>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMutexLocker>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <array>
#include <functional>

#include "platform/Dialogs.h"

namespace tarnix {
namespace {

// Four lists indexed by the numeric value of TCapDeviceCategory. The function-local static is
// built on first use and shared by every control and dialog in the process. Only
// FillCapDeviceLists and ClearCapDeviceLists change the lists, and either one makes earlier
// pointers to entries stale.
std::array<std::vector<TCapDeviceInfo>, 4>& DeviceLists() {
    static std::array<std::vector<TCapDeviceInfo>, 4> lists;
    return lists;
}

// Friendly names and ids in order, as display-named entries.
std::vector<TCapDeviceInfo> NamedList(const std::vector<std::pair<std::string, QByteArray>>& devs) {
    std::vector<std::string> names;
    for (const auto& d : devs) names.push_back(d.first);
    std::vector<TCapDeviceInfo> out;
    // CapDeviceNames skips the empty ones; walk both in step by friendly name.
    std::size_t next = 0;
    // CapDeviceNames leaves out names that trim to empty and hands back the untrimmed friendly
    // name, so the scan skips ahead to the next device with that name to pick up its id. Example:
    // names "", "Cam", "Cam" give "Cam" and "Cam (2)"; index 0 is skipped, then index 1 and index
    // 2 are paired in turn.
    for (const CapDeviceName& n : CapDeviceNames(names)) {
        while (next < devs.size() && devs[next].first != n.friendlyName) ++next;
        // When no remaining device carries the name, the rest are dropped rather than paired with
        // the wrong ids.
        if (next == devs.size()) break;
        out.push_back({n.friendlyName, n.displayName, devs[next].second, false});
        ++next;
    }
    return out;
}

// An empty name never matches. Names are compared as display names, so "Cam (2)" selects the
// second camera of that name; the first match is returned.
int FindByName(const std::vector<TCapDeviceInfo>& list, const std::string& name) {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].DisplayName == name) return static_cast<int>(i);
    return -1;
}

// The record's size is used only when both sides lie in 1...4096. The defaults 0 x 0, or 5000 x
// 480, fall back to 640 x 480.
QSize PatternSize(const TGraphConfig& c) {
    if (c.VCapModeWidth > 0 && c.VCapModeHeight > 0 && c.VCapModeWidth <= 4096 &&
        c.VCapModeHeight <= 4096)
        return {c.VCapModeWidth, c.VCapModeHeight};
    return TVideoCapture::TestPatternDefaultSize;
}

// The sizes the test pattern offers in "Video Format"; each one gets the same rate.
constexpr std::array<QSize, 4> PatternSizes{QSize(160, 120), QSize(320, 240), QSize(640, 480),
                                            QSize(800, 600)};

// The bitmap in the pixel format asked for; null when that format cannot be made.
QImage InPixelFormat(const QImage& frame, TPixelFormat format) {
    // pfDevice returns the frame as delivered. pf4bit and pfCustom have no matching image format
    // here and give a null image, which DeliverGrab turns into no signal; PixelFormatPossible must
    // name exactly these cases.
    switch (format) {
        case TPixelFormat::pfDevice:
            return frame;
        case TPixelFormat::pf1bit:
            return frame.convertToFormat(QImage::Format_Mono);
        case TPixelFormat::pf8bit:
            return frame.convertToFormat(QImage::Format_Indexed8);
        case TPixelFormat::pf15bit:
            return frame.convertToFormat(QImage::Format_RGB555);
        case TPixelFormat::pf16bit:
            return frame.convertToFormat(QImage::Format_RGB16);
        case TPixelFormat::pf24bit:
            return frame.convertToFormat(QImage::Format_RGB888);
        case TPixelFormat::pf32bit:
            return frame.convertToFormat(QImage::Format_RGB32);
        case TPixelFormat::pf4bit:
        case TPixelFormat::pfCustom:
            break;
    }
    return {};
}

// BuildGraph uses this check to refuse, in advance, the formats for which InPixelFormat would give
// a null image.
bool PixelFormatPossible(TPixelFormat format) {
    return format != TPixelFormat::pf4bit && format != TPixelFormat::pfCustom;
}

// The code replaces "%x" in lowercase hex; the cast to uint shows a negative code in two's
// complement. For example, 1 gives "1" and -1 gives "ffffffff".
QString ErrorText(const char* format, int code) {
    return QString::fromLatin1(format).replace(QStringLiteral("%x"),
                                               QString::number(static_cast<uint>(code), 16));
}

}  // namespace

// ---- device lists ----------------------------------------------------------------------

const std::vector<TCapDeviceInfo>& CapDevices(TCapDeviceCategory category) {
    // The enum value is used as the index without a check; its four enumerators fit the array of
    // four.
    return DeviceLists()[static_cast<std::size_t>(category)];
}

// Each call replaces the lists. The cameras come first and the test pattern is appended last, so
// the video list is never empty after a fill. The audio list is rebuilt, and the compressor lists
// are emptied.
void FillCapDeviceLists() {
    auto& lists = DeviceLists();
    std::vector<std::pair<std::string, QByteArray>> cams, mics;
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        cams.emplace_back(d.description().toStdString(), d.id());
    for (const QAudioDevice& d : QMediaDevices::audioInputs())
        mics.emplace_back(d.description().toStdString(), d.id());
    auto& video = lists[static_cast<std::size_t>(TCapDeviceCategory::VideoInput)];
    video = NamedList(cams);
    video.push_back({TestPatternName, TestPatternName, {}, true});
    lists[static_cast<std::size_t>(TCapDeviceCategory::AudioInput)] = NamedList(mics);
    lists[static_cast<std::size_t>(TCapDeviceCategory::VideoCompressor)].clear();
    lists[static_cast<std::size_t>(TCapDeviceCategory::AudioCompressor)].clear();
}

void ClearCapDeviceLists() {
    for (auto& list : DeviceLists()) list.clear();
}

// Bar of a pixel: ((x + shift) % w) / barWidth, taken modulo 8. With w 640, barWidth is 80; at
// frame 10, shift is 40, and x 600 wraps to 0, giving bar 0. The bars move 4 pixels left per
// frame. When w is not a multiple of 8 (w 100, barWidth 12), positions 96...99 give bar 8, which
// wraps to bar 0.
QImage DrawTestPattern(QSize size, int frame) {
    QImage image(size, QImage::Format_RGB32);
    static constexpr std::array<QRgb, 8> bars{0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF, 0xFF00FF00,
                                              0xFFFF00FF, 0xFFFF0000, 0xFF0000FF, 0xFF000000};
    const int w = size.width(), h = size.height();
    // The max(1, …) guards keep widths under 8, and a width of 0, from dividing by zero; with a
    // width of 0 the pixel loop never runs.
    const int barWidth = std::max(1, w / static_cast<int>(bars.size()));
    const int shift = (frame * 4) % std::max(1, w);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = bars[static_cast<std::size_t>(((x + shift) % w) / barWidth) % bars.size()];
    }
    QPainter p(&image);
    // The counter box is the middle half of the width, starts two thirds down and is one sixth
    // high. At 640 x 480 it is 320 x 80 at (160, 320), with a 53-pixel font (at least 8).
    const QRect box(w / 4, h * 2 / 3, w / 2, h / 6);
    p.fillRect(box, Qt::black);
    QFont font = p.font();
    font.setPixelSize(std::max(8, box.height() * 2 / 3));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, QString::number(frame));
    return image;
}

// The built-in source: its own thread draws the pictures at a steady rate, as a camera's
// backend thread would deliver them.
class TVideoCapture::PatternThread {
public:
    // The worker moves to the thread before the thread starts. The started handler therefore runs
    // on the new thread, and the timer is created there, owned by the worker. Every deliver call,
    // and so FrameArrived, runs on that thread.
    PatternThread(QSize size, double rate, std::function<void(const QImage&)> deliver) {
        worker_ = new QObject;
        worker_->moveToThread(&thread_);
        QObject::connect(&thread_, &QThread::started, worker_, [this, size, rate, deliver] {
            auto* timer = new QTimer(worker_);
            timer->setTimerType(Qt::PreciseTimer);
            // The counter sits in a shared_ptr, so the copy of tick held by the timer connection
            // and the one called directly count together. The direct call shows frame 0 without
            // waiting one interval.
            auto frame = std::make_shared<int>(0);
            const auto tick = [size, deliver, frame] {
                deliver(DrawTestPattern(size, (*frame)++));
            };
            QObject::connect(timer, &QTimer::timeout, worker_, tick);
            // The interval is truncated to whole milliseconds: 15 frames/s gives 66 ms and 25
            // gives 40. The rate is at least 1 here, since SetFrameRate keeps 1...50.
            timer->start(static_cast<int>(1000.0 / rate));
            tick();
        });
        // The worker and its timer end on their own thread, when it finishes.
        QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
        thread_.start();
    }
    // quit then wait blocks until the thread has stopped, so no deliver call is still running once
    // StopPattern returns.
    ~PatternThread() {
        thread_.quit();
        thread_.wait();
    }

private:
    QThread thread_;
    QObject* worker_;
};

// ---- the control ----------------------------------------------------------------------

QString TVideoCapture::DialogName(int index) {
    // Indexed by dialog number; BuildGraph only ever makes index 0 available.
    static const std::array<const char*, DialogCount> names{
        "Video Format",     "Video Source",      "Video Display",        "Video Capture Filter",
        "Video Crossbar",   "TV Tuner",          "Audio Capture Filter", "Audio Crossbar",
        "TV Audio",         "Video Capture Pin", "Video Preview Pin",    "Audio Capture Pin",
        "Video Compressor", "Audio Compressor"};
    if (index < 0 || index >= DialogCount) return {};
    return QString::fromLatin1(names[static_cast<std::size_t>(index)]);
}

// One rate when min equals max, otherwise a range. For example, 640 x 480 at 15 to 30 gives "640 x
// 480, 15-30 frames/s".
QString TVideoCapture::Mode::Text() const {
    const QString rates =
        minRate == maxRate ? QString::number(maxRate)
                           : QString::number(minRate) + QLatin1Char('-') + QString::number(maxRate);
    return QStringLiteral("%1 x %2, %3 frames/s").arg(size.width()).arg(size.height()).arg(rates);
}

TVideoCapture::TVideoCapture(Dialogs& dialogs, QString configFile, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), configFile_(std::move(configFile)) {
    setObjectName(QStringLiteral("VCapture"));
    // paintEvent fills the whole area black first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(80, 60);
}

// TearDown stops the preview, joins the pattern thread and frees the camera before the shared
// lists are emptied for the whole process.
TVideoCapture::~TVideoCapture() {
    TearDown();
    ClearCapDeviceLists();
}

// Only rates from 1 to 50 are kept: 0.5 or 60 become 25.
void TVideoCapture::SetFrameRate(double rate) { frameRate_ = rate < 1 || rate > 50 ? 25 : rate; }

// FillCapDeviceLists always appends the test pattern, so this is true after every fill, even with
// no camera.
bool TVideoCapture::Initialize() {
    FillCapDeviceLists();
    return !CapDevices(TCapDeviceCategory::VideoInput).empty();
}

// Bounds-checked because the index is -1 when there is no source.
const TCapDeviceInfo* TVideoCapture::VideoSource() const {
    const auto& list = CapDevices(TCapDeviceCategory::VideoInput);
    return videoSource_ >= 0 && videoSource_ < static_cast<int>(list.size())
               ? &list[static_cast<std::size_t>(videoSource_)]
               : nullptr;
}

// Order matters. TearDown runs before the lists are refilled, so no camera is left over from the
// old entries. Source and audio are then looked up by display name in the fresh lists, and
// applied_ is stored before CreateFilters because SelectStoredMode and the audio check read it.
// The cursor is restored and both signals are emitted whether or not the build succeeded.
void TVideoCapture::ApplyConfig(const TGraphConfig& config) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TearDown();
    WantBitmaps = config.WantBitmaps;
    WantCapture = config.WantCapture;
    WantPreview = config.WantPreview;
    WantDVAudio = config.WantDVAudio;
    WantAudio = config.WantAudio;
    WantAudioPreview = config.WantAudioPreview;
    DoPreallocFile = config.DoPreallocFile;
    UseTempFile = config.UseTempFile;
    PreallocFileSize = config.PreallocFileSize;
    // Out-of-range numbers are clamped, not rejected: DVResolution 7 becomes 4 and PixelFormat -3
    // becomes 0.
    DVResolution = static_cast<TDVResolution>(std::clamp(config.DVResolution, 0, 4));
    BitmapPixelFormat = static_cast<TPixelFormat>(std::clamp(config.PixelFormat, 0, 8));
    TempCaptureFileName = QString::fromStdString(config.TempCaptureFileName);
    CaptureFileName = QString::fromStdString(config.CaptureFileName);
    FillCapDeviceLists();
    videoSource_ = FindByName(CapDevices(TCapDeviceCategory::VideoInput), config.VCapSource);
    audioSource_ = FindByName(CapDevices(TCapDeviceCategory::AudioInput), config.ACapSource);
    applied_ = config;
    // BuildGraph runs only after CreateFilters succeeded, and the preview starts only when both
    // succeeded and WantPreview is set.
    if (CreateFilters() && BuildGraph() && WantPreview) StartPreview();
    QApplication::restoreOverrideCursor();
    emit OnChangeDevice();
    emit OnChangeCompressor();
}

// Items the control does not hold (compressors, VCompState) stay at their defaults. The test
// pattern reports 32 bits because it draws 32-bit RGB images.
void TVideoCapture::ReadConfig(TGraphConfig& config) const {
    config = TGraphConfig{};
    config.WantBitmaps = WantBitmaps;
    config.WantCapture = WantCapture;
    config.WantPreview = WantPreview;
    config.WantDVAudio = WantDVAudio;
    config.WantAudio = WantAudio;
    config.WantAudioPreview = WantAudioPreview;
    config.DoPreallocFile = DoPreallocFile;
    config.UseTempFile = UseTempFile;
    config.PreallocFileSize = PreallocFileSize;
    config.TempCaptureFileName = TempCaptureFileName.toStdString();
    config.CaptureFileName = CaptureFileName.toStdString();
    config.DVResolution = static_cast<int>(DVResolution);
    config.PixelFormat = static_cast<int>(BitmapPixelFormat);
    // The audio mode is kept as it came: the control never opens the audio input.
    config.ACapModeMediaSubType = applied_.ACapModeMediaSubType;
    config.ACapModeSampleRate = applied_.ACapModeSampleRate;
    config.ACapModeAvgSampleRate = applied_.ACapModeAvgSampleRate;
    config.ACapModeSampleSize = applied_.ACapModeSampleSize;
    config.ACapModeChannels = applied_.ACapModeChannels;
    config.VCapModeMediaSubType = applied_.VCapModeMediaSubType;
    config.VCapModeBits = applied_.VCapModeBits;
    // Without a source, VCapSource stays empty and the size stays 0 x 0; an invalid mode also
    // leaves the size at 0 x 0.
    if (const TCapDeviceInfo* source = VideoSource()) {
        config.VCapSource = source->DisplayName;
        if (mode_.isValid()) {
            config.VCapModeWidth = mode_.width();
            config.VCapModeHeight = mode_.height();
        }
        if (source->TestPattern) config.VCapModeBits = 32;
    }
    const auto& mics = CapDevices(TCapDeviceCategory::AudioInput);
    if (audioSource_ >= 0 && audioSource_ < static_cast<int>(mics.size()))
        config.ACapSource = mics[static_cast<std::size_t>(audioSource_)].DisplayName;
}

void TVideoCapture::DeleteConfigFile() const {
    // A failed removal is ignored.
    if (!configFile_.isEmpty()) QFile::remove(configFile_);
}

// A missing source, or a camera whose id is no longer listed, deletes the file so the next start
// uses the defaults. A camera without formats reports code 1 and keeps the file. The camera is
// parented to the control; the session and sink belong to their unique_ptrs, and TearDown frees
// all three.
bool TVideoCapture::CreateFilters() {
    const TCapDeviceInfo* source = VideoSource();
    // A saved source that is gone: the next start uses the defaults.
    if (!source) {
        DeleteConfigFile();
        return false;
    }
    if (!source->TestPattern) {
        QCameraDevice device;
        for (const QCameraDevice& d : QMediaDevices::videoInputs())
            if (d.id() == source->DeviceId) device = d;
        if (device.isNull()) {
            DeleteConfigFile();
            return false;
        }
        if (device.videoFormats().isEmpty()) {
            dialogs_.Error(ErrorText("Error %x: Can't find VCapture:IAMStreamConfig!", 1));
            return false;
        }
        camera_ = new QCamera(device, this);
        connect(camera_, &QCamera::errorOccurred, this, &TVideoCapture::onCameraError);
        session_ = std::make_unique<QMediaCaptureSession>();
        sink_ = std::make_unique<QVideoSink>();
        session_->setCamera(camera_);
        session_->setVideoSink(sink_.get());
        // The backend's thread: only the frame hand-over runs there.
        connect(
            sink_.get(), &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& frame) { FrameArrived(frame.toImage()); },
            Qt::DirectConnection);
    }
    // The audio input is never opened; one that the record names but that is gone fails.
    if (WantAudio && !applied_.ACapSource.empty() && audioSource_ < 0) emit CapInitError();
    SelectStoredMode();
    return true;
}

// The test pattern offers four sizes at its rate (frameRate_ when UseFrameRate is set, else 15).
// Camera formats that differ only in pixel format collapse into one mode with the same size and
// rates, in the order first seen. The list is empty without a source or camera.
std::vector<TVideoCapture::Mode> TVideoCapture::SourceModes() const {
    std::vector<Mode> modes;
    const TCapDeviceInfo* source = VideoSource();
    if (!source) return modes;
    if (source->TestPattern) {
        const double rate = UseFrameRate ? frameRate_ : TestPatternFramesPerSecond;
        for (QSize s : PatternSizes) modes.push_back({s, rate, rate});
        return modes;
    }
    if (!camera_) return modes;
    for (const QCameraFormat& f : camera_->cameraDevice().videoFormats()) {
        const Mode m{f.resolution(), f.minFrameRate(), f.maxFrameRate()};
        const bool seen = std::any_of(modes.begin(), modes.end(), [&](const Mode& o) {
            return o.size == m.size && o.minRate == m.minRate && o.maxRate == m.maxRate;
        });
        if (!seen) modes.push_back(m);
    }
    return modes;
}

// Among formats of exactly the recorded size, the one with the highest max rate wins. For example,
// 640 x 480 at 15 and at 30 picks 30. With no match the camera keeps its format, and mode_ follows
// whatever the camera reports, or an empty size.
void TVideoCapture::SelectStoredMode() {
    const TCapDeviceInfo* source = VideoSource();
    if (source && source->TestPattern) {
        mode_ = PatternSize(applied_);
        return;
    }
    if (!camera_) return;
    const QSize wanted(applied_.VCapModeWidth, applied_.VCapModeHeight);
    QCameraFormat best;
    for (const QCameraFormat& f : camera_->cameraDevice().videoFormats()) {
        if (f.resolution() != wanted) continue;
        if (best.isNull() || f.maxFrameRate() > best.maxFrameRate()) best = f;
    }
    if (!best.isNull()) camera_->setCameraFormat(best);
    mode_ = camera_->cameraFormat().isNull() ? QSize() : camera_->cameraFormat().resolution();
}

// The preview is stopped before the format changes. The format must match both size and max rate,
// and the last match wins. mode_ and the record's size change even when no camera format matched;
// the pattern picks up mode_ on its next start. The preview also starts when it was stopped but
// WantPreview is set.
void TVideoCapture::SelectMode(const Mode& mode) {
    const bool was = previewing_;
    StopPreview();
    if (const TCapDeviceInfo* source = VideoSource(); source && !source->TestPattern && camera_) {
        for (const QCameraFormat& f : camera_->cameraDevice().videoFormats())
            if (f.resolution() == mode.size && f.maxFrameRate() == mode.maxRate)
                camera_->setCameraFormat(f);
    }
    mode_ = mode.size;
    applied_.VCapModeWidth = mode.size.width();
    applied_.VCapModeHeight = mode.size.height();
    emit OnChangeVCapMode();
    if (was || WantPreview) StartPreview();
}

// No objects are made here: "built" only means the checks passed. The bit-depth check applies only
// when both preview and bitmaps are wanted. Success makes available just the Video Format dialog
// (bit 0).
bool TVideoCapture::BuildGraph() {
    graphBuilt_ = false;
    availableDialogs_ = 0;
    if (!VideoSource()) return false;
    if (WantPreview && WantBitmaps && !PixelFormatPossible(BitmapPixelFormat)) {
        dialogs_.Error(
            QStringLiteral("Can't install SampleGrabber. Probably wrong color depth used?"));
        return false;
    }
    graphBuilt_ = true;
    availableDialogs_ = 1u << VideoFormatDialog;
    return true;
}

// The preview stops first, which joins the pattern thread and stops the camera, before the sink is
// detached and freed.
void TVideoCapture::TearDown() {
    StopPreview();
    if (session_) session_->setVideoSink(nullptr);
    sink_.reset();
    session_.reset();
    delete camera_;
    camera_ = nullptr;
    graphBuilt_ = false;
    availableDialogs_ = 0;
}

// Does nothing while previewing and builds the graph when needed. A camera error seen right after
// start() stops it again. Errors reported later arrive through onCameraError, which acts only once
// previewing_ is set here.
bool TVideoCapture::StartPreview() {
    if (previewing_) return true;
    if (!graphBuilt_ && !BuildGraph()) return false;
    const TCapDeviceInfo* source = VideoSource();
    if (!source) return false;
    if (source->TestPattern) {
        StartPattern();
    } else {
        if (!camera_) return false;
        camera_->start();
        if (camera_->error() != QCamera::NoError) {
            dialogs_.Error(ErrorText("Error %x: Cannot run preview graph!", camera_->error()));
            camera_->stop();
            return false;
        }
    }
    previewing_ = true;
    emit OnStartPreview();
    return true;
}

// The pattern thread is joined before the buffers are cleared, and a pending grab is dropped, so
// the repaint shows black. previewing_ is cleared only after OnStopPreview, so handlers still see
// Previewing() true.
void TVideoCapture::StopPreview() {
    if (!previewing_) return;
    StopPattern();
    if (camera_) camera_->stop();
    grabRequested_ = false;
    {
        QMutexLocker lock(&frameLock_);
        latest_ = {};
        grabbed_ = {};
    }
    update();
    emit OnStopPreview();
    previewing_ = false;
}

// Uses mode_, or 640 x 480 without a valid mode. The rate is fixed at start, so a later
// SetFrameRate takes effect only on the next start.
void TVideoCapture::StartPattern() {
    const double rate = UseFrameRate ? frameRate_ : TestPatternFramesPerSecond;
    pattern_ = std::make_unique<PatternThread>(mode_.isValid() ? mode_ : TestPatternDefaultSize,
                                               rate, [this](const QImage& f) { FrameArrived(f); });
}

void TVideoCapture::StopPattern() { pattern_.reset(); }

// Errors while not previewing are ignored.
void TVideoCapture::onCameraError() {
    if (!previewing_) return;
    StopPreview();
    emit OnDeviceLost();
}

// Capturing() is always false, so a running preview is required. This only sets the flag; the next
// frame on the source's thread takes it.
bool TVideoCapture::GrabFrame() {
    if (!WantBitmaps || !graphBuilt_ || !(previewing_ || Capturing())) return false;
    grabRequested_ = true;
    return true;
}

// Runs on the source's thread. exchange lets exactly one frame take the request, so several
// GrabFrame calls before that frame give one bitmap. The repaint flag keeps at most one repaint
// queued. It is cleared before update(), so a frame that arrives during the repaint queues
// another.
void TVideoCapture::FrameArrived(const QImage& frame) {
    if (frame.isNull()) return;
    const bool grab = grabRequested_.exchange(false);
    {
        QMutexLocker lock(&frameLock_);
        latest_ = frame;
        if (grab) grabbed_ = frame;
    }
    // Both queued calls run later on the UI thread; Qt drops them if the control has been
    // destroyed by then.
    if (grab) QMetaObject::invokeMethod(this, &TVideoCapture::DeliverGrab, Qt::QueuedConnection);
    if (!repaintPending_.exchange(true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                repaintPending_ = false;
                update();
                emit OnFrameRendered();
            },
            Qt::QueuedConnection);
}

// The swap takes the frame out and leaves grabbed_ null, so each grab is delivered at most once.
// It is dropped when the preview stopped in between. The conversion runs here, on the UI thread.
void TVideoCapture::DeliverGrab() {
    QImage frame;
    {
        QMutexLocker lock(&frameLock_);
        frame.swap(grabbed_);
    }
    if (frame.isNull() || !previewing_) return;
    const QImage bitmap = InPixelFormat(frame, BitmapPixelFormat);
    if (!bitmap.isNull()) emit OnBitmapGrabbed(bitmap);
}

// The frame is copied under the lock; QImage shares its data, so the copy is cheap. The frame is
// letterboxed: 640 x 480 in 800 x 400 fits as 533 x 400 at (133, 0).
void TVideoCapture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    QImage frame;
    {
        QMutexLocker lock(&frameLock_);
        frame = latest_;
    }
    if (frame.isNull() || !previewing_) return;
    QSize fitted = frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, frame);
}

// Names of the set bits, in index order.
QStringList TVideoCapture::AvailableDialogNames() const {
    QStringList names;
    for (int i = 0; i < DialogCount; ++i)
        if (availableDialogs_ & (1u << i)) names << DialogName(i);
    return names;
}

// Refused when out of range, unavailable or capturing. Cancel still returns true. The modes are
// listed once before the dialog opens, so a row indexes that list. The preselected row is the last
// one whose size equals mode_.
bool TVideoCapture::ShowDialog(int index) {
    if (index < 0 || index >= DialogCount || !(availableDialogs_ & (1u << index)) || Capturing())
        return false;
    // Only "Video Format" exists: the source's sizes and rates.
    const std::vector<Mode> modes = SourceModes();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("VideoFormatDialog"));
    dialog.setWindowTitle(DialogName(index));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("ModeList"));
    for (const Mode& m : modes) {
        list->addItem(m.Text());
        if (m.size == mode_) list->setCurrentRow(list->count() - 1);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return true;
    const int row = list->currentRow();
    if (row >= 0 && row < static_cast<int>(modes.size()))
        SelectMode(modes[static_cast<std::size_t>(row)]);
    return true;
}

}  // namespace tarnix
