// SPDX-License-Identifier: MIT
// Reading a session's socket without the read that finds nothing. asio tries to read before
// it waits for readiness, and after a read that emptied the socket that try fails with
// EAGAIN: at a steady message rate, two of the seven system calls the event thread made per
// relayed message, on a machine where a system call is dear. A read that returns less than
// its buffer took everything there was, so a read into a DrainingBuffer tells asio's reactor
// that the socket is drained, and asio waits for the next readiness edge before it reads
// again. Nothing is missed: epoll is edge-triggered, and every arrival after the read raises
// a new edge, which also sets asio trying again at once.
//
// The hook is asio's reactor read operation for this buffer type, whose layout is asio's
// own; it is written for the asio the project builds with (Debian's 1.22.1). With another
// asio a DrainingBuffer is read like any other buffer.
#pragma once

#include <asio/buffer.hpp>
#include <asio/version.hpp>
#include <cstddef>

namespace tarnix::server {

struct DrainingBuffer : asio::mutable_buffer {
    DrainingBuffer(void* data, std::size_t size) : asio::mutable_buffer(data, size) {}
};

}  // namespace tarnix::server

#if ASIO_VERSION == 102201
#include <asio/detail/reactive_socket_recv_op.hpp>

namespace asio::detail {

template <>
class reactive_socket_recv_op_base<tarnix::server::DrainingBuffer> : public reactor_op {
public:
    reactive_socket_recv_op_base(const asio::error_code& success_ec, socket_type socket,
                                 socket_ops::state_type state,
                                 const tarnix::server::DrainingBuffer& buffers,
                                 socket_base::message_flags flags, func_type complete_func)
        : reactor_op(success_ec, &reactive_socket_recv_op_base::do_perform, complete_func),
          socket_(socket),
          state_(state),
          buffers_(buffers),
          flags_(flags) {}

    static status do_perform(reactor_op* base) {
        auto* o = static_cast<reactive_socket_recv_op_base*>(base);
        if (!socket_ops::non_blocking_recv1(
                o->socket_, o->buffers_.data(), o->buffers_.size(), o->flags_,
                (o->state_ & socket_ops::stream_oriented) != 0, o->ec_, o->bytes_transferred_))
            return not_done;
        // An error, the end of the stream, or less than the buffer: nothing more is there now.
        return o->ec_ || o->bytes_transferred_ < o->buffers_.size() ? done_and_exhausted : done;
    }

private:
    socket_type socket_;
    socket_ops::state_type state_;
    tarnix::server::DrainingBuffer buffers_;
    socket_base::message_flags flags_;
};

}  // namespace asio::detail
#endif
