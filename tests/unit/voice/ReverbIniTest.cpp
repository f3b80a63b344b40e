// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "storage/Settings.h"
#include "unit/storage/TempProgramDir.h"
#include "voice/ReverbIni.h"

namespace tarnix {
namespace {

// The built-in presets as the file must hold them, written out line by line.
const char* const kDefaultIni = R"([Reverb.Distance Echo]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=75
Filter=0
Delay0=160
Gain0=30
Delay1=300
Gain1=50

[Reverb.Air Duct Reverb]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=60
Filter=0
Delay0=20
Gain0=18
Delay1=40
Gain1=-48
Delay2=50
Gain2=58
Delay3=90
Gain3=13

[Reverb.Alien 1]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=47
Filter=0
Delay0=10
Gain0=47
Delay1=28
Gain1=-27
Delay2=55
Gain2=42

[Reverb.Alien 2]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=47
Filter=0
Delay0=10
Gain0=47
Delay1=28
Gain1=-27
Delay2=55
Gain2=42
Delay3=14
Gain3=47
Delay4=12
Gain4=16

[Reverb.Bass Bost]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=0
Filter=0
Delay0=0
Gain0=60

[Reverb.Heavy Bass Boost]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=-10
Filter=0
Delay0=0
Gain0=150

[Reverb.Cathedral 1]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=-47
Filter=0
Delay0=100
Gain0=16
Delay1=150
Gain1=-20
Delay2=200
Gain2=36
Delay3=250
Gain3=-20
Delay4=300
Gain4=-24

[Reverb.Cathedral 2]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=24
Filter=0
Delay0=100
Gain0=17
Delay1=150
Gain1=-24
Delay2=200
Gain2=27
Delay3=250
Gain3=-20
Delay4=300
Gain4=-24
Delay5=400
Gain5=16
Delay6=500
Gain6=-13
Delay7=700
Gain7=6

[Reverb.Simple Echo]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=0
Filter=0
Delay0=150
Gain0=63

[Reverb.Long Echo]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=50
Filter=0
Delay0=350
Gain0=-50

[Reverb.Alpia Echo]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=0
Filter=0
Delay0=750
Gain0=62

[Reverb.Strange FeedBack 1]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=63
Filter=0
Delay0=10
Gain0=-66
Delay1=11
Gain1=75

[Reverb.Strange FeedBack 2]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=55
Filter=0
Delay0=10
Gain0=-56
Delay1=11
Gain1=63
Delay2=12
Gain2=-40

[Reverb.Strange FeedBack 3]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=62
Filter=0
Delay0=15
Gain0=-66
Delay1=16
Gain1=64

[Reverb.FeedBack Overload]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=78
Filter=0
Delay0=100
Gain0=39
Delay1=150
Delay2=200
Gain2=42
Delay3=250
Gain3=-23

[Reverb.Hagel]
MaxDelay=1000
InputGain=80
InputPan=01
OutputGain=100
FeedBack=31
Filter=0
Delay0=50
Gain0=20
Delay1=70
Gain1=-8
Delay2=100
Gain2=14
Delay3=120
Gain3=-6
Delay4=140
Gain4=22
Delay5=150
Gain5=-5
Delay6=160
Gain6=16
Delay7=170
Gain7=-2

[Reverb.Hall Reverb]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=30
Filter=0
Delay0=100
Gain0=-15
Delay1=120
Gain1=30
Delay2=140
Gain2=-35
Delay3=175
Gain3=30
Delay4=200
Gain4=20

[Reverb.Hall Reverb Big]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=86
Filter=0
Delay0=42
Gain0=16
Delay1=79
Gain1=-19
Delay2=107
Gain2=24
Delay3=157
Gain3=-27
Delay4=163
Gain4=-28

[Reverb.Very Big Hall]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=40
Filter=0
Delay0=20
Gain0=42
Delay1=20
Gain1=-36
Delay2=49
Gain2=31
Delay3=160
Gain3=34
Delay4=980
Gain4=16

[Reverb.Metallic Reverb]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=60
Filter=0
Delay0=30
Gain0=30
Delay1=40
Gain1=-25
Delay2=50
Gain2=25
Delay3=80
Gain3=25

[Reverb.Reverb 1]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=13
Filter=0
Delay0=50
Gain0=-70
Delay1=75
Gain1=31
Delay2=100
Gain2=40

[Reverb.Reverb 2]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=-16
Filter=0
Delay0=50
Gain0=-70
Delay1=75
Gain1=31
Delay2=100
Gain2=40
Delay3=25
Gain3=13
Delay4=90
Gain4=-16

[Reverb.Room Reverb]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=35
Filter=0
Delay0=5
Gain0=20
Delay1=20
Gain1=-30
Delay2=30
Gain2=-20
Delay3=40
Gain3=40

[Reverb.Big Room]
MaxDelay=1000
InputGain=80
InputPan=0
OutputGain=100
FeedBack=16
Filter=0
Delay0=40
Gain0=-17
Delay1=60
Gain1=8
Delay2=100
Gain2=3
Delay3=140
Gain3=33
Delay4=160
Gain4=27
Delay5=170
Gain5=31
)";

// Turns each LF into CRLF, because the default file is written with CRLF line ends.
std::string Crlf(std::string_view lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST(ReverbIniTest, DefaultFileIsTheTwentyFourPresetsByteForByte) {
    const std::string text = DefaultReverbIniText();
    // kDefaultIni ends with a single newline after the last key, so the file has no trailing blank
    // line.
    EXPECT_EQ(text, Crlf(kDefaultIni));
    EXPECT_FALSE(text.ends_with("\r\n\r\n"));
    const ReverbIni ini = ReverbIni::Parse(text);
    const auto names = ini.PresetNames();
    // Names come in file order without the "Reverb." prefix. Counting from 0, "FeedBack Overload"
    // is the fifteenth section, index 14.
    ASSERT_EQ(names.size(), 24u);
    EXPECT_EQ(names.front(), "Distance Echo");
    EXPECT_EQ(names[14], "FeedBack Overload");
    EXPECT_EQ(names.back(), "Big Room");
    // Parsing and writing back reproduces the default bytes exactly.
    EXPECT_EQ(ini.Text(), text);  // reading and writing back changes nothing
}

TEST(ReverbIniTest, LoadingTakesDefaultsForMissingKeys) {
    const ReverbIni ini = ReverbIni::Parse(DefaultReverbIniText());
    const auto overload = ini.Load("FeedBack Overload");
    ASSERT_TRUE(overload);
    // Delay1=150 is present but there is no Gain1 line, so that tap's gain takes the read default
    // of 0.
    EXPECT_EQ(overload->delay[1], 150);
    EXPECT_EQ(overload->gain[1], 0);  // no Gain1 line
    EXPECT_EQ(overload->gain[2], 42);
    EXPECT_EQ(overload->feedBack, 78);
    EXPECT_FALSE(overload->filter);
    // The description is the list name, not the section name.
    EXPECT_EQ(overload->description, "FeedBack Overload");

    const auto hagel = ini.Load("Reverb.Hagel");  // the prefix is not added twice
    ASSERT_TRUE(hagel);
    // "InputPan=01" reads as 1, so a leading zero is accepted.
    EXPECT_EQ(hagel->inputPan, 1);
    EXPECT_EQ(hagel->gain[7], -2);

    // Read defaults: MaxDelay 1000, Filter on, the rest 0; bad numbers take the default.
    const ReverbIni sparse = ReverbIni::Parse(
        "[Reverb.Bare]\nDelay0=12\n\n[Reverb.Odd]\nMaxDelay=x\nFeedBack=9z\nGain0=+5\n"
        "[Reverb.Off]\nMaxDelay=0\n[Other.Off]\nMaxDelay=-3\n[NoDot]\n");
    const auto bare = sparse.Load("Bare");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->maxDelay, 1000);
    EXPECT_TRUE(bare->filter);
    EXPECT_EQ(bare->inputGain, 0);
    EXPECT_EQ(bare->outputGain, 0);
    EXPECT_EQ(bare->delay[0], 12);
    const auto odd = sparse.Load("Odd");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->maxDelay, 1000);
    EXPECT_EQ(odd->feedBack, 0);
    EXPECT_EQ(odd->gain[0], 5);
    // MaxDelay=0 makes the preset unusable. [Other.Off], with -3, is likewise no preset to load.
    EXPECT_FALSE(sparse.Load("Off"));      // MaxDelay not above 0
    EXPECT_FALSE(sparse.Load("Missing"));  // no section
    EXPECT_EQ(sparse.PresetNames(),
              (std::vector<std::string>{"Bare", "Odd", "Off", "Off"}));  // dotted sections only
}

