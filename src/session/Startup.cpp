// SPDX-License-Identifier: MIT
#include "session/Startup.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "logon/First.h"
#include "session/Res.h"
#include "platform/GlobalHotkey.h"

namespace tarnix {

ClientSession::ClientSession(TDMServices services, std::unique_ptr<GlobalHotkey> hotkeys) {
    dm_ = std::make_unique<TDM>(std::move(services));
    res_ = std::make_unique<TResForm>(std::move(hotkeys));
    QObject::connect(dm_.get(), &TDM::ExitNow, res_.get(), &QWidget::close);
    QObject::connect(res_.get(), &TResForm::Closing, res_.get(), [this] {
        ended_ = true;
        QCoreApplication::exit(0);
    });
    auto* first = new TFirstForm();
    first->show();
}

ClientSession::~ClientSession() {
    // Every window still open (they free themselves when closed) goes before the main
    // form and the data module.
    // Deleting one window can delete another of the list (a window that owns its helper
    // windows), and the list's order varies from run to run: guard every entry.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        if (w && w != res_.get() && !w->parent() && w->testAttribute(Qt::WA_DeleteOnClose))
            delete w.data();
    res_.reset();
    dm_.reset();
}

int RunTarnixChat(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TarnixChat"));
    // The hidden main form decides when the program ends, not the last visible window.
    QApplication::setQuitOnLastWindowClosed(false);
    ClientSession session;
    return app.exec();
}

}  // namespace tarnix
