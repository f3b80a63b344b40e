// SPDX-License-Identifier: MIT
// X11 sessions: a passive key grab on the root window through xcb, answered by a native
// event filter. Other sessions (Wayland, offscreen) report that nothing can be registered.
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <cstdlib>

#include "platform/GlobalHotkey.h"

namespace tarnix {
namespace {

// Windows virtual-key codes (the ones hotkey.dat and the setup window use) to X keysyms.
xcb_keysym_t KeysymOf(int vk) {
    // Letter virtual-key codes are upper-case ASCII while X letter keysyms are lower-case ASCII,
    // so 'A' (65) becomes 'a' (0x61); digit keys keep their value. Any code not listed gives 0,
    // which KeycodeOf turns into a failed registration.
    if (vk >= 'A' && vk <= 'Z') return 'a' + (vk - 'A');
    if (vk >= '0' && vk <= '9') return vk;
    // Example: VK 100, the keypad 4, gives 0xffb0 + 4 = 0xffb4.
    if (vk >= 96 && vk <= 105) return 0xffb0 + (vk - 96);    // keypad digits
    // Example: VK 112 gives 0xffbe (F1), VK 123 gives 0xffc9 (F12).
    if (vk >= 112 && vk <= 123) return 0xffbe + (vk - 112);  // F1..F12
    switch (vk) {
        case 8:
            return 0xff08;  // BackSpace
        case 9:
            return 0xff09;  // Tab
        case 13:
            return 0xff0d;  // Return
        case 19:
            return 0xff13;  // Pause
        case 27:
            return 0xff1b;  // Escape
        case 32:
            return 0x20;  // space
        case 33:
            return 0xff55;  // Prior
        case 34:
            return 0xff56;  // Next
        case 35:
            return 0xff57;  // End
        case 36:
            return 0xff50;  // Home
        case 37:
            return 0xff51;  // Left
        case 38:
            return 0xff52;  // Up
        case 39:
            return 0xff53;  // Right
        case 40:
            return 0xff54;  // Down
        case 45:
            return 0xff63;  // Insert
        case 46:
            return 0xffff;  // Delete
        case 106:
            return 0xffaa;  // KP_Multiply
        case 107:
            return 0xffab;  // KP_Add
        case 109:
            return 0xffad;  // KP_Subtract
        case 110:
            return 0xffae;  // KP_Decimal
        case 111:
            return 0xffaf;  // KP_Divide
        default:
            return 0;
    }
}

// Returned when the session is not xcb or has no connection, so callers still get an object whose
// registrations all fail.
class NoGlobalHotkey final : public GlobalHotkey {
public:
    using GlobalHotkey::GlobalHotkey;
    bool Register(int, int, int) override { return false; }
    void Unregister(int) override {}
};

// Also a native event filter: it sees each xcb event before Qt handles it and consumes the key
// presses that match a grab.
class X11GlobalHotkey final : public GlobalHotkey, public QAbstractNativeEventFilter {
public:
    X11GlobalHotkey(xcb_connection_t* connection, QObject* parent)
        : GlobalHotkey(parent), conn_(connection) {
        // Only the first screen's root window is used; grabs on it catch the key wherever focus is
        // on that screen.
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        qApp->installNativeEventFilter(this);
    }
    // The filter is removed before the grabs are released. keys() is copied first because
    // Unregister erases entries from grabs_.
    ~X11GlobalHotkey() override {
        qApp->removeNativeEventFilter(this);
        const auto ids = grabs_.keys();
        for (int id : ids) Unregister(id);
    }

