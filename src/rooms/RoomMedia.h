// SPDX-License-Identifier: MIT
// What a room window asks of its voice and video: the talk button starts and stops capture
// (only while the voice connection is up), the own restrictions reach voice and video, and
// closing stops both. The window that owns the media (MediaRoom) has the real one
// (ChatVoice.cpp); every other window has NoRoomMedia: never connected, nothing to stop.
// UI thread only.
#pragma once

namespace tarnix {

class RoomMedia {
public:
    virtual ~RoomMedia() = default;
    virtual void Stop() = 0;
    virtual bool PublishingVideo() const = 0;
    // The voice connection is up: only then does the talk button act.
    virtual bool Connected() const = 0;
    virtual void StartCapture() = 0;
    virtual void StopCapture() = 0;
    // The own restrictions: no video stops publishing, no voice stops sending voice, not all
    // also stops receiving it and hides the video column.
    virtual void ApplyRestrictions(bool noVideo, bool noVoice, bool notAll) = 0;
};

class NoRoomMedia final : public RoomMedia {
public:
    void Stop() override {}
    bool PublishingVideo() const override { return false; }
    bool Connected() const override { return false; }
    void StartCapture() override {}
    void StopCapture() override {}
    void ApplyRestrictions(bool, bool, bool) override {}
};

}  // namespace tarnix
