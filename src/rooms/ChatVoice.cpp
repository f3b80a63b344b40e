// SPDX-License-Identifier: MIT
// The room window's voice: the voice relay connection of the media room, the talk and
// receive buttons, sending captured blocks and playing what arrives.
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "client/Data.h"
#include "client/StartupFiles.h"
#include "rooms/Chat.h"
#include "rooms/MemberModel.h"
#include "rooms/RoomMedia.h"
#include "session/Res.h"
#include "storage/Settings.h"
#include "voice/DSVoiceClient.h"
#include "voice/MediaConnection.h"
#include "voice/MediaStream.h"
#include "voice/MixerSetup.h"
#include "voice/ReverbIni.h"
#include "voice/SpeexCodec.h"
#include "voice/VoiceCapture.h"

namespace tarnix {

// What the media room's floor and closing steps do to its voice and video.
class ChatMedia final : public RoomMedia {
public:
    // The object holds only a reference to the window. StartVoice creates it and keeps it in
    // media_.
    explicit ChatMedia(TChatForm& form) : form_(form) {}

    void Stop() override { form_.StopVoice(); }  // the window stops its video itself
    bool PublishingVideo() const override { return form_.PublishingVideo(); }
    bool Connected() const override { return form_.VoiceConnected(); }
    void StartCapture() override { form_.StartCapture(); }
    void StopCapture() override { form_.StopCapture(); }
    // Voice goes first, because it sets the media panel's visibility. Video can then hide the
    // panel further when notAll is set.
    void ApplyRestrictions(bool noVideo, bool noVoice, bool notAll) override {
        form_.ApplyVoiceRestrictions(noVoice, notAll);
        form_.ApplyVideoRestrictions(noVideo, notAll);
    }

private:
    TChatForm& form_;
};

// Created in BuildVoiceControls. Every other voice method dereferences voice_, so the controls
// must be built before any of them runs.
struct TChatForm::Voice {
    SpeexCodec codec;
    // True only when the library loaded and both the encoder and the decoder initialised.
    bool codecReady = false;
    std::unique_ptr<VoiceCapture> capture;
    std::unique_ptr<TDSVoiceClient> player;
    std::unique_ptr<MixerSetup> mixer;
    bool started = false;  // the media room's voice was set up
    bool stopped = false;  // the window closed: nothing starts again
    // The restrictions last applied: only a change moves the wish to receive voice.
    bool off = false;
    bool notAll = false;
};

void TChatForm::VoiceDeleter::operator()(Voice* voice) const {
    // The flag is read before the delete. Deleting the codec states first and unloading the
    // library afterwards keeps that order.
    const bool hadCodec = voice->codecReady;
    delete voice;
    // The library stays while another window still holds codec states.
    if (hadCodec) UnloadCodecLibrary();
}

namespace {

// Top of the level meter's range.
constexpr int LevelMax = 32768;

QSlider* VolumeSlider(const QString& name, const QString& hint, QWidget* parent) {
    auto* slider = new QSlider(Qt::Vertical, parent);
    slider->setObjectName(name);
    slider->setToolTip(hint);
    // The 0 to 100 range is a percentage, passed straight to SetVolume.
    slider->setRange(0, 100);
    slider->setFixedHeight(64);
    return slider;
}

}  // namespace

// One set of services is shared by every room window. When a service is left empty, the fallbacks
// apply: no audio devices, a TcpMediaConnection, and no echo setup window.
RoomVoiceServices& RoomVoice() {
    static RoomVoiceServices services;
    return services;
}

// ---- controls -----------------------------------------------------------------------------

void TChatForm::BuildVoiceControls(QWidget* mediaPanel) {
    voice_.reset(new Voice);
    AudioPanel = new QWidget(mediaPanel);
    AudioPanel->setObjectName(QStringLiteral("AudioPanel"));
    auto* grid = new QHBoxLayout(AudioPanel);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(4);

    auto* meters = new QHBoxLayout;
    meters->setSpacing(2);
    MMLevel2 = new QProgressBar(AudioPanel);
    MMLevel2->setObjectName(QStringLiteral("MMLevel2"));
    MMLevel2->setOrientation(Qt::Vertical);
    MMLevel2->setRange(0, LevelMax);
    MMLevel2->setValue(0);
    MMLevel2->setTextVisible(false);
    MMLevel2->setFixedSize(10, 64);
    MMLevel2->setToolTip(QStringLiteral("Level"));
    MMMixerSlider1 =
        VolumeSlider(QStringLiteral("MMMixerSlider1"), QStringLiteral("Microphone"), AudioPanel);
    MMMixerSlider3 =
        VolumeSlider(QStringLiteral("MMMixerSlider3"), QStringLiteral("Speakers"), AudioPanel);
    meters->addWidget(MMLevel2);
    meters->addWidget(MMMixerSlider1);
    meters->addWidget(MMMixerSlider3);
    grid->addLayout(meters);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    auto* state = new QHBoxLayout;
    SoundStat = new QLabel(AudioPanel);
    SoundStat->setObjectName(QStringLiteral("SoundStat"));
    SoundStat->setPixmap(TResForm::Picture(QStringLiteral("SoundOFF")));
    SoundStat->setToolTip(QStringLiteral("Voice connection"));
    VoiceBut = new QPushButton(AudioPanel);
    VoiceBut->setObjectName(QStringLiteral("VoiceBut"));
    VoiceBut->setToolTip(QStringLiteral("Receive voice"));
    VoiceBut->setIcon(TResForm::Picture(QStringLiteral("VoiceNo")));
    VoiceBut->setFixedWidth(30);
    connect(VoiceBut, &QPushButton::clicked, this, &TChatForm::VoiceButClick);
    state->addWidget(SoundStat);
    state->addWidget(VoiceBut);
    state->addStretch(1);
    buttons->addLayout(state);
    SKButton1 = new QPushButton(QStringLiteral("Mixer setup"), AudioPanel);
    SKButton1->setObjectName(QStringLiteral("SKButton1"));
    connect(SKButton1, &QPushButton::clicked, this, &TChatForm::MixerSetupClick);
    SKButton2 = new QPushButton(QStringLiteral("Echo On"), AudioPanel);
    SKButton2->setObjectName(QStringLiteral("SKButton2"));
    connect(SKButton2, &QPushButton::clicked, this, &TChatForm::EchoButClick);
    SKButton3 = new QPushButton(QStringLiteral("Echo Setup"), AudioPanel);
    SKButton3->setObjectName(QStringLiteral("SKButton3"));
    connect(SKButton3, &QPushButton::clicked, this, &TChatForm::EchoSetupClick);
    for (QPushButton* b : {SKButton1, SKButton2, SKButton3}) buttons->addWidget(b);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1);
    mediaPanel->layout()->addWidget(AudioPanel);
    // These stay disabled until StartVoice enables them according to the devices and the codec.
    for (QWidget* w : {static_cast<QWidget*>(VoiceBut), static_cast<QWidget*>(MMMixerSlider1),
                       static_cast<QWidget*>(MMMixerSlider3), static_cast<QWidget*>(SKButton1)})
        w->setEnabled(false);
}

