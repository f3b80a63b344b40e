// SPDX-License-Identifier: MIT
// "Mixer setup": opens the desktop's mixer program (pavucontrol). Pressed again while the
// mixer it opened still runs, it closes that one and opens it anew. Only the process this
// object started is ever closed, never another program of the same name. UI thread only.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace tarnix {

class MixerSetup {
public:
    explicit MixerSetup(QString program = QStringLiteral("pavucontrol"), QStringList args = {});
    // Closes the mixer it opened: it belongs to the window that owns this object.
    ~MixerSetup();
    MixerSetup(const MixerSetup&) = delete;
    MixerSetup& operator=(const MixerSetup&) = delete;

    // False when the program cannot be started (not installed).
    bool Run();
    bool Running() const;
    qint64 ProcessId() const;
    // Closes the mixer this object opened, if it still runs.
    void Close();

private:
    QString program_;
    QStringList args_;
    std::unique_ptr<QProcess> process_;
};

}  // namespace tarnix
