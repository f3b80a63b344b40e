// SPDX-License-Identifier: MIT
// TEchoForm, "Echo Setup": try the echo presets on a local loop (microphone -> volume ->
// effect -> loudspeaker, 44100 Hz stereo), edit, save and erase them in Data/Reverb.ini,
// and choose the one the room uses (Data/EchoPreset.dat). Stays on top. One instance is
// made hidden at start-up (which writes the default presets when the file is missing);
// closing frees it and EchoWindows makes a new one when asked again. UI thread only.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "theme/ThemedWindow.h"
#include "voice/AudioDevices.h"
#include "voice/EchoEffect.h"

class QComboBox;
class QDial;
class QLabel;
class QSlider;
class QSpinBox;

namespace tarnix {

class TDM;
class ReverbEditor;
class VoiceCapture;

// Spectrum2: the loop's newest 256 samples as bars.
class SpectrumView : public QWidget {
    Q_OBJECT

public:
    explicit SpectrumView(QWidget* parent = nullptr);
    // Interleaved 16-bit PCM; the first channel is shown.
    void AddPcm(const QByteArray& pcm, int channels);
    void Clear();
    const std::vector<float>& Bins() const { return bins_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::int16_t> recent_;
    std::vector<float> bins_;
};

class TEchoForm : public ThemedWindow {
    Q_OBJECT

public:
    static constexpr PcmFormat LoopFormat{44100, 2};
    static constexpr int LoopBlockBytes = 4096;
    static constexpr int LoopBuffers = 40;  // the ring between microphone and loudspeaker
    static const QString FullDuplexStereoText;
    static const QString FullDuplexMonoText;

    TEchoForm(TDM& dm, AudioDevices& devices, QWidget* parent = nullptr);
    ~TEchoForm() override;
    void ApplyTheme() override;

    // The preset under edit, as the loop plays it.
    const EchoPreset& Effect() const { return effect_; }
    // Loads a preset of the file by name into the loop's effect; false when it has none.
    bool LoadPreset(const QString& name);
    // The effect changed (loaded, slider, editor): sliders and edits follow.
    void SetEffect(const EchoPreset& preset);
    bool LoopRunning() const;
    // The presets as listed (Data/Reverb.ini's sections).
    QStringList PresetNames() const;

    QComboBox* comboPreset = nullptr;
    QSlider* InputGainSlider = nullptr;
    QSlider* OutputGainSlider = nullptr;
    QSlider* FeedBackSlider = nullptr;
    QSpinBox* InputGainEdit = nullptr;
    QSpinBox* OutputGainEdit = nullptr;
    QSpinBox* FeedBackEdit = nullptr;
    ThemedButton* SavePresetBut = nullptr;
    ThemedButton* DefaultPresetBut = nullptr;
    ThemedButton* SetupBut = nullptr;
    ThemedButton* StartBut = nullptr;
    ThemedButton* StopBut = nullptr;
    ThemedButton* OkBut = nullptr;
    QDial* VolumeMaster = nullptr;
    QLabel* LEDOver = nullptr;
    SpectrumView* Spectrum2 = nullptr;
    ReverbEditor* Editor() const { return editor_; }
    bool LedLit() const { return ledLit_; }

    void SavePresetClick();
    void DefaultPresetClick();
    void SetupClick();
    void StartClick();
    void StopClick();
    void OkClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FillPresetList();
    void onPresetChosen(int index);
    void onSliderMoved();
    void onEditLeft();
    void onLoopBlock(const QByteArray& block);
    void FillOutput(char* block, int bytes);
    void SetLed(bool lit);
    void PushEffect();

    TDM& dm_;
    AudioDevices& devices_;
    EchoPreset effect_;
    std::unique_ptr<VoiceCapture> capture_;
    std::unique_ptr<AudioOutput> output_;
    QByteArray ring_;  // MMRingBuffer1: captured blocks waiting for the loudspeaker
    QTimer ledTimer_;
    bool ledLit_ = false;
    bool updating_ = false;  // copying effect values into the controls
    ReverbEditor* editor_ = nullptr;
};

// The one Echo Setup window: made hidden at start-up, made again after a close when the
// room's "Echo Setup" button asks for it.
class EchoWindows {
public:
    EchoWindows(TDM& dm, AudioDevices& devices);
    ~EchoWindows();

    // Creates the window hidden when none exists.
    TEchoForm* Create();
    // Creates it when needed and shows it.
    TEchoForm* Show();
    TEchoForm* Form() const { return form_; }
    // Tests hand in scripted devices; windows made afterwards use them.
    void UseDevices(AudioDevices& devices) { devices_ = &devices; }
    AudioDevices& Devices() { return *devices_; }

private:
    TDM& dm_;
    AudioDevices* devices_;
    QPointer<TEchoForm> form_;
};

}  // namespace tarnix
