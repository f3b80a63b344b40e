// SPDX-License-Identifier: MIT
// "Camera Configuration" (TOptForm): the capture speed in frames a second, the capture
// control's device dialogs, "Set Camera" (the video source dialog), "Close Camera" and
// "Close". It is tied to the room window that opened it by that window's name and does
// nothing once that window is gone. UI thread only.
#pragma once

#include <QString>

#include "theme/ThemedWindow.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace tarnix {

class TChatForm;
class TDM;

class TOptForm : public ThemedWindow {
    Q_OBJECT

public:
    TOptForm(TDM& dm, QString roomWindowName, QWidget* parent = nullptr);

    // The device dialogs the capture control offers now.
    void RefillDialogs();
    // A speed of k frames a second (1...10): Data/vspeed.dat and the room's timer take
    // k x 1000 ms.
    void ChooseSpeed(int k);
    void SetCameraClick();
    void CloseCameraClick();

    QComboBox* SpeedBox = nullptr;
    QListWidget* DialogBox = nullptr;
    QPushButton* SetCamBut = nullptr;
    QPushButton* CloseCamBut = nullptr;
    QPushButton* CloseBut = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TChatForm* Room() const;

    TDM& dm_;
    QString roomWindowName_;
};

}  // namespace tarnix
