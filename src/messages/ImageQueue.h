// SPDX-License-Identifier: MIT
// The picture queue of a conversation view: answers the view's image requests from the
// local picture cache (WebPages/Images/ under the program folder) or queues them, then
// loads one queued picture at a time: from the cache, or by HTTP straight from the
// picture's host, 50 ms apart, giving each download 10 s. Downloaded pictures are kept
// in the cache under a sanitised name. UI thread only.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace tarnix {

class ImageQueue : public QObject {
    Q_OBJECT

public:
    // Hands a loaded picture to the view for every place src is used.
    using Deliver = std::function<void(const QString& src, const QImage& image)>;

    // cacheFolder: the picture cache, with trailing '/'. webHost: host of the placeholder.
    ImageQueue(QString cacheFolder, std::string webHost, Deliver deliver,
               QObject* parent = nullptr);
    ~ImageQueue() override;

    // The view's image request: an image at once when the cache has it, otherwise a null
    // image (queued, or not answered at all for a web address that names no picture).
    QImage Request(const QString& src);

    std::size_t Pending() const { return entries_.size(); }
    // Forgets what was requested (the view was cleared or reloaded without pictures).
    void Clear();

    static constexpr int QueueIntervalMs = 50;
    static constexpr int WaitIntervalMs = 10000;
    // Largest picture downloaded into a view: larger answers are not conversation pictures,
    // and a download is stopped as soon as it passes this.
    static constexpr qint64 DefaultMaxPictureBytes = 8 * 1024 * 1024;
    void SetMaxPictureBytes(qint64 bytes) { maxPictureBytes_ = bytes; }

private:
    struct Entry {
        QString src;
        QString url;
        QString cacheName;  // empty: never read or written in the cache
    };

    void Enqueue(Entry entry);
    void onQueueTimer();
    void onWaitTimer();
    void onDownloadFinished(QNetworkReply* reply);
    void ArmQueue();
    QImage ReadCache(const QString& cacheName) const;

    QString cacheFolder_;
    std::string webHost_;
    Deliver deliver_;
    std::deque<Entry> entries_;
    QSet<QString> tried_;
    QTimer queueTimer_;
    QTimer waitTimer_;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    qint64 maxPictureBytes_ = DefaultMaxPictureBytes;
};

}  // namespace tarnix
