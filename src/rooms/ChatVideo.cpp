// SPDX-License-Identifier: MIT
// The room window's own video: the capture control, publishing frames to the video relay
// and the relay connection of the media room.
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

#include "client/Data.h"
#include "client/StartupFiles.h"
#include "platform/Dialogs.h"
#include "protocol/commands/Commands.h"
#include "protocol/commands/RoomCommands.h"
#include "protocol/pub.h"
#include "rooms/Chat.h"
#include "session/Res.h"
#include "storage/FileHelpers.h"
#include "video/VCap.h"
#include "video/VideoControl.h"
#include "video/VideoPayload.h"
#include "video/opt.h"
#include "voice/MediaConnection.h"

namespace tarnix {
namespace {

// The button's label doubles as the publishing state. PublishingVideo compares the label with
// StopPublishText, so renaming either text changes what counts as publishing.
const QString StartPublishText = QStringLiteral("Start Publish");
const QString StopPublishText = QStringLiteral("Stop Publish");

// One factory is shared by every room window. It stays empty until SetVideoConnectionFactory fills
// it, and while it is empty StartVideo builds a TcpMediaConnection instead.
TChatForm::VideoConnectionFactory& ConnectionFactory() {
    static TChatForm::VideoConnectionFactory factory;
    return factory;
}

// The speed box takes digits and backspace; every other typed character is swallowed.
class DigitsOnly final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the event. Events other than key presses go to the base filter. For
    // example, typing "7" passes and typing "a" is swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace) return false;
        const QString text = key->text();
        if (text.isEmpty()) return false;  // navigation keys type nothing
        const QChar c = text.front();
        // Only the first character of the typed text is checked. A key press is let through
        // exactly when that character is a digit from 0 to 9.
        return !(c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    }
};

// The first line of a file as a positive number of at most nine digits; 0 otherwise.
int FirstLineNumber(const QString& file) {
    // A file that cannot be read gives 0. Callers apply the result only when it is above 0.
    const auto bytes = ReadFileBytes(std::filesystem::path(file.toStdString()));
    if (!bytes) return 0;
    // Without a line break, find_first_of gives npos and substr takes the whole content. For
    // example, "250\r\n" gives "250", which parses to 250.
    std::string line = bytes->substr(0, bytes->find_first_of("\r\n"));
    return SafeStrToInt(line);
}

// The accessible name follows the picture, so the camera state can be read without looking at the
// image.
void SetCamPicture(QLabel* label, bool on) {
    label->setPixmap(
        TResForm::Picture(on ? QStringLiteral("VideoON") : QStringLiteral("VideoOFF")));
    label->setAccessibleName(on ? QStringLiteral("CamON") : QStringLiteral("CamOFF"));
}

}  // namespace

// Only windows that call StartVideo after this use the new factory. A window already started keeps
// the connection it built.
void TChatForm::SetVideoConnectionFactory(VideoConnectionFactory factory) {
    ConnectionFactory() = std::move(factory);
}

// The saved camera settings. The file is deleted when capture fails to initialise, so the next
// StartVideo does not reapply them.
QString TChatForm::CamConfigFile() const { return ProgramDir() + QStringLiteral("Data/cam.cfg"); }

// Holds the frame interval in ms as its first line. SpeedStartClick writes it and FirstLineNumber
// reads it back.
QString TChatForm::SpeedFile() const { return ProgramDir() + QStringLiteral("Data/vspeed.dat"); }