// Connect: the media room sets up its sound, codec and voice connection; every other window
// keeps the voice hidden.
void TChatForm::StartVoice() {
    // A repeated call, a call after StopVoice, or a call outside the media room only hides the
    // receive button. started is set before the setup, so the setup never runs twice.
    if (!MediaRoom || voice_->started || voice_->stopped) {
        VoiceBut->hide();
        return;
    }
    voice_->started = true;
    const RoomVoiceServices& services = RoomVoice();
    Voice& v = *voice_;
    AudioDevices* devices = services.devices;
    // Without an AudioDevices service, the player and the capture are still built, just with no
    // device.
    v.player = std::make_unique<TDSVoiceClient>(
        devices ? devices->CreateOutput(VoiceFormat, VoiceBlockBytes) : nullptr);
    v.capture = std::make_unique<VoiceCapture>(
        devices ? devices->CreateInput(VoiceFormat, VoiceBlockBytes) : nullptr);
    connect(v.capture.get(), &VoiceCapture::BlockReady, this, &TChatForm::onCapturedBlock);
    // Each block the player plays is passed to the capture's processing through Played. The lambda
    // holds a raw pointer, so it relies on the capture outliving the player.
    v.player->SetPlayedTap([capture = v.capture.get()](const char* block, int bytes) {
        capture->Processing().Played(block, static_cast<std::size_t>(bytes));
    });
    // This works now only because started is already true.
    ApplyVoiceChoices();
    connect(v.capture.get(), &VoiceCapture::LevelChanged, MMLevel2, &QProgressBar::setValue);
    // The chain short-circuits: the encoder is set up only after the library loads, and the
    // decoder only after the encoder.
    v.codecReady = LoadCodecLibrary(ProgramDir().toStdString()) && v.codec.InitEncoder() &&
                   v.codec.InitDecoder();

    MMMixerSlider1->setEnabled(v.capture->Available());
    MMMixerSlider1->setValue(v.capture->Volume());
    connect(MMMixerSlider1, &QSlider::valueChanged, v.capture.get(), &VoiceCapture::SetVolume);
    MMMixerSlider3->setEnabled(v.player->HasOutput());
    MMMixerSlider3->setValue(v.player->Volume());
    connect(MMMixerSlider3, &QSlider::valueChanged, this,
            [this](int percent) { voice_->player->SetVolume(percent); });
    SKButton1->setEnabled(true);
    SKButton2->setVisible(dm_.Own.EchoAllowed);
    SKButton3->setVisible(dm_.Own.EchoAllowed);
    VoiceBut->setEnabled(v.codecReady);
    // The talk button is disabled whenever talking is impossible, for example without a microphone
    // or a codec.
    if (!CanTalk()) {
        TalkBut->setEnabled(false);
        TalkBut->setIcon(TResForm::Picture(QStringLiteral("MicDisImg")));
    }
    MediaPanel->show();

    // Receiving is wished for from the start. Without a codec, though, no connection is created,
    // and the wish stays unused.
    VoiceWanted = true;
    VoiceBut->setIcon(TResForm::Picture(QStringLiteral("VoiceYes")));
    SoundStat->setPixmap(TResForm::Picture(QStringLiteral("SoundOFF")));
    if (v.codecReady) {
        std::unique_ptr<MediaConnection> connection =
            services.newConnection ? services.newConnection()
                                   : std::make_unique<TcpMediaConnection>(kMaxVoicePayload);
        DSClient = connection.release();
        DSClient->setParent(this);
        connect(DSClient, &MediaConnection::Connected, this, &TChatForm::onVoiceConnected);
        connect(DSClient, &MediaConnection::Closed, this, &TChatForm::onVoiceClosed);
        connect(DSClient, &MediaConnection::Payload, this, &TChatForm::onVoicePayload);
        OpenVoice();
    }
    // The media object exists even without a codec, so the floor and closing steps always have one
    // to call.
    media_ = std::make_unique<ChatMedia>(*this);
    const RestrictionDots& own = dm_.Own.OwnRDot;
    // This runs last, with voice_->off still false, so a restriction already in force turns the
    // wish off as a change.
    ApplyVoiceRestrictions(own.noVoice, own.notAll);
}

