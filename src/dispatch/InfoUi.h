// SPDX-License-Identifier: MIT
// The user details window as the RGetInfo and RGetPhoto handlers see it. Implemented on the
// windows side. UI thread only.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tarnix {

// What RGetInfo shows, already decided by the handler.
struct InfoDetails {
    QString nickname;
    QString countryCode;
    QString gender;  // "Male", "Female" or empty
    QString age;
    QString password;       // the own password for own details; empty otherwise (empty keeps)
    bool editable = false;  // the edit panel: own details, or an administrator's view
    bool nicknameEnabled = false;  // administrators may rename
    bool own = false;              // the own user's details
};

// "M" is "Male", "F" is "Female"; anything else (a server that sends nothing, or a value
// of its own) is the blank item, so saving does not turn it into "Female".
inline QString GenderText(std::string_view sex) {
    if (sex == "M") return QStringLiteral("Male");
    if (sex == "F") return QStringLiteral("Female");
    return {};
}

class InfoUi {
public:
    virtual ~InfoUi() = default;

    // Creates the details window when needed, fills it and shows it.
    virtual void ShowInfo(const InfoDetails& details) = 0;
    // The details window is open and shows nickname.
    virtual bool ShowsUser(const QString& nickname) const = 0;
    // The shown user's photo, JPEG bytes (already checked as a JPEG of sensible size).
    virtual void ShowPhoto(const std::string& jpeg) = 0;
};

}  // namespace tarnix
