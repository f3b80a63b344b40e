// SPDX-License-Identifier: MIT
#include "voice/ReverbEditor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tarnix {

namespace {

// Makes a spin box with a range and a unit suffix. Keyboard tracking is off, so typing emits
// valueChanged only when the entry is committed (Enter or focus loss), and the live preview does
// not receive partial numbers such as 1 and 12 while 120 is typed.
QSpinBox* Spin(QWidget* parent, int low, int high, const QString& suffix) {
    auto* s = new QSpinBox(parent);
    s->setRange(low, high);
    s->setSuffix(suffix);
    s->setKeyboardTracking(false);
    return s;
}

}  // namespace

ReverbEditor::ReverbEditor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReverbEditor"));
    setWindowTitle(QStringLiteral("Reverb Editor"));
    const QString ms = QStringLiteral(" ms");
    const QString pc = QStringLiteral(" %");
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    maxDelay_ = Spin(this, 1, EchoPreset::MaxDelayLimit, ms);
    inputGain_ = Spin(this, 0, 1000, pc);
    inputPan_ = Spin(this, -100, 100, QString());
    outputGain_ = Spin(this, 0, 1000, pc);
    feedBack_ = Spin(this, -99, 99, pc);
    filter_ = new QCheckBox(QStringLiteral("Damping filter"), this);
    form->addRow(QStringLiteral("Max delay"), maxDelay_);
    form->addRow(QStringLiteral("Input gain"), inputGain_);
    form->addRow(QStringLiteral("Input pan"), inputPan_);
    form->addRow(QStringLiteral("Output gain"), outputGain_);
    form->addRow(QStringLiteral("FeedBack"), feedBack_);
    form->addRow(QString(), filter_);
    top->addLayout(form);

    auto* echoes = new QGroupBox(QStringLiteral("Echoes"), this);
    auto* grid = new QGridLayout(echoes);
    grid->addWidget(new QLabel(QStringLiteral("Delay"), echoes), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Gain"), echoes), 0, 2);
    // One grid row per tap, below header row 0: column 0 holds the tap number, then come its delay
    // and its gain.
    for (int i = 0; i < EchoPreset::Taps; ++i) {
        grid->addWidget(new QLabel(QString::number(i), echoes), i + 1, 0);
        delay_[i] = Spin(echoes, 0, EchoPreset::MaxDelayLimit, ms);
        gain_[i] = Spin(echoes, -1000, 1000, pc);
        grid->addWidget(delay_[i], i + 1, 1);
        grid->addWidget(gain_[i], i + 1, 2);
    }
    top->addWidget(echoes);
    // Close maps to reject, which only hides the dialog; every edit has already been reported
    // live.
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(close);

    // Every control reports through onEdited, so any single change rebuilds and emits the whole
    // preset.
    for (QSpinBox* s : {maxDelay_, inputGain_, inputPan_, outputGain_, feedBack_})
        connect(s, &QSpinBox::valueChanged, this, &ReverbEditor::onEdited);
    for (int i = 0; i < EchoPreset::Taps; ++i) {
        connect(delay_[i], &QSpinBox::valueChanged, this, &ReverbEditor::onEdited);
        connect(gain_[i], &QSpinBox::valueChanged, this, &ReverbEditor::onEdited);
    }
    connect(filter_, &QCheckBox::toggled, this, &ReverbEditor::onEdited);
}

void ReverbEditor::SetPreset(const EchoPreset& preset) {
    // setValue and setChecked emit their change signals; loading_ makes onEdited ignore them, so
    // showing a preset never reports it back.
    loading_ = true;
    // shown_ holds the preset after ClampedPreset. It is also the base that Preset() copies before
    // reading the widgets.
    shown_ = ClampedPreset(preset);
    maxDelay_->setValue(shown_.maxDelay);
    inputGain_->setValue(shown_.inputGain);
    inputPan_->setValue(shown_.inputPan);
    outputGain_->setValue(shown_.outputGain);
    feedBack_->setValue(shown_.feedBack);
    filter_->setChecked(shown_.filter);
    for (int i = 0; i < EchoPreset::Taps; ++i) {
        delay_[i]->setValue(shown_.delay[i]);
        gain_[i]->setValue(shown_.gain[i]);
    }
    loading_ = false;
}

EchoPreset ReverbEditor::Preset() const {
    // Starting from shown_ keeps any preset field without a widget, such as description, as it was
    // last shown or edited.
    EchoPreset p = shown_;
    p.maxDelay = maxDelay_->value();
    p.inputGain = inputGain_->value();
    p.inputPan = inputPan_->value();
    p.outputGain = outputGain_->value();
    p.feedBack = feedBack_->value();
    p.filter = filter_->isChecked();
    for (int i = 0; i < EchoPreset::Taps; ++i) {
        p.delay[i] = delay_[i]->value();
        p.gain[i] = gain_[i]->value();
    }
    return p;
}

void ReverbEditor::onEdited() {
    if (loading_) return;
    // shown_ is updated before the signal, so a receiver that calls Preset() sees the same values
    // it was sent.
    shown_ = Preset();
    emit PresetChanged(shown_);
}

}  // namespace tarnix
