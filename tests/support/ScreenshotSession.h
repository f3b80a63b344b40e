// SPDX-License-Identifier: MIT
// What the documentation screenshot programs share: a whole client session in its own
// temporary program folder (server address, English texts, the looks, country table and
// smileys of the build) on the in-memory connection, and the window grab they save.
#pragma once

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>

#include "protocol/commands/Commands.h"
#include "support/MemoryConnection.h"
#include "support/MemoryMediaConnection.h"
#include "support/RecordingSoundPlayer.h"
#include "support/ScriptedAudio.h"
#include "support/ScriptedDialogs.h"

class QWidget;

namespace tarnix {
class ClientSession;
class TChatForm;
class TDM;
}  // namespace tarnix

namespace tarnix::test {

class ScreenshotSession {
public:
    ScreenshotSession();
    ~ScreenshotSession();
    ScreenshotSession(const ScreenshotSession&) = delete;
    ScreenshotSession& operator=(const ScreenshotSession&) = delete;

    // The program folder, ending in '/'.
    QString Root() const { return root_; }
    TDM& Dm();
    ClientSession& Session() { return *session_; }
    // Delivers command text as the server would send it.
    void Say(const std::string& text);

    // Room windows made from now on get an in-memory video relay (the last one in video).
    void UseVideoTwin();
    // Connects, logs on with logon (SampleLogonReply and the program's changes) and enters
    // the Lobby (group Talk) as the server answers; the room window, or nullptr (and a
    // message) when it did not open.
    TChatForm* EnterLobby(const cmd::RLogin& logon);

    MemoryConnection conn;
    // The room windows' sound devices and voice connections (the relay the program plays).
    ScriptedAudioDevices audio;
    MemoryMediaConnection* voice = nullptr;  // the last one a room window made
    MemoryMediaConnection* video = nullptr;  // the same, after UseVideoTwin

private:
    bool videoTwin_ = false;
    QTemporaryDir dir_;
    QString root_;
    ScriptedDialogs dialogs_;
    RecordingSoundPlayer sound_;
    std::unique_ptr<ClientSession> session_;
};

// The start of every screenshot program, once its QApplication exists: windows may close
// without ending it, and its one argument is the output folder (made if missing). Nothing,
// after printing the usage, when the argument is missing.
std::optional<QString> StartScreenshots(int argc, char** argv);

void WriteFile(const QString& path, const QByteArray& bytes);
// The window as the screen shows it, corners outside its outline transparent; events are
// processed for settleMs first (pictures that arrive through a queue need a few ticks).
QImage Shot(QWidget* w, int settleMs = 0);
// Writes img as PNG and prints the path; false (and a message) when it cannot.
bool Save(const QImage& img, const QString& path);

}  // namespace tarnix::test