bool TChatForm::CanTalk() const {
    // Talking needs a media room, started voice that has not been stopped, a working codec and a
    // capture device.
    return MediaRoom && voice_->started && !voice_->stopped && voice_->codecReady &&
           voice_->capture->Available();
}

bool TChatForm::VoiceConnected() const { return DSClient && DSClient->IsConnected(); }

VoiceCapture* TChatForm::Capture() const { return voice_->capture.get(); }

TDSVoiceClient* TChatForm::Player() const { return voice_->player.get(); }

void TChatForm::ApplyVoiceChoices() {
    if (!voice_->started || voice_->stopped) return;
    // The choices file is read again on every call, so changes made elsewhere reach the voice
    // without a restart.
    const VoiceProcFile choices = ReadVoiceProcFile(ProgramDir().toStdString());
    voice_->player->SetLowLatency(choices.lowLatency);
    VoiceProcessing& processing = voice_->capture->Processing();
    processing.SetNoiseSuppression(choices.noiseSuppression);
    processing.SetEchoCancellation(choices.echoCancellation);
}

// Every top-level room window rereads the choices. Windows without started voice return at once.
void ApplyVoiceChoicesToRooms() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* room = qobject_cast<TChatForm*>(w)) room->ApplyVoiceChoices();
}

// ---- the voice connection -------------------------------------------------------------------

