// SPDX-License-Identifier: MIT
#include "storage/Jpeg.h"

#include <turbojpeg.h>

#include <limits>

namespace tarnix {

namespace {

// Owns one TurboJPEG handle for a single call; get() is null when initialisation failed, and every
// caller checks it.
class Handle {
public:
    explicit Handle(bool compress) : h_(compress ? tjInitCompress() : tjInitDecompress()) {}
    ~Handle() {
        if (h_) tjDestroy(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    tjhandle get() const { return h_; }

private:
    tjhandle h_;
};

int ValidDenominator(int denominator) {
    // For example, 3 or 0 counts as 1.
    return denominator == 2 || denominator == 4 || denominator == 8 ? denominator : 1;
}

bool FitsDecoder(std::string_view jpeg) {
    // TurboJPEG takes the size as unsigned long, so larger inputs, and empty ones, are refused
    // before the cast.
    return !jpeg.empty() && jpeg.size() <= std::numeric_limits<unsigned long>::max();
}

auto Source(std::string_view jpeg) { return reinterpret_cast<const unsigned char*>(jpeg.data()); }

}  // namespace

std::optional<PictureSize> JpegHeaderSize(std::string_view jpeg) {
    if (!FitsDecoder(jpeg)) return std::nullopt;
    Handle h(false);
    if (!h.get()) return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(h.get(), Source(jpeg), static_cast<unsigned long>(jpeg.size()), &width,
                            &height, &subsampling, &colorspace) != 0)
        return std::nullopt;
    // A header with a zero size is treated as no picture.
    if (width <= 0 || height <= 0) return std::nullopt;
    return PictureSize{width, height};
}

PictureSize ScaledJpegSize(PictureSize full, int denominator) {
    const int d = ValidDenominator(denominator);
    // The size is rounded up: 1001 x 601 at 4 gives (1001 + 3) / 4 = 251 by (601 + 3) / 4 = 151.
    return {(full.width + d - 1) / d, (full.height + d - 1) / d};
}

bool DecodeJpegInto(std::string_view jpeg, int denominator, std::uint8_t* out, int width,
                    int height, int pitch) {
    // Rows are pitch bytes apart, so a pitch shorter than width * 4 pixels would make rows
    // overlap.
    if (!FitsDecoder(jpeg) || !out || width <= 0 || height <= 0 || pitch < width * 4) return false;
    Handle h(false);
    if (!h.get()) return false;
    // Warnings (a truncated scan, say) still give a picture: the part that was there.
    const int rc = tjDecompress2(h.get(), Source(jpeg), static_cast<unsigned long>(jpeg.size()),
                                 out, width, pitch, height, TJPF_BGRA, 0);
    return rc == 0 || tjGetErrorCode(h.get()) == TJERR_WARNING;
}

std::optional<DecodedPicture> DecodeJpegScaled(std::string_view jpeg, int denominator,
                                               int maxSide) {
    const std::optional<PictureSize> full = JpegHeaderSize(jpeg);
    // maxSide is checked from the header alone, before the pixel buffer is allocated.
    if (!full || full->width > maxSide || full->height > maxSide) return std::nullopt;
    const PictureSize scaled = ScaledJpegSize(*full, denominator);
    DecodedPicture picture;
    picture.width = scaled.width;
    picture.height = scaled.height;
    // Rows are packed tightly, so the pitch passed below is scaled.width * 4.
    picture.pixels.resize(static_cast<std::size_t>(scaled.width) * scaled.height * 4);
    if (!DecodeJpegInto(jpeg, denominator, picture.pixels.data(), scaled.width, scaled.height,
                        scaled.width * 4))
        return std::nullopt;
    return picture;
}

std::string EncodeJpeg(const std::uint8_t* pixels, int width, int height, int pitch, int quality) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4) return {};
    Handle h(true);
    if (!h.get()) return {};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // TJPF_BGRX ignores the fourth byte of each pixel; TJSAMP_420 stores colour at half resolution
    // in both directions.
    if (tjCompress2(h.get(), pixels, width, pitch, height, TJPF_BGRX, &buffer, &size, TJSAMP_420,
                    quality, 0) != 0) {
        // TurboJPEG allocates the buffer itself, so it is released with tjFree on both the failure
        // and the success path.
        tjFree(buffer);
        return {};
    }
    std::string out(reinterpret_cast<const char*>(buffer), size);
    tjFree(buffer);
    return out;
}

}  // namespace tarnix
