// SPDX-License-Identifier: MIT
#include "voice/Echo.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDial>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "client/Data.h"
#include "platform/Dialogs.h"
#include "theme/SkinLibrary.h"
#include "voice/ReverbEditor.h"
#include "voice/ReverbIni.h"
#include "voice/Spectrum.h"
#include "voice/VoiceCapture.h"

namespace tarnix {

namespace {

// Every preset file this window reads or writes is found under this directory, the program's own,
// so the presets follow the installation rather than the working directory.
std::filesystem::path Root(const TDM& dm) {
    return std::filesystem::path(dm.ProgramDir().toStdString());
}

}  // namespace

// showEvent shows this text when LoopFormat has two channels and the mono text otherwise.
const QString TEchoForm::FullDuplexStereoText = QStringLiteral(
    "You need a \"Full-Duplex\" device to run app\n\rSome older devices do not support "
    "Full-Duplex in stereo.");
const QString TEchoForm::FullDuplexMonoText =
    QStringLiteral("You need a \"Full-Duplex\" device to run app");

SpectrumView::SpectrumView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Spectrum2"));
    setMinimumSize(160, 60);
}

// Reads the first channel's sample of each frame. The stride is the bytes per frame: stereo 16-bit
// gives 4, so bytes i and i+1 at every fourth byte form one little-endian sample. A channel count
// below 1 is read as mono.
void SpectrumView::AddPcm(const QByteArray& pcm, int channels) {
    const int stride = 2 * std::max(1, channels);
    // The i + 1 bound skips a trailing byte that cannot form a whole sample.
    for (qsizetype i = 0; i + 1 < pcm.size(); i += stride)
        recent_.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[i]) |
                                                    (static_cast<std::uint8_t>(pcm[i + 1]) << 8)));
    // Trimming from the front keeps only the newest SpectrumFftLength samples, and the bins are
    // recomputed from that window on every call.
    if (recent_.size() > SpectrumFftLength)
        recent_.erase(recent_.begin(), recent_.end() - SpectrumFftLength);
    bins_ = MagnitudeSpectrum(recent_);
    update();
}

void SpectrumView::Clear() {
    recent_.clear();
    bins_.clear();
    update();
}

void SpectrumView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (bins_.empty()) return;
    // Each bin gets an equal slice of the width. A magnitude of 1.0 is 0 dB and fills the height;
    // 0.001 is -60 dB and draws nothing; the 1e-6 floor keeps log10 away from zero. At -30 dB the
    // bar is half the height with hue 60, between green (120, empty) and red (0, full).
    const double w = static_cast<double>(width()) / static_cast<double>(bins_.size());
    for (std::size_t i = 0; i < bins_.size(); ++i) {
        // 60 dB of range over the height.
        const double db = 20 * std::log10(std::max(1e-6f, bins_[i]));
        const double h = std::clamp((db + 60) / 60, 0.0, 1.0) * height();
        const QColor c = QColor::fromHsv(120 - static_cast<int>(120 * h / height()), 220, 230);
        // Bars are at least one pixel wide and leave a one-pixel gap when there is room.
        p.fillRect(QRectF(static_cast<double>(i) * w, height() - h, std::max(1.0, w - 1), h), c);
    }
}

