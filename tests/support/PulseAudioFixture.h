// SPDX-License-Identifier: MIT
// A private PulseAudio daemon for tests of the real sound path. It runs without the user's
// configuration (-n), on a socket in its own temporary folder, and this process talks to it
// through PULSE_SERVER. Its devices:
//   tarnix_out   default sink, a null sink; what is played there is recorded from its monitor
//   tarnix_mic   default source: a remap of the monitor of the null sink tarnix_micbus, into
//                which the test plays (pacat) what the microphone hears
//   tarnix_pipe  a pipe source nobody writes, listed before tarnix_mic
// Without pulseaudio the tests skip, except under CI=true, where they fail.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace tarnix::test {

class PulseAudioDaemon {
public:
    // The microphone feed's format: what espeak-ng writes (22050 Hz mono 16-bit).
    static constexpr int PipeRate = 22050;
    // What the default source calls itself (QAudioDevice::description()).
    static constexpr const char* MicrophoneDescription = "tarnix_microphone";

    PulseAudioDaemon() = default;
    ~PulseAudioDaemon();
    PulseAudioDaemon(const PulseAudioDaemon&) = delete;
    PulseAudioDaemon& operator=(const PulseAudioDaemon&) = delete;

    // Starts the daemon and points PULSE_SERVER at it; on failure Error() says why.
    bool Start();
    QString Error() const { return error_; }
    QString Server() const {
        return QStringLiteral("unix:") + dir_.path() + QStringLiteral("/native");
    }

    // Plays 16-bit mono PCM at PipeRate, followed by a second of silence, into tarnix_micbus
    // in real time (pacat, from a thread of its own). Returns at once; MicrophoneDone()
    // once all of it has been played.
    void WriteMicrophone(const QByteArray& pcm);
    bool MicrophoneDone() const { return writerDone_; }
    // Speech from espeak-ng as PipeRate PCM (WAV header removed); empty when it cannot run.
    static QByteArray Speak(const QString& text);

    // Records the monitor of tarnix_out as 16-bit mono PCM at the given rate.
    bool StartRecording(int rate);
    QByteArray StopRecording();

private:
    QString Pactl(const QStringList& args);
    void StopWriter();

    QTemporaryDir dir_;
    QProcess daemon_;
    QProcess recorder_;
    QString error_;
    std::thread writer_;
    std::atomic<bool> writerStop_{false};
    std::atomic<bool> writerDone_{true};
    bool started_ = false;
};

// The program's daemon, started on first use and stopped when the application object goes:
// Qt's sound backend stays connected to the first server it meets, so all tests of one
// program (and the child processes they start, through PULSE_SERVER) share one daemon.
// Null when it cannot start, with the reason in why. A test without it skips, except when
// PulseRequired() (CI=true), where it fails.
PulseAudioDaemon* SharedPulse(std::string& why);
bool PulseRequired();

}  // namespace tarnix::test
