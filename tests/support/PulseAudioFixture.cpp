// SPDX-License-Identifier: MIT
#include "support/PulseAudioFixture.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <cstdio>
#include <cstring>

namespace tarnix::test {

namespace {

// The daemon, pactl and parec all share this environment. It copies this process's environment and
// points the server, runtime, state, XDG, config and HOME paths into the temporary folder, so none
// of them reads the user's own PulseAudio setup.
QProcessEnvironment PulseEnvironment(const QString& dir, const QString& server) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), server);
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), dir + QStringLiteral("/state"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir + QStringLiteral("/xdg"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
    env.insert(QStringLiteral("HOME"), dir);
    return env;
}

}  // namespace

PulseAudioDaemon::~PulseAudioDaemon() {
    // The writer thread is joined first. Then the recorder is killed, and the daemon is asked to
    // terminate, with up to 3 s before it is killed.
    StopWriter();
    if (recorder_.state() != QProcess::NotRunning) {
        recorder_.kill();
        recorder_.waitForFinished(2000);
    }
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000)) {
            daemon_.kill();
            daemon_.waitForFinished(2000);
        }
    }
}

// Each failing step sets error_ and returns false: a missing program, no temporary folder, an
// unwritable script, no process start, or no default source within the deadline.
bool PulseAudioDaemon::Start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
        error_ = QStringLiteral("pulseaudio is not installed");
        return false;
    }
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    const QString d = dir_.path();
    for (const char* sub : {"runtime", "state", "xdg", "config"})
        ::mkdir((d + QLatin1Char('/') + QLatin1String(sub)).toLocal8Bit().constData(), 0700);
    // In the script, %1 is the temporary folder, %2 is PipeRate and %3 is the microphone's
    // description.
    const QString script =
        QStringLiteral(
            "load-module module-native-protocol-unix auth-anonymous=1 socket=%1/native\n"
            "load-module module-null-sink sink_name=tarnix_out rate=44100 channels=2\n"
            "load-module module-null-sink sink_name=tarnix_micbus rate=%2 channels=1\n"
            // A second source, listed first and never written: the client must take the
            // server's default, not the first one it is shown (an idle FIFO would also hold up
            // Qt's capture start for good).
            "load-module module-pipe-source source_name=tarnix_pipe file=%1/idle.fifo "
            "format=s16le rate=%2 channels=1\n"
            "load-module module-remap-source source_name=tarnix_mic master=tarnix_micbus.monitor "
            "channels=1 source_properties=device.description=%3\n"
            "set-default-sink tarnix_out\n"
            "set-default-source tarnix_mic\n")
            .arg(d)
            .arg(PipeRate)
            .arg(QLatin1String(MicrophoneDescription));
    QFile f(d + QStringLiteral("/tarnix.pa"));
    if (!f.open(QIODevice::WriteOnly) || f.write(script.toUtf8()) < 0) {
        error_ = QStringLiteral("cannot write the daemon's script");
        return false;
    }
    f.close();

    daemon_.setProcessEnvironment(PulseEnvironment(d, Server()));
    // Merged channels put the daemon's stderr log into readAll, which the error message below
    // quotes.
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
    // As root the daemon warns and runs; --system=no keeps it a per-user daemon.
    daemon_.start(program,
                  {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                   QStringLiteral("--system=no"), QStringLiteral("--exit-idle-time=-1"),
                   QStringLiteral("--disable-shm=yes"), QStringLiteral("--use-pid-file=no"),
                   QStringLiteral("--log-target=stderr"), QStringLiteral("-F"), f.fileName()});
    if (!daemon_.waitForStarted(5000)) {
        error_ = QStringLiteral("pulseaudio does not start: ") + daemon_.errorString();
        return false;
    }
    started_ = true;
    // pactl is polled every 100 ms for up to 15 s until tarnix_mic is the default source. The loop
    // stops early if the daemon has exited.
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (daemon_.state() == QProcess::NotRunning) break;
        if (Pactl({QStringLiteral("get-default-source")}).trimmed() == QLatin1String("tarnix_mic"))
            break;
        QThread::msleep(100);
    }
    // The loop may also have ended by timeout or by the daemon exiting, so readiness is checked
    // once more here.
    if (Pactl({QStringLiteral("get-default-source")}).trimmed() != QLatin1String("tarnix_mic")) {
        error_ = QStringLiteral("pulseaudio did not come up: ") +
                 QString::fromLocal8Bit(daemon_.readAll());
        return false;
    }
    // Setting PULSE_SERVER in this process points Qt's sound backend, and any child started later,
    // at this daemon.
    qputenv("PULSE_SERVER", Server().toLocal8Bit());
    return true;
}

