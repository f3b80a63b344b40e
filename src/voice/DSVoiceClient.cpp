// SPDX-License-Identifier: MIT
#include "voice/DSVoiceClient.h"

#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "client/UiThread.h"

namespace tarnix {

// The block size is raised to at least 2.
TDSVoiceClient::TDSVoiceClient(std::unique_ptr<AudioOutput> output, int blockSize)
    : output_(std::move(output)), blockSize_(std::max(2, blockSize)) {}

TDSVoiceClient::~TDSVoiceClient() {
    // Stopping the output here ends its pulls through the source lambda, which holds this object.
    if (output_) output_->Stop();
}

void TDSVoiceClient::AddPcm(QByteArrayView pcm) {
    if (!output_) return;
    AssertUiThread();
    pending_.append(pcm.data(), pcm.size());
    // The buffer is trimmed before the threshold check, so a burst cannot build up latency.
    DropToThreshold();
    // Nothing starts until StartThreshold bytes are waiting; while playback runs, new audio only
    // queues.
    if (pending_.size() < StartThreshold() || IsPlaying()) return;
    if (!lowLatency_) {
        StartPlayback();
        return;
    }
    // The timer is created on first need. Its isActive check stops later packets from pushing the
    // delayed start back.
    if (!startTimer_) {
        startTimer_ = std::make_unique<QTimer>();
        startTimer_->setSingleShot(true);
        startTimer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(startTimer_.get(), &QTimer::timeout, [this] { StartWhenDue(); });
    }
    if (!startTimer_->isActive()) startTimer_->start(StartDelay());
}

std::chrono::milliseconds TDSVoiceClient::StartDelay() const {
    // Half a block's playing time. For 6400 bytes at 56000 bytes a second, 6400000 / 112000 gives
    // 57 ms.
    return std::chrono::milliseconds(blockSize_ * 1000 / (2 * VoiceFormat.BytesPerSecond()));
}

void TDSVoiceClient::StartWhenDue() {
    // Emptied or stopped meanwhile: nothing to start.
    if (pending_.size() >= StartThreshold() && !IsPlaying()) StartPlayback();
}

void TDSVoiceClient::DropToThreshold() {
    const qsizetype threshold = StartThreshold();
    // Trimming happens only above the threshold plus two blocks, and whole blocks go from the
    // oldest end. With a threshold of 12800 and blocks of 6400, 32000 bytes lose (19200 + 6399) /
    // 6400 = 3 blocks, leaving 12800.
    if (pending_.size() <= threshold + 2 * blockSize_) return;
    const qsizetype blocks = (pending_.size() - threshold + blockSize_ - 1) / blockSize_;
    pending_.remove(0, blocks * blockSize_);
}

bool TDSVoiceClient::IsPlaying() const { return output_ && output_->Active(); }

bool TDSVoiceClient::StartPlayback() {
    if (!output_) return false;
    AssertUiThread();
    // Cancels a delayed start that is still waiting.
    if (startTimer_) startTimer_->stop();
    if (output_->Active()) return true;
    // The underrun state is reset, so silence before the first played audio counts as neither an
    // underrun nor a pause.
    refilling_ = false;
    lastHalfAudio_ = false;
    silentHalves_ = 0;
    return output_->Start([this](char* half, int bytes) { FillHalf(half, bytes); });
}

void TDSVoiceClient::StopPlayback() {
    if (!output_) return;
    AssertUiThread();
    if (startTimer_) startTimer_->stop();
    output_->Stop();
    // What pending_ holds is kept, so the next AddPcm may start playback again at once.
    refilling_ = false;
}

void TDSVoiceClient::FillHalf(char* half, int bytes) {
    // The threshold counts what is buffered ahead, as at the start: the half playing now is
    // one of its blocks.
    if (refilling_ && pending_.size() >= StartThreshold() - blockSize_) refilling_ = false;
    // A block is played only when a whole one is queued; otherwise the output gets silence.
    if (!refilling_ && pending_.size() >= bytes) {
        std::memcpy(half, pending_.constData(), static_cast<std::size_t>(bytes));
        pending_.remove(0, bytes);
        lastHalfAudio_ = true;
        grown_ = false;
        silentHalves_ = 0;
        // The tap sees exactly what is played, including silent blocks.
        if (playedTap_) playedTap_(half, bytes);
        return;
    }
    std::memset(half, 0, static_cast<std::size_t>(bytes));
    ++silentHalves_;
    // Only the first silent block after audio counts as one underrun. In low latency the start
    // depth then grows, up to StartBlocks.
    if (lastHalfAudio_) {
        ++underruns_;
        if (lowLatency_) {
            // Wait for one block more before playing on, so the next gap of this size is
            // absorbed.
            refilling_ = true;
            if (startBlocks_ < StartBlocks) {
                ++startBlocks_;
                grown_ = true;
            }
        }
    } else if (grown_ && silentHalves_ > StartBlocks) {
        // A long pause was the end of a sentence, not the network: take the growth back.
        --startBlocks_;
        grown_ = false;
    }
    lastHalfAudio_ = false;
    if (playedTap_) playedTap_(half, bytes);
}

void TDSVoiceClient::SetLowLatency(bool on) {
    // Choosing it again keeps what the underruns taught.
    if (on == lowLatency_) return;
    lowLatency_ = on;
    // Switching mode sets the start depth back to that mode's default.
    startBlocks_ = on ? LowLatencyStartBlocks : StartBlocks;
    refilling_ = false;
    grown_ = false;
}

void TDSVoiceClient::SetVolume(int percent) {
    // The percentage is clamped first, so 150 becomes a volume of 1.0.
    if (output_) output_->SetVolume(std::clamp(percent, 0, 100) / 100.0);
}

int TDSVoiceClient::Volume() const {
    // The device volume is rounded to the nearest percent: 0.495 gives 50.
    return output_ ? static_cast<int>(std::lround(output_->Volume() * 100)) : 0;
}

}  // namespace tarnix
