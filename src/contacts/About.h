// SPDX-License-Identifier: MIT
// The About window of the contact list's Help menu: version, description, a picture and an
// "OK" button that closes and frees it.
#pragma once

#include "theme/ThemedWindow.h"

class QLabel;

namespace tarnix {

class TAboutForm : public ThemedWindow {
    Q_OBJECT

public:
    explicit TAboutForm(const QString& version, QWidget* parent = nullptr);
    void ApplyTheme() override;

    QLabel* TitleLabel() const { return title_; }
    QLabel* VersionLabel() const { return version_; }
    QLabel* DescriptionLabel() const { return description_; }
    ThemedButton* OkButton() const { return ok_; }

    // The program's emblem, drawn at any size (About picture, window icons).
    static QPixmap Logo(int size);

private:
    QLabel* title_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* description_ = nullptr;
    QLabel* picture_ = nullptr;
    ThemedButton* ok_ = nullptr;
};

}  // namespace tarnix
