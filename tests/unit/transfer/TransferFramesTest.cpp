// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/FileTransfer.h"
#include "transfer/TransferFrames.h"

namespace tarnix {
namespace {

// A frame is the start byte, then the name, with each field after it ended by the separator byte.
const std::string S(1, '\xAE');  // start of frame
const std::string F(1, '\xA9');  // field separator

// Collects every frame the reader can complete now. It stops at the first status other than Frame.
std::vector<TransferFrame> ReadAll(TransferFrameReader& reader) {
    std::vector<TransferFrame> frames;
    TransferFrame frame;
    while (reader.Next(frame) == TransferFrameReader::Status::Frame) frames.push_back(frame);
    return frames;
}

TEST(TransferFramesTest, BuildersWriteTheExactBytes) {
    // A frame with no fields still carries two separators: one after the name and one after an
    // empty field.
    EXPECT_EQ(BuildBeginFrame(), S + "Begin" + F + F);
    EXPECT_EQ(BuildFromFrame(""), S + "From" + F + F);
    EXPECT_EQ(BuildFromFrame("ann"), S + "From" + F + "ann" + F);
    EXPECT_EQ(BuildFileFrame("photo.jpg", 100000), S + "File" + F + "photo.jpg" + F + "100000" + F);
    EXPECT_EQ(BuildSRReadyFrame(), S + "SRReady" + F + F);
    EXPECT_EQ(BuildPOKFrame(), S + "POK" + F + F);
    EXPECT_EQ(BuildEndOKFrame(), S + "EndOK" + F + F);
    // Folders stay private and the mark bytes cannot break the frame.
    EXPECT_EQ(BuildFileFrame("/home/ann/a" + F + "b" + S + ".txt", 5),
              S + "File" + F + "a_b_.txt" + F + "5" + F);
}

TEST(TransferFramesTest, RoundTripFedByteByByte) {
    // The bytes of "noise" come before any start byte, so the reader skips them.
    const std::string stream = "noise" + BuildBeginFrame() + BuildFromFrame("ann") +
                               BuildFileFrame("x.bin", 42) + BuildSRReadyFrame() + BuildPOKFrame() +
                               BuildEndOKFrame();
    TransferFrameReader reader;
    std::vector<TransferFrame> frames;
    for (char c : stream) {
        // Feeding one byte at a time checks that each frame comes out exactly once, when its last
        // byte arrives.
        reader.Feed(std::string_view(&c, 1));
        for (auto& f : ReadAll(reader)) frames.push_back(f);
    }
    ASSERT_EQ(frames.size(), 6u);
    const TransferFrameKind kinds[] = {TransferFrameKind::Begin, TransferFrameKind::From,
                                       TransferFrameKind::File,  TransferFrameKind::SRReady,
                                       TransferFrameKind::POK,   TransferFrameKind::EndOK};
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].Kind(), kinds[i]) << i;
    EXPECT_EQ(frames[1].Field(1), "ann");
    EXPECT_EQ(frames[2].Field(1), "x.bin");
    EXPECT_EQ(frames[2].Field(2), "42");
    // The fields are "x.bin", "42" and "". Field(n) reads fields[n-1], and an index past the end
    // gives "".
    EXPECT_EQ(frames[2].fields.size(), 3u);  // the trailing separator opens an empty field
    EXPECT_EQ(frames[2].Field(3), "");
    EXPECT_EQ(frames[2].Field(9), "");
}

TEST(TransferFramesTest, FrameCutAnywhereIsKeptUntilComplete) {
    const std::string file = BuildFileFrame("report.pdf", 123456);
    // For each split point the first part must yield nothing, and the second part must complete
    // the frame exactly once.
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        SCOPED_TRACE(cut);
        TransferFrameReader reader;
        reader.Feed(file.substr(0, cut));
        EXPECT_TRUE(ReadAll(reader).empty());
        reader.Feed(file.substr(cut));
        const auto frames = ReadAll(reader);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].Field(1), "report.pdf");
        EXPECT_EQ(frames[0].Field(2), "123456");
    }
}

TEST(TransferFramesTest, OtherFramesEndAtTheNextStart) {
    std::string many = S + "Odd";
    for (int i = 0; i < 150; ++i) many += F + std::to_string(i);
    TransferFrameReader reader;
    reader.Feed(many);
    EXPECT_TRUE(ReadAll(reader).empty());  // an unknown frame has no known end yet
    // "Odd" ends when "Bare" starts, and "Bare" ends when the POK frame starts. Bare therefore has
    // no fields at all.
    reader.Feed(S + "Bare" + BuildPOKFrame());
    const auto frames = ReadAll(reader);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].Kind(), TransferFrameKind::Other);
    // Fields beyond MaxTransferFields are dropped, while the earlier ones stay in order. So
    // Field(101) is the 101st value written, "100".
    ASSERT_EQ(frames[0].fields.size(), static_cast<std::size_t>(MaxTransferFields));
    EXPECT_EQ(frames[0].Field(101), "100");
    EXPECT_EQ(frames[1].name, "Bare");
    EXPECT_TRUE(frames[1].fields.empty());
    EXPECT_EQ(frames[2].Kind(), TransferFrameKind::POK);

    // A known frame cut short by the next start still comes out, with what it had.
    reader.Feed(S + "File" + F + "a" + BuildEndOKFrame());
    const auto cut = ReadAll(reader);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].Field(1), "a");
    EXPECT_EQ(cut[0].Field(2), "");
    EXPECT_EQ(cut[1].Kind(), TransferFrameKind::EndOK);
}

