// SPDX-License-Identifier: MIT
// Twins of the sound devices, driven by the test: the output keeps the real sink's rules
// (pull mode, a two-block buffer filled at start, one block pulled for each block played,
// stop drops the buffer); the input cuts what the test feeds into blocks as the real one
// does and runs the filter on each before delivery.
#pragma once

#include <QByteArray>
#include <QList>

#include "voice/AudioDevices.h"
#include "voice/PcmBlocks.h"

namespace tarnix::test {

class ScriptedAudioOutput final : public AudioOutput {
public:
    explicit ScriptedAudioOutput(int blockBytes) : blockBytes_(blockBytes) {}

    bool Start(BlockSource source) override;
    void Stop() override;
    bool Active() const override { return active_; }
    void SetVolume(double volume) override { volume_ = volume; }
    double Volume() const override { return volume_; }

    // The device finished the oldest buffered block: it goes to Played and the next block
    // is pulled. Returns the block played (empty when not active).
    QByteArray PlayBlock();
    // Everything played so far, in order.
    QByteArray Played;
    bool FailStart = false;
    int Starts = 0;

private:
    int blockBytes_;
    BlockSource source_;
    QList<QByteArray> buffer_;
    bool active_ = false;
    double volume_ = 1.0;
};

class ScriptedAudioInput final : public AudioInput {
public:
    ScriptedAudioInput(int blockBytes, QString name)
        : blocks_(blockBytes), name_(std::move(name)) {}

    QString DeviceName() const override { return name_; }
    bool Start(BlockFilter filter) override;
    void Stop() override;
    bool Active() const override { return active_; }
    void SetVolume(double volume) override { volume_ = volume; }
    double Volume() const override { return volume_; }

    // Recorded bytes as the device hands them over, in any chunk size; every whole block is
    // filtered and delivered. Ignored while not active.
    void Feed(const QByteArray& pcm);
    bool FailStart = false;

private:
    PcmReblocker blocks_;
    QString name_;
    BlockFilter filter_;
    bool active_ = false;
    double volume_ = 1.0;
};

class ScriptedAudioDevices final : public AudioDevices {
public:
    std::unique_ptr<AudioOutput> CreateOutput(const PcmFormat& format, int blockBytes) override;
    std::unique_ptr<AudioInput> CreateInput(const PcmFormat& format, int blockBytes) override;
    bool FullDuplex(const PcmFormat& format) override { return fullDuplex; }

    bool hasOutput = true;
    bool hasInput = true;
    bool fullDuplex = true;
    // The last devices made (owned by whoever asked for them) and their formats.
    ScriptedAudioOutput* lastOutput = nullptr;
    ScriptedAudioInput* lastInput = nullptr;
    PcmFormat lastOutputFormat;
    PcmFormat lastInputFormat;
};

}  // namespace tarnix::test
