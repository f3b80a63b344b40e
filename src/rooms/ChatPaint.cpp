// SPDX-License-Identifier: MIT
// The room window's banner strip and drawing pad, with the drawings it receives.
#include <QBoxLayout>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <climits>

#include "client/Data.h"
#include "messages/ConversationView.h"
#include "messages/MessageComposer.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "rooms/Chat.h"
#include "rooms/PaintPad.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

// ---- banners ---------------------------------------------------------------------------

void TChatForm::BuildBanner(QLayout* layout) {
    // The strip stays hidden until a picture is shown; the banner's frame sits centred in it.
    BannerPanel = new QWidget(Body());
    BannerPanel->setObjectName(QStringLiteral("BannerPanel"));
    BannerPanel->setFixedHeight(65);
    BannerPanel->hide();
    auto* strip = new QHBoxLayout(BannerPanel);
    strip->setContentsMargins(0, 0, 0, 0);
    Banner1 = new TBanner(BannerPanel);
    strip->addWidget(Banner1, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(BannerPanel);
    connect(Banner1, &TBanner::OnGetBanner, this, &TChatForm::BannerHandled);
    connect(Banner1, &TBanner::Clicked, this, &TChatForm::BannerClick);
    SetBannerTimer(std::make_unique<QtOneShotTimer>());
}

void TChatForm::SetBannerTimer(std::unique_ptr<OneShotTimer> timer) {
    if (BannerTimer) BannerTimer->Stop();
    BannerTimer = std::move(timer);
    // The answer starts the timer again, so banners turn at the server's pace.
    BannerTimer->Fired = [this] {
        BannerTimer->Stop();
        RequestBanner(BannerKey);
    };
}

void TChatForm::RequestBanner(const std::string& key) {
    if (!dm_.Connected() || RoomName.empty()) return;
    dm_.SendCommand(cmd::Encode(
        cmd::GetBanner{.key = key, .window = ComponentName().toStdString(), .room = RoomName}));
}

void TChatForm::PresentBanner(const std::string& key, const std::string& imageUrl,
                              const std::string& clickUrl, const std::string& seconds,
                              const std::string& bannerId) {
    BannerKey = key;
    Banner1->GetURL = imageUrl;
    Banner1->ClickURL = clickUrl;
    BannerId = bannerId;
    Banner1->Load();
    // 0 or not a number: this banner stays, the rotation ends.
    const std::int32_t interval = SafeStrToInt(seconds);
    if (interval > 0) {
        BannerTimer->Stop();
        BannerTimer->Start(std::chrono::milliseconds(
            std::min<long long>(static_cast<long long>(interval) * 1000, INT_MAX)));
    }
}

void TChatForm::BannerHandled(bool pictureShown) {
    // An impression is counted only for a picture the user saw.
    if (!pictureShown) return;
    BannerClickSent = false;
    BannerPanel->show();
    if (dm_.Connected()) dm_.SendCommand(cmd::Encode(cmd::ShowBanner{.bannerId = BannerId}));
}

void TChatForm::BannerClick() {
    if (!Banner1->ClickURL.empty()) Banner1->OpenClickUrl();
    if (BannerClickSent || BannerId.empty()) return;
    BannerClickSent = true;
    if (dm_.Connected()) dm_.SendCommand(cmd::Encode(cmd::ClickBanner{.bannerId = BannerId}));
}

void TChatForm::StopBanner() {
    if (BannerTimer) BannerTimer->Stop();
    if (Banner1) Banner1->Cancel();
}

// ---- drawing pad -------------------------------------------------------------------------

void TChatForm::BuildPaintPad() {
    // The pad takes the input box's place below the formatting bar, whose colour and size
    // are its pen.
    PaintImage = new PaintPad(
        [this] {
            const OutgoingStyle& style = composer_->Style();
            return PaintPad::Pen{ToQColor(style.fontColor), style.htmlSize};
        },
        composer_);
    PaintImage->setFixedHeight(SendMemo->maximumHeight());
    PaintImage->hide();
    if (auto* box = qobject_cast<QBoxLayout*>(composer_->layout()))
        box->insertWidget(box->indexOf(SendMemo) + 1, PaintImage);
    PaintBut->setToolTip(QStringLiteral("Painter"));
    connect(PaintBut, &QPushButton::clicked, this, &TChatForm::PaintButClick);
}

bool TChatForm::PadShown() const { return PaintImage && !PaintImage->isHidden(); }

void TChatForm::PaintButClick() {
    if (!dm_.Own.PaintAllowed) return;
    if (!PadShown()) {
        SendMemo->hide();
        PaintImage->show();
        PaintImage->Clear();
        PaintBut->setText(QStringLiteral("Text"));
        PaintImage->setFocus();
    } else {
        PaintImage->hide();
        SendMemo->show();
        PaintBut->setText(QStringLiteral("Paint"));
        SendMemo->setFocus();
    }
}

void TChatForm::SendPicture() {
    if (!PaintImage->PadDirty) return;
    PaintImage->PadDirty = false;
    // The own drawing is not shown here: it comes back from the server like the others'.
    const std::string gif = PaintImage->GifBytes();
    if (dm_.Connected() && !gif.empty()) {
        dm_.SendCommand(cmd::Encode(
            cmd::ChatMsg{.room = RoomName,
                         .sender = dm_.Own.OwnName,
                         .html = StripMarkBytes(RoomTextHeader(NameColor, dm_.Own.OwnName)),
                         .picture = EscapeBinaryField(gif)}));
    }
    PaintImage->Clear();
}

void TChatForm::AddChatPicture(std::string_view header, std::string_view picture) {
    const std::string bytes = UnescapeBinaryField(picture);
    const QString folder = ProgramDir() + QStringLiteral("Data/Temp/");
    QDir().mkpath(folder);
    // The time of arrival names the file; a second picture within the same second gets a
    // counter, so that each line keeps its own picture.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString path;
    for (int n = 0; n < 10000; ++n) {
        const QString name = n == 0 ? stamp : stamp + QLatin1Char('_') + QString::number(n);
        QFile file(folder + name + QStringLiteral(".gif"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        path = file.fileName();
        break;
    }
    if (path.isEmpty()) return;
    std::string line(header);
    line.append("<img src=\"")
        .append(QUrl::fromLocalFile(path).toEncoded().toStdString())
        .append("\"><br> ");
    view_->AddLine(std::move(line));
}

}  // namespace tarnix
