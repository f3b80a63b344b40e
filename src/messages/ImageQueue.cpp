// SPDX-License-Identifier: MIT
#include "messages/ImageQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <algorithm>

#include "messages/MessageFormat.h"

namespace tarnix {
namespace {

bool StartsWithHttp(const QString& url) {
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

}  // namespace

// The network manager is a child of the queue, so it is deleted with it. Its finished signal
// brings every reply, current or stale, to onDownloadFinished.
ImageQueue::ImageQueue(QString cacheFolder, std::string webHost, Deliver deliver, QObject* parent)
    : QObject(parent),
      cacheFolder_(std::move(cacheFolder)),
      webHost_(std::move(webHost)),
      deliver_(std::move(deliver)) {
    // Single-shot: each tick handles at most the front entry, and ArmQueue starts the next tick
    // only while entries remain.
    queueTimer_.setSingleShot(true);
    queueTimer_.setInterval(QueueIntervalMs);
    // Not single-shot. It is restarted by each new download and stopped by a finished download or
    // an empty queue.
    waitTimer_.setInterval(WaitIntervalMs);
    connect(&queueTimer_, &QTimer::timeout, this, &ImageQueue::onQueueTimer);
    connect(&waitTimer_, &QTimer::timeout, this, &ImageQueue::onWaitTimer);
    network_ = new QNetworkAccessManager(this);
    // Pictures are fetched from their own host, never through a configured proxy.
    network_->setProxy(QNetworkProxy::NoProxy);
    connect(network_, &QNetworkAccessManager::finished, this, &ImageQueue::onDownloadFinished);
}

// reply_ is a QPointer, so it is null once the reply has been deleted, and only a reply still
// alive is aborted here.
ImageQueue::~ImageQueue() {
    if (reply_) reply_->abort();
}

// An empty cacheName, a missing path or a folder gives a null image. So does a file QImage cannot
// read, which then counts as not cached.
QImage ImageQueue::ReadCache(const QString& cacheName) const {
    if (cacheName.isEmpty()) return {};
    const QString path = cacheFolder_ + cacheName;
    if (!QFileInfo(path).isFile()) return {};
    return QImage(path);
}

// PlanImageRequest decides the path. Ignore answers null and queues nothing. CacheOrQueue returns
// a cached picture at once or queues it. Queue skips the cache now, though onQueueTimer still
// reads it for a non-empty cacheName.
QImage ImageQueue::Request(const QString& src) {
    const std::string srcBytes = src.toStdString();
    const ImageRequestPlan plan = PlanImageRequest(srcBytes, webHost_);
    Entry entry{src, QString::fromStdString(plan.url), QString::fromStdString(plan.cacheName)};
    switch (plan.action) {
        case ImageRequestPlan::Action::Ignore:
            return {};
        case ImageRequestPlan::Action::CacheOrQueue: {
            QImage image = ReadCache(entry.cacheName);
            if (!image.isNull()) return image;
            break;
        }
        case ImageRequestPlan::Action::Queue:
            break;
    }
    Enqueue(std::move(entry));
    return {};
}

void ImageQueue::Enqueue(Entry entry) {
    // The view asks again on every layout until the picture is in: one try per picture.
    if (tried_.contains(entry.src)) return;
    // tried_ is keyed on src and only emptied by Clear, so a picture whose download failed or
    // timed out is not queued again.
    tried_.insert(entry.src);
    entries_.push_back(std::move(entry));
    // The timer is started only when the queue goes from empty to one entry. With entries already
    // waiting, a tick or a download is already under way.
    if (entries_.size() == 1) queueTimer_.start();
}

void ImageQueue::Clear() {
    entries_.clear();
    tried_.clear();
    queueTimer_.stop();
    waitTimer_.stop();
    // The aborted reply still reaches onDownloadFinished. There, with the queue now empty, no
    // entry is found and ArmQueue starts nothing.
    if (reply_) reply_->abort();
}

void ImageQueue::ArmQueue() {
    if (!entries_.empty()) queueTimer_.start();
}

void ImageQueue::onQueueTimer() {
    // One download at a time: while reply_ is set, the tick does nothing, and the finished or
    // timed-out download re-arms the queue.
    if (entries_.empty() || reply_) return;
    const Entry& first = entries_.front();
    // The cache is read again here, so an entry whose file appeared since it was queued is
    // delivered without a download.
    const QImage cached = ReadCache(first.cacheName);
    if (!cached.isNull()) {
        // src is copied before pop_front because first refers into the deque.
        const QString src = first.src;
        entries_.pop_front();
        deliver_(src, cached);
        ArmQueue();
        return;
    }
    if (StartsWithHttp(first.url)) {
        QNetworkRequest request{QUrl(first.url)};
        // Redirects are followed unless they go from HTTPS down to HTTP.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        reply_ = network_->get(request);
        // The entry stays at the front while downloading. onDownloadFinished finds it again by
        // this URL.
        reply_->setProperty("queueUrl", first.url);
        // Stopped while it arrives: Qt would otherwise hold an endless answer in memory.
        QNetworkReply* reply = reply_;
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this, reply](qint64 received, qint64 total) {
                    // total is -1 when the size is not announced, and then only received counts.
                    // With the 8 MiB default, an announced 9 MiB body is aborted at the first
                    // progress report.
                    if (received > maxPictureBytes_ || total > maxPictureBytes_) reply->abort();
                });
        waitTimer_.start();
        return;
    }
    entries_.pop_front();
    ArmQueue();
}

