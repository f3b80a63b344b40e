// SPDX-License-Identifier: MIT
// "Reverb Editor": every setting of an echo preset (longest delay, input gain and pan,
// output gain, feedback, filter, the delay and gain of each of the eight echoes). It edits
// live: each change is reported at once, so the Echo Setup loop plays it while the user
// turns the knobs.
#pragma once

#include <QDialog>
#include <array>

#include "voice/EchoEffect.h"

class QCheckBox;
class QSpinBox;

namespace tarnix {

class ReverbEditor : public QDialog {
    Q_OBJECT

public:
    explicit ReverbEditor(QWidget* parent = nullptr);

    // Shows the preset's values (reports nothing).
    void SetPreset(const EchoPreset& preset);
    EchoPreset Preset() const;

    QSpinBox* MaxDelayEdit() const { return maxDelay_; }
    QSpinBox* FeedBackEdit() const { return feedBack_; }
    QSpinBox* DelayEdit(int tap) const { return delay_[tap]; }
    QSpinBox* GainEdit(int tap) const { return gain_[tap]; }
    QCheckBox* FilterBox() const { return filter_; }

signals:
    void PresetChanged(const EchoPreset& preset);

private:
    void onEdited();

    EchoPreset shown_;
    bool loading_ = false;
    QSpinBox* maxDelay_ = nullptr;
    QSpinBox* inputGain_ = nullptr;
    QSpinBox* inputPan_ = nullptr;
    QSpinBox* outputGain_ = nullptr;
    QSpinBox* feedBack_ = nullptr;
    QCheckBox* filter_ = nullptr;
    std::array<QSpinBox*, EchoPreset::Taps> delay_{};
    std::array<QSpinBox*, EchoPreset::Taps> gain_{};
};

}  // namespace tarnix
