// SPDX-License-Identifier: MIT
// System-wide hotkeys: an X11 key grab where the session is X11; elsewhere registration
// reports failure. One file per platform; CMake picks it. UI thread only.
#pragma once

#include <QObject>
#include <memory>

namespace tarnix {

class GlobalHotkey : public QObject {
    Q_OBJECT

public:
    enum Modifier { NoModifier = 0, Control = 1, Alt = 2, Shift = 4 };

    using QObject::QObject;
    ~GlobalHotkey() override = default;

    // Registers id for a Windows virtual-key code with modifiers; false when the
    // platform cannot grab keys or the key is taken.
    virtual bool Register(int id, int virtualKey, int modifiers) = 0;
    virtual void Unregister(int id) = 0;

signals:
    void Pressed(int id);
};

// The platform's hotkey service.
std::unique_ptr<GlobalHotkey> CreateGlobalHotkey(QObject* parent = nullptr);

}  // namespace tarnix
