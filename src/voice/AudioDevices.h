// SPDX-License-Identifier: MIT
// The sound devices behind the voice and the echo loop, as interfaces: the real ones sit on
// Qt Multimedia (QtAudioDevices, windows side), tests use the scripted twins of
// tests/support. Formats are always signed 16-bit little-endian PCM.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace tarnix {

struct PcmFormat {
    int sampleRate = 28000;
    int channels = 1;
    int BytesPerSecond() const { return sampleRate * channels * 2; }
    bool operator==(const PcmFormat&) const = default;
};

// Room voice: 28000 Hz mono, 6400-byte blocks (about 114 ms).
inline constexpr PcmFormat VoiceFormat{28000, 1};
inline constexpr int VoiceBlockBytes = 6400;

// A playback device in pull mode whose buffer holds two blocks: whenever a block's room is
// free it asks its source for exactly one block. Owned and called on the UI thread; the
// source runs there too.
class AudioOutput {
public:
    using BlockSource = std::function<void(char* block, int bytes)>;

    virtual ~AudioOutput() = default;
    // Starts pulling (the first two blocks at once); false when the device cannot be opened.
    virtual bool Start(BlockSource source) = 0;
    // Stops and drops what the buffer held; the next start begins empty.
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
    // 0...1
    virtual void SetVolume(double volume) = 0;
    virtual double Volume() const = 0;
};

// A capture device: cuts what it records into blocks of a fixed size on its own thread, runs
// the filter there on each block, then hands the block to the UI thread (BlockReady).
class AudioInput : public QObject {
    Q_OBJECT

public:
    // Runs on the capture thread, once per block, before delivery.
    using BlockFilter = std::function<void(QByteArray& block)>;

    ~AudioInput() override = default;
    virtual QString DeviceName() const = 0;
    // False when the device cannot be opened.
    virtual bool Start(BlockFilter filter) = 0;
    // Stops; no block is delivered after it returns.
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
    // 0...1
    virtual void SetVolume(double volume) = 0;
    virtual double Volume() const = 0;

signals:
    // One whole block, on the UI thread.
    void BlockReady(const QByteArray& block);
};

class AudioDevices {
public:
    virtual ~AudioDevices() = default;
    // Null when the machine has no such device.
    virtual std::unique_ptr<AudioOutput> CreateOutput(const PcmFormat& format, int blockBytes) = 0;
    // The default input when it takes the format, else the first that does, else the
    // default; null when there is no input at all.
    virtual std::unique_ptr<AudioInput> CreateInput(const PcmFormat& format, int blockBytes) = 0;
    // An input and an output that both take the format, to run at the same time.
    virtual bool FullDuplex(const PcmFormat& format) = 0;
};

}  // namespace tarnix
