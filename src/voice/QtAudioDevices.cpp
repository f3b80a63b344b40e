// SPDX-License-Identifier: MIT
#include "voice/QtAudioDevices.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>
#include <cstring>
#include <string>

#include "voice/PcmBlocks.h"

#ifdef TARNIX_HAVE_PULSE
#include <pulse/pulseaudio.h>
#endif

namespace tarnix {

namespace {

// Only the rate and channel count come from the PcmFormat; the sample format is always Int16.
QAudioFormat ToQt(const PcmFormat& f) {
    QAudioFormat q;
    q.setSampleRate(f.sampleRate);
    q.setChannelCount(f.channels);
    q.setSampleFormat(QAudioFormat::Int16);
    return q;
}

// The sink reads whatever amounts it likes; the source is asked for whole blocks.
class BlockPullDevice final : public QIODevice {
public:
    BlockPullDevice(int blockBytes, AudioOutput::BlockSource source)
        : block_(blockBytes, '\0'), used_(blockBytes), source_(std::move(source)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    // The source can make a block on demand, so at least one block is always reported, which keeps
    // the sink reading.
    qint64 bytesAvailable() const override { return block_.size() + QIODevice::bytesAvailable(); }

protected:
    // Each read is always filled in full: with 960-byte blocks and a 1500-byte read, one whole
    // block and 540 bytes of a new one are copied, and the next read starts at byte 540.
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 done = 0;
        while (done < maxSize) {
            if (used_ == block_.size()) {
                source_(block_.data(), static_cast<int>(block_.size()));
                used_ = 0;
            }
            const qint64 n = std::min<qint64>(maxSize - done, block_.size() - used_);
            std::memcpy(data + done, block_.constData() + used_, static_cast<std::size_t>(n));
            used_ += n;
            done += n;
        }
        return done;
    }
    // The device is opened read-only, so writes are refused.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray block_;
    qint64 used_;
    AudioOutput::BlockSource source_;
};

class QtAudioOutput final : public AudioOutput {
public:
    QtAudioOutput(const QAudioDevice& device, const PcmFormat& format, int blockBytes)
        : device_(device), format_(ToQt(format)), blockBytes_(blockBytes) {}
    ~QtAudioOutput() override { Stop(); }

    bool Start(BlockSource source) override {
        // Any earlier sink is torn down first, and the stored volume carries over to the new one.
        Stop();
        sink_ = std::make_unique<QAudioSink>(device_, format_);
        // Two blocks of buffer: one playing while the next is pulled.
        sink_->setBufferSize(2 * blockBytes_);
        sink_->setVolume(volume_);
        pull_ = std::make_unique<BlockPullDevice>(blockBytes_, std::move(source));
        sink_->start(pull_.get());
        // On a start error the half-built sink and its pull device are both released before
        // returning false.
        if (sink_->error() != QAudio::NoError) {
            Stop();
            return false;
        }
        return true;
    }
    void Stop() override {
        // The sink is stopped and released before the pull device it reads from; the member order,
        // pull_ before sink_, keeps that order on destruction too.
        if (sink_) sink_->stop();
        sink_.reset();
        pull_.reset();
    }
    // False also when the sink has stopped by itself.
    bool Active() const override { return sink_ && sink_->state() != QAudio::StoppedState; }
    void SetVolume(double volume) override {
        // Kept so a later Start applies it.
        volume_ = volume;
        if (sink_) sink_->setVolume(volume);
    }
    double Volume() const override { return volume_; }

private:
    QAudioDevice device_;
    QAudioFormat format_;
    int blockBytes_;
    double volume_ = 1.0;
    std::unique_ptr<BlockPullDevice> pull_;
    std::unique_ptr<QAudioSink> sink_;
};

// Lives on the capture thread: cuts what the device delivered into blocks and filters them
// there. The device itself stays on the UI thread: Qt's sound backend answers its objects
// there, so a source made on another thread would wait on a UI thread that waits on it.
class CaptureWorker final : public QObject {
    Q_OBJECT

public:
    CaptureWorker(int blockBytes, AudioInput::BlockFilter filter)
        : blocks_(static_cast<std::size_t>(blockBytes)), filter_(std::move(filter)) {}

