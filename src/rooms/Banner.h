// SPDX-License-Identifier: MIT
// TBanner, the banner picture of a room window: shown centred in a 468 x 60 frame with a
// hand cursor, fetched over HTTP by its own download and decoded in memory. The one-shot
// timer of the banner rotation and the opening of click addresses are seams, so tests run
// both without waiting and without a browser. UI thread only.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace tarnix {

// A one-shot timer: Start restarts it, Stop cancels it, Fired runs once when it elapses.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    virtual void Start(std::chrono::milliseconds interval) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
    virtual std::chrono::milliseconds Interval() const = 0;
    std::function<void()> Fired;
};

// The event loop's timer.
class QtOneShotTimer final : public OneShotTimer {
public:
    QtOneShotTimer();
    ~QtOneShotTimer() override;
    void Start(std::chrono::milliseconds interval) override;
    void Stop() override;
    bool Active() const override;
    std::chrono::milliseconds Interval() const override;

private:
    std::unique_ptr<QTimer> timer_;
};

// True for the click addresses a banner may open: http and https only, so a banner cannot
// start a local program or open a file.
bool IsBannerClickAddress(const std::string& address);

class TBanner : public QWidget {
    Q_OBJECT

public:
    static constexpr int FrameWidth = 468;
    static constexpr int FrameHeight = 60;
    // Larger answers are not banners; the download stops there.
    static constexpr qint64 MaxPictureBytes = 1024 * 1024;

    explicit TBanner(QWidget* parent = nullptr);
    ~TBanner() override;

    std::string GetURL;
    std::string ClickURL;

    // Starts the download of GetURL (one at a time: a new load cancels the last); nothing
    // for an empty address.
    void Load();
    // Stops a download in progress without raising OnGetBanner.
    void Cancel();
    // Opens ClickURL when it is a web address; how (the system's browser by default) is the
    // opener's. Returns whether it was handed over.
    bool OpenClickUrl() const;
    void SetUrlOpener(std::function<void(const std::string&)> opener) {
        opener_ = std::move(opener);
    }
    const QImage& Picture() const { return picture_; }

signals:
    // A download was handled. pictureShown: a new picture took the old one's place; false for
    // an address without ".gif" or ".jpg", a failed download or bytes that do not decode.
    // Web pages (answers of type text/html, such as a server's error page) raise nothing.
    void OnGetBanner(bool pictureShown);
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Finished(QNetworkReply* reply);

    QNetworkAccessManager* net_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QImage picture_;
    std::function<void(const std::string&)> opener_;
};

}  // namespace tarnix
