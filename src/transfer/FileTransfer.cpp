// SPDX-License-Identifier: MIT
#include "transfer/FileTransfer.h"

#include <algorithm>

#include "messages/TextConvert.h"
#include "protocol/Ascii.h"

namespace tarnix {
namespace {

// Both ends of a file transfer run as byte-driven state machines: each Feed pushes a read through
// a TransferFrameReader and returns a Step saying what to write back. The sender answers each
// SRReady or POK frame with its next chunk and stops at EndOK. The receiver reads From and File
// frames, checks the size and name, answers SRReady, then takes raw data, sending a POK after each
// run of bytes past the threshold and EndOK once the announced size is in.
bool ContainsHtmlMark(std::string_view bytes) { return ContainsNoCase(bytes, "<HTML>"); }

// Feeds bytes to the reader and hands each whole frame to onFrame until it returns false or
// more bytes are needed. False when a frame grew too long.
template <class OnFrame>
bool ReadFrames(TransferFrameReader& reader, std::string_view bytes, OnFrame onFrame) {
    reader.Feed(bytes);
    TransferFrame frame;
    for (;;) {
        const auto status = reader.Next(frame);
        if (status == TransferFrameReader::Status::NeedMore) return true;
        if (status == TransferFrameReader::Status::TooLong) return false;
        // A false from onFrame ends reading without failure; the frames after it stay in the
        // reader.
        if (!onFrame(frame)) return true;
    }
}

}  // namespace

int TransferPercent(std::uint64_t done, std::uint64_t total) {
    if (total == 0) return 100;
    done = std::min(done, total);
    using Wide = unsigned __int128;  // done * 200 may pass 64 bits for huge sizes
    // This rounds half up to whole percent, for example done 1 and total 8 gives (200 + 8) / 16 =
    // 13.
    return static_cast<int>((Wide{done} * 200 + total) / (Wide{total} * 2));
}

TransferSendJob::TransferSendJob(std::string data, std::string_view fileName, std::string from)
    : data_(std::move(data)), fileName_(ImageFileName(fileName)), from_(std::move(from)) {}

std::string TransferSendJob::Header() const {
    return BuildFromFrame(from_) + BuildFileFrame(fileName_, data_.size());
}

TransferSendJob::Step TransferSendJob::Feed(std::string_view bytes) {
    Step step;
    // These bytes are never fed to the reader, so nothing from them stays buffered.
    if (finished_ || ContainsHtmlMark(bytes)) return step;
    step.failed = !ReadFrames(reader_, bytes, [&](const TransferFrame& frame) {
        const auto kind = frame.Kind();
        if (kind == TransferFrameKind::SRReady || kind == TransferFrameKind::POK) {
            // An acknowledgement after the last chunk adds nothing, and chunks counts only what
            // was appended.
            if (position_ < data_.size()) {
                const std::size_t length =
                    std::min<std::uint64_t>(TransferChunkSize, data_.size() - position_);
                step.toSend.append(data_, position_, length);
                position_ += length;
                ++step.chunks;
            }
        } else if (kind == TransferFrameKind::EndOK) {
            finished_ = true;
            step.finished = true;
            reader_.Reset();
            // Frames after EndOK in the same read are not handled.
            return false;
        }
        return true;
    });
    return step;
}

TransferReceiver::Step TransferReceiver::Feed(std::string_view bytes) {
    Step step;
    if (mode_ == Mode::Data) {
        TakeBytes(bytes, step);
        return step;
    }
    // In Done or Failed mode, further bytes are ignored.
    if (mode_ != Mode::Header) return step;

    const bool readable = ReadFrames(reader_, bytes, [&](const TransferFrame& frame) {
        const auto kind = frame.Kind();
        if (kind == TransferFrameKind::From) {
            senderName_ = frame.Field(1);
        } else if (kind == TransferFrameKind::File) {
            const auto size = ParseTransferSize(frame.Field(2));
            const bool offered = !expectedName_ || frame.Field(1) == *expectedName_;
            if (!size || *size > maxSize_ || !offered) {
                mode_ = Mode::Failed;
                step.failed = true;
                return false;
            }
            fileName_ = frame.Field(1);
            total_ = *size;
            data_.clear();
            sinceAck_ = 0;
            mode_ = Mode::Data;
            step.reply.append(BuildSRReadyFrame());
            // Whatever followed the File frame in the same read is already file data.
            TakeBytes(reader_.TakeRest(), step);
            // Reading stops because the rest of this read was already taken as data, not frames.
            return false;
        }
        return true;
    });
    if (!readable) {
        mode_ = Mode::Failed;
        step.failed = true;
    }
    return step;
}

void TransferReceiver::TakeBytes(std::string_view bytes, Step& step) {
    // This never underflows, because take is capped at room, so data_ never exceeds total_.
    const std::uint64_t room = total_ - data_.size();
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(room, bytes.size()));
    data_.append(bytes.substr(0, take));
    sinceAck_ += take;
    step.progressed = step.progressed || take > 0;
    // A zero-byte file is complete as soon as its header is in.
    if (data_.size() >= total_) {
        mode_ = Mode::Done;
        step.reply.append(BuildEndOKFrame());
        step.complete = true;
    } else if (sinceAck_ > TransferAckThreshold) {
        sinceAck_ = 0;
        step.reply.append(BuildPOKFrame());
    }
}

}  // namespace tarnix
