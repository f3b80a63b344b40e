// SPDX-License-Identifier: MIT
// The country lists of the registration, search and details windows: the names of TDM's
// country table shown, their codes kept as the items' data.
#pragma once

#include <QString>

class QComboBox;

namespace tarnix {

class TDM;

// Refills box from the country table, keeping the chosen code when it is still listed;
// withBlank puts an empty first item (no country), chosen when nothing else is. Does nothing
// while the table is empty.
void FillCountryBox(QComboBox& box, TDM& dm, bool withBlank);

// The name of a country code, or empty when the table does not know it.
QString CountryName(TDM& dm, const QString& code);

}  // namespace tarnix
