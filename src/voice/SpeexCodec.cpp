// SPDX-License-Identifier: MIT
#include "voice/SpeexCodec.h"

#include <dlfcn.h>
#include <speex/speex.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace tarnix {

namespace {

// The entry points the voice path calls; the types are the library's own.
struct SpeexApi {
    // Either nbMode or libGetMode is enough: Complete accepts one of the two, and NarrowbandMode
    // prefers nbMode.
    const SpeexMode* (*nbMode)() = nullptr;  // "SpeexNbMode", where the library has it
    decltype(&speex_lib_get_mode) libGetMode = nullptr;
    decltype(&speex_encoder_init) encoderInit = nullptr;
    decltype(&speex_encoder_ctl) encoderCtl = nullptr;
    decltype(&speex_encode) encode = nullptr;
    decltype(&speex_encoder_destroy) encoderDestroy = nullptr;
    decltype(&speex_decoder_init) decoderInit = nullptr;
    decltype(&speex_decoder_ctl) decoderCtl = nullptr;
    decltype(&speex_decode) decode = nullptr;
    decltype(&speex_decoder_destroy) decoderDestroy = nullptr;
    decltype(&speex_bits_init) bitsInit = nullptr;
    decltype(&speex_bits_reset) bitsReset = nullptr;
    decltype(&speex_bits_nbytes) bitsNbytes = nullptr;
    decltype(&speex_bits_write) bitsWrite = nullptr;
    decltype(&speex_bits_read_from) bitsReadFrom = nullptr;
    decltype(&speex_bits_destroy) bitsDestroy = nullptr;

