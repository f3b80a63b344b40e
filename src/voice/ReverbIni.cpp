// SPDX-License-Identifier: MIT
#include "voice/ReverbIni.h"

#include <algorithm>
#include <charconv>

#include "protocol/Ascii.h"
#include "storage/FileHelpers.h"

namespace tarnix {

namespace {

// One built-in preset for the default file: its section suffix, its feedback, the (delay, gain) of
// echoes 0, 1, ... in order, and the pan text, written verbatim after "InputPan=".
struct BuiltIn {
    const char* name;
    int feedBack;
    std::vector<std::pair<int, int>> echoes;  // delay, gain; gain kMissing: no Gain line
    const char* pan = "0";
};
// A gain equal to kMissing writes only that echo's Delay line, and Load then reads its gain as 0,
// as in echo 1 of "FeedBack Overload".
constexpr int kMissing = -100000;

// Built once on the first call (a function-local static) and kept for the process; its order is
// the section order of the default file.
const std::vector<BuiltIn>& BuiltIns() {
    static const std::vector<BuiltIn> presets = {
        {"Distance Echo", 75, {{160, 30}, {300, 50}}},
        {"Air Duct Reverb", 60, {{20, 18}, {40, -48}, {50, 58}, {90, 13}}},
        {"Alien 1", 47, {{10, 47}, {28, -27}, {55, 42}}},
        {"Alien 2", 47, {{10, 47}, {28, -27}, {55, 42}, {14, 47}, {12, 16}}},
        {"Bass Bost", 0, {{0, 60}}},
        {"Heavy Bass Boost", -10, {{0, 150}}},
        {"Cathedral 1", -47, {{100, 16}, {150, -20}, {200, 36}, {250, -20}, {300, -24}}},
        {"Cathedral 2",
         24,
         {{100, 17},
          {150, -24},
          {200, 27},
          {250, -20},
          {300, -24},
          {400, 16},
          {500, -13},
          {700, 6}}},
        {"Simple Echo", 0, {{150, 63}}},
        {"Long Echo", 50, {{350, -50}}},
        {"Alpia Echo", 0, {{750, 62}}},
        {"Strange FeedBack 1", 63, {{10, -66}, {11, 75}}},
        {"Strange FeedBack 2", 55, {{10, -56}, {11, 63}, {12, -40}}},
        {"Strange FeedBack 3", 62, {{15, -66}, {16, 64}}},
        {"FeedBack Overload", 78, {{100, 39}, {150, kMissing}, {200, 42}, {250, -23}}},
        {"Hagel",
         31,
         {{50, 20}, {70, -8}, {100, 14}, {120, -6}, {140, 22}, {150, -5}, {160, 16}, {170, -2}},
         "01"},
        {"Hall Reverb", 30, {{100, -15}, {120, 30}, {140, -35}, {175, 30}, {200, 20}}},
        {"Hall Reverb Big", 86, {{42, 16}, {79, -19}, {107, 24}, {157, -27}, {163, -28}}},
        {"Very Big Hall", 40, {{20, 42}, {20, -36}, {49, 31}, {160, 34}, {980, 16}}},
        {"Metallic Reverb", 60, {{30, 30}, {40, -25}, {50, 25}, {80, 25}}},
        {"Reverb 1", 13, {{50, -70}, {75, 31}, {100, 40}}},
        {"Reverb 2", -16, {{50, -70}, {75, 31}, {100, 40}, {25, 13}, {90, -16}}},
        {"Room Reverb", 35, {{5, 20}, {20, -30}, {30, -20}, {40, 40}}},
        {"Big Room", 16, {{40, -17}, {60, 8}, {100, 3}, {140, 33}, {160, 27}, {170, 31}}},
    };
    return presets;
}

// Strips only spaces and tabs at both ends: "\t Hall \t" gives "Hall", while other whitespace such
// as CR stays.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "[name]" -> name; nullopt for any other line.
std::optional<std::string_view> SectionOf(std::string_view line) {
    // The line is trimmed first, so "  [Reverb.X]  " is a section named "Reverb.X". "[]" gives an
    // empty name, and a lone "[" (size 1) is not a section.
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return line.substr(1, line.size() - 2);
}

// Returns the trimmed value of the first line whose trimmed text before its first '=' matches key
// through EqualsNoCase. A later duplicate of the key is never seen, and lines without '=' are
// skipped.
std::optional<std::string_view> ValueOf(const std::vector<std::string>& lines,
                                        std::string_view key) {
    for (const std::string& l : lines) {
        const std::size_t eq = l.find('=');
        if (eq == std::string::npos) continue;
        if (EqualsNoCase(Trim(std::string_view(l).substr(0, eq)), key))
            return Trim(std::string_view(l).substr(eq + 1));
    }
    return std::nullopt;
}

// A missing key, an empty value, a non-number or trailing text gives fallback. "12" and "+12" give
// 12, while "12ms" and "x" give fallback, and so does a value beyond int range, which from_chars
// reports as out of range.
int IntOf(const std::vector<std::string>& lines, std::string_view key, int fallback) {
    const auto v = ValueOf(lines, key);
    if (!v || v->empty()) return fallback;
    std::string_view s = *v;
    // from_chars accepts no leading '+', so it is removed here before parsing.
    if (s.front() == '+') s.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || end != s.data() + s.size()) return fallback;
    return value;
}

// The six scalar keys are always written. A tap whose delay and gain are both 0 is left out, and
// Load reads it back as the same zeros because its Delay and Gain keys default to 0.
std::vector<std::string> PresetLines(const EchoPreset& p) {
    std::vector<std::string> lines = {
        "MaxDelay=" + std::to_string(p.maxDelay), "InputGain=" + std::to_string(p.inputGain),
        "InputPan=" + std::to_string(p.inputPan), "OutputGain=" + std::to_string(p.outputGain),
        "FeedBack=" + std::to_string(p.feedBack), std::string("Filter=") + (p.filter ? "1" : "0")};
    for (int i = 0; i < EchoPreset::Taps; ++i) {
        if (p.delay[i] == 0 && p.gain[i] == 0) continue;
        lines.push_back("Delay" + std::to_string(i) + "=" + std::to_string(p.delay[i]));
        lines.push_back("Gain" + std::to_string(i) + "=" + std::to_string(p.gain[i]));
    }
    return lines;
}

// Joins a relative file name such as ReverbIniFile onto the program folder.
std::filesystem::path Under(const std::filesystem::path& dir, std::string_view rel) {
    return dir / std::filesystem::path(std::string(rel));
}

}  // namespace