void TChatForm::OpenVoice() {
    // Nothing happens without a client, or while it is already opening or open.
    if (!DSClient || DSClient->Active()) return;
    bool ok = false;
    // For example, "5000" opens port 5000. An empty text fails to parse, and 0 or anything above
    // 65535 is rejected.
    const uint port = QString::fromStdString(dm_.Servers.VoicePort).toUInt(&ok);
    // Without a relay to go to the state stays SoundOFF, as after a failed connect.
    if (!ok || port == 0 || port > 65535 || dm_.Servers.VoiceHost.empty()) return;
    DSClient->Open(QString::fromStdString(dm_.Servers.VoiceHost), static_cast<quint16>(port));
}

void TChatForm::onVoiceConnected() {
    SoundStat->setPixmap(TResForm::Picture(QStringLiteral("SoundON")));
    // The handshake is the first write on a new connection.
    DSClient->Write(EncodeMediaHandshake(
        ReadMediaAccessCode(ProgramDir()),
        {.room = RoomName, .userId = dm_.Own.OwnId, .nickname = dm_.Own.OwnName}));
}

// The connection ended (the relay, the receive button or a failed connect): sending stops as
// the talk button would stop it, so the floor is given back; what was queued is not played.
void TChatForm::onVoiceClosed() {
    SoundStat->setPixmap(TResForm::Picture(QStringLiteral("SoundOFF")));
    FloorState floor = CurrentFloor();
    // A user who was sending gives the floor back through TalkStop, and the result is shown.
    // Otherwise only capture stops.
    if (floor.sending) {
        ShowFloor(floor, TalkStop(floor));
    } else {
        StopCapture();
    }
    voice_->player->StopPlayback();
    voice_->player->ClearPendingPcm();
}

// The stream is read whoever holds the microphone, so packets stay whole; a payload while
// nobody holds it is dropped and stops playback.
void TChatForm::onVoicePayload(const std::string& payload) {
    // The holder is the first listed member marked with the microphone.
    std::string holder;
    for (int row = 0; row < members_->ListedCount(); ++row) {
        const MemberRow* member = members_->RowAt(row);
        if (member && member->hasMic) {
            holder = member->nickname;
            break;
        }
    }
    TDSVoiceClient& player = *voice_->player;
    if (holder.empty()) {
        player.StopPlayback();
        player.ClearPendingPcm();
        return;
    }
    // A block that decodes to nothing adds no sound, but the holder is still marked as speaking.
    const std::string pcm = voice_->codec.DecodeBlock(payload);
    if (!pcm.empty()) player.AddPcm(QByteArrayView(pcm.data(), static_cast<qsizetype>(pcm.size())));
    members_->SetSpeaking(holder, true);
    // The member view is repainted so the speaking mark appears at once.
    VTS->viewport()->update();
}

// DSPIn's block, delivered on the UI thread: one packet, one write.
void TChatForm::onCapturedBlock(const QByteArray& block) {
    // Captured blocks are dropped while the voice connection is down.
    if (!VoiceConnected()) return;
    const std::string payload =
        voice_->codec.EncodeBlock(std::string_view(block.constData(), block.size()));
    // A block the encoder returns empty is not sent.
    if (payload.empty()) return;
    DSClient->Write(MediaPacket(payload));
}

void TChatForm::StartCapture() {
    // Capture never starts again after the window has stopped its voice.
    if (voice_->capture && !voice_->stopped) voice_->capture->Start();
}

void TChatForm::StopCapture() {
    if (voice_->capture) voice_->capture->Stop();
    // The meter is reset by hand, because it stays at its last value once capture stops.
    MMLevel2->setValue(0);
}

// ---- buttons ------------------------------------------------------------------------------

void TChatForm::VoiceButClick() {
    // A disabled button, meaning no codec, is ignored.
    if (!DSClient || !VoiceBut->isEnabled()) return;
    if (VoiceWanted) {
        VoiceWanted = false;
        VoiceBut->setIcon(TResForm::Picture(QStringLiteral("VoiceNo")));
        // Closing the connection leads to onVoiceClosed, which stops sending and drops queued
        // sound.
        DSClient->Close();
        return;
    }
    const RestrictionDots& own = dm_.Own.OwnRDot;
    // Receiving cannot be switched back on while restricted.
    if (own.noVoice || own.notAll) return;
    VoiceWanted = true;
    VoiceBut->setIcon(TResForm::Picture(QStringLiteral("VoiceYes")));
    OpenVoice();
}

