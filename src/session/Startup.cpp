// SPDX-License-Identifier: MIT
#include "session/Startup.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "logon/First.h"
#include "platform/EffectSoundPlayer.h"
#include "platform/GlobalHotkey.h"
#include "platform/QtDialogs.h"
#include "rooms/Chat.h"
#include "session/Features.h"
#include "session/Res.h"
#include "session/TrayIcon.h"
#include "theme/SkinLibrary.h"
#include "theme/ThemedWindow.h"
#include "voice/Echo.h"
#include "voice/QtAudioDevices.h"

namespace tarnix {

// Only missing services are filled. A new QtDialogs or CreateSoundPlayer() result is handed back
// through the out-parameters so ClientSession owns it, while TDM gets only the raw pointer.
// ownDialogs_ and ownSound_ are declared before core_, so they are destroyed after it.
TDMServices ClientSession::WithDefaults(TDMServices services, std::unique_ptr<Dialogs>& dialogs,
                                        std::unique_ptr<SoundPlayer>& sound) {
    if (!services.dialogs) {
        dialogs = std::make_unique<QtDialogs>();
        services.dialogs = dialogs.get();
    }
    if (!services.sound) {
        sound = CreateSoundPlayer();
        services.sound = sound.get();
    }
    return services;
}

ClientSession::ClientSession(TDMServices services, std::unique_ptr<GlobalHotkey> hotkeys,
                             bool trayIcon) {
    core_ = std::make_unique<Session>(WithDefaults(std::move(services), ownDialogs_, ownSound_));
    TDM& dm = core_->Dm();
    contactWindows_ = std::make_unique<ContactWindows>(dm, hooks_);
    messageWindows_ = std::make_unique<MessageWindows>(dm);
    roomWindows_ = std::make_unique<RoomWindows>(dm, core_->Joins());
    // The order follows ClientUi's fields: contactWindows_ serves contacts, find and info, and
    // roomWindows_ serves rooms and banners.
    core_->SetUi({&logonWindows_, contactWindows_.get(), contactWindows_.get(),
                  messageWindows_.get(), roomWindows_.get(), roomWindows_.get(), &floorWindows_,
                  &adminWindows_, contactWindows_.get(), &historyWindows_, &videoWindows_});
    // Features are installed after the adapters, so the handlers they register reach real windows
    // from their first frame.
    InstallFeatures(dm, core_->Handlers(), hooks_, *roomWindows_);

    SkinLibrary& skins = SkinLibrary::Instance();
    skins.SetLooksFolder(dm.DataPath(QStringLiteral("Data/Looks/")));
    skins.SetFontName(QString::fromStdString(dm.Settings.Font.name));
    skins.UseTheme(&dm.Settings.CurrentTheme);
    QObject::connect(&dm, &TDM::ThemeChanged, &dm, [&dm] {
        ApplyThemeToOpenWindows(QString::fromStdString(dm.Settings.Font.name));
    });

    tray_ = std::make_unique<TrayIcon>(dm, trayIcon);
    res_ = std::make_unique<TResForm>(dm, std::move(hotkeys));
    QObject::connect(&dm, &TDM::ExitNow, res_.get(), &QWidget::close);
    QObject::connect(res_.get(), &TResForm::MicHotkeyPressed, res_.get(), [&dm] {
        // Does nothing when no chat form is current.
        if (TChatForm* room = CurrentChatForm(dm)) room->MicHotkey();
    });
    QObject::connect(res_.get(), &TResForm::Closing, res_.get(), [this] {
        // ended_ is set before the quit request, so Ended() reports true as soon as the main form
        // closes.
        ended_ = true;
        QCoreApplication::exit(0);
    });
    auto* first = new TFirstForm(dm);
    first->show();
    CreateVoiceWindows();
}

void ClientSession::CreateVoiceWindows() {
    audio_ = std::make_unique<QtAudioDevices>();
    echo_ = std::make_unique<EchoWindows>(Dm(), *audio_);
    echo_->Create();  // hidden; writes the default presets when Data/Reverb.ini is missing
    RoomVoice() = {
        .devices = audio_.get(), .newConnection = {}, .showEchoSetup = [this] { echo_->Show(); }};
}

ClientSession::~ClientSession() {
    // Every window still open (they free themselves when closed) goes before the main
    // form and the data module.
    // Deleting one window can delete another of the list (a window that owns its helper
    // windows), and the list's order varies from run to run: guard every entry.
    QList<QPointer<QWidget>> windows;
    // Top-level widgets are copied into QPointers first; a QPointer becomes null when its widget
    // is deleted through another one. Only parentless delete-on-close windows other than the main
    // form are deleted here.
    for (QWidget* w : QApplication::topLevelWidgets()) windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        if (w && w != res_.get() && !w->parent() && w->testAttribute(Qt::WA_DeleteOnClose))
            delete w.data();
    // RoomVoice holds audio_.get() and a lambda capturing this, so it is emptied before echo_ goes
    // and before audio_ is destroyed with the members.
    RoomVoice() = {};
    echo_.reset();
    res_.reset();
    tray_.reset();
    // The skin library was given a pointer into dm.Settings, so that pointer is detached before
    // core_ destroys TDM.
    SkinLibrary::Instance().UseTheme(nullptr);
    SetRoomBanHook({});
    core_.reset();
}

int RunTarnixChat(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TarnixChat"));
    // The hidden main form decides when the program ends, not the last visible window.
    QApplication::setQuitOnLastWindowClosed(false);
    // Declared after app, so it is destroyed first and its windows are deleted while QApplication
    // still exists.
    ClientSession session;
    return app.exec();
}

}  // namespace tarnix
