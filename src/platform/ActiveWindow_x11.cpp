// SPDX-License-Identifier: MIT
// X11 sessions: the window of _NET_ACTIVE_WINDOW on the root window. Grabbing that window
// (not its window-manager parent) gives its client area, which is what the frame arithmetic
// of other platforms cuts a whole window down to. Other sessions: the whole screen.
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <string_view>

#include "platform/ActiveWindow.h"

namespace tarnix {
namespace {

xcb_atom_t Atom(xcb_connection_t* conn, std::string_view name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 1, static_cast<uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The bytes of a window property, at most 64 KiB; empty when it is missing.
QByteArray Property(xcb_connection_t* conn, xcb_window_t window, xcb_atom_t property,
                    xcb_atom_t type) {
    if (property == XCB_ATOM_NONE) return {};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, window, property, type, 0, 16384), nullptr);
    QByteArray bytes;
    if (reply && reply->type != XCB_ATOM_NONE)
        bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return bytes;
}

}  // namespace

WindowShot CaptureActiveWindow() {
    WindowShot shot;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return shot;
    xcb_window_t active = 0;
    xcb_connection_t* conn = nullptr;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
            conn = x11->connection();
    if (conn) {
        if (const xcb_setup_t* setup = xcb_get_setup(conn)) {
            const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
            const QByteArray id =
                Property(conn, root, Atom(conn, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
            if (id.size() >= 4) active = *reinterpret_cast<const xcb_window_t*>(id.constData());
        }
    }
    if (active == 0) {
        shot.image = screen->grabWindow(0).toImage();
        return shot;
    }
    shot.image = screen->grabWindow(active).toImage();
    QByteArray title =
        Property(conn, active, Atom(conn, "_NET_WM_NAME"), Atom(conn, "UTF8_STRING"));
    shot.title = QString::fromUtf8(title);
    if (title.isEmpty())
        shot.title =
            QString::fromLocal8Bit(Property(conn, active, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
    if (shot.image.isNull()) shot.image = screen->grabWindow(0).toImage();
    return shot;
}

}  // namespace tarnix
