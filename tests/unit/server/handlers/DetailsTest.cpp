// SPDX-License-Identifier: MIT
// Who may change which details: a user their own (without renaming), an administrator
// anybody's, renaming only users who are offline (or the administrator's own session).
#include "storage/Jpeg.h"
#include "unit/server/ChatFixture.h"

namespace tarnix::server::testing {
namespace {

using DetailsTest = ChatFixture;

// A JPEG of the given size, grey.
std::string GreyJpeg(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 128);
    return EncodeJpeg(pixels.data(), width, height, width * 4, 50);
}

TEST_F(DetailsTest, SetInfoRights) {
    User bob = LogOn("bob", "bob123");
    User admin = LogOn("admin", "admin123");
    Received(bob);
    struct Case {
        const char* what;
        User* sender;
        cmd::SetInfo request;
        std::string answer;     // RSetInfo, TechMsg, or empty: dropped
        std::string nickAfter;  // the account shown, looked up afterwards
    };
    const Case cases[] = {
        {"own details", &bob, {"bob", "bob", "44", "Male", "32", ""}, "RSetInfo", "bob"},
        {"another user's", &bob, {"alice", "alice", "44", "Female", "30", ""}, "", "alice"},
        {"own rename", &bob, {"bob", "bobby", "44", "Male", "32", ""}, "", "bob"},
        {"short password", &bob, {"bob", "bob", "44", "Male", "32", "1234"}, "TechMsg", "bob"},
        {"long country", &bob, {"bob", "bob", "123456789", "Male", "32", ""}, "TechMsg", "bob"},
        {"admin renames an offline user",
         &admin,
         {"carol", "Caroline", "44", "Female", "25", ""},
         "RSetInfo",
         "Caroline"},
        {"admin renames an online user",
         &admin,
         {"bob", "robert", "44", "Male", "32", ""},
         "TechMsg",
         "bob"},
        {"admin takes a used nickname",
         &admin,
         {"alice", "BOB", "1", "Female", "27", ""},
         "TechMsg",
         "alice"},
        {"admin gives a bad nickname",
         &admin,
         {"alice", "al", "1", "Female", "27", ""},
         "TechMsg",
         "alice"},
        {"no such user", &admin, {"nobody", "nobody", "1", "", "1", ""}, "", ""},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = Dropped();
        Send(*c.sender, c.request);
        const std::vector<Command> got = Received(*c.sender);
        if (c.answer.empty()) {
            EXPECT_TRUE(got.empty()) << c.what;
            EXPECT_EQ(Dropped(), before + 1) << c.what;
        } else {
            ASSERT_EQ(got.size(), 1u) << c.what;
            EXPECT_EQ(got[0].name, c.answer) << c.what;
        }
        if (!c.nickAfter.empty()) {
            EXPECT_TRUE(store_.FindByName(c.nickAfter)) << c.what;
        }
    }
    const auto bobNow = store_.FindByName("bob");
    ASSERT_TRUE(bobNow);
    EXPECT_EQ(bobNow->country, "44");
    EXPECT_EQ(bobNow->age, 32);
    EXPECT_FALSE(store_.FindByName("carol"));
}

TEST_F(DetailsTest, AdministratorRenamesOwnSessionAndThePhotoFollows) {
    User admin = LogOn("admin", "admin123");
    User bob = LogOn("bob", "bob123");
    Received(admin);
    const std::string jpeg = GreyJpeg(128, 128);
    // The details window sends the photo right behind the details, under the old name.
    std::string text = cmd::Encode(cmd::SetInfo{"admin", "root", "1", "Male", "40", ""});
    cmd::Append(text, cmd::SetPhoto{"admin", EscapeBinaryField(jpeg)});
    SendText(admin, text);
    ASSERT_TRUE(store_.FindByName("root"));
    EXPECT_EQ(store_.Photo(store_.FindByName("root")->id), jpeg);

    // The others see the old name leave and the new one arrive.
    std::vector<std::string> seen;
    for (const Command& c : Received(bob)) {
        cmd::OffLine offline;
        cmd::OnLine online;
        if (cmd::Decode(c, offline)) seen.push_back("OffLine " + offline.nickname);
        if (cmd::Decode(c, online)) seen.push_back("OnLine " + online.nickname);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"OffLine admin", "OnLine root"}));
    EXPECT_TRUE(chat_->FindOnline("root"));
    EXPECT_FALSE(chat_->FindOnline("admin"));
}

TEST_F(DetailsTest, SetPhotoTakesOnlyJpegWithinTheLimits) {
    const std::string photo = GreyJpeg(128, 128);
    const std::string largest = GreyJpeg(1024, 1024);
    config_.photoMaxBytes = largest.size() + 100;
    User bob = LogOn("bob", "bob123");
    const std::int64_t id = store_.FindByName("bob")->id;
    struct Case {
        std::string photo;
        std::string stored;
    };
    const Case cases[] = {
        {photo, photo},
        {"GIF89a-not-a-jpeg", photo},
        {std::string("\xFF\xD8\xFF\xE0", 4) + "12345678", photo},  // a JPEG start, no header
        {largest, largest},
        {GreyJpeg(1025, 64), largest},  // small in bytes, too wide by its header
        {GreyJpeg(64, 1025), largest},
        {photo + std::string(config_.photoMaxBytes, 'x'), largest},  // too many bytes
        {"", ""},                                                    // clears it
    };
    for (const Case& c : cases) {
        Send(bob, cmd::SetPhoto{"bob", EscapeBinaryField(c.photo)});
        EXPECT_EQ(store_.Photo(id), c.stored) << c.photo.size();
    }
    // Somebody else's photo is not bob's to set.
    Send(bob, cmd::SetPhoto{"alice", EscapeBinaryField(photo)});
    EXPECT_EQ(store_.Photo(store_.FindByName("alice")->id), "");
}

TEST_F(DetailsTest, AnEmptyPasswordKeepsTheSavedOne) {
    User admin = LogOn("admin", "admin123");
    Send(admin, cmd::SetInfo{"bob", "bob", "44", "Male", "33", ""});
    const std::vector<Command> got = Received(admin);
    ASSERT_EQ(got.size(), 1u);
    cmd::RSetInfo reply;
    ASSERT_TRUE(cmd::Decode(got[0], reply));
    EXPECT_EQ(reply.password, "");  // the client keeps the saved password on empty
    EXPECT_EQ(store_.FindByName("bob")->age, 33);
    User bob = LogOn("bob", "bob123");
    EXPECT_TRUE(bob.client->loggedOn);
}

}  // namespace
}  // namespace tarnix::server::testing
