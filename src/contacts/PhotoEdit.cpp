// SPDX-License-Identifier: MIT
#include "contacts/PhotoEdit.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "client/Data.h"
#include "contacts/Info.h"
#include "platform/Dialogs.h"
#include "protocol/Ascii.h"
#include "session/Res.h"
#include "storage/JpegImage.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

// The constructor sets this and the destructor clears it, but only while it still points at that
// window. ShowPhotoForm relies on it being set as soon as the constructor runs.
TPhotoForm* PhotoForm = nullptr;

namespace {

// A picture file of the user's own: large photos are fine, a header that promises more
// than this is not a photo.
constexpr int kMaxLoadSide = 12000;
// Scale factors in button order: scaleBut_[i] is the button for kDenominators[i], and ScaleButton
// looks a button up through this table.
constexpr std::array kDenominators = {1, 2, 4, 8};

// Holds no state of its own: it forwards painting and mouse input to the form, which keeps the
// picture, the frame and the drag.
class PhotoCanvas final : public QWidget {
public:
    PhotoCanvas(TPhotoForm& form, QWidget* parent) : QWidget(parent), form_(form) {
        setObjectName(QStringLiteral("PhotoImage"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        form_.PaintCanvas(p);
    }
    // A press with another button, or outside the frame, goes to QWidget's handler so that no drag
    // starts.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !form_.PressCanvas(e->position().toPoint()))
            QWidget::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override { form_.DragCanvas(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent*) override { form_.ReleaseCanvas(); }

private:
    TPhotoForm& form_;
};

}  // namespace

// The result of new is not kept because the constructor stores itself in PhotoForm.
// WA_DeleteOnClose frees the window on close, and the destructor clears the global, so the next
// call builds a fresh editor.
TPhotoForm* ShowPhotoForm(TDM& dm) {
    if (!PhotoForm) new TPhotoForm(dm);
    PhotoForm->show();
    PhotoForm->raise();
    PhotoForm->activateWindow();
    return PhotoForm;
}

TPhotoForm::TPhotoForm(TDM& dm, QWidget* parent) : ThemedWindow(parent), dm_(dm) {
    PhotoForm = this;
    setObjectName(QStringLiteral("PhotoForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetTitleButtons(CloseButton | MinButton);
    SetFrameCaption(QStringLiteral("Photo Editor"));

    auto* main = new QHBoxLayout(Body());
    main->setContentsMargins(10, 8, 10, 10);
    main->setSpacing(10);
    scroll_ = new QScrollArea(Body());
    scroll_->setObjectName(QStringLiteral("ScrollBox"));
    canvas_ = new PhotoCanvas(*this, scroll_);
    scroll_->setWidget(canvas_);
    scroll_->setWidgetResizable(false);
    main->addWidget(scroll_, 1);

    // The controls keep the preview's width; the picture gets the rest.
    auto* sidePanel = new QWidget(Body());
    // The extra 16 pixels give the scale buttons room beside the 128-pixel preview.
    sidePanel->setFixedWidth(kPreviewSide + 16);
    auto* side = new QVBoxLayout(sidePanel);
    side->setContentsMargins(0, 0, 0, 0);
    smallPhoto_ = new QLabel(sidePanel);
    smallPhoto_->setObjectName(QStringLiteral("SmallPhotoImg"));
    smallPhoto_->setFixedSize(kPreviewSide, kPreviewSide);
    side->addWidget(smallPhoto_);
    loadBut_ = new ThemedButton(QStringLiteral("Load"), sidePanel);
    side->addWidget(loadBut_);
    auto* scales = new QHBoxLayout;
    const QString names[] = {QStringLiteral("1"), QStringLiteral("1/2"), QStringLiteral("1/4"),
                             QStringLiteral("1/8")};
    for (std::size_t i = 0; i < kDenominators.size(); ++i) {
        scaleBut_[i] = new ThemedButton(names[i], sidePanel);
        scaleBut_[i]->setMinimumWidth(30);
        scaleBut_[i]->setMaximumWidth(36);
        scales->addWidget(scaleBut_[i]);
        const int d = kDenominators[i];
        // Each lambda captures its own denominator by value, so every button keeps its own scale.
        connect(scaleBut_[i], &QPushButton::clicked, this, [this, d] { Scale(d); });
    }
    side->addLayout(scales);
    side->addStretch(1);
    applyBut_ = new ThemedButton(QStringLiteral("Apply"), sidePanel);
    // Apply stays disabled until ShowPicture has produced a picture and a preview.
    applyBut_->setEnabled(false);
    clearBut_ = new ThemedButton(QStringLiteral("Clear"), sidePanel);
    side->addWidget(applyBut_);
    side->addWidget(clearBut_);
    main->addWidget(sidePanel);
    connect(loadBut_, &QPushButton::clicked, this, &TPhotoForm::Load);
    connect(applyBut_, &QPushButton::clicked, this, &TPhotoForm::Apply);
    connect(clearBut_, &QPushButton::clicked, this, &TPhotoForm::Clear);

    // The title bar's height is added on top of 400 so the body itself is about 400 pixels tall.
    resize(560, 400 + TitleHeight());
    ApplyTheme();
}

TPhotoForm::~TPhotoForm() {
    if (PhotoForm == this) PhotoForm = nullptr;
}

// Only 1, 2, 4 and 8 have buttons; any other value, such as 3, gives nullptr.
ThemedButton* TPhotoForm::ScaleButton(int denominator) const {
    for (std::size_t i = 0; i < kDenominators.size(); ++i)
        if (kDenominators[i] == denominator) return scaleBut_[i];
    return nullptr;
}

void TPhotoForm::showEvent(QShowEvent* event) {
    ThemedWindow::showEvent(event);
    const QIcon icon = TResForm::OnIcon();
    if (!icon.isNull()) setWindowIcon(icon);
    ApplyTheme();
}

void TPhotoForm::ApplyTheme() {
    ThemedWindow::ApplyTheme();
    // While scroll_ is still null, only the base window's theming runs; the button fonts and the
    // scroll box background are skipped.
    if (!scroll_) return;
    SkinLibrary& lib = SkinLibrary::Instance();
    QFont bf(lib.FontName());
    bf.setPointSize(dm_.Settings.Font.buttonSize);
    for (ThemedButton* b : Body()->findChildren<ThemedButton*>()) {
        b->setFont(bf);
        b->update();
    }
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: %1; }")
                               .arg(ToQColor(lib.CurrentTheme().formColor).name()));
}

void TPhotoForm::Load() {
    const QString file = dm_.Dlg().OpenFile(
        QStringLiteral("Load"), QStringLiteral("All (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;"
                                               "JPEG Image File (*.jpeg);;Bitmaps (*.bmp)"));
    if (!file.isEmpty()) LoadFile(file);
}

// The format is chosen from substrings of the name, and JPEG is tested first. So "x.bmp.jpg" is
// read as JPEG, and "notes.txt" is refused before the file is touched.
bool TPhotoForm::LoadFile(const QString& path) {
    const std::string name = path.toStdString();
    const bool jpeg = ContainsNoCase(name, ".jpg") || ContainsNoCase(name, ".jpeg");
    const bool bmp = !jpeg && ContainsNoCase(name, ".bmp");
    const QString refused =
        QStringLiteral("Picture format not valid. Only JPEG and BMP supported.");
    if (!jpeg && !bmp) {
        dm_.Dlg().Information(refused);
        return false;
    }
    QImage picture;
    std::string bytes;
    if (jpeg) {
        QFile f(path);
        // If the file cannot be opened, bytes stays empty and goes to the decoder anyway; a null
        // result is refused below.
        if (f.open(QIODevice::ReadOnly)) bytes = f.readAll().toStdString();
        // The first decode is at full scale, with sides limited by kMaxLoadSide.
        picture = DecodeJpegImage(bytes, 1, kMaxLoadSide);
    } else {
        picture.load(path, "BMP");
    }
    if (picture.isNull()) {
        dm_.Dlg().Information(refused);
        return false;
    }
    // This line is reached only after a successful decode, so a failed load keeps the earlier
    // picture and bytes. After a BMP, jpeg_ is empty and Scale does nothing.
    jpeg_ = jpeg ? std::move(bytes) : std::string();
    ShowPicture(picture.convertToFormat(QImage::Format_RGB32));
    return true;
}

// Each call decodes the original bytes again, so choosing 1/4 and then 1/2 gives 1/2, not 1/8. A
// failed decode leaves the current picture shown.
void TPhotoForm::Scale(int denominator) {
    if (jpeg_.empty()) return;
    const QImage picture = DecodeJpegImage(jpeg_, denominator, kMaxLoadSide);
    if (picture.isNull()) return;
    ShowPicture(picture);
}

void TPhotoForm::ShowPicture(const QImage& picture) {
    // The scroll bars go back to the origin because the frame below is placed from the viewport
    // size, which matches content coordinates only at scroll 0.
    scroll_->horizontalScrollBar()->setValue(0);
    scroll_->verticalScrollBar()->setValue(0);
    base_ = picture;
    const QSize box = scroll_->viewport()->size();
    // A picture smaller than the box sits in its middle; the frame always starts there.
    offset_ = QPoint(base_.width() < box.width() ? box.width() / 2 - base_.width() / 2 : 0,
                     base_.height() < box.height() ? box.height() / 2 - base_.height() / 2 : 0);
    // Example: box 400x300 and picture 200x500 give offset (100, 0) and a 400x500 canvas. The
    // canvas is never smaller than the box, so the frame can always be dragged anywhere in view.
    canvas_->resize(std::max(box.width(), base_.width()), std::max(box.height(), base_.height()));
    // The frame is recentred on every new picture or scale. With the box above it sits at (135,
    // 85), and any earlier drag position is dropped.
    frame_ = QRect(box.width() / 2 - kFrameSide / 2, box.height() / 2 - kFrameSide / 2, kFrameSide,
                   kFrameSide);
    frameShown_ = true;
    Redraw();
    applyBut_->setEnabled(true);
}

// Moves are not clamped, so the frame may leave the picture; Redraw leaves the uncovered part of
// the preview white.
void TPhotoForm::MoveFrameBy(const QPoint& delta) {
    frame_.translate(delta);
    Redraw();
}

void TPhotoForm::Redraw() {
    if (frameShown_) {
        preview_ = QImage(kPreviewSide, kPreviewSide, QImage::Format_RGB32);
        preview_.fill(Qt::white);
        // The area 2 pixels inside the frame's corner, in picture coordinates; what lies
        // outside the picture stays white.
        const QPoint from = frame_.topLeft() + QPoint(2, 2) - offset_;
        // Example: frame at (135, 85) with offset (100, 0) gives from = (37, 87), which lies
        // wholly inside a 200x500 picture. With the frame at (90, 85), from = (-8, 87), so source
        // starts at x = 0 and is drawn 8 pixels in, leaving 8 white columns.
        const QRect source = QRect(from, QSize(kPreviewSide, kPreviewSide)) & base_.rect();
        if (!source.isEmpty()) {
            QPainter p(&preview_);
            p.drawImage(source.topLeft() - from, base_, source);
        }
        smallPhoto_->setPixmap(QPixmap::fromImage(preview_));
    }
    canvas_->update();
}

// Nothing is drawn before the first picture is loaded.
void TPhotoForm::PaintCanvas(QPainter& p) const {
    if (base_.isNull()) return;
    p.drawImage(offset_, base_);
    if (!frameShown_) return;
    // Hatch over the picture outside the frame: left, top, bottom and right strips.
    const QRect picture(offset_, base_.size());
    p.save();
    p.setClipRect(picture);
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
    // The union contains the frame, so no strip has a negative size. Clipping to the picture keeps
    // the hatch off the canvas's empty margins.
    const QRect all = picture.united(frame_);
    p.drawRect(QRect(all.left(), all.top(), frame_.left() - all.left(), all.height()));
    p.drawRect(QRect(frame_.left(), all.top(), frame_.width(), frame_.top() - all.top()));
    p.drawRect(
        QRect(frame_.left(), frame_.bottom() + 1, frame_.width(), all.bottom() - frame_.bottom()));
    p.drawRect(QRect(frame_.right() + 1, all.top(), all.right() - frame_.right(), all.height()));
    p.restore();
    // SelImage: a two-pixel frame whose inside is exactly the preview.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1));
    // With a one-pixel pen, QPainter's outline spans width+1 pixels. The shrunk rectangles put the
    // white ring on the frame's outer pixels and the black ring one pixel inside it.
    p.drawRect(frame_.adjusted(0, 0, -1, -1));
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(frame_.adjusted(1, 1, -2, -2));
}

// Returning false lets the canvas pass the press on; only a press inside a shown frame starts a
// drag.
bool TPhotoForm::PressCanvas(const QPoint& pos) {
    if (!frameShown_ || !frame_.contains(pos)) return false;
    dragging_ = true;
    dragFrom_ = pos;
    return true;
}

// Each move shifts the frame by the step since the last position, so it follows the cursor without
// drifting.
void TPhotoForm::DragCanvas(const QPoint& pos) {
    if (!dragging_) return;
    const QPoint delta = pos - dragFrom_;
    dragFrom_ = pos;
    MoveFrameBy(delta);
}

// Any button release ends the drag.
void TPhotoForm::ReleaseCanvas() {
    dragging_ = false;
    canvas_->update();
}

// The window closes even when no details window exists; in that case the crop is simply dropped.
void TPhotoForm::Apply() {
    if (InfoForm) InfoForm->SetEditPhoto(preview_);
    close();
}

// An empty QImage tells the details window to remove its photo.
void TPhotoForm::Clear() {
    if (InfoForm) InfoForm->SetEditPhoto(QImage());
    close();
}

}  // namespace tarnix
