// SPDX-License-Identifier: MIT
// The details window and the photo editor against the in-memory server: which panel a
// reply opens, the photo of the shown user only, saving, and the photo cut out of a picture.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include "contacts/Info.h"
#include "contacts/Main.h"
#include "contacts/PhotoEdit.h"
#include "protocol/pub.h"
#include "storage/Jpeg.h"
#include "support/ClientFixture.h"

namespace tarnix::test {
namespace {

std::string TestJpeg(int width, int height) {
    // The size is widened to size_t before multiplying, so a large width times height does not
    // overflow int. Every byte is 90, making a flat colour with four bytes per pixel.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 90);
    return EncodeJpeg(pixels.data(), width, height, width * 4, 80);
}

// A picture in which every pixel differs from its neighbours, saved as a BMP.
QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x + y) & 0xFF));
    return image;
}

class InfoWindowTest : public LoggedOnFixture {
protected:
    // Every reply carries country "840" and age "30"; only the nickname and sex code vary.
    void Info(const std::string& nick, const std::string& sex) {
        ServerSays(cmd::Encode(cmd::RGetInfo{nick, "840", sex, "30"}));
    }
    void Photo(const std::string& nick, const std::string& jpeg) {
        // JPEG bytes are escaped before they go into the command field.
        ServerSays(cmd::Encode(cmd::RGetPhoto{nick, EscapeBinaryField(jpeg)}));
    }
    // Both windows are deleted before the base teardown. Deleting a null pointer does nothing when
    // a window was never opened or is already gone.
    void TearDown() override {
        delete PhotoForm;
        delete InfoForm;
        LoggedOnFixture::TearDown();
    }
};

TEST_F(InfoWindowTest, TheReplyOpensThePanelTheViewerMayUse) {
    struct Case {
        const char* what;
        std::string ownType, nick, sex;
        bool editable, nickEnabled;
        QString gender, password;
    };
    // Owner type "0" with the shown user's own nickname gives the edit panel with the nickname
    // locked. Type "3" may edit anyone and change the nickname. Only "F" and "M" map to a gender,
    // and the password is filled only for the viewer's own details.
    const Case cases[] = {
        {"a user's, seen by a user", "0", "bob", "F", false, false, "Female", ""},
        {"another sex code is no gender", "0", "bob", "X", false, false, "", ""},
        {"own details", "0", "alice", "M", true, false, "Male", "secret1"},
        {"own details without a sex", "0", "alice", "", true, false, "", "secret1"},
        {"an administrator edits anybody", "3", "bob", "M", true, true, "Male", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dm->Own.OwnType = c.ownType;
        Info(c.nick, c.sex);
        ASSERT_NE(InfoForm, nullptr);
        EXPECT_TRUE(InfoForm->isVisible());
        EXPECT_EQ(InfoForm->ShownUser(), QString::fromStdString(c.nick));
        EXPECT_EQ(InfoForm->windowTitle(), QString::fromStdString(c.nick));
        EXPECT_EQ(InfoForm->Editing(), c.editable);
        if (c.editable) {
            EXPECT_EQ(InfoForm->NickBox()->text(), QString::fromStdString(c.nick));
            EXPECT_EQ(InfoForm->NickBox()->isEnabled(), c.nickEnabled);
            EXPECT_EQ(InfoForm->GenderBox()->currentText(), c.gender);
            EXPECT_EQ(InfoForm->AgeBox()->text(), QStringLiteral("30"));
            EXPECT_EQ(InfoForm->PassBox()->text(), c.password);
            EXPECT_EQ(InfoForm->PassBox()->echoMode(), QLineEdit::Password);
        } else {
            EXPECT_EQ(InfoForm->NickLabel()->text(), QString::fromStdString(c.nick));
            EXPECT_EQ(InfoForm->GenderLabel()->text(), c.gender);
            EXPECT_EQ(InfoForm->AgeLabel()->text(), QStringLiteral("30"));
        }
    }
}

TEST_F(InfoWindowTest, OnlyTheShownUsersSensiblePhotoIsTaken) {
    Info("bob", "M");
    const QString saved = Path(QStringLiteral("Data/Temp/1.jpg"));
    // Four photos follow that must all be ignored: another user's, one whose header reports a
    // 4097-pixel width, bytes that are not JPEG, and an empty field.
    Photo("carol", TestJpeg(128, 128));                  // not the shown user
    Photo("bob", TestJpeg(4097, 8));                     // too large by its header
    Photo("bob", "not a jpeg");                          // nothing to decode
    ServerSays(cmd::Encode(cmd::RGetPhoto{"bob", ""}));  // no photo
    EXPECT_FALSE(QFile::exists(saved));
    EXPECT_TRUE(InfoForm->PhotoImage2()->pixmap().isNull());

    const std::string jpeg = TestJpeg(128, 128);
    Photo("bob", jpeg);
    // An accepted photo is saved byte for byte under Data/Temp/1.jpg and shown in both labels.
    EXPECT_EQ(ReadFile(QStringLiteral("Data/Temp/1.jpg")), jpeg);
    for (QLabel* place : {InfoForm->PhotoImage2(), InfoForm->PhotoImage()}) {
        EXPECT_EQ(place->pixmap().size(), QSize(128, 128));
    }
    // A photo received from the server is not a change, so saving later sends no SetPhoto.
    EXPECT_FALSE(InfoForm->PhotoChanged());
}

TEST_F(InfoWindowTest, MyInfoAsksForThePhotoAndSavingSendsNoneUnchanged) {
    const std::size_t frames = conn->frames.size();
    MainForm->SendMyInfo();
    EXPECT_EQ(conn->frames.size(), frames + 1);  // one transmission
    const std::vector<Command> asked = TakeSent();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(As<cmd::GetInfo>(asked[0]).nickname, "alice");
    EXPECT_EQ(As<cmd::GetPhoto>(asked[1]).nickname, "alice");
    Info("alice", "M");
    InfoForm->PassBox()->clear();
    // An empty password refuses the save with text 33, sends nothing and keeps the window open.
    QTest::mouseClick(InfoForm->SaveButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs.LastText(), dm->LangText(33));
    EXPECT_TRUE(TakeSent().empty());
    ASSERT_NE(InfoForm, nullptr);  // the window stays

    InfoForm->PassBox()->setText(QStringLiteral("secret1"));
    InfoForm->AgeBox()->setText(QStringLiteral("31"));
    QTest::mouseClick(InfoForm->SaveButton(), Qt::LeftButton);
    const std::vector<Command> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);  // no SetPhoto: the photo was not changed
    const auto info = As<cmd::SetInfo>(sent[0]);
    EXPECT_EQ(info.shownUser, "alice");
    EXPECT_EQ(info.nickname, "alice");
    EXPECT_EQ(info.gender, "Male");
    EXPECT_EQ(info.age, "31");
    EXPECT_EQ(info.password, "secret1");
    // Saving closes the window through deleteLater. Running the deferred deletes is what clears
    // the InfoForm pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(InfoForm, nullptr);
}

