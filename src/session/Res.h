// SPDX-License-Identifier: MIT
// TResForm: the hidden main form. Holds the shared pictures other windows copy (connection
// states, list marks) and receives the system-wide microphone hotkey. Closing it ends the
// program. UI thread only.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QWidget>
#include <memory>

#include "platform/GlobalHotkey.h"

namespace tarnix {

class TDM;

class TResForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int MicHotkeyId = 2;
    static constexpr int FavoritesHotkeyId = 1;

    // Loads on.ico / off.ico when present and registers the microphone hotkey of
    // Data/hotkey.dat. hotkeys may be given by tests; null takes the platform's.
    explicit TResForm(TDM& dm, std::unique_ptr<GlobalHotkey> hotkeys = nullptr);
    ~TResForm() override;

    // Connection-state pictures (tray and window icons).
    static QIcon OnIcon();
    static QIcon ConIcon();
    static QIcon OffIcon();
    // Member-list and button marks by name ("OnLineImg", "MicImg", ...); a built-in
    // picture for every name the windows use.
    static QPixmap Picture(const QString& name);

    GlobalHotkey& Hotkeys() { return *hotkeys_; }
    // The hotkey registered from Data/hotkey.dat: key code and modifiers, 0 when none.
    int HotkeyCode() const { return hotkeyCode_; }
    int HotkeyModifiers() const { return hotkeyModifiers_; }

signals:
    // The main form is closing: the program ends.
    void Closing();
    // The microphone hotkey was pressed while a room window is open.
    void MicHotkeyPressed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onHotkey(int id);

    TDM& dm_;
    std::unique_ptr<GlobalHotkey> hotkeys_;
    int hotkeyCode_ = 0;
    int hotkeyModifiers_ = 0;
};

// The global reference; set while the form exists.
extern TResForm* ResForm;

}  // namespace tarnix
