// SPDX-License-Identifier: MIT
// The echo presets: "Data/Reverb.ini" (one INI section "Reverb.<name>" per preset) and the
// name of the preset in use, "Data/EchoPreset.dat". Reading is total: a bad number takes
// the key's default, a section without a positive MaxDelay is not a preset.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "voice/EchoEffect.h"

namespace tarnix {

inline constexpr std::string_view ReverbIniFile = "Data/Reverb.ini";
inline constexpr std::string_view EchoPresetFile = "Data/EchoPreset.dat";

// The file written when none exists: the 24 built-in presets.
std::string DefaultReverbIniText();

// A name a user may save under: not empty, no '[', ']' or line break (each would make a
// different section of the file, or none).
bool ValidPresetName(std::string_view name);
// "Reverb." + name unless the name already contains "Reverb.".
std::string ReverbSectionName(std::string_view name);
// A current preset name as the list shows it: a leading "Reverb." removed.
std::string PresetListName(std::string_view name);

class ReverbIni {
public:
    // Sections and key lines in file order; lines that are neither are kept as they are.
    static ReverbIni Parse(std::string_view text);
    // Section lines, their lines, one empty line between sections; CR LF line ends.
    std::string Text() const;

    // Every section name with a dot, cut after its first dot, in file order.
    std::vector<std::string> PresetNames() const;
    bool Has(std::string_view name) const;
    // The preset of that name (prefix added as needed); nullopt when the section is missing
    // or its MaxDelay is not above 0.
    std::optional<EchoPreset> Load(std::string_view name) const;
    // Replaces or appends the section. False (and nothing changed) for an invalid name.
    bool Save(std::string_view name, const EchoPreset& preset);
    // Removes the section; false when there was none.
    bool Erase(std::string_view name);

private:
    struct Section {
        std::string name;
        std::vector<std::string> lines;
    };
    const Section* Find(std::string_view sectionName) const;

    std::vector<std::string> preamble_;
    std::vector<Section> sections_;
};

// Data/Reverb.ini under the program folder. Reading a missing file gives an empty set.
ReverbIni ReadReverbIni(const std::filesystem::path& programDir);
bool WriteReverbIni(const std::filesystem::path& programDir, const ReverbIni& ini);
// Writes the default file when there is none; false only when that write fails.
bool EnsureReverbIni(const std::filesystem::path& programDir);
bool ReverbIniExists(const std::filesystem::path& programDir);

// The preset in use is TDM's Settings.EchoPresetName, read at start-up (storage/Settings.h,
// ReadEchoPresetName); this writes it as the only line of Data/EchoPreset.dat.
bool WriteEchoPresetName(const std::filesystem::path& programDir, std::string_view name);
// What the room's "Echo On" loads: the named preset (TDM's EchoPresetName) from
// Data/Reverb.ini; nullopt when the file is missing or has no such preset (the effect is
// then left as it was).
std::optional<EchoPreset> LoadEchoPresetFromFile(const std::filesystem::path& programDir,
                                                 std::string_view name);

}  // namespace tarnix
