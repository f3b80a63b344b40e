// SPDX-License-Identifier: MIT
// What a room window asks of its voice and video: the talk button starts and stops capture
// (only while the voice connection is up), the own restrictions reach voice and video, and
// closing stops both. The window that owns the media (MediaRoom) gets the real one once
// voice and video exist; until then every window has NoRoomMedia, which is always
// connected and records the calls. UI thread only.
#pragma once

#include <string>
#include <vector>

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
    // The own restrictions: no video stops publishing, no voice and not all stop sending
    // and receiving voice (not all also the video column).
    virtual void ApplyRestrictions(bool noVideo, bool noVoice, bool notAll) = 0;
};

class NoRoomMedia final : public RoomMedia {
public:
    void Stop() override { Calls.push_back("Stop"); }
    bool PublishingVideo() const override { return false; }
    bool Connected() const override { return true; }
    void StartCapture() override { Calls.push_back("StartCapture"); }
    void StopCapture() override { Calls.push_back("StopCapture"); }
    void ApplyRestrictions(bool noVideo, bool noVoice, bool notAll) override {
        Calls.push_back(std::string("Restrictions ") + (noVideo ? '1' : '0') +
                        (noVoice ? '1' : '0') + (notAll ? '1' : '0'));
    }

    // In order: "Stop", "StartCapture", "StopCapture", "Restrictions" + the three flags.
    std::vector<std::string> Calls;
};

}  // namespace tarnix
