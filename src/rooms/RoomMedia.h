// SPDX-License-Identifier: MIT
// What a room window asks of its voice and video when it closes: stop them, and whether
// own video was being published. The window that owns the media (MediaRoom) gets the real
// one once voice and video exist; until then every window has NoRoomMedia. UI thread only.
#pragma once

namespace tarnix {

class RoomMedia {
public:
    virtual ~RoomMedia() = default;
    virtual void Stop() = 0;
    virtual bool PublishingVideo() const = 0;
};

class NoRoomMedia final : public RoomMedia {
public:
    void Stop() override {}
    bool PublishingVideo() const override { return false; }
};

}  // namespace tarnix
