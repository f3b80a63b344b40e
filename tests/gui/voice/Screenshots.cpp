// SPDX-License-Identifier: MIT
// Draws the Echo Setup window (a preset chosen, the loop running on scripted devices with a
// tone in the spectrum and the overflow LED lit) and the Reverb Editor into PNG files, for
// the documentation. tarnix_voice_screenshots OUTPUT_FOLDER (offscreen or under xvfb-run).
#include <QApplication>
#include <QComboBox>
#include <QDial>
#include <QDir>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "session/Startup.h"
#include "support/ScreenshotSession.h"
#include "support/ScriptedAudio.h"
#include "voice/Echo.h"
#include "voice/ReverbEditor.h"

using namespace tarnix;

namespace {

QByteArray Chord(int frames, double t0) {
    QByteArray b;
    for (int i = 0; i < frames; ++i) {
        const double t = t0 + double(i) / 44100;
        const double v = 9000 * std::sin(2 * std::numbers::pi * 440 * t) +
                         5000 * std::sin(2 * std::numbers::pi * 1320 * t) +
                         3000 * std::sin(2 * std::numbers::pi * 5000 * t);
        const auto s = static_cast<std::int16_t>(v);
        for (int c = 0; c < 2; ++c) {
            b.append(static_cast<char>(s & 0xFF));
            b.append(static_cast<char>((s >> 8) & 0xFF));
        }
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::optional<QString> folder = test::StartScreenshots(argc, argv);
    if (!folder) return 2;
    const QString out = *folder;
    test::ScreenshotSession client;
    test::ScriptedAudioDevices devices;
    EchoWindows& echo = client.Session().Echo();
    echo.UseDevices(devices);
    echo.Form()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TEchoForm* f = echo.Show();
    const int hall = f->comboPreset->findText(QStringLiteral("Hall Reverb"));
    f->comboPreset->setCurrentIndex(hall);
    emit f->comboPreset->activated(hall);
    f->StartClick();
    const int frames = TEchoForm::LoopBlockBytes / 4;
    for (int i = 0; i < 4; ++i) devices.lastInput->Feed(Chord(frames, double(i * frames) / 44100));
    f->VolumeMaster->setValue(20000);
    bool ok = test::Save(test::Shot(f, 100), out + "/echo_setup.png");
    f->SetupClick();
    ok &= test::Save(test::Shot(f->Editor(), 100), out + "/reverb_editor.png");
    f->StopClick();
    return ok ? 0 : 1;
}
