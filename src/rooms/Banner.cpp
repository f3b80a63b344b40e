// SPDX-License-Identifier: MIT
#include "rooms/Banner.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include "protocol/Ascii.h"

namespace tarnix {

// The QTimer is single-shot, so each Start yields at most one timeout. The timeout handler checks
// Fired before calling it, so a timer whose Fired was never set just elapses. The handler captures
// this, but the connection is owned by timer_, which is destroyed with this object.
QtOneShotTimer::QtOneShotTimer() : timer_(std::make_unique<QTimer>()) {
    timer_->setSingleShot(true);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        if (Fired) Fired();
    });
}

QtOneShotTimer::~QtOneShotTimer() = default;

// QTimer::start on a running timer restarts it with the new interval, which gives Start its
// restart meaning.
void QtOneShotTimer::Start(std::chrono::milliseconds interval) { timer_->start(interval); }
void QtOneShotTimer::Stop() { timer_->stop(); }
bool QtOneShotTimer::Active() const { return timer_->isActive(); }
std::chrono::milliseconds QtOneShotTimer::Interval() const { return timer_->intervalAsDuration(); }

bool IsBannerClickAddress(const std::string& address) {
    const std::string lower = AsciiLower(address);
    if (!lower.starts_with("http://") && !lower.starts_with("https://")) return false;
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

// net_ is parented to the widget and is freed with it. The default opener hands the address to the
// system through QDesktopServices.
TBanner::TBanner(QWidget* parent)
    : QWidget(parent), net_(new QNetworkAccessManager(this)), opener_([](const std::string& a) {
          QDesktopServices::openUrl(QUrl(QString::fromStdString(a)));
      }) {
    setObjectName(QStringLiteral("Banner1"));
    setFixedSize(FrameWidth, FrameHeight);
    setCursor(Qt::PointingHandCursor);
}

TBanner::~TBanner() { Cancel(); }

// reply_ is cleared before abort because abort emits finished at once. Finished then sees a reply
// that is no longer reply_, schedules its deletion and returns without raising OnGetBanner.
void TBanner::Cancel() {
    if (!reply_) return;
    QNetworkReply* old = reply_;
    reply_ = nullptr;
    old->abort();
}

void TBanner::Load() {
    Cancel();
    if (GetURL.empty()) return;
    const std::string lower = AsciiLower(GetURL);
    // Only GIF and JPEG are shown; for another address there is nothing to fetch.
    if (lower.find(".gif") == std::string::npos && lower.find(".jpg") == std::string::npos) {
        emit OnGetBanner(false);
        return;
    }
    QNetworkRequest request(QUrl(QString::fromStdString(GetURL)));
    // A transfer idle for 30 s ends with an error, and Finished then reports false.
    request.setTransferTimeout(30000);
    QNetworkReply* reply = net_->get(request);
    reply_ = reply;
    // Anything larger than a banner is not read to the end.
    const auto tooLarge = [reply] {
        // On metaDataChanged this checks the declared Content-Length; on readyRead it checks the
        // bytes buffered so far. The abort makes the reply fail, so Finished reports false.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if ((length.isValid() && length.toLongLong() > MaxPictureBytes) ||
            reply->bytesAvailable() > MaxPictureBytes)
            reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, tooLarge);
    connect(reply, &QNetworkReply::readyRead, this, tooLarge);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Finished(reply); });
}

void TBanner::Finished(QNetworkReply* reply) {
    // Deletion is scheduled before any early return, so every reply is freed, stale ones included.
    reply->deleteLater();
    if (reply != reply_) return;  // replaced by a newer banner, or the control is going
    reply_ = nullptr;
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString().toLower();
    if (type.startsWith(QLatin1String("text/html"))) return;
    bool shown = false;
    if (reply->error() == QNetworkReply::NoError) {
        const QByteArray bytes = reply->readAll();
        // Any ".gif" in the address picks the GIF decoder, even one in the query. For example,
        // "a.gif?b.jpg" is decoded as GIF.
        const bool gif = AsciiLower(GetURL).find(".gif") != std::string::npos;
        QImage image;
        if (bytes.size() <= MaxPictureBytes && image.loadFromData(bytes, gif ? "GIF" : "JPEG")) {
            // When decoding fails, the previous picture stays on screen.
            picture_ = std::move(image);
            shown = true;
            update();
        }
    }
    emit OnGetBanner(shown);
}

bool TBanner::OpenClickUrl() const {
    if (!IsBannerClickAddress(ClickURL)) return false;
    opener_(ClickURL);
    return true;
}

void TBanner::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter p(this);
    // The picture is fitted with its aspect ratio kept and is never enlarged. A 936x120 picture
    // becomes 468x60; a 200x50 picture stays 200x50 and is drawn at (134,5).
    const QSize size =
        picture_.size().scaled(this->size(), Qt::KeepAspectRatio).boundedTo(picture_.size());
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    p.drawImage(target, picture_);
}

void TBanner::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts only for the left button released inside the widget, so pressing and dragging
    // out does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace tarnix
