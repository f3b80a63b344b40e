// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "protocol/commands/Commands.h"

namespace tarnix::cmd {
namespace {

// The fold adds one to i for each type before the first match. || stops at that match, so i is its
// position. If no type matches, the result is the pack size, e.g. B in TypeList<A, B, C> gives 1.
template <class C, class... Cs>
constexpr std::size_t IndexIn(TypeList<Cs...>) {
    std::size_t i = 0;
    const bool found = ((std::is_same_v<C, Cs> ? true : (++i, false)) || ...);
    return found ? i : sizeof...(Cs);
}

// Number of types in the list.
template <class... Cs>
constexpr std::size_t SizeOf(TypeList<Cs...>) {
    return sizeof...(Cs);
}

// Command text with the name and the first n fields of value, each closed by a separator.
template <class C>
std::string FirstFields(const C& value, int n) {
    // Takes each field through the member pointer from C::Fields(). With n = 0 the text holds only
    // the start byte, the name and one separator.
    std::string text = std::string(1, CommandStart) + std::string(C::Name) + FieldSeparator;
    for (int i = 0; i < n; ++i)
        text += value.*C::Fields()[static_cast<std::size_t>(i)] + FieldSeparator;
    return text;
}

template <class C>
void DecodesBothWays(const std::string& text, bool ok, C& out) {
    C viaText = out;
    EXPECT_EQ(Decode(text, viaText), ok) << "from text";
    Command command;
    std::size_t pos = 0;
    ASSERT_TRUE(SplitCommandAt(text, pos, command));
    C viaCommand = out;
    EXPECT_EQ(Decode(command, viaCommand), ok) << "from a split command";
    if (ok) {
        EXPECT_TRUE(FieldsEqual(viaText, viaCommand));
    }
    out = viaText;
}

// check runs the whole round trip on bytes, and type lets the test confirm that every command has
// at least one row.
struct Row {
    std::size_t type;  // position in AllCommands
    std::string bytes;
    std::function<void(const std::string&)> check;
};

// Encodes to exactly these bytes; decodes back to the value from the text and from a split
// Command; one field short of MinFields is an error, exactly MinFields decodes with the rest
// empty; another name is an error.
template <class C>
Row Case(const C& value, std::string bytes) {
    // The lambda holds its own copy of value, so the row stays usable after Case returns.
    return {IndexIn<C>(AllCommands{}), std::move(bytes), [value](const std::string& wire) {
                EXPECT_EQ(Encode(value), wire);
                std::string appended = "lead";
                // Append must keep the text already in the string and add the command after it.
                Append(appended, value);
                EXPECT_EQ(appended, "lead" + wire);

                C decoded;
                DecodesBothWays(wire, true, decoded);
                EXPECT_TRUE(FieldsEqual(decoded, value));

                // Only commands that need at least one field can be cut short.
                if (C::MinFields > 0) {
                    C shortOne;
                    DecodesBothWays(FirstFields(value, C::MinFields - 1), false, shortOne);
                }
                C least = value;  // a reused struct: fields not carried must come out empty
                DecodesBothWays(FirstFields(value, C::MinFields), true, least);
                const auto fields = C::Fields();
                // Fields below MinFields keep their values, and every later field must be empty,
                // even though least started as a full copy.
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    const std::string want =
                        static_cast<int>(i) < C::MinFields ? value.*fields[i] : "";
                    EXPECT_EQ(least.*fields[i], want) << "field " << i + 1;
                }

                C other;
                // A well-formed command under a name no type uses is refused.
                EXPECT_FALSE(Decode(std::string("\x9AOther\x9C"), other));
            }};
}

// The three leading bytes pass through escaping unchanged. The start byte 0x9A and separator 0x9C
// each become four bytes, so the escaped field carries neither.
const std::string Jpeg = "\xFF\xD8\xFF\x9A\x9C";
const std::string EscapedJpeg = "\xFF\xD8\xFF\xA9\xAE\xB1\xB5\xA7\xA4\xB0\xAC";

TEST(Commands, EveryCommandHasExactBytesAndDecodesBack) {
    // The photo and pad rows embed EscapedJpeg, so the test stops here if escaping differs.
    ASSERT_EQ(EscapeBinaryField(Jpeg), EscapedJpeg);
    ASSERT_EQ(EscapeBinaryField(Jpeg), EscapedJpeg);
    // clang-format off
    const Row rows[] = {
        // Client to server
        Case(Login{"alice", "secret1", "00-1A-2B-3C-4D-5E"},
             "\x9A" "Login\x9C" "alice\x9C" "secret1\x9C" "00-1A-2B-3C-4D-5E\x9C"),
        Case(NewUser{"alice", "secret1", "840", "Female", "30", "00-1A", "a@example.org"},
             "\x9A" "NewUser\x9C" "alice\x9C" "secret1\x9C" "840\x9C" "Female\x9C" "30\x9C"
             "00-1A\x9C" "a@example.org\x9C"),
        Case(KeepAlive{"alice"}, "\x9A" "p\x9C" "alice\x9C"),
        Case(GetAllOnLine{"alice"}, "\x9A" "GetAllOnLine\x9C" "alice\x9C"),
        Case(GetCList{"alice"}, "\x9A" "GetCList\x9C" "alice\x9C"),
        Case(GetBInfo{"alice"}, "\x9A" "GetBInfo\x9C" "alice\x9C"),
        Case(AddCList{"alice", "bob"}, "\x9A" "AddCList\x9C" "alice\x9C" "bob\x9C"),
        Case(DelCList{"alice", "bob"}, "\x9A" "DelCList\x9C" "alice\x9C" "bob\x9C"),
        Case(GetInfo{"bob"}, "\x9A" "GetInfo\x9C" "bob\x9C"),
        Case(GetPhoto{"bob"}, "\x9A" "GetPhoto\x9C" "bob\x9C"),
        Case(SetInfo{"bob", "bobby", "276", "Male", "32", "newpass1"},
             "\x9A" "SetInfo\x9C" "bob\x9C" "bobby\x9C" "276\x9C" "Male\x9C" "32\x9C"
             "newpass1\x9C"),
        Case(SetPhoto{"bob", EscapedJpeg},
             "\x9A" "SetPhoto\x9C" "bob\x9C" + EscapedJpeg + "\x9C"),
        Case(Find{"Name = 'bob' and Age>='20'", "lobby"},
             "\x9A" "Find\x9C" "Name = 'bob' and Age>='20'\x9C" "lobby\x9C"),
        Case(PrivMsg{"bob", "alice", "<b>hi</b>", "msg42", "7"},
             "\x9A" "PrivMsg\x9C" "bob\x9C" "alice\x9C" "<b>hi</b>\x9C" "msg42\x9C" "7\x9C"),
        Case(PrivFile{"bob", "alice", "notes.txt", "1.00kB"},
             "\x9A" "PrivFile\x9C" "bob\x9C" "alice\x9C" "notes.txt\x9C" "1.00kB\x9C"),
        Case(RPrivFile{"OK", "alice", "192.168.1.5", "5001", "notes.txt"},
             "\x9A" "RPrivFile\x9C" "OK\x9C" "alice\x9C" "192.168.1.5\x9C" "5001\x9C"
             "notes.txt\x9C"),
        // A refusal names the file too, with address and port left empty.
        Case(RPrivFile{.result = "NO", .peer = "alice", .fileName = "notes.txt"},
             "\x9A" "RPrivFile\x9C" "NO\x9C" "alice\x9C" "\x9C" "\x9C" "notes.txt\x9C"),
        Case(RRPrivMsg{"alice", "msg42"}, "\x9A" "RRPrivMsg\x9C" "alice\x9C" "msg42\x9C"),
        Case(GetHList{"3", "alice"}, "\x9A" "GetHList\x9C" "3\x9C" "alice\x9C"),
        Case(GetHist{"7", "bob"}, "\x9A" "GetHist\x9C" "7\x9C" "bob\x9C"),
        Case(DelHist{"7", "bob"}, "\x9A" "DelHist\x9C" "7\x9C" "bob\x9C"),
        // Server to client
        Case(RLogin{"OK", "alice", "secret1", "840", "3", "30", "0100", "255", "7001", "7002",
                    "1", "0", "3", "10.0.0.1", "10.0.0.2"},
             "\x9A" "RLogin\x9C" "OK\x9C" "alice\x9C" "secret1\x9C" "840\x9C" "3\x9C" "30\x9C"
             "0100\x9C" "255\x9C" "7001\x9C" "7002\x9C" "1\x9C" "0\x9C" "3\x9C"
             "10.0.0.1\x9C" "10.0.0.2\x9C"),
        Case(RLogin{.result = "NO"}, "\x9A" "RLogin\x9C" "NO\x9C"),
        Case(RNewUser{"OK", "alice", "secret1"},
             "\x9A" "RNewUser\x9C" "OK\x9C" "alice\x9C" "secret1\x9C"),
        Case(RNewUser{"NO", "alice", ""}, "\x9A" "RNewUser\x9C" "NO\x9C" "alice\x9C" "\x9C"),
        Case(AlreadyLogin{}, "\x9A" "AlreadyLogin\x9C"),
        Case(CloseUserToClient{"Bye from the admins"},
             "\x9A" "CloseUser\x9C" "Bye from the admins\x9C"),
        Case(KeepAliveToClient{}, "\x9A" "p\x9C"),
        Case(TechMsg{"Server restarts at noon"},
             "\x9A" "TechMsg\x9C" "Server restarts at noon\x9C"),
        Case(OnLine{"bob", "840", "M", "30", "0", "0000", "", "", "255", "7"},
             "\x9A" "OnLine\x9C" "bob\x9C" "840\x9C" "M\x9C" "30\x9C" "0\x9C" "0000\x9C" "\x9C"
             "\x9C" "255\x9C" "7\x9C"),
        Case(CLOnLine{{"bob", "840", "M", "30", "0", "0000", "", "", "255", "7"}},
             "\x9A" "CLOnLine\x9C" "bob\x9C" "840\x9C" "M\x9C" "30\x9C" "0\x9C" "0000\x9C" "\x9C"
             "\x9C" "255\x9C" "7\x9C"),
        Case(OffLine{"bob"}, "\x9A" "OffLine\x9C" "bob\x9C"),
        Case(CLOffLine{"bob", "7"}, "\x9A" "CLOffLine\x9C" "bob\x9C" "7\x9C"),
        Case(RDelCList{"bob"}, "\x9A" "RDelCList\x9C" "bob\x9C"),
        Case(RGetBInfo{"Welcome"}, "\x9A" "RGetBInfo\x9C" "Welcome\x9C"),
        Case(PrivMsgToClient{"alice", "<b>hi</b>", "msg42", "3"},
             "\x9A" "PrivMsg\x9C" "alice\x9C" "<b>hi</b>\x9C" "msg42\x9C" "3\x9C"),
        Case(RPrivMsg{"bob", "STORED", "msg42"},
             "\x9A" "RPrivMsg\x9C" "bob\x9C" "STORED\x9C" "msg42\x9C"),
        Case(PrivFileToClient{"alice", "notes.txt", "1.00kB", "3"},
             "\x9A" "PrivFile\x9C" "alice\x9C" "notes.txt\x9C" "1.00kB\x9C" "3\x9C"),
        Case(RPrivFileToClient{"bob", "OK", "192.168.1.5", "5001", "notes.txt"},
             "\x9A" "RPrivFile\x9C" "bob\x9C" "OK\x9C" "192.168.1.5\x9C" "5001\x9C"
             "notes.txt\x9C"),
        Case(RPrivFileToClient{"bob", "NO", "", "", "notes.txt"},
             "\x9A" "RPrivFile\x9C" "bob\x9C" "NO\x9C" "\x9C" "\x9C" "notes.txt\x9C"),
        Case(RFind{"OK", "bob", "840", "M", "21", "Online", ""},
             "\x9A" "RFind\x9C" "OK\x9C" "bob\x9C" "840\x9C" "M\x9C" "21\x9C" "Online\x9C" "\x9C"),
        Case(RFind{.result = "NO"}, "\x9A" "RFind\x9C" "NO\x9C"),
        Case(RGetInfo{"bob", "840", "M", "21"},
             "\x9A" "RGetInfo\x9C" "bob\x9C" "840\x9C" "M\x9C" "21\x9C"),
        Case(RGetPhoto{"bob", EscapedJpeg},
             "\x9A" "RGetPhoto\x9C" "bob\x9C" + EscapedJpeg + "\x9C"),
        Case(RSetInfo{"alice2", "276", "F", "31", "newpass", "alice"},
             "\x9A" "RSetInfo\x9C" "alice2\x9C" "276\x9C" "F\x9C" "31\x9C" "newpass\x9C"
             "alice\x9C"),
        Case(HList{"7", "bob"}, "\x9A" "HList\x9C" "7\x9C" "bob\x9C"),
        Case(Hist{"7", "bob", "<b>bob</b>: hi<br>"},
             "\x9A" "Hist\x9C" "7\x9C" "bob\x9C" "<b>bob</b>: hi<br>\x9C"),
        // Rooms, client to server
        Case(GetGroups{"alice"}, "\x9A" "GetGroups\x9C" "alice\x9C"),
        Case(GetRooms{"Music"}, "\x9A" "GetRooms\x9C" "Music\x9C"),
        Case(NewRoom{"Music", "Jazz", "pw", "alice", "1", "code7"},
             "\x9A" "NewRoom\x9C" "Music\x9C" "Jazz\x9C" "pw\x9C" "alice\x9C" "1\x9C" "code7\x9C"),
        Case(JoinRoom{"alice", "Music", "Jazz", "pw", "1", "code7"},
             "\x9A" "JoinRoom\x9C" "alice\x9C" "Music\x9C" "Jazz\x9C" "pw\x9C" "1\x9C"
             "code7\x9C"),
        Case(JoinRoom{.nickname = "alice", .group = "Music", .room = "Jazz", .password = "",
                      .invisible = "0", .fieldCount = 5},
             "\x9A" "JoinRoom\x9C" "alice\x9C" "Music\x9C" "Jazz\x9C" "\x9C" "0\x9C"),
        Case(JoinRoom{.nickname = "alice", .group = "Music", .room = "Jazz", .password = "pw",
                      .fieldCount = 4},
             "\x9A" "JoinRoom\x9C" "alice\x9C" "Music\x9C" "Jazz\x9C" "pw\x9C"),
        Case(JoinRoom{.nickname = "alice", .group = "Music", .room = "Jazz", .fieldCount = 3},
             "\x9A" "JoinRoom\x9C" "alice\x9C" "Music\x9C" "Jazz\x9C"),
        Case(ExitRoom{"alice", "Music", "Jazz"},
             "\x9A" "ExitRoom\x9C" "alice\x9C" "Music\x9C" "Jazz\x9C"),
        Case(GetChatUsers{"Jazz"}, "\x9A" "GetChatUsers\x9C" "Jazz\x9C"),
        Case(SetHand{"alice", "Jazz", "Music"},
             "\x9A" "SetHand\x9C" "alice\x9C" "Jazz\x9C" "Music\x9C"),
        Case(DelMic{"alice", "Jazz", "Music"},
             "\x9A" "DelMic\x9C" "alice\x9C" "Jazz\x9C" "Music\x9C"),
        // Rooms, both ways
        Case(ChatMsg{"Jazz", "alice", "<b>hi</b>"},
             "\x9A" "ChatMsg\x9C" "Jazz\x9C" "alice\x9C" "<b>hi</b>\x9C"),
        Case(ChatMsg{"Jazz", "alice", "<b>pad</b>", EscapedJpeg},
             "\x9A" "ChatMsg\x9C" "Jazz\x9C" "alice\x9C" "<b>pad</b>\x9C" + EscapedJpeg + "\x9C"),
        Case(Invite{"bob", "alice", "Music", "Jazz"},
             "\x9A" "Invite\x9C" "bob\x9C" "alice\x9C" "Music\x9C" "Jazz\x9C"),
        Case(SysMsg{"Maintenance at noon"}, "\x9A" "SysMsg\x9C" "Maintenance at noon\x9C"),
        Case(SetUColor{"bob", "16711680"}, "\x9A" "SetUColor\x9C" "bob\x9C" "16711680\x9C"),
        Case(SetVoiceType{"3", "Jazz"}, "\x9A" "SetVoiceType\x9C" "3\x9C" "Jazz\x9C"),
        // Rooms, server to client
        Case(RGetGroups{"Music", "12"}, "\x9A" "RGetGroups\x9C" "Music\x9C" "12\x9C"),
        Case(RGetRooms{"Jazz", "100", "1", "0"},
             "\x9A" "RGetRooms\x9C" "Jazz\x9C" "100\x9C" "1\x9C" "0\x9C"),
        Case(RGetRooms{.room = "NO"}, "\x9A" "RGetRooms\x9C" "NO\x9C"),
        Case(RNewRoom{"OK", "Jazz", "1"}, "\x9A" "RNewRoom\x9C" "OK\x9C" "Jazz\x9C" "1\x9C"),
        Case(RNewRoom{"NO", "2", "Blues"}, "\x9A" "RNewRoom\x9C" "NO\x9C" "2\x9C" "Blues\x9C"),
        Case(RJoinRNO{}, "\x9A" "RJoinRNO\x9C"),
        Case(RJoinRoom{"Jazz", "1", "Music", "0", "0000", "", "", "255", "", "3"},
             "\x9A" "RJoinRoom\x9C" "Jazz\x9C" "1\x9C" "Music\x9C" "0\x9C" "0000\x9C" "\x9C"
             "\x9C" "255\x9C" "\x9C" "3\x9C"),
        Case(ChatOnLine{"bob", "Jazz", "0", "1", "1000", "1", "0", "255", "0", "1", "7"},
             "\x9A" "ChatOnLine\x9C" "bob\x9C" "Jazz\x9C" "0\x9C" "1\x9C" "1000\x9C" "1\x9C"
             "0\x9C" "255\x9C" "0\x9C" "1\x9C" "7\x9C"),
        Case(ChatOffLine{"bob", "Jazz"}, "\x9A" "ChatOffLine\x9C" "bob\x9C" "Jazz\x9C"),
        Case(MoveRoom{"Music", "Jazz"}, "\x9A" "MoveRoom\x9C" "Music\x9C" "Jazz\x9C"),
        Case(SetHandToClient{"bob"}, "\x9A" "SetHand\x9C" "bob\x9C"),
        Case(DelMicToClient{"bob"}, "\x9A" "DelMic\x9C" "bob\x9C"),
        // Floor, moderation and banners
        Case(SetMic{"bob", "Jazz", "Music"}, "\x9A" "SetMic\x9C" "bob\x9C" "Jazz\x9C" "Music\x9C"),
        Case(MicON{"bob", "Jazz", "Music"}, "\x9A" "MicON\x9C" "bob\x9C" "Jazz\x9C" "Music\x9C"),
        Case(RemoveAllHand{"Jazz"}, "\x9A" "RemoveAllHand\x9C" "Jazz\x9C"),
        Case(KikUser{"bob"}, "\x9A" "KikUser\x9C" "bob\x9C"),
        Case(DelRoom{"Music", "Jazz"}, "\x9A" "DelRoom\x9C" "Music\x9C" "Jazz\x9C"),
        Case(ClearChat{"Music", "Jazz"}, "\x9A" "ClearChat\x9C" "Music\x9C" "Jazz\x9C"),
        Case(GetBanner{"0", "chat1234", "Jazz"},
             "\x9A" "GetBanner\x9C" "0\x9C" "chat1234\x9C" "Jazz\x9C"),
        Case(ShowBanner{"4"}, "\x9A" "ShowBanner\x9C" "4\x9C"),
        Case(ClickBanner{"4"}, "\x9A" "ClickBanner\x9C" "4\x9C"),
        Case(SetRDot{"bob", "0010"}, "\x9A" "SetRDot\x9C" "bob\x9C" "0010\x9C"),
        Case(SetMicToClient{"bob"}, "\x9A" "SetMic\x9C" "bob\x9C"),
        Case(RemoveAllHandToClient{}, "\x9A" "RemoveAllHand\x9C"),
        Case(ClearChatToClient{"Jazz"}, "\x9A" "ClearChat\x9C" "Jazz\x9C"),
        Case(CloseRoom{"Jazz", "moderator"}, "\x9A" "CloseRoom\x9C" "Jazz\x9C" "moderator\x9C"),
        Case(CloseChat{"ALL", "admin", "all rooms"},
             "\x9A" "CloseChat\x9C" "ALL\x9C" "admin\x9C" "all rooms\x9C"),
        Case(Banner{"2", "http://h:8080/banners/banner2.gif", "https://x.test/", "30", "chat1", "2"},
             "\x9A" "Banner\x9C" "2\x9C" "http://h:8080/banners/banner2.gif\x9C"
             "https://x.test/\x9C" "30\x9C" "chat1\x9C" "2\x9C"),
        // Administration
        Case(GetOnLineCount{"admin"}, "\x9A" "GetOnLineCount\x9C" "admin\x9C"),
        Case(GetAInfo{"bob"}, "\x9A" "GetAInfo\x9C" "bob\x9C"),
        Case(DelUser{"bob"}, "\x9A" "DelUser\x9C" "bob\x9C"),
        Case(CloseUser{"bob", "Bye"}, "\x9A" "CloseUser\x9C" "bob\x9C" "Bye\x9C"),
        Case(SetUserType{"bob", "2", "20301231"},
             "\x9A" "SetUserType\x9C" "bob\x9C" "2\x9C" "20301231\x9C"),
        Case(SetRest{"bob", "1", "0"}, "\x9A" "SetRest\x9C" "bob\x9C" "1\x9C" "0\x9C"),
        Case(MoveUser{"Music", "Jazz", "bob"}, "\x9A" "MoveUser\x9C" "Music\x9C" "Jazz\x9C" "bob\x9C"),
        Case(DelGroup{"Music"}, "\x9A" "DelGroup\x9C" "Music\x9C"),
        Case(SetCodec{"7", "Music", "Jazz"}, "\x9A" "SetCodec\x9C" "7\x9C" "Music\x9C" "Jazz\x9C"),
        Case(GetBlack{}, "\x9A" "GetBlack\x9C\x9C"),
        Case(AddBlack{"eve", "20301231", "10.0.0.9", "00-11-22-33-44-55"},
             "\x9A" "AddBlack\x9C" "eve\x9C" "20301231\x9C" "10.0.0.9\x9C" "00-11-22-33-44-55\x9C"),
        Case(EditBlack{"eve", "20310101"}, "\x9A" "EditBlack\x9C" "eve\x9C" "20310101\x9C"),
        Case(DelBlack{"eve"}, "\x9A" "DelBlack\x9C" "eve\x9C"),
        Case(GetInfoList{}, "\x9A" "GetInfoList\x9C\x9C"),
        Case(AddInfoList{"News"}, "\x9A" "AddInfoList\x9C" "News\x9C"),
        Case(DelInfoList{"News"}, "\x9A" "DelInfoList\x9C" "News\x9C"),
        Case(SetPass{"bob", "s3cret"}, "\x9A" "SetPass\x9C" "bob\x9C" "s3cret\x9C"),
        Case(RGetAInfo{"bob", "DE", "M", "30", "2", "31122030", "0010", "OnLine", "10.0.0.2",
                       "255", "", "Jazz", "Music", "00-11-22-33-44-55", "b@x.test", "1", "0"},
             "\x9A" "RGetAInfo\x9C" "bob\x9C" "DE\x9C" "M\x9C" "30\x9C" "2\x9C" "31122030\x9C"
             "0010\x9C" "OnLine\x9C" "10.0.0.2\x9C" "255\x9C" "\x9C" "Jazz\x9C" "Music\x9C"
             "00-11-22-33-44-55\x9C" "b@x.test\x9C" "1\x9C" "0\x9C"),
        Case(RGetOnLineCount{"42"}, "\x9A" "RGetOnLineCount\x9C" "42\x9C"),
        Case(RGetBlack{"eve", "10.0.0.9", "31122030", "AA"},
             "\x9A" "RGetBlack\x9C" "eve\x9C" "10.0.0.9\x9C" "31122030\x9C" "AA\x9C"),
        Case(RAddBlack{"eve", "31122030", "10.0.0.9", "AA"},
             "\x9A" "RAddBlack\x9C" "eve\x9C" "31122030\x9C" "10.0.0.9\x9C" "AA\x9C"),
        Case(REditBlack{"eve", "01012031"}, "\x9A" "REditBlack\x9C" "eve\x9C" "01012031\x9C"),
        Case(RDelBlack{"eve"}, "\x9A" "RDelBlack\x9C" "eve\x9C"),
        Case(RGetInfoList{"News"}, "\x9A" "RGetInfoList\x9C" "News\x9C"),
        Case(RAddInfoList{"News"}, "\x9A" "RAddInfoList\x9C" "News\x9C"),
        Case(RDelInfoList{"News"}, "\x9A" "RDelInfoList\x9C" "News\x9C"),
        // Video
        Case(VCapON{"bob", "Jazz"}, "\x9A" "VCapON\x9C" "bob\x9C" "Jazz\x9C"),
        Case(VCapOFF{"bob", "Jazz"}, "\x9A" "VCapOFF\x9C" "bob\x9C" "Jazz\x9C"),
        Case(VCapFrom{"alice", "bob", "2"}, "\x9A" "VCapFrom\x9C" "alice\x9C" "bob\x9C" "2\x9C"),
        Case(GetVideoUsers{"Jazz", "alice"}, "\x9A" "GetVideoUsers\x9C" "Jazz\x9C" "alice\x9C"),
        Case(FindHist{"alice", "tea time"}, "\x9A" "FindHist\x9C" "alice\x9C" "tea time\x9C"),
        Case(RFindHist{"7", "bob", "<b>bob</b>: tea<br>"},
             "\x9A" "RFindHist\x9C" "7\x9C" "bob\x9C" "<b>bob</b>: tea<br>\x9C"),
    };
    // clang-format on
    std::set<std::size_t> covered;
    for (const Row& row : rows) {
        // The trace shows the command name, taken from between the start byte and the first
        // separator, with the row's type index.
        SCOPED_TRACE(row.bytes.substr(1, row.bytes.find('\x9C') - 1) + " #" +
                     std::to_string(row.type));
        row.check(row.bytes);
        covered.insert(row.type);
    }
    // The table has a row for every command the tests and fuzzer go over.
    EXPECT_EQ(covered.size(), SizeOf(AllCommands{}));
    // IndexIn returns the list size for a type missing from AllCommands, so no row may carry it.
    // Together with the size check, this means every listed type has a row. Several rows may share
    // one type.
    EXPECT_EQ(covered.count(SizeOf(AllCommands{})), 0u);
}

TEST(Commands, TextDecodingTakesTheFirstCommandAsSplittingDoes) {
    // The text starts with junk and a separator. Decode, like splitting, takes the first command
    // after the first start byte.
    const std::string text = "junk\x9C" + Encode(CLOffLine{"bob", "7"}) + Encode(OffLine{"eve"});
    CLOffLine first;
    ASSERT_TRUE(Decode(text, first));
    EXPECT_EQ(first.nickname, "bob");
    EXPECT_EQ(first.userId, "7");
    OffLine second;
    // Decode looks only at the first command, so the OffLine behind it is not found.
    EXPECT_FALSE(Decode(text, second));  // not the first command
    EXPECT_FALSE(Decode(std::string("no start byte"), second));

    // Fields beyond the struct's are ignored; a last field without its separator counts.
    // clang-format off
    OffLine longer;
    // A field past the struct's own fields is ignored.
    ASSERT_TRUE(Decode(std::string("\x9A" "OffLine\x9C" "eve\x9C" "extra\x9C"), longer));
    EXPECT_EQ(longer.nickname, "eve");
    CLOffLine cut;
    // A last field without its closing separator is still read.
    ASSERT_TRUE(Decode(std::string("\x9A" "CLOffLine\x9C" "bob\x9C" "7"), cut));
    EXPECT_EQ(cut.userId, "7");
    RPrivMsg tooShort;  // the window, field 3, is missing
    // Only two fields are given where three are required, so decoding fails.
    EXPECT_FALSE(Decode(std::string("\x9A" "RPrivMsg\x9C" "bob\x9C" "OK\x9C"), tooShort));
    // clang-format on
}

}  // namespace
}  // namespace tarnix::cmd
