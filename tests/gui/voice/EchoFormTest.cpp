// SPDX-License-Identifier: MIT
// The Echo Setup window in a whole client session, with scripted boxes and sound devices.
#include <QComboBox>
#include <QDial>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include "support/ClientFixture.h"
#include "support/ScriptedAudio.h"
#include "voice/Echo.h"
#include "voice/ReverbEditor.h"
#include "voice/ReverbIni.h"

namespace tarnix::test {
namespace {

// Tests can change the scripted devices, for example their full-duplex support, before Open builds
// the form on them.
class EchoFormTest : public ClientFixture {
protected:
    TEchoForm* Open() {
        // Flushing DeferredDelete runs the closed form's pending deletion, so Show builds a new
        // form on the scripted devices instead of returning the old one.
        session->Echo().UseDevices(devices);
        session->Echo().Form()->close();  // the start-up one has the real devices
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return session->Echo().Show();
    }
    void Choose(TEchoForm* f, const QString& name) {
        // If the name is not listed, ASSERT_GE returns from Choose only. The test then goes on
        // with the previous preset.
        const int i = f->comboPreset->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        f->comboPreset->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices. The
        // signal is emitted by hand so the form loads the preset.
        emit f->comboPreset->activated(i);
    }
    // Open hands these devices to the session. The tests then read lastInput, lastOutput and their
    // formats after the loop starts.
    ScriptedAudioDevices devices;
};

TEST_F(EchoFormTest, StartUpWritesTheTwentyFourPresetsAndShowsTheCurrentOne) {
    PrepareFolder();
    Start();  // no room, no logon
    ASSERT_NE(session->Echo().Form(), nullptr);
    EXPECT_FALSE(session->Echo().Form()->isVisible());
    EXPECT_TRUE(session->Echo().Form()->windowFlags() & Qt::WindowStaysOnTopHint);
    // Start-up writes the default Reverb.ini and fills the start-up form's list from it. That form
    // stays hidden, on top, and at "<Bypass>".
    EXPECT_EQ(ReadFile(QStringLiteral("Data/Reverb.ini")), DefaultReverbIniText());
    EXPECT_EQ(session->Echo().Form()->comboPreset->count(), 24);
    EXPECT_EQ(session->Echo().Form()->comboPreset->currentText(), QStringLiteral("<Bypass>"));

    // Without Data/EchoPreset.dat the current preset is "Distance Echo".
    TEchoForm* f = Open();
    // No message box appears here, because the scripted devices are full duplex by default.
    // Compare the test without full duplex below.
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Echo Setup"));
    EXPECT_EQ(f->comboPreset->currentText(), QStringLiteral("Distance Echo"));
    EXPECT_EQ(f->Effect().feedBack, 75);
    EXPECT_EQ(f->FeedBackSlider->value(), 75);
    EXPECT_EQ(f->FeedBackEdit->value(), 75);
    EXPECT_EQ(f->InputGainSlider->value(), 80);
    EXPECT_EQ(f->OutputGainEdit->value(), 100);
    EXPECT_TRUE(f->StartBut->isEnabled());

    // Choosing an entry loads it into the effect and the sliders at once, with feedback 78,
    // gain[1] 0 and delay[1] 150.
    Choose(f, QStringLiteral("FeedBack Overload"));
    EXPECT_EQ(f->Effect().gain[1], 0);
    EXPECT_EQ(f->Effect().delay[1], 150);
    EXPECT_EQ(f->FeedBackSlider->value(), 78);

    // OK keeps the chosen entry as the current preset.
    f->OkBut->click();
    // OK writes the chosen name with CRLF to EchoPreset.dat and deletes the form later. Once the
    // deletion is flushed, Form() is null, and the next Show reads the name back.
    EXPECT_EQ(ReadFile(QStringLiteral("Data/EchoPreset.dat")), "FeedBack Overload\r\n");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(session->Echo().Form(), nullptr);
    TEchoForm* again = session->Echo().Show();
    EXPECT_EQ(again->comboPreset->currentText(), QStringLiteral("FeedBack Overload"));
}

TEST_F(EchoFormTest, SavingAsksBeforeOverwritingAndNewNamesJoinTheList) {
    PrepareFolder();
    Start();
    TEchoForm* f = Open();
    Choose(f, QStringLiteral("Simple Echo"));
    // The slider drives both the spin box and the effect, negative values such as -30 included.
    f->FeedBackSlider->setValue(-30);
    EXPECT_EQ(f->FeedBackEdit->value(), -30);
    EXPECT_EQ(f->Effect().feedBack, -30);

    // The next confirm box is answered false, which is Cancel, so Reverb.ini keeps the default
    // text.
    dialogs.confirmAnswers = {false};
    f->SavePresetBut->click();
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].kind, ScriptedDialogs::Kind::Confirm);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Overwrite existing preset ?"));
    EXPECT_EQ(ReadFile(QStringLiteral("Data/Reverb.ini")), DefaultReverbIniText());  // Cancel

