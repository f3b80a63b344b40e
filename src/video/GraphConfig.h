// SPDX-License-Identifier: MIT
// "Video configuration" (TFGraphConfig): the video source of the camera's record. The list
// holds the video inputs' display names; on show the source of Data/cam.cfg, when there is
// one, is read into the record and preselected. OK sets the record for previewing and
// grabbing the chosen source, without audio, file capture or compressors. UI thread only.
#pragma once

#include <QDialog>
#include <QString>

#include "video/CamConfig.h"

class QListWidget;

namespace tarnix {

class TFGraphConfig : public QDialog {
    Q_OBJECT

public:
    TFGraphConfig(TGraphConfig& config, QString configFile, QWidget* parent = nullptr);

    void accept() override;

    QListWidget* VideoBox = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TGraphConfig& config_;
    QString configFile_;
};

}  // namespace tarnix
