// SPDX-License-Identifier: MIT
// TInfoForm, the user details window: a user's nickname, country, gender, age and photo.
// The own details (and, for an administrator, anybody's) are shown editable and saved with
// SetInfo, and SetPhoto when the photo was changed in the photo editor. Made by RGetInfo;
// at most one exists (the global InfoForm), freed when closed. UI thread only.
#pragma once

#include <QImage>
#include <QString>

#include "dispatch/InfoUi.h"
#include "theme/ThemedWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace tarnix {

class TDM;

class TInfoForm : public ThemedWindow {
    Q_OBJECT

public:
    explicit TInfoForm(TDM& dm, QWidget* parent = nullptr);
    ~TInfoForm() override;

    void ApplyTheme() override;

    // RGetInfo: caption, ShownUser and the panel the details call for.
    void Fill(const InfoDetails& details);
    // RGetPhoto for the shown user: both photo places, the saved photo unchanged.
    void ShowPhoto(const QImage& photo);
    // The photo editor's "Apply" (a picture) or "Clear" (a null image): saving sends it.
    void SetEditPhoto(const QImage& photo);

    // The edit panel's "OK": checks the boxes, sends SetInfo (and SetPhoto when the photo
    // was changed) in one transmission, closes.
    void Save();
    // "Change": opens the photo editor.
    void ChangePhoto();

    const QString& ShownUser() const { return shownUser_; }
    bool Editing() const;
    bool PhotoChanged() const { return photoChanged_; }
    const QImage& Photo() const { return photo_; }

    // View panel.
    QLabel* PhotoImage2() const { return photoImage2_; }
    QLabel* NickLabel() const { return nickLabel_; }
    QLabel* CountryLabel() const { return countryLabel_; }
    QLabel* GenderLabel() const { return genderLabel_; }
    QLabel* AgeLabel() const { return ageLabel_; }
    // Edit panel (MyPanel).
    QWidget* MyPanel() const { return myPanel_; }
    QLabel* PhotoImage() const { return photoImage_; }
    QLineEdit* NickBox() const { return nickBox_; }
    QComboBox* CountryBox() const { return countryBox_; }
    QComboBox* GenderBox() const { return genderBox_; }
    QLineEdit* AgeBox() const { return ageBox_; }
    QLineEdit* PassBox() const { return passBox_; }
    ThemedButton* ChangeButton() const { return changeBut_; }
    ThemedButton* SaveButton() const { return saveBut_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetPhotoLabels(const QImage& photo);

    TDM& dm_;
    QString shownUser_;
    bool own_ = false;
    QImage photo_;
    bool photoChanged_ = false;
    QStackedWidget* panels_ = nullptr;
    QWidget* viewPanel_ = nullptr;
    QLabel* photoImage2_ = nullptr;
    QLabel* nickLabel_ = nullptr;
    QLabel* countryLabel_ = nullptr;
    QLabel* genderLabel_ = nullptr;
    QLabel* ageLabel_ = nullptr;
    ThemedButton* okBut_ = nullptr;
    QWidget* myPanel_ = nullptr;
    QLabel* photoImage_ = nullptr;
    QLineEdit* nickBox_ = nullptr;
    QComboBox* countryBox_ = nullptr;
    QComboBox* genderBox_ = nullptr;
    QLineEdit* ageBox_ = nullptr;
    QLineEdit* passBox_ = nullptr;
    ThemedButton* changeBut_ = nullptr;
    ThemedButton* saveBut_ = nullptr;
};

extern TInfoForm* InfoForm;

// Photos are 128 x 128 pixels.
inline constexpr int kPhotoSide = 128;

}  // namespace tarnix