TEST_F(InfoWindowTest, AnAdministratorSavesAnotherUserWithoutAPassword) {
    dm->Own.OwnType = "3";
    // Sex code "X" maps to no gender, and an administrator viewing another user gets an empty
    // password box.
    Info("bob", "X");
    ASSERT_TRUE(InfoForm->PassBox()->text().isEmpty());
    InfoForm->NickBox()->setText(QStringLiteral("robert"));
    InfoForm->Save();
    const auto infos = TakeSentAs<cmd::SetInfo>();
    ASSERT_EQ(infos.size(), 1u);
    // shownUser keeps the old nickname and nickname carries the new one, which is how a rename is
    // sent. No password and no dialog are needed.
    EXPECT_EQ(infos[0].shownUser, "bob");
    EXPECT_EQ(infos[0].nickname, "robert");
    EXPECT_EQ(infos[0].gender, "");  // the blank item, never "Female"
    EXPECT_EQ(infos[0].password, "");
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}

TEST_F(InfoWindowTest, ApplyAndClearAreWhatSavingSendsAsThePhoto) {
    const QString bmp = Path(QStringLiteral("me.bmp"));
    ASSERT_TRUE(Gradient(300, 200).save(bmp, "BMP"));
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "Clear" : "Apply");
        Info("alice", "M");
        QTest::mouseClick(InfoForm->ChangeButton(), Qt::LeftButton);
        ASSERT_NE(PhotoForm, nullptr);
        EXPECT_EQ(PhotoForm->windowTitle(), QStringLiteral("Photo Editor"));
        // Apply stays disabled until a picture is loaded.
        EXPECT_FALSE(PhotoForm->ApplyButton()->isEnabled());
        dialogs.fileAnswers = {bmp};
        PhotoForm->Load();
        QTest::mouseClick(clear ? PhotoForm->ClearButton() : PhotoForm->ApplyButton(),
                          Qt::LeftButton);
        // Apply and Clear both close the editor through deleteLater.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(PhotoForm, nullptr);
        ASSERT_NE(InfoForm, nullptr);
        const std::size_t frames = conn->frames.size();
        InfoForm->Save();
        EXPECT_EQ(conn->frames.size(), frames + 1);  // SetInfo and SetPhoto in one transmission
        const std::vector<Command> sent = TakeSent();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].name, "SetInfo");
        const auto photo = As<cmd::SetPhoto>(sent[1]);
        EXPECT_EQ(photo.shownUser, "alice");
        if (clear) {
            EXPECT_EQ(photo.photo, "");
        } else {
            // Apply sends a 128x128 JPEG cut from the picture. Clear sends an empty field.
            EXPECT_EQ(JpegHeaderSize(UnescapeBinaryField(photo.photo)), (PictureSize{128, 128}));
        }
        // Deletes the saved details window, so the next round's reply opens a fresh one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(InfoWindowTest, ThePreviewIsThePictureTwoPixelsInsideTheFrame) {
    ShowPhotoForm(*dm);
    const QImage picture = Gradient(600, 500);  // larger than the scroll box
    const QString bmp = Path(QStringLiteral("big.bmp"));
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    ASSERT_TRUE(PhotoForm->LoadFile(bmp));
    EXPECT_TRUE(PhotoForm->FrameShown());
    EXPECT_EQ(PhotoForm->PictureOffset(), QPoint(0, 0));
    const QSize box = PhotoForm->ScrollBox()->viewport()->size();
    // The 130x130 frame starts centred in the viewport. For a 400x300 viewport it is QRect(135,
    // 85, 130, 130).
    EXPECT_EQ(PhotoForm->Frame(), QRect(box.width() / 2 - 65, box.height() / 2 - 65, 130, 130));

    const auto expectInside = [&] {
        // The preview starts two pixels inside the frame's corner, in picture coordinates. Points
        // outside the picture are expected white.
        const QPoint from =
            PhotoForm->Frame().topLeft() + QPoint(2, 2) - PhotoForm->PictureOffset();
        const QImage preview = PhotoForm->Preview();
        ASSERT_EQ(preview.size(), QSize(128, 128));
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const QPoint p = from + QPoint(x, y);
                const QRgb want = QRect(QPoint(0, 0), picture.size()).contains(p)
                                      ? picture.pixel(p)
                                      : qRgb(255, 255, 255);
                ASSERT_EQ(preview.pixel(x, y), want) << x << "," << y;
            }
    };
    expectInside();
    // Dragged with the mouse.
    const QPoint press = PhotoForm->Frame().center();
    QMouseEvent down(QEvent::MouseButtonPress, press, PhotoForm->Canvas()->mapToGlobal(press),
                     Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(PhotoForm->Canvas(), &down);
    const QPoint to = press + QPoint(-37, 21);
    QMouseEvent move(QEvent::MouseMove, to, PhotoForm->Canvas()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(PhotoForm->Canvas(), &move);
    QMouseEvent up(QEvent::MouseButtonRelease, to, PhotoForm->Canvas()->mapToGlobal(to),
                   Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(PhotoForm->Canvas(), &up);
    // The frame follows the drag: its centre ends at the release point, shifted by (-37, 21).
    EXPECT_EQ(PhotoForm->Frame().center(), to);
    expectInside();
    // Partly beyond the picture's corner: the rest is white.
    PhotoForm->MoveFrameBy(-PhotoForm->Frame().topLeft() + QPoint(-50, -70));
    expectInside();
    EXPECT_EQ(PhotoForm->Preview().pixel(0, 0), qRgb(255, 255, 255));
}

TEST_F(InfoWindowTest, ScalingDecodesTheJpegAtThatScaleAndOtherFilesAreRefused) {
    ShowPhotoForm(*dm);
    const QString png = Path(QStringLiteral("x.png"));
    ASSERT_TRUE(Gradient(10, 10).save(png, "PNG"));
    // PNG is refused with a message and leaves no base bitmap.
    EXPECT_FALSE(PhotoForm->LoadFile(png));
    EXPECT_EQ(dialogs.LastText(),
              QStringLiteral("Picture format not valid. Only JPEG and BMP supported."));
    EXPECT_TRUE(PhotoForm->BaseBitmap().isNull());

    const QString jpg = Path(QStringLiteral("Photo.JPG"));
    WriteFile(QStringLiteral("Photo.JPG"), TestJpeg(1024, 768));
    // An upper-case ".JPG" extension is accepted.
    ASSERT_TRUE(PhotoForm->LoadFile(jpg));
    EXPECT_EQ(PhotoForm->BaseBitmap().size(), QSize(1024, 768));
    const struct {
        int denominator;
        QSize size;
    } scales[] = {{8, {128, 96}}, {4, {256, 192}}, {2, {512, 384}}, {1, {1024, 768}}};
    for (const auto& s : scales) {
        QTest::mouseClick(PhotoForm->ScaleButton(s.denominator), Qt::LeftButton);
        EXPECT_EQ(PhotoForm->BaseBitmap().size(), s.size) << s.denominator;
    }
    // A small picture sits in the middle of the box, and so does the frame.
    PhotoForm->Scale(8);
    const QSize box = PhotoForm->ScrollBox()->viewport()->size();
    // A picture smaller than the box is centred: half the box minus half of 128x96, which is (64,
    // 48).
    EXPECT_EQ(PhotoForm->PictureOffset(), QPoint(box.width() / 2 - 64, box.height() / 2 - 48));

    // A bitmap is not scaled.
    const QString bmp = Path(QStringLiteral("small.bmp"));
    ASSERT_TRUE(Gradient(50, 40).save(bmp, "BMP"));
    ASSERT_TRUE(PhotoForm->LoadFile(bmp));
    // The scale setting is ignored for a BMP, which keeps its 50x40 size.
    PhotoForm->Scale(2);
    EXPECT_EQ(PhotoForm->BaseBitmap().size(), QSize(50, 40));
}

}  // namespace
}  // namespace tarnix::test