TEST(TransferFramesTest, RunawayFrameIsRejectedAndJunkIsDropped) {
    // A limit of 1024 bytes per frame.
    TransferFrameReader reader(1024);
    TransferFrame frame;
    // Bytes before any start byte are thrown away, so nothing is left for TakeRest.
    reader.Feed(std::string(100000, 'x'));  // no frame start: nothing is kept
    EXPECT_EQ(reader.Next(frame), TransferFrameReader::Status::NeedMore);
    EXPECT_EQ(reader.TakeRest(), "");
    // The frame passes 1024 bytes before it can end, so Next reports TooLong instead of waiting.
    reader.Feed(S + "File" + F + std::string(2000, 'n'));
    EXPECT_EQ(reader.Next(frame), TransferFrameReader::Status::TooLong);

    TransferFrameReader whole(1024);  // arriving complete in one read is no different
    whole.Feed(BuildFromFrame(std::string(2000, 'n')));
    EXPECT_EQ(whole.Next(frame), TransferFrameReader::Status::TooLong);
}

TEST(TransferFramesTest, RestAfterAFrameIsRawData) {
    TransferFrameReader reader;
    // The data holds start and separator bytes on purpose. Once the File frame ends, they must be
    // returned untouched as raw data.
    const std::string data = "raw" + S + "bytes" + F;
    reader.Feed(BuildFileFrame("a", 11) + data);
    TransferFrame frame;
    ASSERT_EQ(reader.Next(frame), TransferFrameReader::Status::Frame);
    EXPECT_EQ(reader.TakeRest(), data);
}

TEST(TransferFramesTest, SizeField) {
    EXPECT_EQ(ParseTransferSize("0"), 0u);
    EXPECT_EQ(ParseTransferSize("100000"), 100000u);
    EXPECT_EQ(ParseTransferSize("999999999999999999"), 999999999999999999u);
    // Only plain digits are accepted, with no sign, blank or letter. 18 nines pass, while a
    // 19-digit value is refused.
    for (std::string_view bad : {"", "-1", "12a", " 5", "1234567890123456789"}) {
        EXPECT_FALSE(ParseTransferSize(bad).has_value()) << bad;
    }
}

// Runs a whole transfer between the two pure ends, cutting every write into reads of
// `piece` bytes the way a socket may deliver them.
struct Exchange {
    std::vector<std::size_t> chunks;      // sizes the sender wrote
    std::vector<TransferFrameKind> acks;  // frames the receiver answered
    bool sent = false;
    bool received = false;
    std::string data;
};

// Sends the greeting and header, then loops. Each round feeds the receiver in pieces, feeds all
// its replies back to the sender at once, and sends whatever the sender returns. The loop stops
// when the sender has nothing left to send, or after 100 rounds.
Exchange RunTransfer(const std::string& file, std::size_t piece) {
    Exchange ex;
    // The path has folders, but the receiver sees only "file.bin".
    TransferSendJob job(file, "/tmp/some/file.bin");
    TransferReceiver receiver;
    std::string toReceiver = TransferSendJob::Greeting() + job.Header();
    for (int rounds = 0; rounds < 100 && !toReceiver.empty(); ++rounds) {
        std::string reply;
        for (std::size_t at = 0; at < toReceiver.size(); at += piece) {
            auto step = receiver.Feed(std::string_view(toReceiver).substr(at, piece));
            reply += step.reply;
            ex.received = ex.received || step.complete;
        }
        TransferFrameReader replies;
        replies.Feed(reply);
        for (const auto& f : ReadAll(replies)) ex.acks.push_back(f.Kind());
        const auto back = job.Feed(reply);
        // Records the size of the data chunk sent in this round.
        if (back.chunks == 1) ex.chunks.push_back(back.toSend.size());
        ex.sent = ex.sent || back.finished;
        toReceiver = back.toSend;
    }
    EXPECT_EQ(receiver.FileName(), "file.bin");
    ex.data = receiver.TakeData();
    return ex;
}

