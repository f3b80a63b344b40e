// SPDX-License-Identifier: MIT
// The envelope is paid once per message at each end; the baseline is what the two ends
// must do at the least with a fresh key: schedule + encrypt at the sender, schedule +
// decrypt at the receiver.
#define OPENSSL_SUPPRESS_DEPRECATED

#include <benchmark/benchmark.h>
#include <openssl/blowfish.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/Envelope.h"
#include "protocol/FrameReassembler.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"

namespace {

using namespace tarnix;

// The PrivMsg command is padded with 'x' or truncated to exactly 100 bytes, so every benchmark
// here handles the same length.
std::string HundredByteCommand() {
    std::string text =
        BuildCommand("PrivMsg", {"bob", "alice", std::string(58, 'h'), "msg42", "17"});
    text.resize(100, 'x');
    return text;
}

// A fixed key, but RawSend and RawReceive rebuild its schedule on every call, as the baseline
// requires.
const unsigned char RawKey[8] = {1, 2, 3, 4, 5, 6, 7, 8};

// Sender side of the baseline: key schedule and ECB encryption of the padded text.
void RawSend(const std::string& text, std::vector<unsigned char>& out) {
    BF_KEY key;
    BF_set_key(&key, 8, RawKey);
    // Padding always adds between 1 and 8 bytes. With 100 bytes there are 13 blocks (104 bytes),
    // filled with 8 - 100 % 8 = 4. The text is then copied over the front, leaving four bytes of
    // value 4.
    const std::size_t blocks = text.size() / 8 + 1;
    out.assign(blocks * 8, static_cast<unsigned char>(8 - text.size() % 8));
    std::memcpy(out.data(), text.data(), text.size());
    for (std::size_t b = 0; b < blocks; ++b) {
        // Each 8-byte block is encrypted in place, independently (ECB).
        BF_ecb_encrypt(out.data() + 8 * b, out.data() + 8 * b, &key, BF_ENCRYPT);
    }
}

// Decrypts block by block into out, then drops as many trailing bytes as the last byte says: 104
// becomes 100.
void RawReceive(const std::vector<unsigned char>& sealed, std::string& out) {
    BF_KEY key;
    BF_set_key(&key, 8, RawKey);
    out.resize(sealed.size());
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    for (std::size_t b = 0; b < sealed.size() / 8; ++b) {
        BF_ecb_encrypt(sealed.data() + 8 * b, dst + 8 * b, &key, BF_DECRYPT);
    }
    out.resize(out.size() - static_cast<unsigned char>(out.back()));
}

// Each iteration does both ends. Bytes processed count the 100-byte plaintext once per iteration.
void BM_RawBlowfish_SendAndReceive(benchmark::State& state) {
    const std::string text = HundredByteCommand();
    std::vector<unsigned char> sealed;
    std::string plain;
    for (auto _ : state) {
        RawSend(text, sealed);
        RawReceive(sealed, plain);
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_RawBlowfish_SendAndReceive);

void BM_RawBlowfish_Send(benchmark::State& state) {
    const std::string text = HundredByteCommand();
    std::vector<unsigned char> sealed;
    for (auto _ : state) {
        RawSend(text, sealed);
        benchmark::DoNotOptimize(sealed.data());
    }
}
BENCHMARK(BM_RawBlowfish_Send);

void BM_RawBlowfish_Receive(benchmark::State& state) {
    const std::string text = HundredByteCommand();
    std::vector<unsigned char> sealed;
    // Sealed once before the loop, so only the receiving side is timed.
    RawSend(text, sealed);
    std::string plain;
    for (auto _ : state) {
        RawReceive(sealed, plain);
        benchmark::DoNotOptimize(plain.data());
    }
}
BENCHMARK(BM_RawBlowfish_Receive);

void BM_Envelope_WrapAndUnwrap(benchmark::State& state) {
    const std::string text = HundredByteCommand();
    for (auto _ : state) {
        // WrapEnvelope yields a whole frame. Unwrapping takes the body after FrameHeaderSize, as a
        // socket reader would.
        const std::string frame = WrapEnvelope(text);
        const std::string plain = UnwrapEnvelope(std::string_view(frame).substr(FrameHeaderSize));
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Envelope_WrapAndUnwrap);

void BM_Envelope_Wrap(benchmark::State& state) {
    const std::string text = HundredByteCommand();
    for (auto _ : state) {
        const std::string frame = WrapEnvelope(text);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_Envelope_Wrap);

void BM_Envelope_Unwrap(benchmark::State& state) {
    const std::string frame = WrapEnvelope(HundredByteCommand());
    const std::string_view body = std::string_view(frame).substr(FrameHeaderSize);
    for (auto _ : state) {
        const std::string plain = UnwrapEnvelope(body);
        benchmark::DoNotOptimize(plain.data());
    }
}
BENCHMARK(BM_Envelope_Unwrap);

// A sender with a pool of scheduled keys skips the schedule.
void BM_Envelope_WrapPooledKey(benchmark::State& state) {
    const std::string text = HundredByteCommand();
    // The key is drawn once and reused for every wrap. Comparing with BM_Envelope_Wrap shows what
    // reusing it saves.
    const EnvelopeKey key = EnvelopeKey::Random();
    for (auto _ : state) {
        const std::string frame = WrapEnvelope(text, key);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_Envelope_WrapPooledKey);

// A server reads each of thousands of sessions under that session's own key: the schedule
// (4 KB) it keeps for the session has usually left the cache by the session's next frame.
void BM_Envelope_UnwrapManySessions(benchmark::State& state) {
    const int sessions = static_cast<int>(state.range(0));
    const std::string text = HundredByteCommand();
    std::vector<std::string> frames;
    // One cache per session. Each session's frame is sealed under its own random key.
    std::vector<UnwrapKeyCache> caches(static_cast<std::size_t>(sessions));
    for (int i = 0; i < sessions; ++i) {
        frames.push_back(WrapEnvelope(text, EnvelopeKey::Random()));
        const std::string_view body = std::string_view(frames.back()).substr(FrameHeaderSize);
        // Each session's cache is used twice before timing starts, so the timed loop measures
        // reuse rather than first use.
        for (int repeat = 0; repeat < 2; ++repeat)
            UnwrapEnvelope(body, DefaultEnvelopeConstants(), &caches[static_cast<std::size_t>(i)]);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string plain =
            UnwrapEnvelope(std::string_view(frames[next]).substr(FrameHeaderSize),
                           DefaultEnvelopeConstants(), &caches[next]);
        benchmark::DoNotOptimize(plain.data());
        // Sessions are visited round-robin. With 5000, each cache comes back once every 5000
        // iterations. With 1, the same cache is used every time.
        next = (next + 1) % caches.size();
    }
}
BENCHMARK(BM_Envelope_UnwrapManySessions)->Arg(1)->Arg(5000);

std::string CommandBuffer(std::size_t size) {
    // Appends ChatOnLine commands until the size is reached, then truncates, so the last command
    // may be cut.
    std::string text;
    for (int i = 0; text.size() < size; ++i) {
        AppendCommand(text, "ChatOnLine",
                      {"user" + std::to_string(i), "1", "0000", "Germany", "0", "room name"});
    }
    text.resize(size);
    return text;
}

void BM_SplitCommandAt_64KiB(benchmark::State& state) {
    const std::string text = CommandBuffer(64 * 1024);
    Command command;
    for (auto _ : state) {
        // SplitCommandAt advances pos through the unchanged text. The loop counts commands until
        // it returns false, and pos restarts at 0 each iteration.
        std::size_t pos = 0;
        int count = 0;
        while (SplitCommandAt(text, pos, command)) ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SplitCommandAt_64KiB);

// The shrinking-buffer form moves the rest of the buffer after every command.
void BM_SplitCommandBuffer_64KiB(benchmark::State& state) {
    const std::string text = CommandBuffer(64 * 1024);
    Command command;
    for (auto _ : state) {
        // SplitCommand consumes its buffer, so the text is copied each iteration. The copy falls
        // inside the timed region.
        std::string buffer = text;
        int count = 0;
        while (SplitCommand(buffer, command)) ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SplitCommandBuffer_64KiB);

// A whole logon reply (15 fields), read the typed way: straight from the text into the
// struct, or split into a Command and decoded from it; against positional splitting alone.
std::string RLoginBody() {
    // The fifteen fields in positional order. videoHost is the last one.
    return cmd::Encode(cmd::RLogin{"OK", "alice", "secret1", "840", "0", "30", "0000", "16711680",
                                   "7001", "7002", "1", "1", "12345", "voice.example.org",
                                   "video.example.org"});
}

void BM_RLogin_TypedDecode(benchmark::State& state) {
    const std::string body = RLoginBody();
    cmd::RLogin reply;
    for (auto _ : state) {
        const bool ok = cmd::Decode(body, reply);
        benchmark::DoNotOptimize(ok);
        // Touching the last field keeps the whole decode from being optimized away.
        benchmark::DoNotOptimize(reply.videoHost.data());
    }
}
BENCHMARK(BM_RLogin_TypedDecode);

void BM_RLogin_SplitThenTypedDecode(benchmark::State& state) {
    const std::string body = RLoginBody();
    Command command;
    cmd::RLogin reply;
    for (auto _ : state) {
        std::size_t pos = 0;
        const bool ok = SplitCommandAt(body, pos, command) && cmd::Decode(command, reply);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(reply.videoHost.data());
    }
}
BENCHMARK(BM_RLogin_SplitThenTypedDecode);

void BM_RLogin_PositionalSplit(benchmark::State& state) {
    const std::string body = RLoginBody();
    Command command;
    for (auto _ : state) {
        std::size_t pos = 0;
        const bool ok = SplitCommandAt(body, pos, command);
        benchmark::DoNotOptimize(ok);
        // Index 14 is the fifteenth and last field.
        benchmark::DoNotOptimize(command.fields[14].data());
    }
}
BENCHMARK(BM_RLogin_PositionalSplit);

void BM_FrameReassembler_1KiBReads(benchmark::State& state) {
    std::string stream;
    while (stream.size() < 256 * 1024) stream += WrapEnvelope(HundredByteCommand());
    std::vector<std::string> out;
    for (auto _ : state) {
        // A fresh reassembler each iteration, so no partial frame carries over. The 1024-byte
        // slices split frames across Feed calls, and substr shortens the final slice.
        FrameReassembler reassembler;
        out.clear();
        for (std::size_t i = 0; i < stream.size(); i += 1024) {
            reassembler.Feed(std::string_view(stream).substr(i, 1024), out);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_FrameReassembler_1KiBReads);

}  // namespace

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
