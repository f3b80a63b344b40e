// SPDX-License-Identifier: MIT
#include "contacts/Info.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

#include "client/Data.h"
#include "contacts/CountryBox.h"
#include "contacts/PhotoEdit.h"
#include "platform/Dialogs.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "session/Res.h"
#include "storage/JpegImage.h"
#include "theme/FormStyle.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

// Set by the constructor and cleared by the destructor; ContactWindows creates the window only
// while this is null and routes photos and user checks through it.
TInfoForm* InfoForm = nullptr;

namespace {

QLabel* PhotoPlace(QWidget* parent) {
    auto* label = new QLabel(parent);
    // Two pixels more than kPhotoSide, e.g. 130 x 130, leaving room for the one-pixel box frame on
    // each side.
    label->setFixedSize(kPhotoSide + 2, kPhotoSide + 2);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Box);
    return label;
}

// The photo as it goes on the wire: JPEG bytes, escaped.
std::string PhotoField(const QImage& photo) {
    // A null image becomes an empty field, which is how the photo editor's Clear is sent.
    if (photo.isNull()) return {};
    return EscapeBinaryField(EncodeJpegImage(photo));
}

}  // namespace

TInfoForm::TInfoForm(TDM& dm, QWidget* parent) : ThemedWindow(parent), dm_(dm) {
    // Stored first so ContactWindows can use InfoForm straight after new returns.
    InfoForm = this;
    setObjectName(QStringLiteral("InfoForm"));
    // Closing deletes the window, and the destructor then clears InfoForm, so the next details
    // request builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    SetTitleButtons(CloseButton | MinButton);
    SetResizable(false);

    // Two pages share one spot, the read-only view panel and the edit panel; Fill picks which is
    // current.
    panels_ = new QStackedWidget(Body());
    auto* outer = new QVBoxLayout(Body());
    outer->setContentsMargins(10, 8, 10, 10);
    outer->addWidget(panels_);
    const auto caption = [](const char* text, QWidget* owner) {
        auto* l = new QLabel(QString::fromLatin1(text), owner);
        l->setObjectName(QStringLiteral("Caption"));
        return l;
    };

    // View panel: labels only.
    viewPanel_ = new QWidget(panels_);
    {
        auto* grid = new QGridLayout(viewPanel_);
        grid->setContentsMargins(0, 0, 0, 0);
        photoImage2_ = PhotoPlace(viewPanel_);
        nickLabel_ = new QLabel(viewPanel_);
        countryLabel_ = new QLabel(viewPanel_);
        genderLabel_ = new QLabel(viewPanel_);
        ageLabel_ = new QLabel(viewPanel_);
        grid->addWidget(photoImage2_, 0, 0, 5, 1, Qt::AlignTop);
        int row = 0;
        for (auto [text, value] :
             {std::pair{"Nickname:", nickLabel_}, std::pair{"Country:", countryLabel_},
              std::pair{"Gender:", genderLabel_}, std::pair{"Age:", ageLabel_}}) {
            grid->addWidget(caption(text, viewPanel_), row, 1);
            grid->addWidget(value, row, 2);
            ++row;
        }
        okBut_ = new ThemedButton(QStringLiteral("OK"), viewPanel_);
        // OK sits in the value column below the four caption rows.
        grid->addWidget(okBut_, 5, 2, Qt::AlignRight);
        grid->setColumnStretch(2, 1);
        // The view panel's OK only closes; nothing is sent.
        connect(okBut_, &QPushButton::clicked, this, &QWidget::close);
    }
    panels_->addWidget(viewPanel_);

    // Edit panel.
    myPanel_ = new QWidget(panels_);
    myPanel_->setObjectName(QStringLiteral("MyPanel"));
    {
        auto* grid = new QGridLayout(myPanel_);
        grid->setContentsMargins(0, 0, 0, 0);
        photoImage_ = PhotoPlace(myPanel_);
        nickBox_ = new QLineEdit(myPanel_);
        nickBox_->setMaxLength(32);
        countryBox_ = new QComboBox(myPanel_);
        genderBox_ = new QComboBox(myPanel_);
        genderBox_->addItems({QString(), QStringLiteral("Male"), QStringLiteral("Female")});
        ageBox_ = new QLineEdit(myPanel_);
        // Digits only, at most three of them, so the age text runs from empty to 999.
        ageBox_->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ageBox_));
        ageBox_->setMaxLength(3);
        passBox_ = new QLineEdit(myPanel_);
        passBox_->setEchoMode(QLineEdit::Password);
        passBox_->setMaxLength(32);
        changeBut_ = new ThemedButton(QStringLiteral("Change"), myPanel_);
        saveBut_ = new ThemedButton(QStringLiteral("OK"), myPanel_);
        grid->addWidget(photoImage_, 0, 0, 5, 1, Qt::AlignTop);
        // Change sits under the photo, which spans rows 0 to 4.
        grid->addWidget(changeBut_, 5, 0);
        int row = 0;
        for (auto [text, box] : {std::pair<const char*, QWidget*>{"Nickname:", nickBox_},
                                 std::pair<const char*, QWidget*>{"Country:", countryBox_},
                                 std::pair<const char*, QWidget*>{"Gender:", genderBox_},
                                 std::pair<const char*, QWidget*>{"Age:", ageBox_},
                                 std::pair<const char*, QWidget*>{"Password:", passBox_}}) {
            grid->addWidget(caption(text, myPanel_), row, 1);
            grid->addWidget(box, row, 2);
            ++row;
        }
        grid->addWidget(saveBut_, 5, 2, Qt::AlignRight);
        grid->setColumnStretch(2, 1);
        connect(changeBut_, &QPushButton::clicked, this, &TInfoForm::ChangePhoto);
        connect(saveBut_, &QPushButton::clicked, this, &TInfoForm::Save);
    }
    panels_->addWidget(myPanel_);

    resize(380, 190 + TitleHeight());
    // Filled here and again in each Fill, since FillCountryBox does nothing while the country
    // table is still empty.
    FillCountryBox(*countryBox_, dm_, false);
    ApplyTheme();
}

