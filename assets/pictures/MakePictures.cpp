// SPDX-License-Identifier: MIT
// Writes the pictures of the web folder: smileys, the placeholder and the demo banners.
// Usage: tarnix_make_pictures WWW_DIR
#include <filesystem>
#include <iostream>
#include <string>

#include "Banners.h"
#include "GifFile.h"
#include "Smileys.h"

namespace {

using namespace tarnix::pictures;

bool Save(const std::filesystem::path& path, const Canvas& canvas, const GifOptions& options) {
    // The canvas is resolved to output pixels here, and any error text from WriteGif is printed
    // with the tool's prefix.
    std::string error =
        WriteGif(path.string(), canvas.Width(), canvas.Height(), canvas.Resolve(), options);
    if (!error.empty()) {
        std::cerr << "tarnix_make_pictures: " << error << "\n";
        return false;
    }
    // The web folder is meant to be read by the server's user too, whatever the umask.
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overload sets the file to rw-r--r-- without throwing. A failure to change
    // permissions is ignored, and the picture still counts as saved.
    fs::permissions(path,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::others_read,
                    ec);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tarnix_make_pictures WWW_DIR\n";
        return 2;
    }
    const std::filesystem::path www = argv[1];
    std::error_code ec;
    // Folders that already exist are fine, but any error stops the run before anything is drawn.
    for (const char* sub : {"smiles", "images", "banners"}) {
        std::filesystem::create_directories(www / sub, ec);
        if (ec) {
            std::cerr << "tarnix_make_pictures: cannot create " << (www / sub).string() << ": "
                      << ec.message() << "\n";
            return 1;
        }
    }
    // Smileys and the placeholder use transparency. Banners use the default options, so they are
    // opaque over a white matte.
    GifOptions icon;
    icon.transparent = true;
    bool ok = true;
    for (int n = 1; n <= kSmileyCount; ++n) {
        // Save comes before "&& ok", so every picture is still attempted after an earlier failure;
        // writing "ok && Save" would skip the rest.
        ok = Save(www / "smiles" / ("Smile" + std::to_string(n) + ".gif"), DrawSmiley(n), icon) &&
             ok;
    }
    ok = Save(www / "images" / "none.gif", DrawPlaceholder(), icon) && ok;
    for (int n = 1; n <= kBannerCount; ++n) {
        ok = Save(www / "banners" / ("banner" + std::to_string(n) + ".gif"), DrawBanner(n),
                  GifOptions{}) &&
             ok;
    }
    // The exit status is 1 if any picture failed.
    return ok ? 0 : 1;
}