// The widgets are built before the preset list is filled and SetEffect runs, because both write
// into comboPreset, the sliders and the spin boxes.
TEchoForm::TEchoForm(TDM& dm, AudioDevices& devices, QWidget* parent)
    : ThemedWindow(parent), dm_(dm), devices_(devices) {
    setObjectName(QStringLiteral("EchoForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    SetTitleButtons(CloseButton);
    SetResizable(false);
    SetFrameCaption(QStringLiteral("Echo Setup"));

    auto* top = new QVBoxLayout(Body());
    top->setContentsMargins(10, 8, 10, 10);
    top->setSpacing(8);

    auto* presetRow = new QHBoxLayout;
    comboPreset = new QComboBox(Body());
    comboPreset->setObjectName(QStringLiteral("comboPreset"));
    // The combo is editable so typed text can serve as the name for Save, but NoInsert keeps typed
    // names out of the list; only FillPresetList changes the items.
    comboPreset->setEditable(true);
    comboPreset->setInsertPolicy(QComboBox::NoInsert);
    comboPreset->setMinimumWidth(180);
    SavePresetBut = new ThemedButton(QStringLiteral("Save Preset"), Body());
    DefaultPresetBut = new ThemedButton(QStringLiteral("Default Preset"), Body());
    presetRow->addWidget(comboPreset, 1);
    presetRow->addWidget(SavePresetBut);
    presetRow->addWidget(DefaultPresetBut);
    top->addLayout(presetRow);

    auto* grid = new QGridLayout;
    // The slider and the spin box of a row share one range. A slider reports every move to
    // onSliderMoved, while a spin box reports only when editing ends, through onEditLeft.
    const auto addPair = [&](int row, const QString& label, int low, int high, QSlider*& slider,
                             QSpinBox*& edit) {
        auto* l = new QLabel(label, Body());
        slider = new QSlider(Qt::Horizontal, Body());
        slider->setRange(low, high);
        edit = new QSpinBox(Body());
        edit->setRange(low, high);
        edit->setKeyboardTracking(false);
        l->setBuddy(slider);
        grid->addWidget(l, row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(edit, row, 2);
        connect(slider, &QSlider::valueChanged, this, &TEchoForm::onSliderMoved);
        connect(edit, &QSpinBox::editingFinished, this, &TEchoForm::onEditLeft);
    };
    addPair(0, QStringLiteral("&Input Gain (%)"), 0, 100, InputGainSlider, InputGainEdit);
    addPair(1, QStringLiteral("&Output Gain (%)"), 0, 100, OutputGainSlider, OutputGainEdit);
    // -99...99 is the same range ClampedPreset allows for feedBack.
    addPair(2, QStringLiteral("&FeedBack (%)"), -99, 99, FeedBackSlider, FeedBackEdit);
    top->addLayout(grid);

    auto* meters = new QHBoxLayout;
    auto* volumeBox = new QVBoxLayout;
    VolumeMaster = new QDial(Body());
    VolumeMaster->setObjectName(QStringLiteral("VolumeMaster"));
    // The dial starts at unity gain. Its value goes to the capture both live, through the
    // valueChanged handler below, and at StartClick for a new loop.
    VolumeMaster->setRange(0, VoiceCapture::MaxGain);
    VolumeMaster->setSingleStep(1);
    VolumeMaster->setPageStep(1024);
    VolumeMaster->setValue(VoiceCapture::UnityGain);
    VolumeMaster->setFixedSize(64, 64);
    VolumeMaster->setFocusPolicy(Qt::StrongFocus);
    volumeBox->addWidget(VolumeMaster, 0, Qt::AlignHCenter);
    volumeBox->addWidget(new QLabel(QStringLiteral("Volume"), Body()), 0, Qt::AlignHCenter);
    meters->addLayout(volumeBox);
    auto* ledBox = new QVBoxLayout;
    LEDOver = new QLabel(Body());
    LEDOver->setObjectName(QStringLiteral("LEDOver"));
    LEDOver->setFixedSize(14, 14);
    ledBox->addWidget(LEDOver, 0, Qt::AlignHCenter);
    ledBox->addWidget(new QLabel(QStringLiteral("Over"), Body()), 0, Qt::AlignHCenter);
    ledBox->addStretch(1);
    meters->addLayout(ledBox);
    Spectrum2 = new SpectrumView(Body());
    meters->addWidget(Spectrum2, 1);
    top->addLayout(meters);

    auto* buttons = new QHBoxLayout;
    SetupBut = new ThemedButton(QStringLiteral("&Setup"), Body());
    StartBut = new ThemedButton(QStringLiteral("&Start"), Body());
    StopBut = new ThemedButton(QStringLiteral("S&top"), Body());
    OkBut = new ThemedButton(QStringLiteral("OK"), Body());
    buttons->addWidget(SetupBut);
    buttons->addStretch(1);
    buttons->addWidget(StartBut);
    buttons->addWidget(StopBut);
    buttons->addSpacing(12);
    buttons->addWidget(OkBut);
    top->addLayout(buttons);

    connect(comboPreset, &QComboBox::activated, this, &TEchoForm::onPresetChosen);
    connect(SavePresetBut, &QPushButton::clicked, this, &TEchoForm::SavePresetClick);
    connect(DefaultPresetBut, &QPushButton::clicked, this, &TEchoForm::DefaultPresetClick);
    connect(SetupBut, &QPushButton::clicked, this, &TEchoForm::SetupClick);
    connect(StartBut, &QPushButton::clicked, this, &TEchoForm::StartClick);
    connect(StopBut, &QPushButton::clicked, this, &TEchoForm::StopClick);
    connect(OkBut, &QPushButton::clicked, this, &TEchoForm::OkClick);
    connect(VolumeMaster, &QDial::valueChanged, this, [this](int v) {
        if (capture_) capture_->SetGain(v);
    });
    // High resolution is not needed to show "an overflow in the last quarter second".
    ledTimer_.setInterval(250);
    ledTimer_.setTimerType(Qt::PreciseTimer);
    // Each tick turns the LED off and onLoopBlock lights it again on an overflow, so a lit LED
    // means a clip within roughly the last tick.
    connect(&ledTimer_, &QTimer::timeout, this, [this] { SetLed(false); });

    // Creation: the default presets when the file is missing, then the list.
    EnsureReverbIni(Root(dm_));
    FillPresetList();
    // On creation no preset is selected. The text reads "<Bypass>" and effect_ is still a default
    // EchoPreset, which SetEffect clamps and copies into the controls.
    comboPreset->setCurrentIndex(-1);
    comboPreset->setEditText(QStringLiteral("<Bypass>"));
    SetEffect(effect_);
    SetLed(false);
    resize(440, 300 + TitleHeight());
    ApplyTheme();
}

// Stopping here ends the device callbacks, which capture this in FillOutput, before the form is
// destroyed.
TEchoForm::~TEchoForm() { StopClick(); }

void TEchoForm::ApplyTheme() {
    ThemedWindow::ApplyTheme();
    // Returns early while the widgets do not exist yet. LEDOver is skipped because its style sheet
    // draws the LED itself.
    if (!comboPreset) return;
    const Theme& t = SkinLibrary::Instance().CurrentTheme();
    for (QLabel* l : Body()->findChildren<QLabel*>())
        if (l != LEDOver)
            l->setStyleSheet(QStringLiteral("color: %1;").arg(ToQColor(t.labelColor).name()));
}

QStringList TEchoForm::PresetNames() const {
    QStringList names;
    for (const std::string& n : ReadReverbIni(Root(dm_)).PresetNames())
        names.append(QString::fromStdString(n));
    return names;
}

// Rebuilds the items from the file and then restores the typed text. findText gives -1 when that
// text is not listed, which leaves nothing selected but the text still shown. Signals are blocked
// so the rebuild emits no change signals.
void TEchoForm::FillPresetList() {
    const QString text = comboPreset->currentText();
    comboPreset->blockSignals(true);
    comboPreset->clear();
    comboPreset->addItems(PresetNames());
    comboPreset->setCurrentIndex(comboPreset->findText(text));
    comboPreset->setEditText(text);
    comboPreset->blockSignals(false);
}

// The file is read afresh on each call. An unknown name leaves effect_ as it was.
bool TEchoForm::LoadPreset(const QString& name) {
    const auto preset = ReadReverbIni(Root(dm_)).Load(name.toStdString());
    if (!preset) return false;
    SetEffect(*preset);
    return true;
}

// updating_ is held while writing the controls: each setValue fires onSliderMoved, which must not
// read half-updated sliders back into effect_.
void TEchoForm::SetEffect(const EchoPreset& preset) {
    effect_ = ClampedPreset(preset);
    updating_ = true;
    InputGainSlider->setValue(effect_.inputGain);
    OutputGainSlider->setValue(effect_.outputGain);
    FeedBackSlider->setValue(effect_.feedBack);
    InputGainEdit->setValue(effect_.inputGain);
    OutputGainEdit->setValue(effect_.outputGain);
    FeedBackEdit->setValue(effect_.feedBack);
    updating_ = false;
    if (editor_) editor_->SetPreset(effect_);
    PushEffect();
}

// Without a running loop there is nothing to update; StartClick loads effect_ into each new
// capture.
void TEchoForm::PushEffect() {
    if (!capture_) return;
    capture_->LoadReverb(effect_);
}

void TEchoForm::onPresetChosen(int index) {
    // An index of -1 carries no item and is ignored.
    if (index < 0) return;
    LoadPreset(comboPreset->itemText(index));
}

// Only the three gains shown here change. Delays, tap gains and the other fields of effect_ are
// kept, and the editor and the loop get the whole preset.
void TEchoForm::onSliderMoved() {
    if (updating_) return;
    updating_ = true;
    InputGainEdit->setValue(InputGainSlider->value());
    OutputGainEdit->setValue(OutputGainSlider->value());
    FeedBackEdit->setValue(FeedBackSlider->value());
    updating_ = false;
    effect_.inputGain = InputGainSlider->value();
    effect_.outputGain = OutputGainSlider->value();
    effect_.feedBack = FeedBackSlider->value();
    if (editor_) editor_->SetPreset(effect_);
    PushEffect();
}

void TEchoForm::onEditLeft() {
    if (updating_) return;
    // Moving the sliders applies the values (onSliderMoved).
    InputGainSlider->setValue(InputGainEdit->value());
    OutputGainSlider->setValue(OutputGainEdit->value());
    FeedBackSlider->setValue(FeedBackEdit->value());
}

// The name comes from the combo's text. An existing name needs confirmation before it is
// overwritten. If the write fails, the list is not refreshed.
void TEchoForm::SavePresetClick() {
    const QString name = comboPreset->currentText();
    if (name.isEmpty()) return;
    const std::string n = name.toStdString();
    if (!ValidPresetName(n)) {
        dm_.Dlg().Error(
            QStringLiteral("A preset name cannot contain \"[\", \"]\" or a line break."));
        return;
    }
    ReverbIni ini = ReadReverbIni(Root(dm_));
    if (ini.Has(n) && !dm_.Dlg().Confirm(QStringLiteral("Overwrite existing preset ?"))) return;
    ini.Save(n, effect_);
    if (!WriteReverbIni(Root(dm_), ini)) {
        dm_.Dlg().Error(QStringLiteral("Data/Reverb.ini cannot be written."));
        return;
    }
    FillPresetList();
}

// The named preset is erased from the file if it is there. The effect in use is kept, and the
// result of the write is not checked.
void TEchoForm::DefaultPresetClick() {
    const QString name = comboPreset->currentText();
    if (name.isEmpty()) return;
    ReverbIni ini = ReadReverbIni(Root(dm_));
    if (ini.Erase(name.toStdString())) WriteReverbIni(Root(dm_), ini);
    comboPreset->setCurrentIndex(-1);
    comboPreset->setEditText(QString());
    FillPresetList();
}

// The editor is made once and parented to this form. Its PresetChanged signal goes through
// SetEffect, so sliders, edits and the loop follow the editor.
void TEchoForm::SetupClick() {
    if (!editor_) {
        editor_ = new ReverbEditor(this);
        editor_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        connect(editor_, &ReverbEditor::PresetChanged, this, &TEchoForm::SetEffect);
    }
    editor_->SetPreset(effect_);
    editor_->show();
    editor_->raise();
}

bool TEchoForm::LoopRunning() const { return capture_ && capture_->Running(); }

// Does nothing while a loop runs. Both devices use the loop format and block size. BlockReady is
// connected before Start so no early block is missed. If the capture cannot start, both devices
// are dropped. A null output still lets the capture feed the spectrum and the LED, just with no
// sound.
void TEchoForm::StartClick() {
    if (LoopRunning()) return;
    capture_ = std::make_unique<VoiceCapture>(devices_.CreateInput(LoopFormat, LoopBlockBytes),
                                              LoopFormat);
    output_ = devices_.CreateOutput(LoopFormat, LoopBlockBytes);
    capture_->SetGain(VolumeMaster->value());
    capture_->LoadReverb(effect_);
    capture_->SetReverbEnabled(true);
    connect(capture_.get(), &VoiceCapture::BlockReady, this, &TEchoForm::onLoopBlock);
    ring_.clear();
    if (!capture_->Start()) {
        capture_.reset();
        output_.reset();
        return;
    }
    if (output_) output_->Start([this](char* block, int bytes) { FillOutput(block, bytes); });
    ledTimer_.start();
}

// Also runs when nothing is playing, from the destructor and closeEvent. The devices are stopped
// before they are freed, and the ring is emptied so the next start does not play stale audio.
void TEchoForm::StopClick() {
    ledTimer_.stop();
    if (capture_) capture_->Stop();
    if (output_) output_->Stop();
    capture_.reset();
    output_.reset();
    ring_.clear();
    SetLed(false);
}

// The cap is 40 * 4096 = 163840 bytes. The excess is rounded up to whole blocks: at 165000 bytes
// the excess is 904, so one 4096-byte block goes and 160904 bytes remain.
void TEchoForm::onLoopBlock(const QByteArray& block) {
    if (capture_ && capture_->TakeOverflow()) SetLed(true);
    ring_.append(block);
    // A full ring drops its oldest blocks: the loop stays live rather than drifting late.
    const qsizetype cap = qsizetype{LoopBuffers} * LoopBlockBytes;
    if (ring_.size() > cap)
        ring_.remove(0,
                     (ring_.size() - cap + LoopBlockBytes - 1) / LoopBlockBytes * LoopBlockBytes);
    Spectrum2->AddPcm(block, LoopFormat.channels);
}

// Copies what is queued and zeroes the rest. With 4096 bytes wanted and 1000 queued, 1000 bytes
// are copied and 3096 are silence.
void TEchoForm::FillOutput(char* block, int bytes) {
    const qsizetype n = std::min<qsizetype>(bytes, ring_.size());
    std::memcpy(block, ring_.constData(), static_cast<std::size_t>(n));
    std::memset(block + n, 0, static_cast<std::size_t>(bytes - n));
    ring_.remove(0, n);
}

// ledLit_ records the LED state for LedLit().
void TEchoForm::SetLed(bool lit) {
    ledLit_ = lit;
    LEDOver->setStyleSheet(lit ? QStringLiteral("background: #ff3020; border: 1px solid #600;"
                                                " border-radius: 7px;")
                               : QStringLiteral("background: #401010; border: 1px solid #200;"
                                                " border-radius: 7px;"));
}

// Full-duplex support is checked on every show, and Start and Stop are disabled without it. The
// saved preset name is then selected and loaded. When the name is not listed, the current effect
// stays.
void TEchoForm::showEvent(QShowEvent* event) {
    ThemedWindow::showEvent(event);
    const bool duplex = devices_.FullDuplex(LoopFormat);
    StartBut->setEnabled(duplex);
    StopBut->setEnabled(duplex);
    if (!duplex)
        dm_.Dlg().Information(LoopFormat.channels == 2 ? FullDuplexStereoText : FullDuplexMonoText);
    const int index =
        comboPreset->findText(QString::fromStdString(PresetListName(dm_.Settings.EchoPresetName)));
    if (index >= 0) {
        comboPreset->setCurrentIndex(index);
        LoadPreset(comboPreset->itemText(index));
    }
}

// The name is saved only when the text matches the selected item exactly, so a typed name that is
// not in the list is not stored. The file and the in-memory settings are both updated.
void TEchoForm::OkClick() {
    const int index = comboPreset->currentIndex();
    if (index >= 0 && comboPreset->currentText() == comboPreset->itemText(index)) {
        const std::string name = comboPreset->itemText(index).toStdString();
        WriteEchoPresetName(Root(dm_), name);
        dm_.Settings.EchoPresetName = name;
    }
    close();
}

// After this the window is deleted (WA_DeleteOnClose), and EchoWindows' QPointer becomes null.
void TEchoForm::closeEvent(QCloseEvent* event) {
    StopClick();
    ThemedWindow::closeEvent(event);
}

EchoWindows::EchoWindows(TDM& dm, AudioDevices& devices) : dm_(dm), devices_(&devices) {}

// After a close form_ is already null, and deleting null does nothing.
EchoWindows::~EchoWindows() { delete form_.data(); }

// Reuses a live form. After a close a new one is made with the current devices_, which is how
// UseDevices takes effect.
TEchoForm* EchoWindows::Create() {
    if (!form_) form_ = new TEchoForm(dm_, *devices_);
    return form_;
}

TEchoForm* EchoWindows::Show() {
    TEchoForm* f = Create();
    f->show();
    f->raise();
    f->activateWindow();
    return f;
}

}  // namespace tarnix