TInfoForm::~TInfoForm() {
    // Clears the global only while it still points here, so a newer window's pointer is never
    // wiped.
    if (InfoForm == this) InfoForm = nullptr;
}

// True when the edit panel is showing, that is when the last Fill had editable details.
bool TInfoForm::Editing() const { return panels_->currentWidget() == myPanel_; }

void TInfoForm::showEvent(QShowEvent* event) {
    ThemedWindow::showEvent(event);
    const QIcon icon = TResForm::OnIcon();
    if (!icon.isNull()) setWindowIcon(icon);
    // Re-styled on every show, picking up a theme changed while the window was hidden.
    ApplyTheme();
}

void TInfoForm::Fill(const InfoDetails& d) {
    shownUser_ = d.nickname;
    own_ = d.own;
    SetFrameCaption(d.nickname);
    // The previous user's photo and change flag are dropped, so neither is shown nor sent for this
    // user; a photo arrives later through ShowPhoto.
    photo_ = QImage();
    photoChanged_ = false;
    SetPhotoLabels(photo_);
    // Refreshed in case the country table was loaded after the window was built.
    FillCountryBox(*countryBox_, dm_, false);
    if (!d.editable) {
        nickLabel_->setText(d.nickname);
        countryLabel_->setText(CountryName(dm_, d.countryCode));
        genderLabel_->setText(d.gender);
        ageLabel_->setText(d.age);
        panels_->setCurrentWidget(viewPanel_);
        return;
    }
    nickBox_->setText(d.nickname);
    nickBox_->setEnabled(d.nicknameEnabled);
    // A code the country table does not know leaves the list without a choice, and saving
    // sends no country.
    countryBox_->setCurrentIndex(countryBox_->findData(d.countryCode));
    // A gender text not among the items gives index -1, leaving the list without a choice.
    genderBox_->setCurrentIndex(genderBox_->findText(d.gender));
    ageBox_->setText(d.age);
    passBox_->setText(d.password);
    panels_->setCurrentWidget(myPanel_);
}

void TInfoForm::SetPhotoLabels(const QImage& photo) {
    // Both photo places get the same pixmap so the view and edit panels agree; a null photo clears
    // both.
    const QPixmap pixmap = photo.isNull() ? QPixmap() : QPixmap::fromImage(photo);
    photoImage_->setPixmap(pixmap);
    photoImage2_->setPixmap(pixmap);
}

void TInfoForm::ShowPhoto(const QImage& photo) {
    // A null image keeps the picture already shown; photoChanged_ is not touched, so a photo
    // received from the server is never sent back by Save.
    if (photo.isNull()) return;
    photo_ = photo;
    SetPhotoLabels(photo_);
}

void TInfoForm::SetEditPhoto(const QImage& photo) {
    photo_ = photo;
    // Marks the photo for sending even when it is null, so Clear reaches the server as an empty
    // photo field.
    photoChanged_ = true;
    SetPhotoLabels(photo_);
}

void TInfoForm::ChangePhoto() { ShowPhotoForm(dm_); }

void TInfoForm::Save() {
    // The password box is checked for the own details only: for another user it stays
    // empty, which keeps that user's password.
    if (nickBox_->text().isEmpty() || (own_ && passBox_->text().isEmpty())) {
        dm_.Dlg().Information(dm_.LangText(33));
        return;
    }
    // Without a connection nothing is sent and the window still closes, dropping the edits.
    if (dm_.Connected()) {
        // The user as shown when the window was filled goes separately from the nickname box,
        // which may have been edited.
        const std::string shown = dm_.FromDisplay(shownUser_);
        std::string text = cmd::Encode(cmd::SetInfo{
            .shownUser = shown,
            .nickname = dm_.FromDisplay(nickBox_->text()),
            .country = dm_.FromDisplay(countryBox_->currentData().toString()),
            .gender = dm_.FromDisplay(genderBox_->currentText()),
            .age = dm_.FromDisplay(ageBox_->text()),
            .password = dm_.FromDisplay(passBox_->text()),
        });
        // The photo goes only when it was changed: the window may never have received it.
        if (photoChanged_) cmd::Append(text, cmd::SetPhoto{shown, PhotoField(photo_)});
        // SetInfo and any SetPhoto go in a single SendCommand call.
        dm_.SendCommand(text);
    }
    close();
}

void TInfoForm::ApplyTheme() {
    ThemedWindow::ApplyTheme();
    // Returns early while panels_ is null, that is when ApplyTheme runs before the constructor has
    // built the widgets.
    if (!panels_) return;
    const FontFile& sizes = dm_.Settings.Font;
    // All labels in the body, captions and values alike, take the label size.
    StyleLabels(Body()->findChildren<QLabel*>(), sizes.labelSize);
    StyleEdits({nickBox_, countryBox_, genderBox_, ageBox_, passBox_}, sizes.editSize);
    StyleButtons({okBut_, changeBut_, saveBut_}, sizes.buttonSize);
}

}  // namespace tarnix