// Every built-in gets the same MaxDelay 1000, InputGain 80, OutputGain 100 and Filter 0; only pan,
// feedback and echoes differ. An empty line goes before each section except the first.
std::string DefaultReverbIniText() {
    std::vector<std::string> lines;
    for (const BuiltIn& b : BuiltIns()) {
        if (!lines.empty()) lines.emplace_back();
        lines.push_back(std::string("[Reverb.") + b.name + "]");
        lines.emplace_back("MaxDelay=1000");
        lines.emplace_back("InputGain=80");
        lines.push_back(std::string("InputPan=") + b.pan);
        lines.emplace_back("OutputGain=100");
        lines.push_back("FeedBack=" + std::to_string(b.feedBack));
        lines.emplace_back("Filter=0");
        for (std::size_t i = 0; i < b.echoes.size(); ++i) {
            lines.push_back("Delay" + std::to_string(i) + "=" + std::to_string(b.echoes[i].first));
            if (b.echoes[i].second != kMissing)
                lines.push_back("Gain" + std::to_string(i) + "=" +
                                std::to_string(b.echoes[i].second));
        }
    }
    return JoinTextLines(lines);
}

// Emptiness is checked after trimming, so "  " is rejected. The bracket and line-break test runs
// on the untrimmed name, so "Hall [2]" is rejected too.
bool ValidPresetName(std::string_view name) {
    if (Trim(name).empty()) return false;
    return name.find_first_of("[]\r\n") == std::string_view::npos;
}

// The search covers the whole name, not only its start: "Hall" becomes "Reverb.Hall", while
// "Reverb.Hall" and "My Reverb.Hall" are kept as they are.
std::string ReverbSectionName(std::string_view name) {
    if (name.find("Reverb.") != std::string_view::npos) return std::string(name);
    return "Reverb." + std::string(name);
}

std::string PresetListName(std::string_view name) {
    // 7 is the length of "Reverb.". Only a leading prefix is removed, so "My Reverb.Hall" is
    // returned unchanged.
    if (name.starts_with("Reverb.")) name.remove_prefix(7);
    return std::string(name);
}

// Lines before the first section header go to preamble_, and later lines go to the newest section.
// Section names keep the case and spacing written inside the brackets.
ReverbIni ReverbIni::Parse(std::string_view text) {
    ReverbIni ini;
    for (std::string& line : SplitTextLines(text)) {
        if (auto name = SectionOf(line)) {
            ini.sections_.push_back(Section{std::string(*name), {}});
            continue;
        }
        (ini.sections_.empty() ? ini.preamble_ : ini.sections_.back().lines)
            .push_back(std::move(line));
    }
    // Blank lines at a section's end only separate it from the next.
    const auto dropTrailingBlanks = [](std::vector<std::string>& lines) {
        while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
    };
    // With trailing blanks gone, Text() puts back exactly one empty line between sections, so
    // repeated parse-and-write cycles never pile up blank lines.
    dropTrailingBlanks(ini.preamble_);
    for (Section& s : ini.sections_) dropTrailingBlanks(s.lines);
    return ini;
}

// For an empty preamble and sections A and B this gives "[A]", A's lines, "", "[B]", B's lines. A
// non-empty preamble is followed by one empty line before the first section.
std::string ReverbIni::Text() const {
    std::vector<std::string> lines = preamble_;
    for (const Section& s : sections_) {
        if (!lines.empty()) lines.emplace_back();
        lines.push_back("[" + s.name + "]");
        lines.insert(lines.end(), s.lines.begin(), s.lines.end());
    }
    return JoinTextLines(lines);
}

