// SPDX-License-Identifier: MIT
// The generated web folder as the client sees it: every picture it asks for is served and
// decodes to a picture of the expected size.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HttpHost.h"

namespace tarnix::server {
namespace {

namespace fs = std::filesystem;

// Width and height are the GIF's screen size. pixels holds three bytes per pixel of the first
// image, and clear has one flag per pixel.
struct Picture {
    int width = 0;
    int height = 0;
    int transparentIndex = -1;
    std::vector<unsigned char> pixels;  // RGB, transparent pixels as 0,0,0 with a flag below
    std::vector<bool> clear;
};

// A read cursor over a string held elsewhere; the string must outlive the decode.
struct Reader {
    const std::string* bytes;
    std::size_t pos = 0;
};

// giflib's input callback: it copies at most length bytes from the cursor, fewer near the end and
// 0 once exhausted, and advances the cursor.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* r = static_cast<Reader*>(gif->UserData);
    std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(length), r->bytes->size() - r->pos);
    std::copy_n(r->bytes->data() + r->pos, n, out);
    r->pos += n;
    return static_cast<int>(n);
}

// Decodes a GIF held in memory; false when giflib rejects it.
bool Decode(const std::string& bytes, Picture& pic) {
    Reader reader{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (gif == nullptr) return false;
    // Closes the giflib handle on every return path below.
    std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(gif, [](GifFileType* g) {
        int e = 0;
        DGifCloseFile(g, &e);
    });
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) return false;
    const SavedImage& image = gif->SavedImages[0];
    const ColorMapObject* map =
        image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (map == nullptr) return false;
    GraphicsControlBlock gcb{};
    // Preset so transparentIndex is NO_TRANSPARENT_COLOR when the file has no graphics control
    // data for image 0.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &gcb);
    pic.width = gif->SWidth;
    pic.height = gif->SHeight;
    pic.transparentIndex = gcb.TransparentColor;
    for (int i = 0; i < image.ImageDesc.Width * image.ImageDesc.Height; ++i) {
        int index = image.RasterBits[i];
        if (index >= map->ColorCount) return false;
        bool transparent = index == gcb.TransparentColor;
        pic.clear.push_back(transparent);
        const GifColorType& c = map->Colors[index];
        // A transparent pixel is stored as 0,0,0, so two pictures differing only under
        // transparency compare equal.
        for (auto v : {c.Red, c.Green, c.Blue}) pic.pixels.push_back(transparent ? 0 : v);
    }
    return true;
}

// A blocking client on its own io_context. It reads until the host closes, and the end-of-file
// error is ignored through ec. It returns an empty body unless the status is 200 and the head is
// complete.
std::string Fetch(asio::io_context& io, unsigned short port, const std::string& target,
                  std::string& contentType) {
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::address_v4::loopback(), port});
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";
    asio::write(socket, asio::buffer(request));
    std::string raw;
    std::error_code ec;
    asio::read(socket, asio::dynamic_buffer(raw), ec);
    std::size_t end = raw.find("\r\n\r\n");
    if (raw.compare(0, 12, "HTTP/1.1 200") != 0 || end == std::string::npos) return {};
    std::size_t typeAt = raw.find("Content-Type: ");
    // 14 is the length of "Content-Type: ". The search is case-sensitive and takes the first
    // match.
    contentType = raw.substr(typeAt + 14, raw.find("\r\n", typeAt) - typeAt - 14);
    return raw.substr(end + 4);
}

class WebFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        asio::ip::tcp::acceptor acceptor(
            hostIo_, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
        host_ = std::make_unique<HttpHost>(hostIo_, std::move(acceptor), TARNIX_WWW_DIR);
        host_->Start();
        // One thread runs the host; the client uses clientIo_ synchronously on the test thread.
        thread_ = std::thread([this] { hostIo_.run(); });
    }
    void TearDown() override {
        // run() returns once Stop leaves no work, so the join finishes.
        host_->Stop();
        thread_.join();
    }

    Picture Get(const std::string& target) {
        std::string type;
        std::string bytes = Fetch(clientIo_, host_->Port(), target, type);
        EXPECT_EQ(type, "image/gif") << target;
        Picture pic;
        EXPECT_TRUE(Decode(bytes, pic)) << target << " is not a readable GIF";
        return pic;
    }

    asio::io_context hostIo_;
    asio::io_context clientIo_;
    std::unique_ptr<HttpHost> host_;
    std::thread thread_;
};

TEST_F(WebFolderTest, SmileysAreSixteenDistinctRoundFaces) {
    std::set<std::vector<unsigned char>> seen;
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        Picture pic = Get("/smiles/Smile" + std::to_string(n) + ".gif");
        ASSERT_EQ(pic.width, 19);
        ASSERT_EQ(pic.height, 19);
        // Round: corners show the page behind, the centre is painted.
        EXPECT_TRUE(pic.clear[0] && pic.clear[18] && pic.clear[18 * 19] && pic.clear[360]);
        EXPECT_FALSE(pic.clear[9 * 19 + 9]);
        // set::insert reports false for pixel data already seen, so two identical smileys fail.
        EXPECT_TRUE(seen.insert(pic.pixels).second) << "same picture as an earlier smiley";
    }
}

TEST_F(WebFolderTest, PlaceholderAndBannersHaveTheirSizes) {
    Picture none = Get("/images/none.gif");
    EXPECT_EQ(none.width, 32);
    EXPECT_EQ(none.height, 32);
    std::set<std::vector<unsigned char>> seen;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        Picture banner = Get("/banners/banner" + std::to_string(n) + ".gif");
        EXPECT_EQ(banner.width, 468);
        EXPECT_EQ(banner.height, 60);
        EXPECT_EQ(banner.transparentIndex, NO_TRANSPARENT_COLOR);
        EXPECT_TRUE(seen.insert(banner.pixels).second);
    }
}

TEST(PictureGenerator, SameBytesOnEveryRun) {
    // The process id keeps the folder unique per test process. The generator writes two separate
    // trees, a and b.
    fs::path base = fs::temp_directory_path() / ("tarnix-pictures-" + std::to_string(::getpid()));
    for (const char* run : {"a", "b"}) {
        std::string command =
            std::string("\"") + TARNIX_MAKE_PICTURES + "\" \"" + (base / run).string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(base / "a")) {
        if (!entry.is_regular_file()) continue;
        fs::path twin = base / "b" / fs::relative(entry.path(), base / "a");
        std::ifstream a(entry.path(), std::ios::binary), b(twin, std::ios::binary);
        std::stringstream sa, sb;
        sa << a.rdbuf();
        sb << b.rdbuf();
        EXPECT_TRUE(sa.str() == sb.str()) << entry.path();
        ++compared;
    }
    // Files in tree a are compared byte for byte with their twins in b. The count proves the walk
    // found all 21.
    EXPECT_EQ(compared, 21);  // 16 smileys, the placeholder, 4 banners
    fs::remove_all(base);
}

}  // namespace
}  // namespace tarnix::server