// pactl runs against this daemon's socket. The result is its standard output, or empty when it
// does not finish within 5 s, in which case it is killed.
QString PulseAudioDaemon::Pactl(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(PulseEnvironment(dir_.path(), Server()));
    p.start(QStringLiteral("pactl"), args);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

void PulseAudioDaemon::StopWriter() {
    // The worker checks the flag between chunks. The flag is cleared after the join, so the next
    // writer starts unstopped.
    writerStop_ = true;
    if (writer_.joinable()) writer_.join();
    writerStop_ = false;
}

void PulseAudioDaemon::WriteMicrophone(const QByteArray& pcm) {
    StopWriter();
    writerDone_ = false;
    // pacat plays into tarnix_micbus at the sink's own pace, reading its input as the
    // stream asks for it: all of it may be handed over at once.
    const QByteArray command =
        QStringLiteral(
            "pacat --playback --device=tarnix_micbus --format=s16le --rate=%1 "
            "--channels=1 --raw --latency-msec=60")
            .arg(PipeRate)
            .toLocal8Bit();
    // Appending PipeRate * 2 zero bytes adds 22050 samples of 2 bytes, which is one second of
    // silence. The PCM and the command are captured by value, so the caller's buffer may go away.
    writer_ = std::thread([this, command, data = pcm + QByteArray(PipeRate * 2, '\0')] {
        if (FILE* player = ::popen(command.constData(), "w")) {
            // Each chunk is 22050 * 2 / 10 = 4410 bytes, which is 0.1 s of audio. A stop request
            // is only seen between chunks.
            const qsizetype chunk = PipeRate * 2 / 10;
            for (qsizetype at = 0; at < data.size() && !writerStop_; at += chunk) {
                // The last chunk is shortened: 10000 bytes go as 4410, 4410 and 1180.
                const auto n = static_cast<std::size_t>(std::min(chunk, data.size() - at));
                // A short write ends the feed early.
                if (std::fwrite(data.constData() + at, 1, n, player) != n) break;
            }
            ::pclose(player);  // once pacat has played it all
        }
        // This is set even when popen fails, so a caller polling MicrophoneDone does not wait
        // forever.
        writerDone_ = true;
    });
}

// espeak-ng writes a WAV file into a temporary folder, with -g 40 for the gap between words. The
// result is empty after a 20 s timeout, a non-zero exit or an unreadable file.
QByteArray PulseAudioDaemon::Speak(const QString& text) {
    QTemporaryDir tmp;
    const QString wav = tmp.path() + QStringLiteral("/speech.wav");
    QProcess p;
    p.start(QStringLiteral("espeak-ng"),
            {QStringLiteral("-w"), wav, QStringLiteral("-g"), QStringLiteral("40"), text});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
    QFile f(wav);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = f.readAll();
    // The samples follow the "data" chunk header (id, then a 32-bit size).
    const qsizetype at = all.indexOf("data");
    if (at < 0 || at + 8 > all.size()) return {};
    return all.mid(at + 8);
}

bool PulseAudioDaemon::StartRecording(int rate) {
    // A recorder still running is stopped first, and what it captured is discarded.
    if (recorder_.state() != QProcess::NotRunning) StopRecording();  // left by a failed test
    recorder_.setProcessEnvironment(PulseEnvironment(dir_.path(), Server()));
    recorder_.start(
        QStringLiteral("parec"),
        {QStringLiteral("--device=tarnix_out.monitor"), QStringLiteral("--format=s16le"),
         QStringLiteral("--rate=%1").arg(rate), QStringLiteral("--channels=1"),
         QStringLiteral("--raw"), QStringLiteral("--latency-msec=20")});
    return recorder_.waitForStarted(5000);
}

// Output already buffered is read before terminate, and the rest after the exit, so nothing
// written before the process ended is lost.
QByteArray PulseAudioDaemon::StopRecording() {
    QByteArray got = recorder_.readAllStandardOutput();
    recorder_.terminate();
    recorder_.waitForFinished(3000);
    got += recorder_.readAllStandardOutput();
    return got;
}

// The statics make the daemon start only once per program. On success it is destroyed through
// qAddPostRoutine when the application object goes. On failure the reason is kept, so later calls
// return null at once without retrying.
PulseAudioDaemon* SharedPulse(std::string& why) {
    static std::unique_ptr<PulseAudioDaemon> daemon;
    static std::string failed;
    if (!daemon && failed.empty()) {
        daemon = std::make_unique<PulseAudioDaemon>();
        if (daemon->Start()) {
            qAddPostRoutine([] { daemon.reset(); });
        } else {
            failed = daemon->Error().toStdString();
            daemon.reset();
        }
    }
    // why is set on every call and stays empty while the daemon runs.
    why = failed;
    return daemon.get();
}

// Only the exact value "true" makes the tests required.
bool PulseRequired() { return qEnvironmentVariable("CI") == QLatin1String("true"); }

}  // namespace tarnix::test
