// SPDX-License-Identifier: MIT
#include "video/CamConfig.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "protocol/Ascii.h"
#include "storage/FileHelpers.h"

namespace tarnix {
namespace {

// The cast makes bytes above 127 non-blank even where char is signed; space and all control bytes
// are blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole text must be a decimal int: "12a", " 12", "+5", an empty text or a value beyond int
// range all give nullopt, while "-3" is accepted.
std::optional<int> ParseDecimal(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The raw subtype bytes are written as hex text, which SubtypeFromHex reads back.
std::string HexOf(const MediaSubtype& subtype) {
    return HexUpper(
        std::string_view(reinterpret_cast<const char*>(subtype.data()), subtype.size()));
}

// Shorter input leaves the remaining bytes zero and longer input is cut; "ABC" is padded to
// "0ABC", giving 0x0A, 0xBC and zeros after.
MediaSubtype SubtypeFromHex(std::string_view digits) {
    MediaSubtype subtype{};
    const std::string bytes = BytesFromHex(digits);
    std::copy_n(bytes.begin(), std::min(bytes.size(), subtype.size()), subtype.begin());
    return subtype;
}

// The items of the file by key; the first item of a key wins, keys in either case.
class Items {
public:
    explicit Items(std::string_view line) : items_(SplitListText(line)) {}

    // Items without '=' are ignored; the value is everything after the first '=', so "a=b=c" gives
    // "b=c" for key "a".
    std::optional<std::string> Find(std::string_view key) const {
        for (const std::string& item : items_) {
            const std::size_t eq = item.find('=');
            if (eq != std::string::npos && EqualsNoCase(std::string_view(item).substr(0, eq), key))
                return item.substr(eq + 1);
        }
        return std::nullopt;
    }
    // Missing or not a number: true; otherwise true above 0.
    bool Flag(std::string_view key) const {
        const auto text = Find(key);
        const auto value = text ? ParseDecimal(*text) : std::nullopt;
        // "WantAudio=0" or "=-1" gives false, while a missing key, "x" or "1" gives true, matching
        // the writer, which stores only false flags.
        return !value || *value > 0;
    }
    int Number(std::string_view key, int fallback) const {
        const auto text = Find(key);
        // A value that is present but not a valid number also takes the fallback.
        return text ? ParseDecimal(*text).value_or(fallback) : fallback;
    }
    std::string Text(std::string_view key) const { return Find(key).value_or(std::string()); }

private:
    std::vector<std::string> items_;
};

}  // namespace

// Items are separated by a comma and/or blanks; a quoted item may hold blanks and commas, with ""
// inside standing for one quote, and an unclosed quote takes the rest of the text.
std::vector<std::string> SplitListText(std::string_view text) {
    std::vector<std::string> items;
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && IsBlank(text[i])) ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        std::string item;
        if (text[i] == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    // For example the text of four quote characters yields one item holding a
                    // single quote.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < text.size() && !IsBlank(text[i]) && text[i] != ',') item += text[i++];
        }
        items.push_back(std::move(item));
        skipBlanks();
        // At most one comma is eaten here, so "a,,b" yields a, an empty item and b, while a
        // trailing comma adds no item.
        if (i < text.size() && text[i] == ',') {
            ++i;
            skipBlanks();
        }
    }
    return items;
}

std::string JoinListText(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t n = 0; n < items.size(); ++n) {
        if (n > 0) text += ',';
        const std::string& item = items[n];
        // Items containing a blank, comma or quote are quoted with inner quotes doubled, so
        // SplitListText gives them back unchanged.
        const bool quote = std::any_of(item.begin(), item.end(),
                                       [](char c) { return IsBlank(c) || c == ',' || c == '"'; });
        if (!quote) {
            text += item;
            continue;
        }
        text += '"';
        for (char c : item) {
            if (c == '"') text += '"';
            text += c;
        }
        text += '"';
    }
    return text;
}

