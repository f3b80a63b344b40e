// SPDX-License-Identifier: MIT
#include "video/GraphConfig.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "video/VCap.h"

namespace tarnix {

// The dialog keeps a reference to the caller's record, so that record must outlive the dialog;
// showEvent and accept write straight into it.
TFGraphConfig::TFGraphConfig(TGraphConfig& config, QString configFile, QWidget* parent)
    : QDialog(parent), config_(config), configFile_(std::move(configFile)) {
    setObjectName(QStringLiteral("FGraphConfig"));
    setWindowTitle(QStringLiteral("Video configuration"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Video source:"), this));
    VideoBox = new QListWidget(this);
    VideoBox->setObjectName(QStringLiteral("VideoBox"));
    // The process-wide lists are filled only while the video list is empty; after any fill it
    // holds at least the test pattern, so later dialogs reuse the lists as they stand.
    if (CapDevices(TCapDeviceCategory::VideoInput).empty()) FillCapDeviceLists();
    for (const TCapDeviceInfo& d : CapDevices(TCapDeviceCategory::VideoInput))
        VideoBox->addItem(QString::fromStdString(d.DisplayName));
    layout->addWidget(VideoBox, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(VideoBox, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(300, 220);
}

void TFGraphConfig::showEvent(QShowEvent* event) {
    // A missing file leaves the record and the selection as they were; a found file replaces the
    // whole record. The source is matched by exact display name, so a device whose name or " (n)"
    // number changed stays unselected.
    if (const auto kept = LoadGraphConfigFile(std::filesystem::path(configFile_.toStdString()))) {
        config_ = *kept;
        const auto found =
            VideoBox->findItems(QString::fromStdString(config_.VCapSource), Qt::MatchExactly);
        if (!found.isEmpty()) VideoBox->setCurrentItem(found.front());
    }
    QDialog::showEvent(event);
}

void TFGraphConfig::accept() {
    // Starting from the defaults drops everything read on show except the chosen source; with no
    // row selected, VCapSource stays empty and ApplyConfig then finds no source.
    config_ = TGraphConfig{};
    config_.WantPreview = config_.WantCapture = config_.WantBitmaps = true;
    config_.WantDVAudio = config_.DoPreallocFile = config_.UseTempFile = false;
    config_.WantAudio = config_.WantAudioPreview = false;
    if (const QListWidgetItem* item = VideoBox->currentItem())
        config_.VCapSource = item->text().toStdString();
    QDialog::accept();
}

}  // namespace tarnix