void TChatForm::BuildPublishControls(QWidget* mediaPanel) {
    // The timer starts at 200 ms. StartVideo or SpeedStartClick may replace that with the saved or
    // typed interval. Each tick asks for one frame, which returns through OnBitmapGrabbed to
    // onBitmapGrabbed.
    CapTimer = new QTimer(this);
    CapTimer->setInterval(200);
    connect(CapTimer, &QTimer::timeout, this, [this] {
        if (VCapture) VCapture->GrabFrame();
    });

    VCapture = new TVideoCapture(dm_.Dlg(), CamConfigFile(), mediaPanel);
    VCapture->setFixedHeight(120);
    VCapture->DVResolution = TDVResolution::dvrDC;
    connect(VCapture, &TVideoCapture::OnBitmapGrabbed, this, &TChatForm::onBitmapGrabbed);
    connect(VCapture, &TVideoCapture::CapInitError, this,
            [this] { QFile::remove(CamConfigFile()); });
    // When the capture device changes, an open options form refills its lists so it shows the new
    // device.
    connect(VCapture, &TVideoCapture::OnChangeDevice, this, [this] {
        if (TOptForm* form = OptForm()) form->RefillDialogs();
    });

    PublishButtons = new QWidget(mediaPanel);
    PublishButtons->setObjectName(QStringLiteral("PublishButtons"));
    auto* row = new QHBoxLayout(PublishButtons);
    row->setContentsMargins(0, 0, 0, 0);
    VideoStat = new QLabel(PublishButtons);
    VideoStat->setObjectName(QStringLiteral("VideoStat"));
    SetCamPicture(VideoStat, false);
    VCapBut = new QPushButton(StartPublishText, PublishButtons);
    VCapBut->setObjectName(QStringLiteral("VCapBut"));
    connect(VCapBut, &QPushButton::clicked, this, &TChatForm::VCapButClick);
    VOptBut = new QPushButton(QStringLiteral("Camera"), PublishButtons);
    VOptBut->setObjectName(QStringLiteral("VOptBut"));
    connect(VOptBut, &QPushButton::clicked, this, &TChatForm::VOptButClick);
    row->addWidget(VideoStat);
    row->addWidget(VCapBut, 1);
    row->addWidget(VOptBut);
    // The capture and the button row are placed only when the panel has a layout. Otherwise they
    // remain unplaced children of the panel.
    if (auto* layout = mediaPanel->layout()) {
        layout->addWidget(VCapture);
        layout->addWidget(PublishButtons);
    }

    // The speed panel floats over the window, centred when shown.
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);
    // The panel's parent is the window itself rather than a layout, so VCapButClick can centre it
    // over the window.
    SpeedPanel = panel;
    SpeedPanel->setObjectName(QStringLiteral("SpeedPanel"));
    SpeedPanel->setAutoFillBackground(true);
    auto* speed = new QVBoxLayout(SpeedPanel);
    auto* label = new QLabel(QStringLiteral("Select Video Speed in ms.\r\n(1 second = 1000 ms.)"),
                             SpeedPanel);
    // This 300 is only the text shown. The timer keeps its own interval until Start reads this
    // box.
    SpeedEdit = new QLineEdit(QStringLiteral("300"), SpeedPanel);
    SpeedEdit->setObjectName(QStringLiteral("SpeedEdit"));
    // The filter's parent is the edit box, so the filter is deleted with the box.
    SpeedEdit->installEventFilter(new DigitsOnly(SpeedEdit));
    SpeedStartBut = new QPushButton(QStringLiteral("Start"), SpeedPanel);
    SpeedCancelBut = new QPushButton(QStringLiteral("Cancel"), SpeedPanel);
    connect(SpeedStartBut, &QPushButton::clicked, this, &TChatForm::SpeedStartClick);
    // Cancel only hides the panel, so no timer starts and no VCapON is sent.
    connect(SpeedCancelBut, &QPushButton::clicked, SpeedPanel, &QWidget::hide);
    connect(SpeedEdit, &QLineEdit::returnPressed, this, &TChatForm::SpeedStartClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedStartBut);
    buttons->addWidget(SpeedCancelBut);
    speed->addWidget(label);
    speed->addWidget(SpeedEdit);
    speed->addLayout(buttons);
    // The panel is sized now, before it is shown, so that its size is known when VCapButClick
    // centres it.
    SpeedPanel->adjustSize();
    SpeedPanel->hide();
}

