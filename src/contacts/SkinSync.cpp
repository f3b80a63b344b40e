// SPDX-License-Identifier: MIT
#include "contacts/SkinSync.h"

#include <QCoreApplication>
#include <QPointer>

#include "core/Data.h"
#include "theme/SkinLibrary.h"
#include "theme/ThemedWindow.h"

namespace tarnix {

void SyncSkinWithDM() {
    static QPointer<TDM> connectedTo;
    if (!DM) return;
    SkinLibrary& lib = SkinLibrary::Instance();
    lib.SetTheme(DM->CurrentTheme);
    lib.SetFontName(QString::fromStdString(DM->Font.name));
    const QString looks = DM->ProgramDir() + QStringLiteral("Data/Looks/");
    if (lib.LooksFolder() != looks) lib.SetLooksFolder(looks);
    if (connectedTo == DM) return;
    connectedTo = DM;
    QObject::connect(DM, &TDM::ThemeChanged, DM, [] {
        if (DM) ApplyThemeToOpenWindows(DM->CurrentTheme, QString::fromStdString(DM->Font.name));
    });
}

}  // namespace tarnix