TEST(ReverbIniTest, SaveReplacesOrAppendsAndEraseRemoves) {
    // The leading comment survives saving. "A" is given as the target of the case-insensitive
    // replace.
    ReverbIni ini = ReverbIni::Parse("; kept\n[Reverb.A]\nMaxDelay=10\nExtra=1\n\n[Reverb.B]\n");
    EchoPreset p;
    p.maxDelay = 900;
    p.inputGain = 70;
    p.outputGain = 90;
    p.feedBack = -20;
    p.filter = false;
    p.delay[0] = 100;
    p.gain[0] = 40;
    p.delay[3] = 200;  // a tap with a delay and no gain is kept
    ASSERT_TRUE(ini.Save("My Echo", p));
    // Saving "a" replaces section A and keeps its spelling "A" in the list. "My Echo" is new, so
    // it is appended after B.
    ASSERT_TRUE(ini.Save("a", p));  // section names compare without case
    EXPECT_EQ(ini.PresetNames(), (std::vector<std::string>{"A", "B", "My Echo"}));
    const auto back = ini.Load("My Echo");
    ASSERT_TRUE(back);
    EchoPreset expected = p;
    expected.description = "My Echo";
    // The comparison covers every field, the description included, so the tap at delay[3] with
    // zero gain must survive the round trip.
    EXPECT_EQ(*back, expected);
    // Written text uses CRLF, puts a blank line before the section, and starts the replaced
    // section with MaxDelay.
    EXPECT_TRUE(ini.Text().starts_with("; kept\r\n\r\n[Reverb.A]\r\nMaxDelay=900\r\n"));

    EXPECT_TRUE(ini.Erase("B"));
    // Erase reports whether a section was removed, so a second call on the same name is false.
    EXPECT_FALSE(ini.Erase("B"));
    EXPECT_EQ(ini.PresetNames(), (std::vector<std::string>{"A", "My Echo"}));
}