void TChatForm::StartVideo() {
    // Every window takes the frame interval; only the media room has video.
    if (const int ms = FirstLineNumber(SpeedFile()); ms > 0) CapTimer->setInterval(ms);
    if (!MediaRoom) return;
    VCapture->Initialize();
    // The settings are reset before loading. Without a saved file the capture keeps its own
    // defaults, and ApplyConfig is not called.
    CamConfig = TGraphConfig{};
    if (const auto kept =
            LoadGraphConfigFile(std::filesystem::path(CamConfigFile().toStdString()))) {
        CamConfig = *kept;
        VCapture->ApplyConfig(CamConfig);
    }
    std::unique_ptr<MediaConnection> connection;
    if (const auto& factory = ConnectionFactory())
        connection = factory();
    else
        connection = std::make_unique<TcpMediaConnection>(kMaxMediaPayload);
    // Ownership moves from the unique_ptr to the Qt parent tree through setParent(this). The
    // window then deletes the connection.
    DVClient = connection.release();
    DVClient->setParent(this);
    connect(DVClient, &MediaConnection::Connected, this, &TChatForm::onVideoConnected);
    connect(DVClient, &MediaConnection::Closed, this, &TChatForm::onVideoClosed);
    connect(DVClient, &MediaConnection::Payload, this,
            [this](const std::string& payload) { ShowVideoPayload(payload); });
    const RestrictionDots& own = dm_.Own.OwnRDot;
    // A user with either restriction gets neither the viewer column nor the publish buttons.
    // Otherwise the media panel and the buttons are shown.
    if (own.noVideo || own.notAll) {
        VideoColumn->hide();
        PublishButtons->hide();
    } else {
        MediaPanel->show();
        PublishButtons->show();
    }
    // The cast keeps only 16 bits of the port. For example, 65536 becomes 0 and 70000 becomes
    // 4464.
    DVClient->Open(QString::fromStdString(dm_.Servers.VideoHost),
                   static_cast<quint16>(SafeStrToInt(dm_.Servers.VideoPort)));
    // The preview the record may have started waits for "Start".
    VCapture->StopPreview();
}

void TChatForm::onVideoConnected() {
    SetCamPicture(VideoStat, true);
    // A new connection starts with empty viewer pictures, so no frames from an earlier connection
    // stay on screen.
    ClearVideoSlots();
    // The handshake is written before anything else on the connection. Only then is the chat
    // server asked for the room's video users.
    DVClient->Write(EncodeVideoHandshake(
        ReadMediaAccessCode(ProgramDir()),
        {.room = RoomName, .userId = dm_.Own.OwnId, .nickname = dm_.Own.OwnName}));
    if (dm_.Connected())
        dm_.SendCommand(
            cmd::Encode(cmd::GetVideoUsers{.room = RoomName, .nickname = dm_.Own.OwnName}));
}

void TChatForm::onVideoClosed() {
    SetCamPicture(VideoStat, false);
    // Stopping the timer ends frame grabbing, so nothing is published on a closed connection.
    CapTimer->stop();
    ClearVideoSlots();
}

bool TChatForm::VideoConnected() const { return DVClient && DVClient->IsConnected(); }

void TChatForm::WriteVideo(std::string_view bytes) {
    // Bytes are dropped when the connection is not up. They are neither queued nor retried.
    if (VideoConnected()) DVClient->Write(bytes);
}

bool TChatForm::PublishingVideo() const { return VCapBut && VCapBut->text() == StopPublishText; }

void TChatForm::VCapButClick() {
    // Nothing happens without an active video connection.
    if (!DVClient || !DVClient->Active()) return;
    // When already publishing, the button stops publishing. Otherwise it opens the speed panel,
    // and publishing starts from there.
    if (PublishingVideo()) {
        StopPublishing();
        return;
    }
    // The box is prefilled with the saved interval when one exists.
    if (const int ms = FirstLineNumber(SpeedFile()); ms > 0)
        SpeedEdit->setText(QString::number(ms));
    SpeedPanel->adjustSize();
    // The panel is centred in the window. For example, a window 800 wide and a panel 200 wide give
    // x = 300.
    SpeedPanel->move((width() - SpeedPanel->width()) / 2, (height() - SpeedPanel->height()) / 2);
    SpeedPanel->show();
    SpeedPanel->raise();
    SpeedEdit->setFocus();
}

void TChatForm::StopPublishing() {
    VCapture->StopPreview();
    CapTimer->stop();
    VCapBut->setText(StartPublishText);
    // The chat server is told with VCapOFF, but only while connected.
    if (dm_.Connected())
        dm_.SendCommand(cmd::Encode(cmd::VCapOFF{.nickname = dm_.Own.OwnName, .room = RoomName}));
}

