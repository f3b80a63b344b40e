// SPDX-License-Identifier: MIT
#include "video/Video.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "client/Data.h"
#include "rooms/Chat.h"
#include "storage/FileHelpers.h"
#include "storage/Jpeg.h"
#include "video/VideoPayload.h"

namespace tarnix {

std::string VideoKey(std::string_view nickname) {
    std::string key(nickname.substr(0, VideoNameLength));
    while (!key.empty() && key.back() == ' ') key.pop_back();
    return key;
}

QImage VideoImage(const DecodedPicture& picture) {
    // B, G, R, 255 in memory is a 32-bit 0xffRRGGBB word on little-endian machines.
    const QImage view(picture.pixels.data(), picture.width, picture.height, picture.width * 4,
                      QImage::Format_ARGB32);
    return view.copy();
}

TVideoForm::TVideoForm(TDM& dm, std::string publisher, std::string room, QString roomWindow,
                       QWidget* parent)
    : QWidget(parent, Qt::Window),
      publisher_(std::move(publisher)),
      room_(std::move(room)),
      roomWindow_(std::move(roomWindow)) {
    // The window deletes itself after it closes, so pointers from FindVideoForm or VideoFormsFor
    // must not be kept past the current event.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QString::fromStdString(AlphaNumOnly(publisher_)) + QStringLiteral("Video"));
    setWindowTitle(QStringLiteral("Video - ") + dm.ToDisplay(publisher_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    VImage = new QLabel(this);
    VImage->setObjectName(QStringLiteral("VImage"));
    VImage->setScaledContents(true);
    VImage->setMinimumSize(80, 60);
    VImage->setStyleSheet(QStringLiteral("background: black;"));
    layout->addWidget(VImage);
    resize(320, 240);
}

void TVideoForm::ShowPicture(const QImage& picture) {
    VImage->setPixmap(QPixmap::fromImage(picture));
}

void TVideoForm::closeEvent(QCloseEvent* event) {
    // The flag makes a second close event skip the unsubscribe, and it makes the lookups below
    // skip this window while it still counts as a top-level widget before deletion.
    if (!closing_) {
        closing_ = true;
        // The room window is looked up by name; if it has already gone, there is nothing to
        // unsubscribe from.
        if (TChatForm* room = FindChatForm(roomWindow_)) room->Subscribe(publisher_, false);
    }
    QWidget::closeEvent(event);
}

// Matches the full publisher name exactly and returns the first match, scanning every top-level
// widget.
TVideoForm* FindVideoForm(std::string_view publisher) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TVideoForm*>(w))
            if (!form->Closing() && form->Publisher() == publisher) return form;
    return nullptr;
}

// Matches on VideoKey, so every window whose publisher shares the first 16 characters (ignoring
// trailing blanks) gets the picture. For example, a 19-character name keeps only its first 16.
std::vector<TVideoForm*> VideoFormsFor(std::string_view key) {
    std::vector<TVideoForm*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TVideoForm*>(w))
            if (!form->Closing() && VideoKey(form->Publisher()) == key) out.push_back(form);
    return out;
}

}  // namespace tarnix
