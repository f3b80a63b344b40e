// SPDX-License-Identifier: MIT
// Changes to views held back over the commands of one frame body and announced once at its
// end (the contact tree, the room windows' member lists). A modal box runs a nested event
// loop in which views paint and further reads arrive, so TDM's boxes close every open batch
// for their time and open it again afterwards. UI thread only.
#pragma once

namespace tarnix {

class ViewBatch {
public:
    virtual ~ViewBatch() = default;
    // Announces and closes the open batch; returns its depth (0: none was open).
    virtual int SuspendBatch() = 0;
    // Opens the batch again with the depth SuspendBatch returned.
    virtual void ResumeBatch(int depth) = 0;
};

}  // namespace tarnix