    // Capture thread.
    void Push(const QByteArray& bytes) {
        // Bytes left over from earlier pushes stay queued until a whole block is complete.
        blocks_.Push(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        std::string b;
        while (blocks_.Pop(b)) {
            // Each block is copied so the filter may change it in place before it is emitted.
            QByteArray block(b.data(), static_cast<qsizetype>(b.size()));
            if (filter_) filter_(block);
            emit Block(block);
        }
    }

signals:
    void Block(const QByteArray& block);

private:
    PcmReblocker blocks_;
    AudioInput::BlockFilter filter_;
};

class QtAudioInput final : public AudioInput {
public:
    QtAudioInput(const QAudioDevice& device, const PcmFormat& format, int blockBytes)
        : device_(device), format_(ToQt(format)), blockBytes_(blockBytes) {}
    ~QtAudioInput() override { Stop(); }

    QString DeviceName() const override { return device_.description(); }

    bool Start(BlockFilter filter) override {
        Stop();
        source_ = std::make_unique<QAudioSource>(device_, format_);
        // Push mode with a one-block buffer; start() returns the device that then receives the
        // captured bytes.
        source_->setBufferSize(blockBytes_);
        source_->setVolume(volume_);
        QIODevice* io = source_->start();
        // On failure no thread or worker exists yet, so only the source is released.
        if (!io || source_->error() != QAudio::NoError) {
            source_.reset();
            return false;
        }
        thread_ = std::make_unique<QThread>();
        thread_->setObjectName(QStringLiteral("capture"));
        // Created without a parent so it can be moved to the thread; Stop deletes it.
        worker_ = new CaptureWorker(blockBytes_, std::move(filter));
        worker_->moveToThread(thread_.get());
        // Blocks from this start carry this number; any later Start or Stop bumps it.
        const int generation = ++generation_;
        // Queued back to this (UI) thread; blocks of an earlier start are dropped on arrival.
        connect(worker_, &CaptureWorker::Block, this, [this, generation](const QByteArray& b) {
            if (generation == generation_ && active_) emit BlockReady(b);
        });
        // This runs on the UI thread; the bytes are copied into the lambda and posted to the
        // worker's thread, where Push cuts them into blocks.
        connect(io, &QIODevice::readyRead, this, [this, io] {
            const QByteArray got = io->readAll();
            if (!got.isEmpty())
                QMetaObject::invokeMethod(worker_, [w = worker_, got] { w->Push(got); });
        });
        // Started only after both connections exist.
        thread_->start(QThread::HighestPriority);
        active_ = true;
        return true;
    }
    void Stop() override {
        // The flag and the generation change first, so blocks already queued to the UI thread are
        // dropped when they arrive.
        active_ = false;
        ++generation_;
        if (source_) source_->stop();
        source_.reset();
        // Without a thread, as before any Start or after an earlier Stop, only the flag and the
        // generation change.
        if (!thread_) return;
        thread_->quit();
        // The worker is deleted only after its thread has ended, so Push cannot run while it is
        // destroyed.
        thread_->wait();
        delete worker_;
        worker_ = nullptr;
        thread_.reset();
    }
    bool Active() const override { return active_; }
    void SetVolume(double volume) override {
        volume_ = volume;
        if (source_) source_->setVolume(volume);
    }
    double Volume() const override { return volume_; }

private:
    QAudioDevice device_;
    QAudioFormat format_;
    int blockBytes_;
    double volume_ = 1.0;
    bool active_ = false;
    int generation_ = 0;
    std::unique_ptr<QAudioSource> source_;
    std::unique_ptr<QThread> thread_;
    CaptureWorker* worker_ = nullptr;
};

#ifdef TARNIX_HAVE_PULSE
// The sound server's default source, or empty when no server answers within a second.
QByteArray PulseDefaultSource() {
    // Lives on this stack; the server-info callback fills it through the data pointer.
    struct Answer {
        QByteArray name;
        bool done = false;
    } answer;
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return {};
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "tarnixchat");
    // PA_CONTEXT_NOAUTOSPAWN: only a server that is already running is asked.
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        pa_operation* query = nullptr;
        const QDeadlineTimer deadline(1000);
        // Runs until the callback answers, the one-second deadline passes or the context reaches a
        // failed or terminated state.
        while (!answer.done && !deadline.hasExpired()) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state)) break;
            // The query is issued once, as soon as the context is ready.
            if (state == PA_CONTEXT_READY && !query)
                query = pa_context_get_server_info(
                    context,
                    [](pa_context*, const pa_server_info* info, void* data) {
                        auto* a = static_cast<Answer*>(data);
                        if (info && info->default_source_name)
                            a->name = QByteArray(info->default_source_name);
                        a->done = true;
                    },
                    &answer);
            // At most 50 ms a round, so the deadline holds.
            if (pa_mainloop_prepare(loop, 50000) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                break;
        }
        // A query still pending at the deadline is cancelled, so its callback cannot write into
        // answer after this returns.
        if (query) {
            pa_operation_cancel(query);
            pa_operation_unref(query);
        }
        pa_context_disconnect(context);
    }
    // The context is released before the loop it was made on.
    if (context) pa_context_unref(context);
    pa_mainloop_free(loop);
    return answer.name;
}
#endif

