// SPDX-License-Identifier: MIT
// The Speex narrowband codec, bound at run time. The library is looked for as `tarnix.dat` in
// the program's folder (by absolute path, never the current folder) and then as the system's
// `libspeex.so.1`; its entry points are found by name with or without a leading underscore.
// One SpeexCodec per room window holds its encoder and decoder states and turns one captured
// PCM block (28000 Hz, 16-bit little-endian mono) into a voice payload and back. The library
// is process-wide and stays loaded while any codec state is alive.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix {

inline constexpr int kVoiceSampleRate = 28000;
inline constexpr std::size_t kVoiceBlockBytes = 6400;

// Loads the library unless it is loaded. programDir: the program's folder, absolute (a
// relative one is not searched). True when a library with every entry point the voice path
// calls is loaded; without one the voice path is off.
bool LoadCodecLibrary(const std::string& programDir);
// Whether the system's libspeex.so.1 is tried after the program folder (on by default).
// Off, a program folder without tarnix.dat means no codec: how tests run without one.
void SetSystemCodecFallback(bool on);
bool CodecLibraryLoaded();
// The file that was loaded ("" when none): programDir + "tarnix.dat" or "libspeex.so.1".
std::string CodecLibraryFile();
// Frees the library, unless codec states still live; true when it is unloaded now.
bool UnloadCodecLibrary();

// One block of silence: one frame of the single byte "0".
std::string_view SilenceMarker();

class SpeexCodec {
public:
    SpeexCodec() = default;
    ~SpeexCodec() { FreeCodec(); }
    SpeexCodec(const SpeexCodec&) = delete;
    SpeexCodec& operator=(const SpeexCodec&) = delete;

    // Each needs the library; false without it (the states stay empty).
    bool InitEncoder(int sampleRate = kVoiceSampleRate);
    bool InitDecoder();
    bool EncoderReady() const { return encoder_ != nullptr; }
    bool DecoderReady() const { return decoder_ != nullptr; }
    int EncoderFrameSize() const { return encoderFrame_; }
    int DecoderFrameSize() const { return decoderFrame_; }

    // PCM bytes to a payload: the silence marker unless at least two samples lie outside
    // -400..400; else one Speex frame per whole frame of samples. Empty without an encoder.
    std::string EncodeBlock(std::string_view pcm);
    // A payload to PCM bytes; empty when it breaks the layout or there is no decoder.
    // Decoded values beyond the 16-bit range are clamped.
    std::string DecodeBlock(std::string_view payload);

    // Destroys the bit buffers and states; the library may then be unloaded.
    void FreeCodec();

private:
    void* encoder_ = nullptr;
    void* decoder_ = nullptr;
    // The library's bit buffers; allocated here since their layout is the library's.
    std::vector<unsigned char> encoderBits_, decoderBits_;
    int encoderFrame_ = 0, decoderFrame_ = 0;
    std::vector<float> encoderWork_, decoderWork_;
};

}  // namespace tarnix
