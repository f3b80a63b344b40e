// SPDX-License-Identifier: MIT
// TVideoForm, the window that shows one publisher's pictures at any size (VImage,
// stretched). The room window's "Show Video" opens it; it belongs to that room window,
// whose video connection carries its pictures, and closing it stops them there. Its
// component name is the publisher's name reduced to ASCII letters and digits followed by
// "Video", so two publishers whose names reduce alike share that name: windows are found
// by the publisher's own name instead. UI thread only.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

class QLabel;

namespace tarnix {

class TDM;
struct DecodedPicture;

// A name as the picture's 16-character name field carries it: cut to 16 characters,
// trailing blanks removed.
std::string VideoKey(std::string_view nickname);
// A decoded picture (B, G, R, 255 pixels) as an image.
QImage VideoImage(const DecodedPicture& picture);

class TVideoForm : public QWidget {
    Q_OBJECT

public:
    TVideoForm(TDM& dm, std::string publisher, std::string room, QString roomWindow,
               QWidget* parent = nullptr);

    const std::string& Publisher() const { return publisher_; }
    const std::string& RoomName() const { return room_; }
    const QString& RoomWindow() const { return roomWindow_; }
    bool Closing() const { return closing_; }

    void ShowPicture(const QImage& picture);
    QLabel* VImage = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::string publisher_;
    std::string room_;
    QString roomWindow_;
    bool closing_ = false;
};

// The open video window of this publisher, or null.
TVideoForm* FindVideoForm(std::string_view publisher);
// The open video windows whose publisher's name field reads key (see VideoKey).
std::vector<TVideoForm*> VideoFormsFor(std::string_view key);

}  // namespace tarnix