    // Answering true overwrites the section. Parsing the file back shows feedback -30 for Simple
    // Echo.
    dialogs.confirmAnswers = {true};
    f->SavePresetBut->click();
    EXPECT_EQ(
        ReverbIni::Parse(ReadFile(QStringLiteral("Data/Reverb.ini"))).Load("Simple Echo")->feedBack,
        -30);

    // A new name: no question, the section is added and listed.
    dialogs.Clear();
    // A name that is not listed is saved from the current effect. My Echo thus gets Simple Echo's
    // delay[0] of 150 with the edited feedback of -30, and the list grows from 24 to 25.
    f->comboPreset->setEditText(QStringLiteral("My Echo"));
    f->SavePresetBut->click();
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    EXPECT_GE(f->comboPreset->findText(QStringLiteral("My Echo")), 0);
    EXPECT_EQ(f->comboPreset->count(), 25);
    const auto mine = ReverbIni::Parse(ReadFile(QStringLiteral("Data/Reverb.ini"))).Load("My Echo");
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->delay[0], 150);
    EXPECT_EQ(mine->feedBack, -30);

    // A name that would break the file is refused and reported.
    f->comboPreset->setEditText(QStringLiteral("bad]name"));
    // The refusal shows one error box, and nothing joins the list, which stays at 25.
    f->SavePresetBut->click();
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].kind, ScriptedDialogs::Kind::Error);
    EXPECT_EQ(f->comboPreset->count(), 25);

    // "Default Preset" erases the named one and empties the text.
    f->comboPreset->setEditText(QStringLiteral("My Echo"));
    // The named section leaves both the file and the list, so the count drops from 25 to 24.
    f->DefaultPresetBut->click();
    EXPECT_EQ(f->comboPreset->count(), 24);
    EXPECT_TRUE(f->comboPreset->currentText().isEmpty());
    EXPECT_FALSE(ReverbIni::Parse(ReadFile(QStringLiteral("Data/Reverb.ini"))).Has("My Echo"));

    // Typed text that is no entry loads nothing.
    const EchoPreset before = f->Effect();
    f->comboPreset->setEditText(QStringLiteral("Nothing like it"));
    EXPECT_EQ(f->Effect(), before);
}

TEST_F(EchoFormTest, WithoutFullDuplexTheLoopCannotStart) {
    PrepareFolder();
    Start();
    // Full duplex is switched off before Open, so the form built by Show sees it and reports it.
    devices.fullDuplex = false;
    TEchoForm* f = Open();
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].text, TEchoForm::FullDuplexStereoText);
    // Both texts are pinned exactly, including the "\n\r" order in the stereo one.
    EXPECT_EQ(TEchoForm::FullDuplexStereoText,
              QStringLiteral("You need a \"Full-Duplex\" device to run app\n\rSome older devices "
                             "do not support Full-Duplex in stereo."));
    EXPECT_EQ(TEchoForm::FullDuplexMonoText,
              QStringLiteral("You need a \"Full-Duplex\" device to run app"));
    // Start and Stop are both disabled.
    EXPECT_FALSE(f->StartBut->isEnabled());
    EXPECT_FALSE(f->StopBut->isEnabled());
    // Presets can still be chosen.
    Choose(f, QStringLiteral("Long Echo"));
    EXPECT_EQ(f->Effect().feedBack, 50);
}

QByteArray StereoSamples(std::int16_t value, int frames) {
    QByteArray b;
    // Every frame holds two little-endian 16-bit samples. N frames thus make 4 * N bytes, and
    // LoopBlockBytes / 4 frames fill exactly one loop block.
    for (int i = 0; i < 2 * frames; ++i) {
        b.append(static_cast<char>(value & 0xFF));
        b.append(static_cast<char>((value >> 8) & 0xFF));
    }
    return b;
}

