// SPDX-License-Identifier: MIT
#include "support/ScriptedAudio.h"

#include <string>

namespace tarnix::test {

// Fake sound devices driven by the test. The output's Start fills a two-block buffer from the
// source. Each PlayBlock then hands out the oldest block, adds it to Played and pulls one more, so
// the buffer holds two blocks while active. The input's Feed pushes chunks of any size into a
// PcmReblocker, runs the filter on each popped block and emits BlockReady. The factory returns
// null when hasOutput or hasInput is false; otherwise it records the new device and its format in
// the last* fields.
bool ScriptedAudioOutput::Start(BlockSource source) {
    if (FailStart) return false;
    // Stopping first means a second Start drops the old buffer and source instead of appending to
    // them; Starts still counts every successful call.
    Stop();
    source_ = std::move(source);
    active_ = true;
    ++Starts;
    // With blockBytes 320, two pulls leave 640 bytes buffered before the first PlayBlock.
    for (int i = 0; i < 2; ++i) {
        QByteArray block(blockBytes_, '\0');
        source_(block.data(), blockBytes_);
        buffer_.append(block);
    }
    return true;
}

void ScriptedAudioOutput::Stop() {
    active_ = false;
    buffer_.clear();
    source_ = nullptr;
}

QByteArray ScriptedAudioOutput::PlayBlock() {
    // Before Start or after Stop nothing plays and Played stays unchanged.
    if (!active_ || buffer_.isEmpty()) return {};
    const QByteArray played = buffer_.takeFirst();
    Played += played;
    QByteArray next(blockBytes_, '\0');
    source_(next.data(), blockBytes_);
    buffer_.append(next);
    return played;
}

bool ScriptedAudioInput::Start(BlockFilter filter) {
    if (FailStart) return false;
    // Unlike the output, no Stop call here; clearing blocks_ drops any bytes left from an earlier
    // run.
    filter_ = std::move(filter);
    blocks_.Clear();
    active_ = true;
    return true;
}

void ScriptedAudioInput::Stop() {
    active_ = false;
    blocks_.Clear();
}

void ScriptedAudioInput::Feed(const QByteArray& pcm) {
    if (!active_) return;
    blocks_.Push(std::string_view(pcm.constData(), static_cast<std::size_t>(pcm.size())));
    std::string block;
    // active_ is checked on each round so that a BlockReady handler calling Stop, which clears
    // blocks_, ends the loop.
    while (active_ && blocks_.Pop(block)) {
        QByteArray b(block.data(), static_cast<qsizetype>(block.size()));
        // The filter runs on the copy before emit, so listeners get the filtered bytes.
        if (filter_) filter_(b);
        emit BlockReady(b);
    }
}

std::unique_ptr<AudioOutput> ScriptedAudioDevices::CreateOutput(const PcmFormat& format,
                                                                int blockBytes) {
    if (!hasOutput) return nullptr;
    auto out = std::make_unique<ScriptedAudioOutput>(blockBytes);
    // The returned unique_ptr owns the device; lastOutput only observes it and is valid while the
    // caller keeps it.
    lastOutput = out.get();
    lastOutputFormat = format;
    return out;
}

std::unique_ptr<AudioInput> ScriptedAudioDevices::CreateInput(const PcmFormat& format,
                                                              int blockBytes) {
    if (!hasInput) return nullptr;
    auto in =
        std::make_unique<ScriptedAudioInput>(blockBytes, QStringLiteral("Scripted microphone"));
    lastInput = in.get();
    lastInputFormat = format;
    return in;
}

}  // namespace tarnix::test
