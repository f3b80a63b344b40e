// SPDX-License-Identifier: MIT
// Watching others' video in the room window: the three viewer slots and the video windows.
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "client/Data.h"
#include "client/StartupFiles.h"
#include "protocol/commands/Commands.h"
#include "rooms/Chat.h"
#include "rooms/MemberModel.h"
#include "video/Video.h"
#include "video/VideoControl.h"
#include "video/VideoPayload.h"

namespace tarnix {

namespace {

// Each viewer picture has this fixed size. Incoming pixmaps are scaled to fit it.
constexpr int SlotWidth = 160;
constexpr int SlotHeight = 120;

}  // namespace

void TChatForm::BuildViewerControls(QWidget* videoColumn) {
    // The access code is read once here and reused for every subscription message.
    videoAccessCode_ = ReadMediaAccessCode(ProgramDir());
    auto* column = new QVBoxLayout(videoColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    VShowBut = new QPushButton(QStringLiteral("View"), videoColumn);
    VShowBut->setObjectName(QStringLiteral("VShowBut"));
    connect(VShowBut, &QPushButton::clicked, this, &TChatForm::VShowButClick);
    column->addWidget(VShowBut, 0, Qt::AlignLeft);
    VPanel = new QWidget(videoColumn);
    VPanel->setObjectName(QStringLiteral("VPanel"));
    VPanel->hide();
    auto* panel = new QVBoxLayout(VPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(2);
    // There is one chooser, close button and picture per slot. Object names number the slots from
    // 1.
    for (int k = 0; k < static_cast<int>(Slots.size()); ++k) {
        ViewerSlot& slot = Slots[static_cast<std::size_t>(k)];
        const QString number = QString::number(k + 1);
        auto* row = new QHBoxLayout;
        slot.Box = new QComboBox(VPanel);
        slot.Box->setObjectName(QStringLiteral("Cam") + number + QStringLiteral("Box"));
        // Index -1 means the slot has no publisher chosen.
        slot.Box->setCurrentIndex(-1);
        slot.MBut = new QPushButton(QStringLiteral("X"), VPanel);
        slot.MBut->setObjectName(QStringLiteral("MBut") + number);
        slot.MBut->setFixedWidth(24);
        row->addWidget(slot.Box, 1);
        row->addWidget(slot.MBut);
        panel->addLayout(row);
        slot.Image = new QLabel(VPanel);
        slot.Image->setObjectName(QStringLiteral("Cam") + number + QStringLiteral("Image"));
        slot.Image->setScaledContents(true);
        slot.Image->setFixedSize(SlotWidth, SlotHeight);
        slot.Image->setStyleSheet(QStringLiteral("background: black;"));
        panel->addWidget(slot.Image);
        // activated fires only when the user picks an entry. The setCurrentIndex calls in
        // PublisherOn and PublisherOff therefore never subscribe.
        connect(slot.Box, &QComboBox::activated, this, [this, k](int index) {
            const QComboBox* box = Slots[static_cast<std::size_t>(k)].Box;
            // The item data holds the raw nickname. The displayed text is only for showing.
            if (index >= 0)
                ChooseSlotPublisher(k, box->itemData(index).toByteArray().toStdString());
        });
        // Closing a slot unsubscribes its publisher and empties the slot.
        connect(slot.MBut, &QPushButton::clicked, this, [this, k] { CloseSlot(k); });
    }
    panel->addStretch(1);
    column->addWidget(VPanel, 1);
}

void TChatForm::StartViewing() {
    // Only the media room has a viewer column.
    VideoColumn->setVisible(MediaRoom);
    const RestrictionDots& own = dm_.Own.OwnRDot;
    ApplyViewerRestrictions(own.noVideo, own.notAll);
    // The column takes its place now, not at some later layout pass, so what the window
    // shows first (the pad's size among others) stays.
    MainSplitter->refresh();
    if (QLayout* layout = Body()->layout()) layout->activate();
}

void TChatForm::ApplyViewerRestrictions(bool noVideo, bool notAll) {
    if (!MediaRoom) return;
    const bool barred = noVideo || notAll;
    // If the panel is open when a restriction arrives, it is closed through the button. The Hide
    // branch ignores restrictions, so that call always succeeds.
    if (barred && VShowBut->text() == QLatin1String("Hide")) VShowButClick();
    VideoColumn->setVisible(!barred);
}

void TChatForm::VShowButClick() {
    const RestrictionDots& own = dm_.Own.OwnRDot;
    if (VShowBut->text() == QLatin1String("View")) {
        // Opening the panel is refused while restricted.
        if (own.noVideo || own.notAll) return;
        VPanel->show();
        VShowBut->setText(QStringLiteral("Hide"));
    } else {
        VPanel->hide();
        VShowBut->setText(QStringLiteral("View"));
    }
    // The column takes the width its contents ask for, from the text.
    if (VideoColumn->isVisible()) {
        QList<int> sizes = MainSplitter->sizes();
        const int wanted = VideoColumn->sizeHint().width();
        // The column is the splitter's first pane, and the width it gives up or takes goes to the
        // second, so the total stays the same. For example, sizes {200, 600} with a wanted width
        // of 120 become {120, 680}.
        sizes[1] += sizes[0] - wanted;
        sizes[0] = wanted;
        MainSplitter->setSizes(sizes);
    }
}

void TChatForm::ClearVideoSlots() {
    // Only the pictures are cleared. The choices and subscriptions stay as they are.
    for (ViewerSlot& slot : Slots) slot.Image->clear();
}

std::string TChatForm::SlotPublisher(int slot) const {
    const QComboBox* box = Slots[static_cast<std::size_t>(slot)].Box;
    // Returns an empty string when nothing is chosen, and the raw nickname otherwise. slot counts
    // from 0.
    return box->currentIndex() < 0 ? std::string() : box->currentData().toByteArray().toStdString();
}

std::vector<std::string> TChatForm::ChooserPublishers(int slot) const {
    const QComboBox* box = Slots[static_cast<std::size_t>(slot)].Box;
    std::vector<std::string> out;
    for (int i = 0; i < box->count(); ++i)
        out.push_back(box->itemData(i).toByteArray().toStdString());
    return out;
}

void TChatForm::Subscribe(const std::string& publisher, bool on) {
    // A subscription change made while disconnected is dropped and not repeated later.
    if (VideoConnected()) WriteVideo(EncodeVideoSubscription(videoAccessCode_, {publisher, on}));
}

void TChatForm::ChooseSlotPublisher(int slot, const std::string& nickname) {
    ViewerSlot& s = Slots[static_cast<std::size_t>(slot)];
    const int index = s.Box->findData(QByteArray::fromStdString(nickname));
    // A nickname that is not offered in this slot is ignored.
    if (index < 0) return;
    s.Box->setCurrentIndex(index);
    // The flag lets the next frame through, even for users who see only still pictures.
    s.SlotAwaitingFrame = true;
    s.Image->clear();
    // The chat server learns the watcher as the slot's 1-based number. For example, slot 0 is sent
    // as "1".
    if (dm_.Connected())
        dm_.SendCommand(cmd::Encode(cmd::VCapFrom{.nickname = dm_.Own.OwnName,
                                                  .publisher = nickname,
                                                  .watcher = std::to_string(slot + 1)}));
    Subscribe(nickname, true);
}

void TChatForm::CloseSlot(int slot) {
    ViewerSlot& s = Slots[static_cast<std::size_t>(slot)];
    // The publisher is read before the chooser is reset, because after the reset SlotPublisher
    // would return an empty string.
    const std::string publisher = SlotPublisher(slot);
    if (!publisher.empty()) Subscribe(publisher, false);
    s.Box->setCurrentIndex(-1);
    s.SlotAwaitingFrame = false;
    s.Image->clear();
}

void TChatForm::ToggleVideoWindow(const std::string& nickname) {
    if (nickname.empty()) return;
    // A second call for the same nickname closes the open window instead of opening another.
    if (TVideoForm* open = FindVideoForm(nickname)) {
        open->close();
        return;
    }
    auto* form = new TVideoForm(dm_, nickname, RoomName, ComponentName());
    form->show();
    if (dm_.Connected())
        dm_.SendCommand(cmd::Encode(cmd::VCapFrom{.nickname = dm_.Own.OwnName,
                                                  .publisher = nickname,
                                                  .watcher = form->objectName().toStdString()}));
    Subscribe(nickname, true);
}

void TChatForm::PublisherOn(const std::string& nickname) {
    // The table row is marked only when it exists. The member model is updated in either case.
    if (UserTable.Locate("Name", nickname)) UserTable.Set("VCap", "1");
    members_->SetVideoOn(nickname, true);
    const QByteArray key = QByteArray::fromStdString(nickname);
    for (ViewerSlot& slot : Slots) {
        // Each chooser offers a publisher once. Choosers that already have the nickname are left
        // as they are.
        if (slot.Box->findData(key) >= 0) continue;
        // Adding to an empty chooser must not choose for the user.
        const int current = slot.Box->currentIndex();
        slot.Box->addItem(dm_.ToDisplay(nickname), key);
        slot.Box->setCurrentIndex(current);
    }
}

void TChatForm::PublisherOff(const std::string& nickname) {
    if (UserTable.Locate("Name", nickname)) UserTable.Set("VCap", "0");
    members_->SetVideoOn(nickname, false);
    const QByteArray key = QByteArray::fromStdString(nickname);
    for (ViewerSlot& slot : Slots) {
        const int index = slot.Box->findData(key);
        if (index < 0) continue;
        // If the leaving publisher was chosen, the slot is emptied and stops waiting for a frame.
        if (slot.Box->currentIndex() == index) {
            slot.Box->setCurrentIndex(-1);
            slot.SlotAwaitingFrame = false;
            slot.Image->clear();
        }
        const int current = slot.Box->currentIndex();
        slot.Box->removeItem(index);
        // Removing another entry must not choose one either.
        if (current < 0) slot.Box->setCurrentIndex(-1);
    }
}

void TChatForm::ShowVideoPayload(std::string_view payload) {
    const std::optional<ReceivedVideo> received = ParseVideoPayload(payload);
    if (!received || received->name.empty()) return;
    const std::optional<DecodedPicture> decoded = DecodeVideoPicture(received->jpeg);
    if (!decoded) return;
    const QImage image = VideoImage(*decoded);
    // The picture is decoded once and then shown in every open window for this publisher, before
    // the slots.
    for (TVideoForm* form : VideoFormsFor(received->name)) form->ShowPicture(image);
    // A user of type "0" sees one still picture per choice in a slot.
    const bool still = dm_.Own.OwnType == "0";
    for (int k = 0; k < static_cast<int>(Slots.size()); ++k) {
        ViewerSlot& slot = Slots[static_cast<std::size_t>(k)];
        // Slots are matched by the publisher's video key, not the raw nickname.
        if (VideoKey(SlotPublisher(k)) != received->name) continue;
        if (still && !slot.SlotAwaitingFrame) continue;
        slot.SlotAwaitingFrame = false;
        slot.Image->setPixmap(QPixmap::fromImage(image));
    }
}

}  // namespace tarnix