TEST_F(EchoFormTest, TheLoopRunsMicrophoneThroughTheEffectToTheLoudspeaker) {
    PrepareFolder();
    Start();
    TEchoForm* f = Open();
    Choose(f, QStringLiteral("Heavy Bass Boost"));
    f->StartBut->click();
    ASSERT_TRUE(f->LoopRunning());
    ASSERT_NE(devices.lastInput, nullptr);
    ASSERT_NE(devices.lastOutput, nullptr);
    // Microphone and loudspeaker are both opened at 44100 Hz in stereo.
    EXPECT_EQ(devices.lastInputFormat, (PcmFormat{44100, 2}));
    EXPECT_EQ(devices.lastOutputFormat, (PcmFormat{44100, 2}));

    // Quiet input: 80 % in, +150 % boost = twice as loud, no overflow.
    devices.lastInput->Feed(StereoSamples(1000, TEchoForm::LoopBlockBytes / 4));
    EXPECT_FALSE(f->LedLit());
    devices.lastOutput->PlayBlock();  // the two halves pulled at start were silence
    devices.lastOutput->PlayBlock();
    // The third pull carries the fed block: 1000 * 0.8 * 2.5 = 2000 in every sample.
    EXPECT_EQ(devices.lastOutput->PlayBlock(), StereoSamples(2000, TEchoForm::LoopBlockBytes / 4));
    EXPECT_FALSE(f->Spectrum2->Bins().empty());

    // Loud input clips: the LED lights, and the 250 ms timer puts it out again.
    devices.lastInput->Feed(StereoSamples(30000, TEchoForm::LoopBlockBytes / 4));
    EXPECT_TRUE(f->LedLit());
    EXPECT_TRUE(QTest::qWaitFor([f] { return !f->LedLit(); }, 2000));

    // The volume wheel: 0...32768 from 16384, arrows move it by one.
    EXPECT_EQ(f->VolumeMaster->minimum(), 0);
    EXPECT_EQ(f->VolumeMaster->maximum(), 32768);
    EXPECT_EQ(f->VolumeMaster->value(), 16384);
    QTest::keyClick(f->VolumeMaster, Qt::Key_Up);
    QTest::keyClick(f->VolumeMaster, Qt::Key_Right);
    // Up and Right each add one, so 16384 becomes 16386. Down and two Lefts then take three off,
    // leaving 16383.
    EXPECT_EQ(f->VolumeMaster->value(), 16386);
    QTest::keyClick(f->VolumeMaster, Qt::Key_Down);
    QTest::keyClick(f->VolumeMaster, Qt::Key_Left);
    QTest::keyClick(f->VolumeMaster, Qt::Key_Left);
    EXPECT_EQ(f->VolumeMaster->value(), 16383);
    f->VolumeMaster->setValue(0);  // muted before the effect
    devices.lastInput->Feed(StereoSamples(1000, TEchoForm::LoopBlockBytes / 4));
    devices.lastOutput->PlayBlock();
    devices.lastOutput->PlayBlock();
    EXPECT_EQ(devices.lastOutput->PlayBlock(), StereoSamples(32767, TEchoForm::LoopBlockBytes / 4));
    EXPECT_EQ(devices.lastOutput->PlayBlock(), StereoSamples(0, TEchoForm::LoopBlockBytes / 4));

    f->StopBut->click();
    EXPECT_FALSE(f->LoopRunning());
    // Stopping the loop also puts the LED out.
    EXPECT_FALSE(f->LedLit());
}

TEST_F(EchoFormTest, TheEditorChangesTheEffectLive) {
    PrepareFolder();
    Start();
    TEchoForm* f = Open();
    Choose(f, QStringLiteral("Simple Echo"));
    // Setup opens the editor on the current effect, so it shows Simple Echo's first delay of 150.
    f->SetupBut->click();
    ReverbEditor* editor = f->Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Reverb Editor"));
    EXPECT_EQ(editor->DelayEdit(0)->value(), 150);
    // An edit in the editor reaches the effect and both feedback controls of the window at once.
    editor->FeedBackEdit()->setValue(40);
    EXPECT_EQ(f->Effect().feedBack, 40);
    EXPECT_EQ(f->FeedBackSlider->value(), 40);
    EXPECT_EQ(f->FeedBackEdit->value(), 40);
    editor->GainEdit(2)->setValue(-12);
    EXPECT_EQ(f->Effect().gain[2], -12);
    // And back: the window's sliders show in the editor.
    f->InputGainSlider->setValue(55);
    EXPECT_EQ(f->Effect().inputGain, 55);
    // The edits reach the sliders when left.
    f->OutputGainEdit->setValue(33);
    // setValue does not emit editingFinished, so the test emits it. Only then does the slider
    // follow, to 33, and the effect's output gain with it.
    emit f->OutputGainEdit->editingFinished();
    EXPECT_EQ(f->OutputGainSlider->value(), 33);
    EXPECT_EQ(f->Effect().outputGain, 33);
}

}  // namespace
}  // namespace tarnix::test
