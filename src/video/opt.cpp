// SPDX-License-Identifier: MIT
#include "video/opt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "client/Data.h"
#include "protocol/pub.h"
#include "rooms/Chat.h"
#include "storage/FileHelpers.h"
#include "video/GraphConfig.h"
#include "video/VCap.h"

namespace tarnix {
namespace {

// The highest capture speed offered, in frames a second.
constexpr int MaxSpeed = 10;

}  // namespace

TOptForm::TOptForm(TDM& dm, QString roomWindowName, QWidget* parent)
    : ThemedWindow(parent), dm_(dm), roomWindowName_(std::move(roomWindowName)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("OptForm"));
    setWindowTitle(QStringLiteral("Camera Configuration"));
    SetTitleButtons(CloseButton);
    auto* layout = new QVBoxLayout(Body());
    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(new QLabel(QStringLiteral("Capture speed:"), Body()));
    SpeedBox = new QComboBox(Body());
    SpeedBox->setObjectName(QStringLiteral("SpeedBox"));
    // The item at index i stands for a speed of i + 1 frames a second.
    for (int k = 1; k <= MaxSpeed; ++k) SpeedBox->addItem(QString::number(k));
    // activated fires only on a user's choice, so setCurrentIndex in showEvent does not rewrite
    // the file.
    connect(SpeedBox, &QComboBox::activated, this, [this](int index) { ChooseSpeed(index + 1); });
    speedRow->addWidget(SpeedBox);
    speedRow->addWidget(new QLabel(QStringLiteral("cps"), Body()));
    speedRow->addStretch(1);
    layout->addLayout(speedRow);
    DialogBox = new QListWidget(Body());
    DialogBox->setObjectName(QStringLiteral("DialogBox"));
    connect(DialogBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The room is looked up again on each double click, because it may have closed since the
        // list was filled.
        TChatForm* room = Room();
        if (!room || !room->VCapture) return;
        // The item text is matched against each dialog's name to recover the index that ShowDialog
        // takes.
        for (int i = 0; i < TVideoCapture::DialogCount; ++i)
            if (TVideoCapture::DialogName(i) == item->text()) room->VCapture->ShowDialog(i);
    });
    layout->addWidget(DialogBox, 1);
    auto* buttons = new QHBoxLayout;
    SetCamBut = new QPushButton(QStringLiteral("Set Camera"), Body());
    CloseCamBut = new QPushButton(QStringLiteral("Close Camera"), Body());
    CloseBut = new QPushButton(QStringLiteral("Close"), Body());
    connect(SetCamBut, &QPushButton::clicked, this, &TOptForm::SetCameraClick);
    connect(CloseCamBut, &QPushButton::clicked, this, &TOptForm::CloseCameraClick);
    connect(CloseBut, &QPushButton::clicked, this, &QWidget::close);
    for (QPushButton* b : {SetCamBut, CloseCamBut, CloseBut}) buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(320, 260);
    ApplyTheme();
}

// The room is found by name on every call, so this returns null once that window is gone, never a
// dangling pointer.
TChatForm* TOptForm::Room() const { return FindChatForm(roomWindowName_); }

void TOptForm::showEvent(QShowEvent* event) {
    // Data/vspeed.dat holds milliseconds: k frames a second were written as k x 1000.
    int index = 0;
    if (const auto bytes =
            ReadFileBytes(std::filesystem::path(dm_.DataPath("Data/vspeed.dat").toStdString()))) {
        // Only the first line is read. For example, "3000\r\n" gives 3000, which selects index 2
        // (speed 3); a missing file or a value such as 2500 leaves index 0.
        const int ms = SafeStrToInt(bytes->substr(0, bytes->find_first_of("\r\n")));
        if (ms % 1000 == 0 && ms / 1000 >= 1 && ms / 1000 <= MaxSpeed) index = ms / 1000 - 1;
    }
    SpeedBox->setCurrentIndex(index);
    // The list is refilled on every show, so it reflects the capture control at that moment.
    RefillDialogs();
    ThemedWindow::showEvent(event);
}

void TOptForm::RefillDialogs() {
    DialogBox->clear();
    if (TChatForm* room = Room(); room && room->VCapture)
        DialogBox->addItems(room->VCapture->AvailableDialogNames());
}

void TOptForm::ChooseSpeed(int k) {
    // Out-of-range speeds are ignored, and neither the file nor the timer changes.
    if (k < 1 || k > MaxSpeed) return;
    const int ms = k * 1000;
    WriteFileBytes(std::filesystem::path(dm_.DataPath("Data/vspeed.dat").toStdString()),
                   std::to_string(ms) + "\r\n");
    if (TChatForm* room = Room()) room->SetCapInterval(ms);
}

void TOptForm::SetCameraClick() {
    TChatForm* room = Room();
    if (!room || !room->VCapture) return;
    // Loads the capture's current settings into the room's config, so the dialog starts from them.
    room->VCapture->ReadConfig(room->CamConfig);
    // The dialog runs its own loop, and the room may close meanwhile: it edits a copy.
    TGraphConfig config = room->CamConfig;
    TFGraphConfig dialog(config, dm_.DataPath("Data/cam.cfg"), this);
    // On cancel, the room's config stays untouched.
    if (dialog.exec() != QDialog::Accepted) return;
    // The room is looked up again, because it may have closed while the dialog ran.
    if (TChatForm* still = Room()) {
        still->CamConfig = config;
        still->SaveAndApplyCamConfig();
    }
}

void TOptForm::CloseCameraClick() {
    if (TChatForm* room = Room(); room && room->VCapture) room->VCapture->StopPreview();
}

}  // namespace tarnix