void TChatForm::MixerSetupClick() {
    if (!voice_->started) return;
    // The mixer setup is created on first use and reused after that.
    if (!voice_->mixer) voice_->mixer = std::make_unique<MixerSetup>();
    voice_->mixer->Run();
}

void TChatForm::EchoButClick() {
    if (!dm_.Own.EchoAllowed || !voice_->capture) return;
    VoiceCapture& capture = *voice_->capture;
    // The button label holds the echo state.
    if (SKButton2->text() == QLatin1String("Echo On")) {
        SKButton2->setText(QStringLiteral("Echo Off"));
        const std::filesystem::path dir(ProgramDir().toStdString());
        if (!ReverbIniExists(dir)) return;
        // A preset found by name is loaded. Without one, reverb is enabled with whatever the
        // capture already has.
        if (const auto preset = LoadEchoPresetFromFile(dir, dm_.Settings.EchoPresetName))
            capture.LoadReverb(*preset);
        capture.SetReverbEnabled(true);
    } else {
        SKButton2->setText(QStringLiteral("Echo On"));
        capture.SetReverbEnabled(false);
    }
}

void TChatForm::EchoSetupClick() {
    if (!dm_.Own.EchoAllowed) return;
    // Nothing happens when no echo setup service is set.
    if (const auto& show = RoomVoice().showEchoSetup) show();
}

void TChatForm::MicHotkey() {
    // The hotkey acts exactly like the talk button, and only while that button is enabled.
    if (!TalkBut->isEnabled()) return;
    RecButClick();
}

// ---- restrictions and closing ---------------------------------------------------------------

void TChatForm::ApplyVoiceRestrictions(bool noVoice, bool notAll) {
    // For example, noVoice arriving makes off true: the wish turns false, the icon shows VoiceNo
    // and the audio panel hides, but only notAll closes the connection. When the restriction is
    // lifted, the wish returns and OpenVoice runs if the button is enabled.
    if (!voice_->started || voice_->stopped) return;
    const bool off = noVoice || notAll;
    VoiceBut->setVisible(!off);
    AudioPanel->setVisible(!noVoice);
    MediaPanel->setVisible(!notAll);
    if (off != voice_->off) {
        VoiceWanted = !off;
        VoiceBut->setIcon(
            TResForm::Picture(off ? QStringLiteral("VoiceNo") : QStringLiteral("VoiceYes")));
    }
    // Not all: no voice is received either; given back, the wish comes back with the
    // connection it stands for.
    if (notAll && !voice_->notAll && DSClient) DSClient->Close();
    // The connection is reopened only on the change from restricted to allowed.
    if (!off && voice_->off && VoiceBut->isEnabled()) OpenVoice();
    voice_->off = off;
    voice_->notAll = notAll;
}

void TChatForm::StopVoice() {
    if (voice_->stopped) return;
    // stopped is set even if voice never started, so a later StartVoice does nothing.
    voice_->stopped = true;
    if (!voice_->started) return;
    if (voice_->capture) voice_->capture->Stop();
    voice_->player->StopPlayback();
    voice_->player->ClearPendingPcm();
    // The player goes now. The capture stays until the Voice object is deleted.
    voice_->player.reset();
    if (DSClient) {
        // The window goes now; its voice connection ends 100 ms later, once the server has
        // had the DelMic sent on closing.
        MediaConnection* client = DSClient;
        // Clearing DSClient makes VoiceConnected false, so no block is written through a window
        // that is closing.
        DSClient = nullptr;
        // The window's signal links are cut first, so onVoiceClosed never touches the closing
        // window.
        disconnect(client, nullptr, this, nullptr);
        // The client is reparented to the application so that it outlives the window.
        client->setParent(QCoreApplication::instance());
        connect(client, &MediaConnection::Closed, client, &QObject::deleteLater);
        // The client is the timer's context, so the callback is dropped if the client is deleted
        // first. An active client is closed, and the Closed link above deletes it. An inactive
        // client is deleted directly.
        QTimer::singleShot(100, client, [client] {
            if (client->Active()) {
                client->Close();
            } else {
                client->deleteLater();
            }
        });
    }
}

}  // namespace tarnix
