// SPDX-License-Identifier: MIT
// Demo advertising banners (468 x 60) and the placeholder picture of the web folder.
#pragma once

#include "Canvas.h"

namespace tarnix::pictures {

constexpr int kBannerCount = 4;
constexpr int kBannerWidth = 468;
constexpr int kBannerHeight = 60;
constexpr int kPlaceholderSize = 32;

// Banner n (1..kBannerCount).
Canvas DrawBanner(int n);

// The picture a message view shows where a picture cannot be loaded or is still loading.
Canvas DrawPlaceholder();

}  // namespace tarnix::pictures