void ImageQueue::onWaitTimer() {
    // The download took too long: give up on it and go on with the rest.
    if (reply_) {
        QNetworkReply* reply = reply_;
        // reply_ is cleared before the abort, so the finished signal of this reply fails the
        // reply_ check in onDownloadFinished and is only deleted there.
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // The front entry is the one onQueueTimer left in place while downloading it.
    if (!entries_.empty()) entries_.pop_front();
    if (entries_.empty()) {
        waitTimer_.stop();
    } else {
        ArmQueue();
    }
}

void ImageQueue::onDownloadFinished(QNetworkReply* reply) {
    // Deleted later in every case, including stale replies that are ignored just below.
    reply->deleteLater();
    if (reply != reply_) return;
    reply_ = nullptr;
    waitTimer_.stop();
    const QString url = reply->property("queueUrl").toString();
    // The entry is looked up by URL rather than taken from the front, because Clear may have
    // emptied the queue meanwhile. Then nothing is delivered or cached.
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.url == url; });
    if (reply->error() != QNetworkReply::NoError) {
        // Not found or not reachable: the view keeps its placeholder.
        if (it != entries_.end()) entries_.erase(it);
        ArmQueue();
        return;
    }
    // Reading one byte past the limit shows an oversized body. With max 8388608, a read of 8388609
    // bytes leaves the image null.
    const QByteArray bytes = reply->read(maxPictureBytes_ + 1);
    QImage image;
    if (bytes.size() <= maxPictureBytes_) image.loadFromData(bytes);
    if (it != entries_.end()) {
        const Entry entry = *it;
        entries_.erase(it);
        // A web page instead of a picture (an error page, a portal) is neither shown nor kept.
        if (!image.isNull()) {
            deliver_(entry.src, image);
            if (!entry.cacheName.isEmpty()) {
                // The bytes are kept as received, not re-encoded. QSaveFile writes aside and
                // renames on commit, so a half-written file never sits under the cache name. If
                // the open fails, the picture is still shown but not cached.
                QDir().mkpath(cacheFolder_);
                QSaveFile file(cacheFolder_ + entry.cacheName);
                if (file.open(QIODevice::WriteOnly)) {
                    file.write(bytes);
                    file.commit();
                }
            }
        }
    }
    // Arms the next tick whether or not this download gave a picture.
    ArmQueue();
}

}  // namespace tarnix
