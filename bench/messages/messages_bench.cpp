// SPDX-License-Identifier: MIT
// Each conversion over 12800, 25600 and 51200 characters: the time should double with the
// size, never quadruple, even for text dense with codes, links and brackets.
#include <benchmark/benchmark.h>

#include <string>

#include "messages/MessageFormat.h"
#include "messages/TextConvert.h"
#include "transfer/FileTransfer.h"

namespace {

using namespace tarnix;

std::string Fill(std::string_view piece, std::size_t size) {
    std::string out;
    while (out.size() < size) out.append(piece);
    out.resize(size);
    return out;
}

void BM_StripAngles(benchmark::State& state) {
    const std::string text = Fill("<b>x", static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(StripAngles(text));
    // Bytes are counted from the input size, so a flat bytes-per-second across the three sizes
    // shows linear time.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StripAngles)->Arg(12800)->Arg(25600)->Arg(51200);

void BM_LinkHttpDense(benchmark::State& state) {
    const std::string text = Fill("http://a.b ", static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(LinkHttp(text));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LinkHttpDense)->Arg(12800)->Arg(25600)->Arg(51200);

void BM_LinkHttpNearMiss(benchmark::State& state) {
    // Every "http:/" is followed by "h" and never by a second slash, so the scan keeps meeting
    // starts of a link that never complete.
    const std::string text = Fill("httphttp:/", static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(LinkHttp(text));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LinkHttpNearMiss)->Arg(12800)->Arg(25600)->Arg(51200);

void BM_LinkImagesOneLongWord(benchmark::State& state) {
    // No blanks: every extension looks back over the whole text for a word start.
    const std::string text = Fill("a.gifb.jpg", static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(LinkImages(text));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LinkImagesOneLongWord)->Arg(12800)->Arg(25600)->Arg(51200);

void BM_SmileysDense(benchmark::State& state) {
    const SmileySource source{"/opt/tarnix/", "web.host", {}};
    // The text packs several smiley codes with no space between them. The empty braces leave the
    // last member of the source at its default.
    const std::string text = Fill(":)|05:p;)", static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(SmileysToImages(text, source));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SmileysDense)->Arg(12800)->Arg(25600)->Arg(51200);

void BM_SmileysPlain(benchmark::State& state) {
    const SmileySource source{"/opt/tarnix/", "web.host", {}};
    // Here the text has a "|" but no smiley, so this run shows the cost of scanning text that
    // yields no images.
    const std::string text =
        Fill("plain words: nothing | here ", static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(SmileysToImages(text, source));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SmileysPlain)->Arg(12800)->Arg(25600)->Arg(51200);

void BM_PrivateMessageHtml(benchmark::State& state) {
    const std::string text =
        Fill("see http://a.b/c <b> or mailto:x@y\r\n", static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(PrivateMessageHtml(text, OutgoingStyle{}));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrivateMessageHtml)->Arg(12800)->Arg(25600)->Arg(51200);

void BM_TransferOneMegabyte(benchmark::State& state) {
    const std::string file(1 << 20, 'x');
    for (auto _ : state) {
        // A fresh job and receiver each pass put their set-up inside the timing.
        TransferSendJob job(file, "f.bin");
        TransferReceiver receiver;
        std::string toReceiver = TransferSendJob::Greeting() + job.Header();
        // The receiver's reply to each piece is passed to the job, whose toSend goes back to the
        // receiver. The loop stops once the job has nothing left to send.
        while (!toReceiver.empty()) {
            const auto step = receiver.Feed(toReceiver);
            toReceiver = job.Feed(step.reply).toSend;
        }
        benchmark::DoNotOptimize(receiver.Received());
    }
    state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_TransferOneMegabyte);

}  // namespace

BENCHMARK_MAIN();