// QMediaDevices' default input. Qt 6.4's PulseAudio backend marks no source as the
// default, and the first one listed then stands in for it: often a different device (a
// monitor-fed filter, a pipe, a second card). When no input is marked, the sound server
// names its default itself.
QAudioDevice DefaultInput(const QList<QAudioDevice>& all) {
    // A device that Qt marks as default wins; the sound server is asked only when none is marked.
    for (const QAudioDevice& d : all)
        if (d.isDefault()) return d;
#ifdef TARNIX_HAVE_PULSE
    // Matched by the device id against the server's source name; an empty name matches nothing.
    if (!all.isEmpty()) {
        const QByteArray name = PulseDefaultSource();
        for (const QAudioDevice& d : all)
            if (!name.isEmpty() && d.id() == name) return d;
    }
#endif
    // With no match, Qt's own default input is used.
    return QMediaDevices::defaultAudioInput();
}

// Order: the preferred device if it takes the format, then the first listed device that does, then
// the preferred device anyway, then the first listed; null only when there is no preferred device
// and the list is empty.
QAudioDevice Pick(const QAudioDevice& preferred, const QList<QAudioDevice>& all,
                  const QAudioFormat& format) {
    if (!preferred.isNull() && preferred.isFormatSupported(format)) return preferred;
    for (const QAudioDevice& d : all)
        if (d.isFormatSupported(format)) return d;
    if (!preferred.isNull()) return preferred;
    return all.isEmpty() ? QAudioDevice() : all.front();
}

}  // namespace

std::unique_ptr<AudioOutput> QtAudioDevices::CreateOutput(const PcmFormat& format, int blockBytes) {
    // Null only when there is no default output and no output devices at all.
    const QAudioDevice d =
        Pick(QMediaDevices::defaultAudioOutput(), QMediaDevices::audioOutputs(), ToQt(format));
    if (d.isNull()) return nullptr;
    return std::make_unique<QtAudioOutput>(d, format, blockBytes);
}

std::unique_ptr<AudioInput> QtAudioDevices::CreateInput(const PcmFormat& format, int blockBytes) {
    const QList<QAudioDevice> all = QMediaDevices::audioInputs();
    // The input is picked the same way in CreateInput and FullDuplex, so both judge the same
    // device.
    const QAudioDevice d = Pick(DefaultInput(all), all, ToQt(format));
    if (d.isNull()) return nullptr;
    return std::make_unique<QtAudioInput>(d, format, blockBytes);
}

bool QtAudioDevices::FullDuplex(const PcmFormat& format) {
    const QAudioFormat f = ToQt(format);
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    const QAudioDevice in = Pick(DefaultInput(inputs), inputs, f);
    const QAudioDevice out =
        Pick(QMediaDevices::defaultAudioOutput(), QMediaDevices::audioOutputs(), f);
    // The format is checked again because Pick may return a device that does not support it.
    return !in.isNull() && !out.isNull() && in.isFormatSupported(f) && out.isFormatSupported(f);
}

}  // namespace tarnix

#include "QtAudioDevices.moc"
