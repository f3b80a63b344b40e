// SPDX-License-Identifier: MIT
// The direct file transfer's byte stream, cut into arbitrary reads, at both ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "transfer/FileTransfer.h"
#include "transfer/TransferFrames.h"

using namespace tarnix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The read size runs 1 to 64 and the frame limit 1 to 1021, both taken from the first two
    // input bytes.
    const std::size_t step = data[0] % 64 + 1;
    const std::size_t maxFrame = data[1] * 4u + 1;
    const std::string_view stream(reinterpret_cast<const char*>(data + 2), size - 2);

    // Raw bytes: frames are bounded and carry at most 101 fields.
    {
        TransferFrameReader reader(maxFrame);
        TransferFrame frame;
        for (std::size_t i = 0; i < stream.size(); i += step) {
            reader.Feed(stream.substr(i, step));
            TransferFrameReader::Status status;
            // One piece can complete several frames, so Next is called until it reports anything
            // other than a frame.
            while ((status = reader.Next(frame)) == TransferFrameReader::Status::Frame) {
                FUZZ_CHECK(frame.fields.size() <= static_cast<std::size_t>(MaxTransferFields));
                FUZZ_CHECK(frame.name.size() <= maxFrame);
            }
            // After an over-long frame the reader is reset, so the later pieces are still read
            // from a fresh state.
            if (status == TransferFrameReader::Status::TooLong) reader.Reset();
        }
    }

    // Both ends fed the same bytes: counts stay inside the announced size.
    {
        TransferReceiver receiver(1 << 20);
        // The receiver and the sender both take every piece as if it came from the peer; the
        // sender's file is at most the first 100000 stream bytes.
        TransferSendJob job(std::string(stream.substr(0, 100000)), "f.bin");
        for (std::size_t i = 0; i < stream.size(); i += step) {
            const auto piece = stream.substr(i, step);
            const auto got = receiver.Feed(piece);
            FUZZ_CHECK(receiver.Received() <= receiver.Total());
            if (got.complete) FUZZ_CHECK(receiver.Data().size() == receiver.Total());
            const auto sent = job.Feed(piece);
            // Bytes queued for sending never exceed the chunks counted times the chunk size, and
            // neither side's position passes its total.
            FUZZ_CHECK(sent.toSend.size() <= sent.chunks * TransferChunkSize);
            FUZZ_CHECK(job.Position() <= job.Total());
        }
    }

    // Frames built from the input's pieces read back whole however the stream is cut.
    {
        std::vector<std::string> parts;
        std::string_view rest = stream;
        while (!rest.empty() && parts.size() < 8) {
            // Up to eight parts of step bytes each are cut from the stream, the last one shorter
            // if the stream ends first.
            const std::size_t n = std::min<std::size_t>(rest.size(), step);
            parts.emplace_back(rest.substr(0, n));
            rest.remove_prefix(n);
        }
        std::string wire;
        for (const std::string& p : parts) wire += BuildFromFrame(p);
        TransferFrameReader reader(1 << 20);
        std::vector<TransferFrame> frames;
        TransferFrame frame;
        // The wire is read in 3-byte pieces regardless of step, so frame edges fall at different
        // places than in the first block.
        for (std::size_t i = 0; i < wire.size(); i += 3) {
            reader.Feed(std::string_view(wire).substr(i, 3));
            while (reader.Next(frame) == TransferFrameReader::Status::Frame)
                frames.push_back(frame);
        }
        FUZZ_CHECK(frames.size() == parts.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // A start or separator byte inside a part is expected back as '_', so each part is
            // compared with those bytes replaced.
            std::string clean = parts[i];
            for (char& c : clean) {
                if (c == TransferFrameStart || c == TransferFieldSeparator) c = '_';
            }
            FUZZ_CHECK(frames[i].Kind() == TransferFrameKind::From);
            FUZZ_CHECK(frames[i].Field(1) == clean);
        }
    }
    return 0;
}
