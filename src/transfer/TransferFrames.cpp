// SPDX-License-Identifier: MIT
#include "transfer/TransferFrames.h"

#include "messages/TextConvert.h"

namespace tarnix {
namespace {

// The trailing null lets find_first_of take this as a C string: it finds whichever mark byte comes
// first.
constexpr char FrameMarks[] = {TransferFrameStart, TransferFieldSeparator, '\0'};

void AppendClean(std::string& out, std::string_view text) {
    for (char c : text) {
        // For example the field "a" 0xA9 "b" goes out as "a_b", so a field can never end a frame
        // early.
        out.push_back((c == TransferFrameStart || c == TransferFieldSeparator) ? '_' : c);
    }
}

// Separators a known frame carries; its last field is the empty one after the last.
int ExpectedSeparators(TransferFrameKind kind) {
    // File carries name, size and a trailing empty field, hence 3 separators; Other returns 0,
    // which the reader's counter never equals, so such a frame ends only at the next start byte.
    switch (kind) {
        case TransferFrameKind::File:
            return 3;
        case TransferFrameKind::Other:
            return 0;
        default:
            return 2;
    }
}

}  // namespace

TransferFrameKind TransferFrame::Kind() const {
    if (name == "Begin") return TransferFrameKind::Begin;
    if (name == "From") return TransferFrameKind::From;
    if (name == "File") return TransferFrameKind::File;
    if (name == "SRReady") return TransferFrameKind::SRReady;
    if (name == "POK") return TransferFrameKind::POK;
    if (name == "EndOK") return TransferFrameKind::EndOK;
    return TransferFrameKind::Other;
}

const std::string& TransferFrame::Field(int n) const {
    static const std::string empty;
    // Out-of-range indexes return a static empty string, whose reference stays valid for the
    // program's lifetime.
    if (n < 1 || static_cast<std::size_t>(n) > fields.size()) return empty;
    return fields[static_cast<std::size_t>(n - 1)];
}

std::string BuildTransferFrame(std::string_view name,
                               std::initializer_list<std::string_view> fields) {
    std::string out(1, TransferFrameStart);
    AppendClean(out, name);
    for (std::string_view field : fields) {
        out.push_back(TransferFieldSeparator);
        AppendClean(out, field);
    }
    return out;
}

std::string BuildBeginFrame() { return BuildTransferFrame("Begin", {"", ""}); }
std::string BuildFromFrame(std::string_view from) { return BuildTransferFrame("From", {from, ""}); }
std::string BuildFileFrame(std::string_view fileName, std::uint64_t size) {
    return BuildTransferFrame("File", {ImageFileName(fileName), std::to_string(size), ""});
}
std::string BuildSRReadyFrame() { return BuildTransferFrame("SRReady", {"", ""}); }
std::string BuildPOKFrame() { return BuildTransferFrame("POK", {"", ""}); }
std::string BuildEndOKFrame() { return BuildTransferFrame("EndOK", {"", ""}); }

std::optional<std::uint64_t> ParseTransferSize(std::string_view text) {
    // At most 18 digits keeps the value below 10^18, under the uint64 maximum, so the loop cannot
    // overflow.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

void TransferFrameReader::Feed(std::string_view bytes) {
    // Consumed bytes are dropped before appending, so the buffer does not hold frames already
    // taken.
    Compact();
    buffer_.append(bytes);
}

TransferFrameReader::Status TransferFrameReader::Next(TransferFrame& frame) {
    const std::size_t start = buffer_.find(TransferFrameStart, pos_);
    // Without a start byte every buffered byte lies outside a frame and is skipped.
    if (start == std::string::npos) {
        pos_ = buffer_.size();
        Compact();
        return Status::NeedMore;
    }
    pos_ = start;
    // An unfinished frame already longer than maxFrame_ is reported as TooLong instead of waiting
    // forever.
    auto needMore = [&] {
        return buffer_.size() - start > maxFrame_ ? Status::TooLong : Status::NeedMore;
    };

    auto finish = [&](std::size_t end) {
        if (end - start > maxFrame_) return Status::TooLong;
        pos_ = end;
        return Status::Frame;
    };

    frame.name.clear();
    frame.fields.clear();
    std::size_t at = buffer_.find_first_of(FrameMarks, start + 1);
    if (at == std::string::npos) return needMore();
    frame.name = buffer_.substr(start + 1, at - start - 1);
    const int expected = ExpectedSeparators(frame.Kind());
    int separators = 0;
    // For example 0xAE "POK" 0xA9 0xA9: the first separator gives count 1, the field up to the
    // second is "", then count 2 equals expected, an empty last field is added and the frame ends
    // after the second separator.
    while (buffer_[at] == TransferFieldSeparator) {
        ++separators;
        if (separators == expected) {
            frame.fields.emplace_back();
            return finish(at + 1);
        }
        const std::size_t next = buffer_.find_first_of(FrameMarks, at + 1);
        if (next == std::string::npos) {
            // Fields are cleared and pos_ stays at start, so the next call parses the whole frame
            // again once more bytes arrive.
            frame.fields.clear();
            return needMore();
        }
        // Fields past the 101st are scanned but not kept.
        if (frame.fields.size() < static_cast<std::size_t>(MaxTransferFields)) {
            frame.fields.push_back(buffer_.substr(at + 1, next - at - 1));
        }
        at = next;
    }
    // A frame of unknown kind, or one cut short by a new start byte, ends there and pos_ stays on
    // that byte for the next call.
    return finish(at);  // at is the next frame's start byte
}

std::string TransferFrameReader::TakeRest() {
    // Everything after the last frame taken is handed over, and the reader is left empty.
    std::string rest = buffer_.substr(pos_);
    Reset();
    return rest;
}

void TransferFrameReader::Reset() {
    buffer_.clear();
    pos_ = 0;
}

void TransferFrameReader::Compact() {
    if (pos_ == 0) return;
    // The consumed prefix is erased only once everything is consumed or at least 4096 bytes are,
    // so small frames do not shift the buffer on every call.
    if (pos_ >= buffer_.size() || pos_ >= 4096) {
        buffer_.erase(0, pos_);
        pos_ = 0;
    }
}

}  // namespace tarnix
