// SPDX-License-Identifier: MIT
#include "contacts/ContactWindows.h"

#include "contacts/Add.h"
#include "contacts/Info.h"
#include "contacts/Main.h"
#include "contacts/PhotoEdit.h"
#include "storage/JpegImage.h"

namespace tarnix {

void ContactWindows::ShowContactList(const QString& caption, bool administrator) {
    // TMainForm's constructor stores itself in the global MainForm, so the pointer is set by the
    // next line; the window deletes itself on close and its destructor clears MainForm, so a later
    // call builds a fresh list.
    if (!MainForm) new TMainForm(dm_, hooks_);
    MainForm->SetAdminsPackVisible(administrator);
    MainForm->show();
    MainForm->setWindowTitle(caption);
}

bool ContactWindows::ContactListExists() const { return MainForm != nullptr; }

// False while no contact list exists, so callers need no separate existence check.
bool ContactWindows::TickerRunning() const { return MainForm && MainForm->TickerRunning(); }

void ContactWindows::StartTicker(const QString& line) {
    if (MainForm) MainForm->StartTicker(line);
}

void ContactWindows::FindResult(const QString& nickname, const QString& countryCode,
                                const QString& sex, const QString& age, const QString& status,
                                const QString& room) {
    // Search answers that arrive after the find/add window has closed are dropped.
    if (AddForm) AddForm->FindResult(nickname, countryCode, sex, age, status, room);
}

void ContactWindows::FindNone() {
    if (AddForm) AddForm->FindNone();
}

void ContactWindows::ShowInfo(const InfoDetails& details) {
    // As with the contact list, TInfoForm's constructor sets the global InfoForm, which Fill then
    // uses; one window is reused for every user.
    if (!InfoForm) new TInfoForm(dm_);
    InfoForm->Fill(details);
    InfoForm->show();
    InfoForm->raise();
}

bool ContactWindows::ShowsUser(const QString& nickname) const {
    // Lets an answer be matched to the user the details window shows; false when no window is
    // open.
    return InfoForm && InfoForm->ShownUser() == nickname;
}

void ContactWindows::ShowPhoto(const std::string& jpeg) {
    // The handler checked the header against its own bound already.
    if (InfoForm) InfoForm->ShowPhoto(DecodeJpegImage(jpeg, 1, 4096));
}

}  // namespace tarnix