TEST(ReverbIniTest, NamesWithBracketsOrLineBreaksAreRefused) {
    ReverbIni ini = ReverbIni::Parse(DefaultReverbIniText());
    // Empty or blank names, brackets, and CR or LF are refused by both the check and Save.
    for (const char* bad : {"", "  ", "a]b", "[x", "two\nlines", "cr\rhere"}) {
        EXPECT_FALSE(ValidPresetName(bad)) << bad;
        EXPECT_FALSE(ini.Save(bad, EchoPreset{})) << bad;
    }
    // Refused saves leave the text untouched.
    EXPECT_EQ(ini.Text(), DefaultReverbIniText());
    // Parentheses, '=' and '.' are allowed inside names.
    EXPECT_TRUE(ValidPresetName("Mine (2) = best."));
}

TEST(ReverbIniTest, NamesAndPrefixes) {
    // The prefix is added only when missing and stripped only when present.
    EXPECT_EQ(ReverbSectionName("Hall"), "Reverb.Hall");
    EXPECT_EQ(ReverbSectionName("Reverb.Hall"), "Reverb.Hall");
    EXPECT_EQ(PresetListName("Reverb.Distance Echo"), "Distance Echo");
    EXPECT_EQ(PresetListName("Distance Echo"), "Distance Echo");
}

using ReverbFilesTest = testing::TempProgramDir;

TEST_F(ReverbFilesTest, DefaultsAreWrittenOnceAndTheChosenNameIsKept) {
    EXPECT_FALSE(ReverbIniExists(Dir()));
    // The defaults are written to Data/Reverb.ini only when no file is there yet.
    ASSERT_TRUE(EnsureReverbIni(Dir()));
    EXPECT_EQ(Get("Data/Reverb.ini"), DefaultReverbIniText());
    Put("Data/Reverb.ini", "[Reverb.Only]\r\n");
    ASSERT_TRUE(EnsureReverbIni(Dir()));  // an existing file is left alone
    EXPECT_EQ(ReadReverbIni(Dir()).PresetNames(), std::vector<std::string>{"Only"});

    ASSERT_TRUE(WriteEchoPresetName(Dir(), "Hall Reverb"));
    // The chosen name is stored alone on one CRLF-ended line.
    EXPECT_EQ(Get("Data/EchoPreset.dat"), "Hall Reverb\r\n");
    EXPECT_EQ(ReadEchoPresetName(Dir()), "Hall Reverb");
    // An invalid name is refused and the stored one stays.
    EXPECT_FALSE(WriteEchoPresetName(Dir(), "bad]name"));
    EXPECT_EQ(ReadEchoPresetName(Dir()), "Hall Reverb");
}

TEST_F(ReverbFilesTest, TheRoomsEchoUsesTheCurrentPresetWhenTheFileExists) {
    // No Data/Reverb.ini: switching the echo on changes only the caption.
    EXPECT_FALSE(LoadEchoPresetFromFile(Dir(), ReadEchoPresetName(Dir())));
    ASSERT_TRUE(EnsureReverbIni(Dir()));
    // No Data/EchoPreset.dat: "Distance Echo".
    const auto distance = LoadEchoPresetFromFile(Dir(), ReadEchoPresetName(Dir()));
    ASSERT_TRUE(distance);
    EXPECT_EQ(distance->description, "Distance Echo");
    EXPECT_EQ(distance->delay[1], 300);
    ASSERT_TRUE(WriteEchoPresetName(Dir(), "Nowhere"));
    // A stored name with no matching section loads nothing.
    EXPECT_FALSE(LoadEchoPresetFromFile(Dir(), ReadEchoPresetName(Dir())));
}

}  // namespace
}  // namespace tarnix