    bool Register(int id, int virtualKey, int modifiers) override {
        // Registering an id again replaces its earlier grab instead of leaving both active.
        Unregister(id);
        const xcb_keycode_t code = KeycodeOf(KeysymOf(virtualKey));
        if (code == 0) return false;
        uint16_t mods = 0;
        if (modifiers & Control) mods |= XCB_MOD_MASK_CONTROL;
        if (modifiers & Alt) mods |= XCB_MOD_MASK_1;
        if (modifiers & Shift) mods |= XCB_MOD_MASK_SHIFT;
        // Caps Lock and Num Lock must not defeat the hotkey: grab all four combinations.
        for (uint16_t extra : kLockMasks) {
            // The checked request plus xcb_request_check waits for the server's answer, so a key
            // another client already holds is reported here as an error.
            xcb_void_cookie_t c = xcb_grab_key_checked(conn_, 1, root_, mods | extra, code,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* err = xcb_request_check(conn_, c)) {
                std::free(err);
                // On error all four lock variants are released, including those that succeeded
                // earlier in this loop, so no partial grab stays behind.
                for (uint16_t undo : kLockMasks) xcb_ungrab_key(conn_, code, root_, mods | undo);
                xcb_flush(conn_);
                return false;
            }
        }
        xcb_flush(conn_);
        // The stored mods carry no lock bits; nativeEventFilter masks lock bits out of each press
        // before it compares.
        grabs_.insert(id, Grab{code, mods});
        return true;
    }

    void Unregister(int id) override {
        auto it = grabs_.find(id);
        if (it == grabs_.end()) return;
        for (uint16_t extra : kLockMasks) xcb_ungrab_key(conn_, it->code, root_, it->mods | extra);
        xcb_flush(conn_);
        grabs_.erase(it);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* ev = static_cast<xcb_generic_event_t*>(message);
        // The top bit of response_type marks events sent with SendEvent; masking it lets such key
        // presses match too.
        if ((ev->response_type & ~0x80) != XCB_KEY_PRESS) return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(ev);
        // Only Control, Alt and Shift are kept, so a press made with Caps Lock or Num Lock on
        // still equals the stored mods.
        const uint16_t relevant =
            key->state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT);
        for (auto it = grabs_.cbegin(); it != grabs_.cend(); ++it) {
            if (it->code == key->detail && it->mods == relevant) {
                emit Pressed(it.key());
                // Returning true consumes the event, so Qt does not also deliver it as an ordinary
                // key press.
                return true;
            }
        }
        return false;
    }

private:
    struct Grab {
        xcb_keycode_t code;
        uint16_t mods;
    };
    // The lock combinations grabbed with every hotkey: none, Caps Lock, Mod2 (Num Lock) and both
    // together.
    static constexpr uint16_t kLockMasks[4] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                               XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

    // Asks the server for the whole keyboard mapping on each call and returns the first keycode
    // that lists sym at any shift level. Index k stands for keycode first + k. The result is 0
    // when no key produces sym or the request fails.
    xcb_keycode_t KeycodeOf(xcb_keysym_t sym) {
        if (sym == 0) return 0;
        const xcb_setup_t* setup = xcb_get_setup(conn_);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            conn_, xcb_get_keyboard_mapping(conn_, first, count), nullptr);
        if (!reply) return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int per = reply->keysyms_per_keycode;
        xcb_keycode_t found = 0;
        // The outer condition ends the search once found is set; the inner break only leaves the
        // shift-level loop.
        for (int k = 0; k < count && !found; ++k)
            for (int j = 0; j < per; ++j)
                if (syms[k * per + j] == sym) {
                    found = static_cast<xcb_keycode_t>(first + k);
                    break;
                }
        std::free(reply);
        return found;
    }

    xcb_connection_t* conn_;
    xcb_window_t root_;
    QHash<int, Grab> grabs_;
};

}  // namespace

// Real grabs need the xcb platform and a live connection; Wayland and offscreen sessions fall back
// to NoGlobalHotkey.
std::unique_ptr<GlobalHotkey> CreateGlobalHotkey(QObject* parent) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
            if (xcb_connection_t* conn = x11->connection())
                return std::make_unique<X11GlobalHotkey>(conn, parent);
        }
    }
    return std::make_unique<NoGlobalHotkey>(parent);
}

}  // namespace tarnix
