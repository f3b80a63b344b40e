// SPDX-License-Identifier: MIT
// JPEG to and from QImage through the TurboJPEG helpers of storage/Jpeg: the photo, the
// favorites thumbnail and the video pictures use these, never Qt's own JPEG plug-in, so a
// picture is decoded one way everywhere and its header checked before anything is allocated.
#pragma once

#include <QImage>
#include <string>
#include <string_view>

namespace tarnix {

// A JPEG decoded at 1/denominator (1, 2, 4 or 8) straight into an image; null when the bytes
// are not a JPEG or its header promises more than maxSide pixels in either direction.
QImage DecodeJpegImage(std::string_view jpeg, int denominator, int maxSide);

// The image as a baseline JPEG; empty for a null image or on failure.
std::string EncodeJpegImage(const QImage& image, int quality = 90);

}  // namespace tarnix
