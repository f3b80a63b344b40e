// SPDX-License-Identifier: MIT
#include "contacts/CountryBox.h"

#include <QComboBox>

#include "client/Data.h"

namespace tarnix {

void FillCountryBox(QComboBox& box, TDM& dm, bool withBlank) {
    MemTable& countries = dm.Tables.CountryTable;
    // An empty table leaves the box's current items and choice untouched rather than clearing
    // them.
    if (countries.Empty()) return;
    // The chosen code is read before clear() and looked up again afterwards: a code still in the
    // table is reselected, and a vanished one falls back to the blank item or to no choice (-1).
    const QVariant chosen = box.currentData();
    box.clear();
    if (withBlank) box.addItem(QString());
    for (int r = 0; r < static_cast<int>(countries.RecordCount()); ++r)
        box.addItem(dm.ToDisplay(countries.GetAt(r, "Name")),
                    dm.ToDisplay(countries.GetAt(r, "N")));
    const int kept = chosen.isValid() ? box.findData(chosen) : -1;
    box.setCurrentIndex(kept >= 0 ? kept : (withBlank ? 0 : -1));
}

QString CountryName(TDM& dm, const QString& code) {
    MemTable& countries = dm.Tables.CountryTable;
    // Find gives a negative row for an unknown code, which yields the empty name.
    const int row = countries.Find("N", dm.FromDisplay(code));
    return row >= 0 ? dm.ToDisplay(countries.GetAt(row, "Name")) : QString();
}

}  // namespace tarnix
