// SPDX-License-Identifier: MIT
// TPhotoForm, the "Photo Editor": loads a JPEG or BMP picture, scales a JPEG to 1, 1/2, 1/4
// or 1/8 (decoded at that scale), and cuts the 128 x 128 photo out of the picture under a
// draggable 130 x 130 frame; "Apply" hands it to the details window, "Clear" empties that
// window's photo. At most one exists (the global PhotoForm), freed when closed. UI thread only.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <string>

#include "theme/ThemedWindow.h"

class QLabel;
class QPainter;
class QScrollArea;

namespace tarnix {

class TDM;

class TPhotoForm : public ThemedWindow {
    Q_OBJECT

public:
    static constexpr int kFrameSide = 130;
    static constexpr int kPreviewSide = 128;

    explicit TPhotoForm(TDM& dm, QWidget* parent = nullptr);
    ~TPhotoForm() override;

    void ApplyTheme() override;

    // "Load": asks for a file, then LoadFile.
    void Load();
    // Loads a JPEG or BMP by its name; any other name is refused with a box. False when
    // nothing was loaded.
    bool LoadFile(const QString& path);
    // The scale buttons: decodes the loaded JPEG at 1/denominator (a BMP is not scaled).
    void Scale(int denominator);
    // "Apply" and "Clear".
    void Apply();
    void Clear();

    // The frame in the scroll box's content coordinates.
    QRect Frame() const { return frame_; }
    void MoveFrameBy(const QPoint& delta);
    // Where the picture's top-left corner sits in the scroll box's content.
    QPoint PictureOffset() const { return offset_; }
    // BaseBitmap: the picture at its current scale, unmarked.
    const QImage& BaseBitmap() const { return base_; }
    // SmallPhotoImg: the 128 x 128 picture area 2 pixels inside the frame, on white.
    const QImage& Preview() const { return preview_; }
    bool FrameShown() const { return frameShown_; }

    QWidget* Canvas() const { return canvas_; }
    QScrollArea* ScrollBox() const { return scroll_; }
    ThemedButton* ApplyButton() const { return applyBut_; }
    ThemedButton* ClearButton() const { return clearBut_; }
    ThemedButton* ScaleButton(int denominator) const;

    // Painting and dragging of the canvas (PhotoImage with SelImage over it).
    void PaintCanvas(QPainter& p) const;
    bool PressCanvas(const QPoint& pos);
    void DragCanvas(const QPoint& pos);
    void ReleaseCanvas();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowPicture(const QImage& picture);
    void Redraw();

    TDM& dm_;
    std::string jpeg_;  // the loaded JPEG; empty when a BMP was loaded
    QImage base_;
    QImage preview_;
    QPoint offset_;
    QRect frame_;
    bool frameShown_ = false;
    bool dragging_ = false;
    QPoint dragFrom_;
    QScrollArea* scroll_ = nullptr;
    QWidget* canvas_ = nullptr;
    QLabel* smallPhoto_ = nullptr;
    ThemedButton* loadBut_ = nullptr;
    ThemedButton* scaleBut_[4] = {};
    ThemedButton* applyBut_ = nullptr;
    ThemedButton* clearBut_ = nullptr;
};

extern TPhotoForm* PhotoForm;
// Shows the photo editor, creating it once.
TPhotoForm* ShowPhotoForm(TDM& dm);

}  // namespace tarnix
