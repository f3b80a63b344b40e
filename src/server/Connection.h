// SPDX-License-Identifier: MIT
// One client connection as the command handlers see it. The network session implements
// it over a socket; the fuzz harness and tests implement it in memory.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace tarnix::server {

// Frames are shared so a broadcast is wrapped once and the same bytes go to everyone.
using FramePtr = std::shared_ptr<const std::string>;

class Connection {
public:
    virtual ~Connection() = default;
    // Queues one whole frame; frames never interleave. onWritten runs once the frame has
    // been handed to the socket (never when the connection dies first). A frame that is not
    // urgent (presence, keep-alive) may wait a little to share a write with others.
    virtual void Send(FramePtr frame, std::function<void()> onWritten = {}, bool urgent = true) = 0;
    // Writes what is queued, then closes.
    virtual void CloseAfterFlush() = 0;
    // Closes now; queued frames are dropped.
    virtual void Close() = 0;
    // True once closing has begun (either way): nothing more is written.
    virtual bool Closed() const = 0;
    // Bytes queued and not yet handed to the socket.
    virtual std::size_t QueuedBytes() const { return 0; }
    // Peer and local IP address as text.
    virtual std::string RemoteAddress() const = 0;
    virtual std::string LocalAddress() const = 0;
};

}  // namespace tarnix::server