TEST(FileTransferTest, StopAndWaitChunksWithAcknowledgements) {
    std::string file(100000, '\0');
    // The bytes do not repeat in a short pattern, so chunks delivered out of order or twice would
    // be caught.
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 7 + (i >> 9));
    for (std::size_t piece : {std::size_t{1000}, std::size_t{32768}, std::size_t{70000}}) {
        SCOPED_TRACE(piece);
        const Exchange ex = RunTransfer(file, piece);
        // 100000 = 3 × 32768 + 1696. The chunk size does not depend on how the reads are cut.
        EXPECT_EQ(ex.chunks, (std::vector<std::size_t>{32768, 32768, 32768, 1696}));
        using K = TransferFrameKind;
        // SRReady answers the header. Each of the first three chunks gets a POK, and the last
        // chunk gets EndOK instead.
        EXPECT_EQ(ex.acks, (std::vector<K>{K::SRReady, K::POK, K::POK, K::POK, K::EndOK}));
        EXPECT_TRUE(ex.sent);
        EXPECT_TRUE(ex.received);
        EXPECT_EQ(ex.data, file);
    }
}

TEST(FileTransferTest, EmptyFileCompletesAfterTheHeader) {
    // A header announcing 0 bytes completes at once: SRReady then EndOK, with no chunks in
    // between.
    const Exchange ex = RunTransfer("", 7);
    EXPECT_TRUE(ex.chunks.empty());
    using K = TransferFrameKind;
    EXPECT_EQ(ex.acks, (std::vector<K>{K::SRReady, K::EndOK}));
    EXPECT_TRUE(ex.sent);
    EXPECT_TRUE(ex.received);
}

TEST(FileTransferTest, ReceiverTakesNoMoreThanAnnounced) {
    TransferReceiver receiver;
    // Exactly the 4 announced bytes are kept and "EXTRA" is ignored. Both replies come out of this
    // single Feed.
    auto step = receiver.Feed(BuildFromFrame("ann") + BuildFileFrame("a.txt", 4) + "abcdEXTRA");
    EXPECT_EQ(step.reply, BuildSRReadyFrame() + BuildEndOKFrame());
    EXPECT_TRUE(step.complete);
    EXPECT_EQ(receiver.SenderName(), "ann");
    EXPECT_EQ(receiver.Data(), "abcd");
    // Once the receiver is Done, further input gets no reply.
    EXPECT_EQ(receiver.Feed("more").reply, "");
    EXPECT_EQ(receiver.CurrentMode(), TransferReceiver::Mode::Done);
}

TEST(FileTransferTest, ReceiverRejectsBadOrHugeSizes) {
    // The three sizes are one with a letter, an empty one, and one above the receiver's default
    // limit. Each fails with no reply, so nothing is acknowledged.
    for (std::string size : {"12a", "", "5000000000"}) {
        SCOPED_TRACE(size);
        TransferReceiver receiver;
        const auto step = receiver.Feed(S + "File" + F + "a" + F + size + F);
        EXPECT_TRUE(step.failed);
        EXPECT_EQ(step.reply, "");
        EXPECT_EQ(receiver.CurrentMode(), TransferReceiver::Mode::Failed);
    }
}

TEST(FileTransferTest, ReceiverOfAnOfferTakesOnlyThatFile) {
    // A receiver built for "a.txt" refuses an offer of "b.txt" with no reply and stores none of
    // its bytes.
    TransferReceiver other(DefaultMaxTransferSize, "a.txt");
    const auto refused = other.Feed(BuildFileFrame("b.txt", 3) + "abc");
    EXPECT_TRUE(refused.failed);
    EXPECT_EQ(refused.reply, "");
    EXPECT_EQ(other.Received(), 0u);

    TransferReceiver same(DefaultMaxTransferSize, "a.txt");
    EXPECT_TRUE(same.Feed(BuildFileFrame("a.txt", 3) + "abc").complete);
}

TEST(FileTransferTest, SenderIgnoresWebPagesAndWaitsForAcks) {
    TransferSendJob job(std::string(10, 'q'), "q.txt", "ann");
    EXPECT_EQ(job.Header(), BuildFromFrame("ann") + BuildFileFrame("q.txt", 10));
    // A reply that starts with HTML text does not release data. The two POKs that follow release
    // the whole 10-byte file as one piece.
    EXPECT_EQ(job.Feed("<html>" + BuildSRReadyFrame()).chunks, 0u);
    EXPECT_EQ(job.Feed(BuildPOKFrame() + BuildPOKFrame()).toSend, std::string(10, 'q'));
    EXPECT_EQ(job.Position(), 10u);
    EXPECT_FALSE(job.Finished());
    // EndOK finishes the job. A POK after that sends nothing.
    EXPECT_TRUE(job.Feed(BuildEndOKFrame()).finished);
    EXPECT_EQ(job.Feed(BuildPOKFrame()).chunks, 0u);
}

TEST(FileTransferTest, Percent) {
    // Results are rounded to the nearest whole percent: 32768 of 100000 is 32.768, giving 33, and
    // 98304 gives 98. A total of 0 counts as 100.
    EXPECT_EQ(TransferPercent(0, 100000), 0);
    EXPECT_EQ(TransferPercent(32768, 100000), 33);
    EXPECT_EQ(TransferPercent(98304, 100000), 98);
    EXPECT_EQ(TransferPercent(100000, 100000), 100);
    EXPECT_EQ(TransferPercent(0, 0), 100);
    EXPECT_EQ(TransferPercent(1, 200), 1);  // half rounds up
}

}  // namespace
}  // namespace tarnix
