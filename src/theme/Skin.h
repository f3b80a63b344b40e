// SPDX-License-Identifier: MIT
// TSkinForm, the "Skin Editor": a tree of the theme's elements on the left, the fourteen
// colour swatches and one of four panels (style, colour, size, picture) on the right. Every
// change is applied at once to all open windows (TDM::ApplyThemeEverywhere) and the panels'
// "Save"s write Data/def.skn; whole skins are saved to and loaded from other .skn files. One
// at a time, created on demand and freed when closed. UI thread only.
#pragma once

#include <QList>
#include <array>
#include <optional>

#include "theme/ThemedWindow.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarnix {

class TDM;

class TSkinForm : public ThemedWindow {
    Q_OBJECT

public:
    // Tree positions (display order, from 0) of the nodes with a meaning of their own.
    enum Node {
        MainStyleNode = 0,
        BorderWidthNode = 4,
        BackgroundImageNode = 6,
        ButtonsStyleNode = 19,
        MainMenuStyleNode = 20,
        PopupMenuStyleNode = 21,
        SaveSkinNode = 22,
        LoadSkinNode = 23,
        NodeCount = 24,
    };
    enum class Panel { None, Style, Color, Size, Picture };
    static constexpr int SwatchCount = 14;
    // Background pictures larger than this are refused.
    static constexpr qint64 MaxBackgroundBytes = 16 * 1024 * 1024;

    // Backs Data/def.skn up to Data/def_old.skn unless that backup exists.
    explicit TSkinForm(TDM& dm, QWidget* parent = nullptr);
    ~TSkinForm() override;
    void ApplyTheme() override;

    // A mouse release on the tree node at position: shows its panel, or runs "Save skin" /
    // "Load skin".
    void SelectNode(int position);
    int SelectedNode() const { return selected_; }
    Panel CurrentPanel() const;
    QTreeWidgetItem* NodeAt(int position) const;

    // Colour panel.
    WinColor WorkingColor() const { return working_; }
    // The working colour goes into the selected colour element; swatches refresh and every
    // window follows.
    void Commit();
    void ChooseComboColor(int index);
    void ChooseCustomColor();
    // A swatch click only loads its colour into the sliders, boxes and sample.
    void ClickSwatch(int index);
    // A key released in a number box: all three boxes are read and committed.
    void NumberBoxesEdited();
    void SaveColor();
    // Size panel.
    void SaveSize();
    // Style panel.
    void SaveStyle();
    // Picture panel.
    void LoadBackground();
    void ClearBackground();
    void SaveBackground();
    // Skin files.
    void SaveSkin();
    void LoadSkin();

    QTreeWidget* SkinTree = nullptr;
    std::array<QFrame*, SwatchCount> Swatches{};
    QStackedWidget* Panels = nullptr;
    // Style panel.
    std::array<QRadioButton*, 5> StyleButtons{};  // codes 1 to 5
    ThemedButton* StyleSaveBut = nullptr;
    // Colour panel.
    QComboBox* ColorBox = nullptr;
    ThemedButton* CustomBut = nullptr;
    QFrame* SamplePanel = nullptr;
    std::array<QSlider*, 3> Sliders{};        // red, green, blue
    std::array<QLineEdit*, 3> NumberBoxes{};  // red, green, blue
    ThemedButton* ColorSaveBut = nullptr;
    // Size panel.
    QLineEdit* WidthBox = nullptr;
    ThemedButton* SizeSaveBut = nullptr;
    // Picture panel.
    QLabel* Preview = nullptr;
    ThemedButton* PictureLoadBut = nullptr;
    ThemedButton* PictureClearBut = nullptr;
    ThemedButton* PictureSaveBut = nullptr;

    // The colour element a tree position edits; null for the other nodes.
    static WinColor* ColorElement(Theme& theme, int position);
    // Tree position of each swatch, in swatch order.
    static int SwatchNode(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildTree();
    QWidget* BuildStylePanel();
    QWidget* BuildColorPanel();
    QWidget* BuildSizePanel();
    QWidget* BuildPicturePanel();
    void ShowPanel(Panel panel);
    void LoadWorkingColor(WinColor color);
    void ShowSample();
    void RefreshSwatches();
    void ShowPreview();
    void SaveThemeFile();
    void ApplyAndSave();
    Theme& CurrentTheme();

    TDM& dm_;
    std::array<QTreeWidgetItem*, NodeCount> nodes_{};
    int selected_ = -1;
    WinColor working_ = 0;
    QList<quint32> customColors_;
    bool firstShown_ = false;
    bool syncing_ = false;  // sliders set from a colour, not by the user
};

// The global reference; set while the window exists.
extern TSkinForm* SkinForm;
// Creates the window when needed and shows it.
void ShowSkinEditor(TDM& dm);

}  // namespace tarnix
