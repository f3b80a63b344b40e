// SPDX-License-Identifier: MIT
#include "storage/JpegImage.h"

#include <optional>

#include "storage/Jpeg.h"

namespace tarnix {

QImage DecodeJpegImage(std::string_view jpeg, int denominator, int maxSide) {
    const std::optional<PictureSize> full = JpegHeaderSize(jpeg);
    if (!full || full->width > maxSide || full->height > maxSide) return {};
    const PictureSize size = ScaledJpegSize(*full, denominator);
    // A null image means the allocation failed, so that is checked before decoding.
    QImage image(size.width, size.height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    // QImage rows may be padded, so bytesPerLine is used as the pitch rather than width * 4.
    if (!DecodeJpegInto(jpeg, denominator, image.bits(), size.width, size.height,
                        static_cast<int>(image.bytesPerLine())))
        return {};
    return image;
}

std::string EncodeJpegImage(const QImage& image, int quality) {
    if (image.isNull()) return {};
    // Format_RGB32 stores each pixel as B, G, R, X bytes, which is the layout EncodeJpeg expects.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    return EncodeJpeg(rgb.constBits(), rgb.width(), rgb.height(),
                      static_cast<int>(rgb.bytesPerLine()), quality);
}

}  // namespace tarnix
