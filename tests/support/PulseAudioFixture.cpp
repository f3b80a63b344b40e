// SPDX-License-Identifier: MIT
#include "support/PulseAudioFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <chrono>
#include <cstring>

namespace tarnix::test {

namespace {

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
    const QString script =
        QStringLiteral(
            "load-module module-native-protocol-unix auth-anonymous=1 socket=%1/native\n"
            "load-module module-null-sink sink_name=tarnix_out rate=44100 channels=2\n"
            "load-module module-null-sink sink_name=tarnix_micbus rate=%2 channels=1\n"
            "load-module module-pipe-source source_name=tarnix_pipe file=%1/mic.fifo "
            "format=s16le rate=%2 channels=1\n"
            "load-module module-loopback source=tarnix_pipe sink=tarnix_micbus latency_msec=30 "
            "source_dont_move=true sink_dont_move=true\n"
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
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (daemon_.state() == QProcess::NotRunning) break;
        if (Pactl({QStringLiteral("get-default-source")}).trimmed() == QLatin1String("tarnix_mic"))
            break;
        QThread::msleep(100);
    }
    if (Pactl({QStringLiteral("get-default-source")}).trimmed() != QLatin1String("tarnix_mic")) {
        error_ = QStringLiteral("pulseaudio did not come up: ") +
                 QString::fromLocal8Bit(daemon_.readAll());
        return false;
    }
    qputenv("PULSE_SERVER", Server().toLocal8Bit());
    return true;
}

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
    writerStop_ = true;
    if (writer_.joinable()) writer_.join();
    writerStop_ = false;
}

void PulseAudioDaemon::WriteMicrophone(const QByteArray& pcm) {
    StopWriter();
    writerDone_ = false;
    const QByteArray fifo = (dir_.path() + QStringLiteral("/mic.fifo")).toLocal8Bit();
    writer_ = std::thread([this, fifo, data = pcm + QByteArray(PipeRate * 2, '\0')] {
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            // 20 ms at a time, at the rate a microphone would deliver them.
            const qsizetype chunk = PipeRate * 2 / 50;
            auto next = std::chrono::steady_clock::now();
            for (qsizetype at = 0; at < data.size() && !writerStop_; at += chunk) {
                const qsizetype n = std::min(chunk, data.size() - at);
                qsizetype done = 0;
                while (done < n && !writerStop_) {
                    const auto w = ::write(fd, data.constData() + at + done,
                                           static_cast<std::size_t>(n - done));
                    if (w > 0)
                        done += w;
                    else
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                next += std::chrono::milliseconds(20);
                std::this_thread::sleep_until(next);
            }
            ::close(fd);
        }
        writerDone_ = true;
    });
}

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
    if (recorder_.state() != QProcess::NotRunning) StopRecording();  // left by a failed test
    recorder_.setProcessEnvironment(PulseEnvironment(dir_.path(), Server()));
    recorder_.start(
        QStringLiteral("parec"),
        {QStringLiteral("--device=tarnix_out.monitor"), QStringLiteral("--format=s16le"),
         QStringLiteral("--rate=%1").arg(rate), QStringLiteral("--channels=1"),
         QStringLiteral("--raw"), QStringLiteral("--latency-msec=20")});
    return recorder_.waitForStarted(5000);
}

QByteArray PulseAudioDaemon::StopRecording() {
    QByteArray got = recorder_.readAllStandardOutput();
    recorder_.terminate();
    recorder_.waitForFinished(3000);
    got += recorder_.readAllStandardOutput();
    return got;
}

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
    why = failed;
    return daemon.get();
}

bool PulseRequired() { return qEnvironmentVariable("CI") == QLatin1String("true"); }

}  // namespace tarnix::test
