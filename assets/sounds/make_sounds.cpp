// SPDX-License-Identifier: MIT
// Writes the three event sounds as 16-bit mono wave files: a rising two-note chime when
// the connection comes up, a soft bell for a message, a short ring for a buzz.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Sample rate in samples per second; it turns note seconds into sample counts and also goes into
// the header's rate and byte-rate fields.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Note {
    double start;      // seconds
    double length;     // seconds
    double frequency;  // Hz
    double level;      // 0..1
};

// A bell-like tone: fundamental plus two soft partials, quick attack, exponential decay.
std::vector<double> Render(const std::vector<Note>& notes, double total) {
    // The buffer holds total seconds of samples, truncated: 0.5 s gives 11025 samples. A note
    // running past the end is cut off by the loop bound below.
    std::vector<double> out(static_cast<std::size_t>(total * kRate), 0.0);
    for (const Note& n : notes) {
        const auto first = static_cast<std::size_t>(n.start * kRate);
        const auto count = static_cast<std::size_t>(n.length * kRate);
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // Attack ramps from 0 to 1 over the first 8 ms. Decay reaches e^-5 at the note's end,
            // whatever its length. Release ramps to 0 over the last 20 ms, so each note ends
            // without a jump.
            const double attack = std::min(1.0, t / 0.008);
            const double decay = std::exp(-t * 5.0 / n.length);
            const double release = std::min(1.0, (n.length - t) / 0.02);
            const double w = 2 * kPi * n.frequency * t;
            // The partial amplitudes sum to 1 + 0.35 + 0.12 = 1.47, so dividing by 1.47 keeps one
            // note within its level. Overlapping notes, such as the Connect pair (the second
            // starts at 0.12 s while the first lasts to 0.18 s), add and may pass 1.
            const double tone = std::sin(w) + 0.35 * std::sin(2 * w) + 0.12 * std::sin(3 * w);
            out[first + i] += n.level * attack * decay * release * tone / 1.47;
        }
    }
    return out;
}

// Writes the low byte first, the little-endian order that RIFF headers and samples use.
void Put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, static_cast<std::uint16_t>(v & 0xffff));
    Put16(s, static_cast<std::uint16_t>(v >> 16));
}

bool WriteWave(const std::string& path, const std::vector<double>& samples) {
    std::string data;
    for (double x : samples) {
        const double clipped = std::max(-1.0, std::min(1.0, x));
        // Clips to [-1, 1] and scales to at most ±32000. The cast goes through int16 so that
        // negative samples keep their two's-complement bytes.
        Put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(clipped * 32000)));
    }
    std::string file = "RIFF";
    // RIFF size counts every byte after this field: "WAVE" 4 + fmt header 8 + fmt body 16 + data
    // header 8 = 36, plus the samples.
    Put32(file, static_cast<std::uint32_t>(36 + data.size()));
    file += "WAVEfmt ";
    Put32(file, 16);
    Put16(file, 1);  // PCM
    Put16(file, 1);  // mono
    Put32(file, kRate);
    // Byte rate is the sample rate times 2 bytes per mono 16-bit sample. The next two fields are
    // the block align (2) and bits per sample (16).
    Put32(file, kRate * 2);
    Put16(file, 2);
    Put16(file, 16);
    file += "data";
    Put32(file, static_cast<std::uint32_t>(data.size()));
    file += data;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    // The stream state is false if the open or the write failed.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <Data/Sound folder>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    // The && chain stops at the first failed write, so later files are not written and the exit
    // code is 1.
    const bool ok = WriteWave(dir + "Connect.wav",
                              Render({{0.0, 0.18, 659.25, 0.5}, {0.12, 0.35, 987.77, 0.5}}, 0.5)) &&
                    WriteWave(dir + "Msg.wav", Render({{0.0, 0.45, 1046.5, 0.55}}, 0.45)) &&
                    WriteWave(dir + "Call.wav", Render({{0.0, 0.12, 880, 0.6},
                                                        {0.13, 0.12, 1174.66, 0.6},
                                                        {0.26, 0.12, 880, 0.6},
                                                        {0.39, 0.3, 1174.66, 0.6}},
                                                       0.7));
    return ok ? 0 : 1;
}
