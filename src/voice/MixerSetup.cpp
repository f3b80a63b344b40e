// SPDX-License-Identifier: MIT
#include "voice/MixerSetup.h"

namespace tarnix {

MixerSetup::MixerSetup(QString program, QStringList args)
    : program_(std::move(program)), args_(std::move(args)) {}

MixerSetup::~MixerSetup() { Close(); }

// Nothing happens if no mixer was started or it has already exited; otherwise the caller may block
// for up to three seconds.
void MixerSetup::Close() {
    if (!process_ || process_->state() == QProcess::NotRunning) return;
    process_->terminate();
    if (!process_->waitForFinished(2000)) {
        process_->kill();
        process_->waitForFinished(1000);
    }
}

bool MixerSetup::Run() {
    // A mixer this object started is closed first, so each Run leaves at most one.
    Close();
    process_ = std::make_unique<QProcess>();
    process_->setProgram(program_);
    process_->setArguments(args_);
    process_->start();
    // Waits up to five seconds; false when the program did not start.
    return process_->waitForStarted(5000);
}

bool MixerSetup::Running() const { return process_ && process_->state() == QProcess::Running; }

qint64 MixerSetup::ProcessId() const { return process_ ? process_->processId() : 0; }

}  // namespace tarnix