std::string BytesFromHex(std::string_view digits) {
    // An odd number of digits gets a leading '0': "ABC" becomes "0ABC".
    std::string padded(digits.size() % 2, '0');
    padded.append(digits);
    std::string bytes(padded.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexDigitValue(padded[2 * i]);
        const int low = HexDigitValue(padded[2 * i + 1]);
        // Conversion stops at the first pair whose HexDigitValue is negative, leaving that byte
        // and all later ones zero: "1G23" gives 0x01, 0x00.
        if (high < 0 || low < 0) break;
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::string WriteGraphConfig(const TGraphConfig& c) {
    std::vector<std::string> items;
    const auto flag = [&](std::string_view key, bool value) {
        // Only false flags are written, as key=0; a missing flag reads back as true.
        if (!value) items.push_back(std::string(key) + "=0");
    };
    const auto item = [&](std::string_view key, const std::string& value) {
        items.push_back(std::string(key) + "=" + value);
    };
    const auto number = [&](std::string_view key, int value) { item(key, std::to_string(value)); };
    flag("WantBitmaps", c.WantBitmaps);
    flag("WantCapture", c.WantCapture);
    flag("WantPreview", c.WantPreview);
    flag("WantDVAudio", c.WantDVAudio);
    flag("WantAudio", c.WantAudio);
    flag("WantAudioPreview", c.WantAudioPreview);
    flag("DoPreallocFile", c.DoPreallocFile);
    flag("UseTempFile", c.UseTempFile);
    number("PreallocFileSize", c.PreallocFileSize);
    item("TempCaptureFileName", c.TempCaptureFileName);
    item("CaptureFileName", c.CaptureFileName);
    number("DVResolution", c.DVResolution);
    number("PixelFormat", c.PixelFormat);
    item("VCapSource", c.VCapSource);
    item("ACapSource", c.ACapSource);
    item("AComp", c.AComp);
    item("VComp", c.VComp);
    item("ACapModeMediaSubType", HexOf(c.ACapModeMediaSubType));
    number("ACapModeSampleRate", c.ACapModeSampleRate);
    number("ACapModeAvgSampleRate", c.ACapModeAvgSampleRate);
    number("ACapModeSampleSize", c.ACapModeSampleSize);
    number("ACapModeChannels", c.ACapModeChannels);
    item("VCapModeMediaSubType", HexOf(c.VCapModeMediaSubType));
    number("VCapModeWidth", c.VCapModeWidth);
    number("VCapModeHeight", c.VCapModeHeight);
    number("VCapModeBits", c.VCapModeBits);
    // VCompState is raw bytes, so it travels as hex like the subtypes.
    item("VCompState", HexUpper(c.VCompState));
    return JoinListText(items);
}

TGraphConfig ReadGraphConfig(std::string_view line) {
    const Items items(line);
    TGraphConfig c;
    c.WantBitmaps = items.Flag("WantBitmaps");
    c.WantCapture = items.Flag("WantCapture");
    c.WantPreview = items.Flag("WantPreview");
    c.WantDVAudio = items.Flag("WantDVAudio");
    c.WantAudio = items.Flag("WantAudio");
    c.WantAudioPreview = items.Flag("WantAudioPreview");
    c.DoPreallocFile = items.Flag("DoPreallocFile");
    c.UseTempFile = items.Flag("UseTempFile");
    c.PreallocFileSize = items.Number("PreallocFileSize", 0);
    c.TempCaptureFileName = items.Text("TempCaptureFileName");
    // An empty or missing file name falls back to the default name.
    if (c.TempCaptureFileName.empty()) c.TempCaptureFileName = "captemp.avi";
    c.CaptureFileName = items.Text("CaptureFileName");
    if (c.CaptureFileName.empty()) c.CaptureFileName = "capture.avi";
    // Values outside the lists of resolutions and pixel formats fall back to the defaults.
    c.DVResolution = items.Number("DVResolution", 1);
    if (c.DVResolution < 0 || c.DVResolution > 4) c.DVResolution = 1;
    c.PixelFormat = items.Number("PixelFormat", 6);
    if (c.PixelFormat < 0 || c.PixelFormat > 8) c.PixelFormat = 6;
    c.VCapSource = items.Text("VCapSource");
    c.ACapSource = items.Text("ACapSource");
    c.AComp = items.Text("AComp");
    c.VComp = items.Text("VComp");
    c.ACapModeMediaSubType = SubtypeFromHex(items.Text("ACapModeMediaSubType"));
    c.ACapModeSampleRate = items.Number("ACapModeSampleRate", 0);
    c.ACapModeAvgSampleRate = items.Number("ACapModeAvgSampleRate", 0);
    c.ACapModeSampleSize = items.Number("ACapModeSampleSize", 0);
    c.ACapModeChannels = items.Number("ACapModeChannels", 0);
    c.VCapModeMediaSubType = SubtypeFromHex(items.Text("VCapModeMediaSubType"));
    c.VCapModeWidth = items.Number("VCapModeWidth", 0);
    c.VCapModeHeight = items.Number("VCapModeHeight", 0);
    c.VCapModeBits = items.Number("VCapModeBits", 0);
    c.VCompState = BytesFromHex(items.Text("VCompState"));
    return c;
}

std::optional<TGraphConfig> LoadGraphConfigFile(const std::filesystem::path& file) {
    const auto lines = ReadTextLines(file);
    if (!lines) return std::nullopt;
    // Only the first line is read; an empty file gives every flag true, the default names and
    // ranges, and zero numbers.
    return ReadGraphConfig(lines->empty() ? std::string_view() : std::string_view(lines->front()));
}

bool SaveGraphConfigFile(const std::filesystem::path& file, const TGraphConfig& config) {
    // The whole configuration is saved as a single line.
    return WriteTextLines(file, {WriteGraphConfig(config)});
}

std::vector<CapDeviceName> CapDeviceNames(const std::vector<std::string>& friendlyNames) {
    std::vector<CapDeviceName> list;
    for (const std::string& name : friendlyNames) {
        const std::string_view trimmed = Trim(name);
        // Names that are empty or all blanks are left out of the list.
        if (trimmed.empty()) continue;
        // Earlier entries are compared by their untrimmed name, so three devices named "Cam" show
        // as "Cam", "Cam (2)" and "Cam (3)", while each entry keeps its untrimmed name.
        const auto same = std::count_if(list.begin(), list.end(), [&](const CapDeviceName& e) {
            return e.friendlyName == name;
        });
        std::string display(trimmed);
        if (same > 0) display += " (" + std::to_string(same + 1) + ")";
        list.push_back({name, std::move(display)});
    }
    return list;
}

}  // namespace tarnix