void TChatForm::SpeedStartClick() {
    const std::string text = SpeedEdit->text().toStdString();
    // A valid interval is saved with "\r\n" so that FirstLineNumber reads it back. An invalid one
    // only shows a message. Publishing still starts, at the timer's previous interval.
    if (const int ms = SafeStrToInt(text); ms > 0) {
        WriteFileBytes(std::filesystem::path(SpeedFile().toStdString()), text + "\r\n");
        CapTimer->setInterval(ms);
    } else {
        dm_.Dlg().Information(QStringLiteral("Please enter valid speed interval"));
    }
    const RestrictionDots& own = dm_.Own.OwnRDot;
    // The restrictions are checked again because they may have changed since the panel opened.
    if (!own.noVideo && !own.notAll && VCapture) {
        // The saved camera settings are applied before the first tick grabs a frame.
        VCapture->ApplyConfig(CamConfig);
        CapTimer->start();
        VCapBut->setText(StopPublishText);
        if (dm_.Connected())
            dm_.SendCommand(
                cmd::Encode(cmd::VCapON{.nickname = dm_.Own.OwnName, .room = RoomName}));
    }
    SpeedPanel->hide();
}

void TChatForm::onBitmapGrabbed(const QImage& bitmap) {
    if (!DVClient || !DVClient->Active()) return;
    // The frame is built on a local image, so a format conversion never changes the caller's
    // image. frame.pixels points into this image, so it must stay alive until BuildVideoPayload
    // returns.
    QImage pixels = bitmap;
    VideoFrame frame;
    if (pixels.format() == QImage::Format_RGB888) {
        frame.layout = VideoFrame::Layout::Rgb24;
    } else {
        // Any format other than RGB888 or RGB32 is converted to RGB32. In memory its 32-bit words
        // hold 0xffRRGGBB, which the payload reads as Bgrx32.
        if (pixels.format() != QImage::Format_RGB32)
            pixels = pixels.convertToFormat(QImage::Format_RGB32);
        frame.layout = VideoFrame::Layout::Bgrx32;
    }
    frame.pixels = pixels.constBits();
    frame.width = pixels.width();
    frame.height = pixels.height();
    frame.stride = static_cast<int>(pixels.bytesPerLine());
    const std::string payload = BuildVideoPayload(dm_.Own.OwnName, frame);
    // An empty payload means nothing is sent for this frame.
    if (!payload.empty()) WriteVideo(MediaPacket(payload));
}

void TChatForm::VOptButClick() {
    if (!VCapture) return;
    // At most one options form is held. A second click brings the existing form to the front
    // instead of opening another.
    if (TOptForm* form = OptForm()) {
        form->show();
        form->raise();
        return;
    }
    // The form has no parent, so it opens as a window of its own.
    optForm_ = new TOptForm(dm_, ComponentName());
    optForm_->show();
}

TOptForm* TChatForm::OptForm() const { return optForm_.data(); }

void TChatForm::SetCapInterval(int ms) {
    // A zero or negative interval is ignored, and the timer keeps its previous interval.
    if (ms <= 0) return;
    CapTimer->setInterval(ms);  // a running timer restarts with it
}

void TChatForm::SaveAndApplyCamConfig() {
    // The file is written first. The same settings are then applied to the live capture, if one
    // exists.
    SaveGraphConfigFile(std::filesystem::path(CamConfigFile().toStdString()), CamConfig);
    if (VCapture) VCapture->ApplyConfig(CamConfig);
}

void TChatForm::ApplyVideoRestrictions(bool noVideo, bool notAll) {
    // This does nothing before StartVideo has created the connection.
    if (!DVClient) return;
    if (noVideo || notAll) {
        if (PublishingVideo()) StopPublishing();
        PublishButtons->hide();  // the viewer column follows the same flags itself
        // Only notAll hides the media panel here. Lifting the restriction does not show it again;
        // ApplyVoiceRestrictions, which ChatMedia calls first, sets the panel's visibility.
        if (notAll) MediaPanel->hide();
    } else {
        PublishButtons->show();
    }
}

void TChatForm::StopVideo() {
    // The steps are ordered. The options form closes first, then VCapOFF is sent while the button
    // still reads Stop Publish, and only then do the timer and preview stop.
    if (optForm_) optForm_->close();
    // Whoever published says so, whether or not the preview still runs.
    if (PublishingVideo()) StopPublishing();
    if (CapTimer) CapTimer->stop();
    if (VCapture) VCapture->StopPreview();
    if (DVClient) {
        // The signals are cut before Close, so onVideoClosed never runs for a window that is going
        // away.
        disconnect(DVClient, nullptr, this, nullptr);
        DVClient->Close();
    }
}

}  // namespace tarnix
