// SPDX-License-Identifier: MIT
#include "contacts/SkinSync.h"

#include "client/Data.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

// Without a data module there is nothing to copy, so the skin library keeps whatever it had.
void SyncSkinWithDM() {
    if (!DM) return;
    SkinLibrary& lib = SkinLibrary::Instance();
    lib.SetTheme(DM->CurrentTheme);
    lib.SetFontName(QString::fromStdString(DM->Font.name));
    // Built with a trailing slash and compared as this exact string, so the same path spelled any
    // other way is set again.
    const QString looks = DM->ProgramDir() + QStringLiteral("Data/Looks/");
    if (lib.LooksFolder() != looks) lib.SetLooksFolder(looks);
}

}  // namespace tarnix