// "Reverb.Hall" gives "Hall" and "Reverb.A.B" gives "A.B"; a section name without a dot is not
// listed.
std::vector<std::string> ReverbIni::PresetNames() const {
    std::vector<std::string> names;
    for (const Section& s : sections_) {
        const std::size_t dot = s.name.find('.');
        if (dot != std::string::npos) names.push_back(s.name.substr(dot + 1));
    }
    return names;
}

// Returns the first section whose name matches through EqualsNoCase, or nullptr. The pointer stays
// valid only until sections_ changes.
const ReverbIni::Section* ReverbIni::Find(std::string_view sectionName) const {
    for (const Section& s : sections_)
        if (EqualsNoCase(s.name, sectionName)) return &s;
    return nullptr;
}

// The name gets the "Reverb." prefix first, so Has("Hall") looks for section "Reverb.Hall".
bool ReverbIni::Has(std::string_view name) const {
    return Find(ReverbSectionName(name)) != nullptr;
}

std::optional<EchoPreset> ReverbIni::Load(std::string_view name) const {
    const Section* s = Find(ReverbSectionName(name));
    if (!s) return std::nullopt;
    EchoPreset p;
    // Missing or unparsable keys take these defaults: MaxDelay 1000, Filter on (any non-zero
    // number counts as on), everything else 0. A MaxDelay of 0 or below, such as "MaxDelay=-5",
    // means the section is no preset at all.
    p.maxDelay = IntOf(s->lines, "MaxDelay", 1000);
    if (p.maxDelay <= 0) return std::nullopt;
    p.inputGain = IntOf(s->lines, "InputGain", 0);
    p.inputPan = IntOf(s->lines, "InputPan", 0);
    p.outputGain = IntOf(s->lines, "OutputGain", 0);
    p.feedBack = IntOf(s->lines, "FeedBack", 0);
    p.filter = IntOf(s->lines, "Filter", 1) != 0;
    for (int i = 0; i < EchoPreset::Taps; ++i) {
        p.delay[i] = IntOf(s->lines, "Delay" + std::to_string(i), 0);
        p.gain[i] = IntOf(s->lines, "Gain" + std::to_string(i), 0);
    }
    // The description is the section name after its first dot: "Reverb.Hall" gives "Hall".
    const std::size_t dot = s->name.find('.');
    p.description = s->name.substr(dot + 1);
    return p;
}

bool ReverbIni::Save(std::string_view name, const EchoPreset& preset) {
    if (!ValidPresetName(name)) return false;
    const std::string section = ReverbSectionName(name);
    // The preset passes through ClampedPreset before it is written. A section that already matches
    // through EqualsNoCase keeps its place and its written name, and only its lines are replaced,
    // so the preamble and other sections are untouched.
    std::vector<std::string> lines = PresetLines(ClampedPreset(preset));
    for (Section& s : sections_)
        if (EqualsNoCase(s.name, section)) {
            s.lines = std::move(lines);
            return true;
        }
    sections_.push_back(Section{section, std::move(lines)});
    return true;
}

// Only the first matching section is removed; a second section with the same name, if the file has
// one, stays.
bool ReverbIni::Erase(std::string_view name) {
    const std::string section = ReverbSectionName(name);
    const auto it = std::find_if(sections_.begin(), sections_.end(),
                                 [&](const Section& s) { return EqualsNoCase(s.name, section); });
    if (it == sections_.end()) return false;
    sections_.erase(it);
    return true;
}

// When ReadFileBytes gives nothing, empty text is parsed, which yields no preamble and no
// sections.
ReverbIni ReadReverbIni(const std::filesystem::path& programDir) {
    const auto bytes = ReadFileBytes(Under(programDir, ReverbIniFile));
    return ReverbIni::Parse(bytes ? *bytes : std::string());
}

bool WriteReverbIni(const std::filesystem::path& programDir, const ReverbIni& ini) {
    return WriteFileBytes(Under(programDir, ReverbIniFile), ini.Text());
}

// The error_code overload keeps a filesystem error from throwing; such an error counts as no file.
// A directory of that name is not a regular file either.
bool ReverbIniExists(const std::filesystem::path& programDir) {
    std::error_code ec;
    return std::filesystem::is_regular_file(Under(programDir, ReverbIniFile), ec);
}

bool EnsureReverbIni(const std::filesystem::path& programDir) {
    // An existing file, even an empty one, is never overwritten with the defaults.
    if (ReverbIniExists(programDir)) return true;
    return WriteFileBytes(Under(programDir, ReverbIniFile), DefaultReverbIniText());
}

bool WriteEchoPresetName(const std::filesystem::path& programDir, std::string_view name) {
    // Uses the same name check as Save, so the name file never holds a name that Save would
    // refuse.
    if (!ValidPresetName(name)) return false;
    return WriteTextLines(Under(programDir, EchoPresetFile), {std::string(name)});
}

std::optional<EchoPreset> LoadEchoPresetFromFile(const std::filesystem::path& programDir,
                                                 std::string_view name) {
    if (!ReverbIniExists(programDir)) return std::nullopt;
    return ReadReverbIni(programDir).Load(name);
}

}  // namespace tarnix