    // True only when every other entry point bound as well. LoadCodecLibrary closes a library that
    // fails this and tries the next candidate.
    bool Complete() const {
        return (nbMode || libGetMode) && encoderInit && encoderCtl && encode && encoderDestroy &&
               decoderInit && decoderCtl && decode && decoderDestroy && bitsInit && bitsReset &&
               bitsNbytes && bitsWrite && bitsReadFrom && bitsDestroy;
    }
    const SpeexMode* NarrowbandMode() const {
        return nbMode ? nbMode() : libGetMode(SPEEX_MODEID_NB);
    }
};

// Process-wide, like the library handle. Loading and unloading happen on the thread that
// owns the room windows; the counter lets unloading wait for the last codec state.
std::mutex libraryMutex;
// The open handle. api holds pointers into it, so both are set and cleared together under
// libraryMutex.
void* library = nullptr;
std::string libraryFile;
// Whether LoadCodecLibrary may try the system library after the program folder's file. It affects
// later loads only; a loaded library stays.
bool systemFallback = true;
SpeexApi api;
// Counts encoder and decoder states alive across all SpeexCodec objects: each successful Init adds
// one, and FreeCodec removes one per state.
std::atomic<int> liveStates{0};

// Tries the underscore-prefixed name first, then the plain one. A name found under neither leaves
// fn null, which Complete then reports.
template <class Fn>
void Bind(void* handle, const char* name, Fn& fn) {
    // The library's own build exports the names with a leading underscore; the system's
    // library without.
    void* p = dlsym(handle, (std::string("_") + name).c_str());
    if (!p) p = dlsym(handle, name);
    fn = reinterpret_cast<Fn>(p);
}

SpeexApi BindAll(void* handle) {
    SpeexApi a;
    Bind(handle, "SpeexNbMode", a.nbMode);
    Bind(handle, "speex_lib_get_mode", a.libGetMode);
    Bind(handle, "speex_encoder_init", a.encoderInit);
    Bind(handle, "speex_encoder_ctl", a.encoderCtl);
    Bind(handle, "speex_encode", a.encode);
    Bind(handle, "speex_encoder_destroy", a.encoderDestroy);
    Bind(handle, "speex_decoder_init", a.decoderInit);
    Bind(handle, "speex_decoder_ctl", a.decoderCtl);
    Bind(handle, "speex_decode", a.decode);
    Bind(handle, "speex_decoder_destroy", a.decoderDestroy);
    Bind(handle, "speex_bits_init", a.bitsInit);
    Bind(handle, "speex_bits_reset", a.bitsReset);
    Bind(handle, "speex_bits_nbytes", a.bitsNbytes);
    Bind(handle, "speex_bits_write", a.bitsWrite);
    Bind(handle, "speex_bits_read_from", a.bitsReadFrom);
    Bind(handle, "speex_bits_destroy", a.bitsDestroy);
    return a;
}

// The SpeexBits struct lives in a zero-filled byte vector of its size. The vector must not be
// resized or cleared while the bits are initialized, which is why FreeCodec clears it only after
// bitsDestroy.
SpeexBits* Bits(std::vector<unsigned char>& storage) {
    return reinterpret_cast<SpeexBits*>(storage.data());
}

// For example, 2.5 rounds to 2, 3.5 to 4, 40000.7 to 32767, -40000 to -32768, and NaN gives 0.
std::int16_t Clamp16(float value) {
    // Nearest, halves to even (the default rounding mode), then into range.
    if (std::isnan(value)) return 0;
    const float r = std::nearbyint(value);
    if (r <= -32768.0f) return -32768;
    if (r >= 32767.0f) return 32767;
    return static_cast<std::int16_t>(r);
}

// Reads little-endian 16-bit sample i: bytes 0x34 0x12 give 0x1234, and 0xFF 0xFF give -1. The
// caller keeps 2 * i + 1 inside pcm.
std::int16_t SampleAt(std::string_view pcm, std::size_t i) {
    const auto lo = static_cast<unsigned char>(pcm[2 * i]);
    const auto hi = static_cast<unsigned char>(pcm[2 * i + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

}  // namespace

// Holds the mutex for the whole search, so concurrent calls load at most one library. With a
// library already loaded it returns true without searching again.
bool LoadCodecLibrary(const std::string& programDir) {
    std::lock_guard lock(libraryMutex);
    if (library) return true;
    std::vector<std::string> candidates;
    // Only an absolute folder: a relative one would resolve against the current folder.
    if (!programDir.empty() && programDir.front() == '/') {
        std::string dir = programDir;
        if (dir.back() != '/') dir += '/';
        candidates.push_back(dir + "tarnix.dat");
    }
    if (systemFallback) candidates.push_back("libspeex.so.1");
    for (const std::string& file : candidates) {
        // RTLD_NOW resolves every symbol at open time, so a library with unresolved dependencies
        // fails here rather than on a later call. RTLD_LOCAL keeps its symbols out of the global
        // namespace.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) continue;
        SpeexApi bound = BindAll(handle);
        if (!bound.Complete()) {
            dlclose(handle);
            continue;
        }
        library = handle;
        libraryFile = file;
        api = bound;
        return true;
    }
    return false;
}

void SetSystemCodecFallback(bool on) {
    std::lock_guard lock(libraryMutex);
    systemFallback = on;
}

bool CodecLibraryLoaded() {
    std::lock_guard lock(libraryMutex);
    return library != nullptr;
}

std::string CodecLibraryFile() {
    std::lock_guard lock(libraryMutex);
    return libraryFile;
}

// Returns false while any codec state is alive, leaving the library loaded. Resetting api makes
// every pointer null again.
bool UnloadCodecLibrary() {
    std::lock_guard lock(libraryMutex);
    if (!library) return true;
    if (liveStates > 0) return false;
    dlclose(library);
    library = nullptr;
    libraryFile.clear();
    api = {};
    return true;
}

std::string_view SilenceMarker() { return std::string_view("\x01\x01\x30", 3); }

// Gives false when no library is loaded. A codec that already has an encoder returns true without
// change.
bool SpeexCodec::InitEncoder(int sampleRate) {
    std::lock_guard lock(libraryMutex);
    if (!library || encoder_) return encoder_ != nullptr;
    void* state = api.encoderInit(api.NarrowbandMode());
    if (!state) return false;
    // Complexity 2 and quality 6 are set before the frame size is read; the sampling rate comes
    // from the caller.
    int complexity = 2, rate = sampleRate, quality = 6, bitRate = 0, frame = 0;
    api.encoderCtl(state, SPEEX_SET_COMPLEXITY, &complexity);
    api.encoderCtl(state, SPEEX_SET_SAMPLING_RATE, &rate);
    api.encoderCtl(state, SPEEX_SET_QUALITY, &quality);
    api.encoderCtl(state, SPEEX_GET_BITRATE, &bitRate);
    api.encoderCtl(state, SPEEX_GET_FRAME_SIZE, &frame);
    if (frame <= 0) {
        api.encoderDestroy(state);
        return false;
    }
    // The bits are created only after the encoder succeeded, so the failure path above has nothing
    // else to undo.
    encoderBits_.assign(sizeof(SpeexBits), 0);
    api.bitsInit(Bits(encoderBits_));
    encoder_ = state;
    encoderFrame_ = frame;
    encoderWork_.assign(static_cast<std::size_t>(frame), 0.0f);
    ++liveStates;
    return true;
}

// Unlike in InitEncoder, the bits are initialized before the decoder, so the failure path below
// must destroy them and clear their storage.
bool SpeexCodec::InitDecoder() {
    std::lock_guard lock(libraryMutex);
    if (!library || decoder_) return decoder_ != nullptr;
    decoderBits_.assign(sizeof(SpeexBits), 0);
    api.bitsInit(Bits(decoderBits_));
    void* state = api.decoderInit(api.NarrowbandMode());
    int frame = 0, enhancement = 0;
    if (state) {
        api.decoderCtl(state, SPEEX_GET_FRAME_SIZE, &frame);
        // A value of 0 turns the decoder's perceptual enhancement off.
        api.decoderCtl(state, SPEEX_SET_ENH, &enhancement);
    }
    if (!state || frame <= 0) {
        if (state) api.decoderDestroy(state);
        api.bitsDestroy(Bits(decoderBits_));
        decoderBits_.clear();
        return false;
    }
    decoder_ = state;
    decoderFrame_ = frame;
    decoderWork_.assign(static_cast<std::size_t>(frame), 0.0f);
    ++liveStates;
    return true;
}

void SpeexCodec::FreeCodec() {
    // Returns without taking the lock when nothing is held. The calls below need the library still
    // loaded, and UnloadCodecLibrary refuses to unload while liveStates counts these states.
    if (!encoder_ && !decoder_) return;
    std::lock_guard lock(libraryMutex);
    if (encoder_) {
        api.bitsDestroy(Bits(encoderBits_));
        api.encoderDestroy(encoder_);
        encoder_ = nullptr;
        --liveStates;
    }
    if (decoder_) {
        api.bitsDestroy(Bits(decoderBits_));
        api.decoderDestroy(decoder_);
        decoder_ = nullptr;
        --liveStates;
    }
    encoderBits_.clear();
    decoderBits_.clear();
}

// No lock is taken here; the library stays loaded because encoder_ counts in liveStates. Samples
// past the last whole frame, and an odd trailing byte, are not encoded: with a 160-sample frame,
// 500 samples give 3 frames and the last 20 samples are dropped.
std::string SpeexCodec::EncodeBlock(std::string_view pcm) {
    if (!encoder_) return {};
    const std::size_t samples = pcm.size() / 2;
    const std::size_t frame = static_cast<std::size_t>(encoderFrame_);
    // The count is one byte: a block longer than 255 frames keeps its first 255.
    const std::size_t frames = std::min<std::size_t>(samples / frame, 255);
    int loud = 0;
    // The silence test covers every sample, not only the encoded frames. Fewer than two samples
    // beyond ±400 give the silence marker, and the scan stops at the second loud one.
    for (std::size_t i = 0; i < samples && loud < 2; ++i) {
        const int v = SampleAt(pcm, i);
        if (v < -400 || v > 400) ++loud;
    }
    if (loud < 2) return std::string(SilenceMarker());

    std::string out;
    out.reserve(1 + frames * 64);
    // Layout: one frame-count byte, then for each frame a length byte and that many encoded bytes.
    // A loud block shorter than one frame gives only a zero count byte.
    out += static_cast<char>(frames);
    SpeexBits* bits = Bits(encoderBits_);
    char bytes[256];
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t i = 0; i < frame; ++i)
            encoderWork_[i] = static_cast<float>(SampleAt(pcm, f * frame + i));
        api.bitsReset(bits);
        api.encode(encoder_, encoderWork_.data(), bits);
        const int k = api.bitsNbytes(bits);
        // A frame longer than the layout's length byte cannot be carried.
        if (k <= 0 || k > 255) return std::string(SilenceMarker());
        api.bitsWrite(bits, bytes, k);
        out += static_cast<char>(k);
        out.append(bytes, static_cast<std::size_t>(k));
    }
    return out;
}

std::string SpeexCodec::DecodeBlock(std::string_view payload) {
    if (!decoder_ || payload.empty()) return {};
    const std::size_t frames = static_cast<unsigned char>(payload[0]);
    payload.remove_prefix(1);
    // Each frame needs at least its length byte, so a payload with fewer bytes left than frames is
    // rejected at once.
    if (frames == 0 || payload.size() < frames) return {};
    std::string out;
    SpeexBits* bits = Bits(decoderBits_);
    const std::size_t frame = static_cast<std::size_t>(decoderFrame_);
    // The loop also ends when the payload runs out before the count is reached, and the frames
    // decoded so far are returned. A zero length or a frame cut short discards all output.
    for (std::size_t f = 0; f < frames && !payload.empty(); ++f) {
        const std::size_t length = static_cast<unsigned char>(payload[0]);
        payload.remove_prefix(1);
        if (length == 0 || payload.size() < length) return {};
        const std::string_view data = payload.substr(0, length);
        payload.remove_prefix(length);
        if (data == "0") {
            // A silent block replaces whatever this payload decoded so far.
            out.assign(kVoiceBlockBytes, '\0');
            continue;
        }
        api.bitsReadFrom(bits, data.data(), static_cast<int>(data.size()));
        api.decode(decoder_, bits, decoderWork_.data());
        const std::size_t at = out.size();
        // Each decoded frame appends 2 * frame bytes of little-endian samples after any earlier
        // frames.
        out.resize(at + 2 * frame);
        for (std::size_t i = 0; i < frame; ++i) {
            const auto v = static_cast<std::uint16_t>(Clamp16(decoderWork_[i]));
            out[at + 2 * i] = static_cast<char>(v & 0xFF);
            out[at + 2 * i + 1] = static_cast<char>(v >> 8);
        }
    }
    return out;
}

}  // namespace tarnix
