// SPDX-License-Identifier: MIT
// The camera's settings record and its file "Data/cam.cfg", and the display names of the
// capture device lists. Pure: the capture control (windows side) fills and applies the record.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix {

// A media subtype: the 16 bytes of its identifier in memory order.
using MediaSubtype = std::array<std::uint8_t, 16>;

// The record's defaults, also applied before reading a file, are the member initialisers.
struct TGraphConfig {
    bool WantBitmaps = false;
    bool WantCapture = false;
    bool WantPreview = false;
    bool WantDVAudio = false;
    bool WantAudio = false;
    bool WantAudioPreview = true;
    bool DoPreallocFile = false;
    bool UseTempFile = false;
    int PreallocFileSize = 0;
    std::string TempCaptureFileName = "captemp.avi";
    std::string CaptureFileName = "capture.avi";
    int DVResolution = 1;  // 0 don't worry, 1 full, 2 half, 3 quarter, 4 DC
    int PixelFormat = 6;   // 0 device ... 6 24 bit, 7 32 bit, 8 custom
    // Display names of the chosen devices; empty: none.
    std::string VCapSource, ACapSource, AComp, VComp;
    MediaSubtype ACapModeMediaSubType{};
    int ACapModeSampleRate = 0;
    int ACapModeAvgSampleRate = 0;
    int ACapModeSampleSize = 0;
    int ACapModeChannels = 0;
    MediaSubtype VCapModeMediaSubType{};
    int VCapModeWidth = 0;
    int VCapModeHeight = 0;
    int VCapModeBits = 0;
    // The video compressor's opaque configuration state.
    std::string VCompState;

    bool operator==(const TGraphConfig&) const = default;
};

// The record as the one line of the file (without its line end).
std::string WriteGraphConfig(const TGraphConfig& config);
// The record read from the file's first line: the defaults, then what the line gives, with
// the read rules (a boolean that is missing counts as true; out-of-range values fall back).
TGraphConfig ReadGraphConfig(std::string_view line);

// The file: one line ended by CR LF. Loading gives nullopt when the file is missing.
std::optional<TGraphConfig> LoadGraphConfigFile(const std::filesystem::path& file);
bool SaveGraphConfigFile(const std::filesystem::path& file, const TGraphConfig& config);

// The items of a comma-separated list text: items are split at commas and at unquoted
// blanks; a quoted item keeps its blanks and commas, with doubled quotes inside.
std::vector<std::string> SplitListText(std::string_view text);
// The other way: an item with blanks, control bytes, commas or double quotes is quoted.
std::string JoinListText(const std::vector<std::string>& items);

// Bytes from hex digits: an odd count gets a leading "0"; decoding stops at the first
// non-hex digit and leaves the rest of the bytes zero.
std::string BytesFromHex(std::string_view digits);

// One entry of a capture device list.
struct CapDeviceName {
    std::string friendlyName;  // as the device reports it
    std::string displayName;   // trimmed, with " (n)" for the n-th of the same name
};
// The display names of a device list in order: a trimmed name that is empty is skipped;
// when earlier entries have the same friendly name, " (n)" is appended, n one more than
// their number.
std::vector<CapDeviceName> CapDeviceNames(const std::vector<std::string>& friendlyNames);

}  // namespace tarnix
