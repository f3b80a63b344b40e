// SPDX-License-Identifier: MIT
#include "theme/Skin.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "client/Data.h"
#include "platform/Dialogs.h"
#include "protocol/pub.h"
#include "session/Res.h"
#include "storage/FileHelpers.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

TSkinForm* SkinForm = nullptr;

namespace {

// Converts through toStdString, so the path's characters reach std::filesystem as UTF-8 bytes.
std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

// The colour combo box: the sixteen basic colours.
struct NamedColor {
    const char* name;
    WinColor color;
};
// WinColor keeps red in the low byte and blue in the high byte, as "Red" 0x0000FF and "Blue"
// 0xFF0000 show, so these are not HTML-style values.
constexpr NamedColor kNamedColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

// Tree captions in display order, with their depth.
struct TreeNode {
    const char* caption;
    int depth;
};
// The index of each entry is its tree position, which must agree with the Node enum, ColorElement
// and SwatchNode. A depth-1 entry hangs under the nearest depth-0 entry above it, so "Title color"
// at 8 belongs to "Contact List" and the one at 17 is top level.
constexpr TreeNode kTree[TSkinForm::NodeCount] = {
    {"Main Style", 0},
    {"Form", 0},
    {"Color", 1},
    {"Border color", 1},
    {"Border width", 1},
    {"Contact List", 0},
    {"Background image", 1},
    {"Background color", 1},
    {"Title color", 1},
    {"OnLine Users color", 1},
    {"OffLine Users color", 1},
    {"Moderators color", 1},
    {"Lines color", 1},
    {"Buttons color", 0},
    {"Buttons font color", 0},
    {"Edits color", 0},
    {"Edits border color", 0},
    {"Title color", 0},
    {"Label color", 0},
    {"Buttons style", 0},
    {"Main Menu style", 0},
    {"Popup menu style", 0},
    {"Save skin", 0},
    {"Load skin", 0},
};

// A number box: digits only (at most nine), anything else 0; above 255, 255.
int ChannelOf(const QString& text) {
    // Trimmed first, so " 42 " gives 42, and "300" is cut to 255 by std::min.
    return std::min(255, std::max(0, SafeStrToInt(text.trimmed().toStdString())));
}

// The 1px dark border keeps a swatch visible even when its colour matches the window behind it.
void Fill(QFrame* frame, WinColor color) {
    frame->setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid #404040; }")
                             .arg(ToQColor(color).name()));
}

}  // namespace

// The constructor stores itself in SkinForm, so the new object needs no variable here.
// WA_DeleteOnClose and the destructor clear SkinForm again, so a later call builds a fresh window.
void ShowSkinEditor(TDM& dm) {
    if (!SkinForm) new TSkinForm(dm);
    SkinForm->show();
    SkinForm->raise();
    SkinForm->activateWindow();
}

// Maps tree positions to Theme fields. Nodes 0, 1, 4, 5, 6 and 19 to 23 give null, so only colour
// nodes reach the colour panel and Commit. For example, position 7 ("Background color") edits
// listBackColor.
WinColor* TSkinForm::ColorElement(Theme& t, int position) {
    switch (position) {
        case 2:
            return &t.formColor;
        case 3:
            return &t.borderColor;
        case 7:
            return &t.listBackColor;
        case 8:
            return &t.listTitleColor;
        case 9:
            return &t.onlineColor;
        case 10:
            return &t.offlineColor;
        case 11:
            return &t.moderatorsColor;
        case 12:
            return &t.linesColor;
        case 13:
            return &t.buttonsColor;
        case 14:
            return &t.buttonsFontColor;
        case 15:
            return &t.editsColor;
        case 16:
            return &t.editsBorderColor;
        case 17:
            return &t.titleColor;
        case 18:
            return &t.labelColor;
        default:
            return nullptr;
    }
}

// Index 2 gives node 7. Out-of-range indices give -1, which ClickSwatch checks before using the
// result.
int TSkinForm::SwatchNode(int index) {
    // Form color, Border color, then the contact list's six and the six of their own.
    static constexpr int nodes[SwatchCount] = {2, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // The bounds check makes out-of-range indices return -1 instead of reading outside nodes.
    return index >= 0 && index < SwatchCount ? nodes[index] : -1;
}

TSkinForm::TSkinForm(TDM& dm, QWidget* parent) : ThemedWindow(parent), dm_(dm) {
    // Set before anything else, so ShowSkinEditor and other code find the window while it is still
    // being built.
    SkinForm = this;
    setObjectName(QStringLiteral("SkinForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetTitleButtons(CloseButton | MinButton);
    SetResizable(false);
    SetFrameCaption(QStringLiteral("Skin Editor"));

    // The theme in force before any editing stays in Data/def_old.skn.
    const QString backup = dm_.DataPath(QString::fromLatin1(kThemeBackupFile));
    // The backup is made only once, so it keeps the theme in force before the first edit, not the
    // one from the last session.
    if (!QFileInfo::exists(backup))
        CopyFileIfExists(FsPath(dm_.DataPath(QString::fromLatin1(kThemeFile))), FsPath(backup));

    auto* main = new QHBoxLayout(Body());
    main->setContentsMargins(6, 6, 6, 6);
    main->setSpacing(8);
    BuildTree();
    main->addWidget(SkinTree);

    auto* right = new QVBoxLayout;
    auto* swatches = new QGridLayout;
    swatches->setSpacing(3);
    // Swatches are laid out in rows of seven: swatch 9 goes to row 1, column 2. The event filter
    // turns their mouse releases into ClickSwatch calls.
    for (int i = 0; i < SwatchCount; ++i) {
        auto* s = new QFrame(Body());
        s->setObjectName(QStringLiteral("Swatch%1").arg(i));
        s->setFixedSize(22, 22);
        s->setCursor(Qt::PointingHandCursor);
        // The tooltip is the caption of the tree node the swatch edits.
        s->setToolTip(QString::fromLatin1(kTree[SwatchNode(i)].caption));
        s->installEventFilter(this);
        Swatches[static_cast<std::size_t>(i)] = s;
        swatches->addWidget(s, i / 7, i % 7);
    }
    right->addLayout(swatches);
    Panels = new QStackedWidget(Body());
    // The pages must be added in Panel enum order (None, Style, Color, Size, Picture), because
    // CurrentPanel and ShowPanel cast between the enum and the page index.
    Panels->addWidget(new QWidget);  // nothing selected
    Panels->addWidget(BuildStylePanel());
    Panels->addWidget(BuildColorPanel());
    Panels->addWidget(BuildSizePanel());
    Panels->addWidget(BuildPicturePanel());
    right->addWidget(Panels, 1);
    main->addLayout(right, 1);

    // The height adds the title bar, so the body itself gets 420 pixels.
    resize(510, 420 + TitleHeight());
    RefreshSwatches();
    ApplyTheme();
}

TSkinForm::~TSkinForm() {
    if (SkinForm == this) SkinForm = nullptr;
}

Theme& TSkinForm::CurrentTheme() { return dm_.Settings.CurrentTheme; }

void TSkinForm::BuildTree() {
    SkinTree = new QTreeWidget(Body());
    SkinTree->setObjectName(QStringLiteral("SkinTree"));
    SkinTree->setHeaderHidden(true);
    SkinTree->setFixedWidth(190);
    QTreeWidgetItem* parent = nullptr;
    for (int i = 0; i < NodeCount; ++i) {
        const QString caption = QString::fromLatin1(kTree[i].caption);
        // The `!parent` test puts a depth-1 entry at top level when no depth-0 entry came before
        // it.
        QTreeWidgetItem* item = kTree[i].depth == 0 || !parent
                                    ? new QTreeWidgetItem(SkinTree, {caption})
                                    : new QTreeWidgetItem(parent, {caption});
        if (kTree[i].depth == 0) parent = item;
        // The position stored under UserRole is what eventFilter reads back to call SelectNode.
        item->setData(0, Qt::UserRole, i);
        nodes_[static_cast<std::size_t>(i)] = item;
    }
    SkinTree->expandAll();
    // The filter is on the viewport, not the tree, because the viewport receives the mouse events.
    // Selection happens on each release, so clicking "Save skin" again opens its dialog again.
    SkinTree->viewport()->installEventFilter(this);
}

QWidget* TSkinForm::BuildStylePanel() {
    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);
    // Button code-1 stands for look code; SelectNode and SaveStyle rely on this offset.
    for (int code = 1; code <= 5; ++code) {
        auto* b =
            new QRadioButton(QString::fromLatin1(LookCaption(LookFromCode(code)).data()), panel);
        StyleButtons[static_cast<std::size_t>(code - 1)] = b;
        v->addWidget(b);
    }
    v->addStretch(1);
    StyleSaveBut = new ThemedButton(QStringLiteral("Save"), panel);
    connect(StyleSaveBut, &QPushButton::clicked, this, &TSkinForm::SaveStyle);
    v->addWidget(StyleSaveBut, 0, Qt::AlignRight);
    return panel;
}

QWidget* TSkinForm::BuildColorPanel() {
    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);
    auto* top = new QHBoxLayout;
    ColorBox = new QComboBox(panel);
    ColorBox->setObjectName(QStringLiteral("ColorBox"));
    for (const NamedColor& c : kNamedColors) {
        QPixmap chip(14, 14);
        chip.fill(ToQColor(c.color));
        ColorBox->addItem(QIcon(chip), QString::fromLatin1(c.name), c.color);
    }
    // activated fires only on a user choice, not on programmatic index changes, so loading a
    // colour never commits through this path.
    connect(ColorBox, &QComboBox::activated, this, &TSkinForm::ChooseComboColor);
    CustomBut = new ThemedButton(QStringLiteral("Custom"), panel);
    connect(CustomBut, &QPushButton::clicked, this, &TSkinForm::ChooseCustomColor);
    top->addWidget(ColorBox, 1);
    top->addWidget(CustomBut);
    v->addLayout(top);
    SamplePanel = new QFrame(panel);
    SamplePanel->setObjectName(QStringLiteral("SamplePanel"));
    SamplePanel->setMinimumHeight(40);
    v->addWidget(SamplePanel);
    auto* grid = new QGridLayout;
    const char* channels[3] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        auto* slider = new QSlider(Qt::Horizontal, panel);
        slider->setRange(0, 255);
        auto* box = new QLineEdit(QStringLiteral("0"), panel);
        box->setFixedWidth(44);
        // Key releases in these boxes go to NumberBoxesEdited through eventFilter.
        box->installEventFilter(this);
        Sliders[static_cast<std::size_t>(i)] = slider;
        NumberBoxes[static_cast<std::size_t>(i)] = box;
        grid->addWidget(new QLabel(QString::fromLatin1(channels[i]), panel), i, 0);
        grid->addWidget(slider, i, 1);
        grid->addWidget(box, i, 2);
        connect(slider, &QSlider::valueChanged, this, [this, slider](int) {
            // While LoadWorkingColor or NumberBoxesEdited set the sliders one at a time, the other
            // sliders still hold old values. Without this guard working_ would be rebuilt from
            // mixed channels and committed into the theme.
            if (syncing_) return;
            working_ = RgbColor(static_cast<std::uint8_t>(Sliders[0]->value()),
                                static_cast<std::uint8_t>(Sliders[1]->value()),
                                static_cast<std::uint8_t>(Sliders[2]->value()));
            for (int k = 0; k < 3; ++k)
                NumberBoxes[static_cast<std::size_t>(k)]->setText(
                    QString::number(Sliders[static_cast<std::size_t>(k)]->value()));
            ShowSample();
            // A drag commits when the button is released; keys and clicks on the groove at once.
            if (!slider->isSliderDown()) Commit();
        });
        // This completes the commit that the lambda skips while a drag is in progress.
        connect(slider, &QSlider::sliderReleased, this, &TSkinForm::Commit);
    }
    v->addLayout(grid);
    v->addStretch(1);
    ColorSaveBut = new ThemedButton(QStringLiteral("Save"), panel);
    connect(ColorSaveBut, &QPushButton::clicked, this, &TSkinForm::SaveColor);
    v->addWidget(ColorSaveBut, 0, Qt::AlignRight);
    return panel;
}

QWidget* TSkinForm::BuildSizePanel() {
    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Border width:"), panel));
    WidthBox = new QLineEdit(panel);
    WidthBox->setObjectName(QStringLiteral("WidthBox"));
    WidthBox->setFixedWidth(50);
    row->addWidget(WidthBox);
    row->addStretch(1);
    v->addLayout(row);
    v->addStretch(1);
    SizeSaveBut = new ThemedButton(QStringLiteral("Save"), panel);
    connect(SizeSaveBut, &QPushButton::clicked, this, &TSkinForm::SaveSize);
    v->addWidget(SizeSaveBut, 0, Qt::AlignRight);
    return panel;
}

QWidget* TSkinForm::BuildPicturePanel() {
    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);
    Preview = new QLabel(panel);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setAlignment(Qt::AlignCenter);
    Preview->setMinimumSize(200, 150);
    Preview->setFrameShape(QFrame::StyledPanel);
    v->addWidget(Preview, 1);
    auto* buttons = new QHBoxLayout;
    PictureLoadBut = new ThemedButton(QStringLiteral("Load"), panel);
    PictureClearBut = new ThemedButton(QStringLiteral("Clear"), panel);
    PictureSaveBut = new ThemedButton(QStringLiteral("Save Background"), panel);
    connect(PictureLoadBut, &QPushButton::clicked, this, &TSkinForm::LoadBackground);
    connect(PictureClearBut, &QPushButton::clicked, this, &TSkinForm::ClearBackground);
    connect(PictureSaveBut, &QPushButton::clicked, this, &TSkinForm::SaveBackground);
    buttons->addWidget(PictureLoadBut);
    buttons->addWidget(PictureClearBut);
    buttons->addStretch(1);
    buttons->addWidget(PictureSaveBut);
    v->addLayout(buttons);
    return panel;
}

void TSkinForm::showEvent(QShowEvent* event) {
    ThemedWindow::showEvent(event);
    // The rest runs only on the first show; later shows after minimising skip it.
    if (firstShown_) return;
    firstShown_ = true;
    if (ResForm) setWindowIcon(ResForm->windowIcon());
    ApplyTheme();
    RefreshSwatches();
    // Back onto the screen when the left or top edge is off it.
    if (x() < 0 || y() < 0) move(std::max(0, x()), std::max(0, y()));
}

void TSkinForm::ApplyTheme() {
    ThemedWindow::ApplyTheme();
    // The widgets below are created in the constructor. A call that arrives before Panels exists
    // would reach null pointers, so it stops after the base styling.
    if (!Panels) return;
    SkinLibrary& lib = SkinLibrary::Instance();
    const Theme& t = lib.CurrentTheme();
    QFont lf(lib.FontName());
    // A size of zero or less keeps the font's default point size.
    if (dm_.Settings.Font.labelSize > 0) lf.setPointSize(dm_.Settings.Font.labelSize);
    const QString label = QStringLiteral("color: %1;").arg(ToQColor(t.labelColor).name());
    for (QLabel* l : Body()->findChildren<QLabel*>()) {
        // Preview is skipped because it gets its own background and border style sheet below.
        if (l == Preview) continue;
        l->setFont(lf);
        l->setStyleSheet(label);
    }
    for (QRadioButton* b : StyleButtons) {
        b->setFont(lf);
        b->setStyleSheet(label);
    }
    lib.StyleGrid(SkinTree);
    for (QWidget* w : {static_cast<QWidget*>(ColorBox), static_cast<QWidget*>(WidthBox),
                       static_cast<QWidget*>(NumberBoxes[0]), static_cast<QWidget*>(NumberBoxes[1]),
                       static_cast<QWidget*>(NumberBoxes[2])})
        lib.StyleEdit(w);
    Preview->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: 1px solid %2; }")
            .arg(ToQColor(t.listBackColor).name(), ToQColor(t.editsBorderColor).name()));
    QFont bf(lib.FontName());
    if (dm_.Settings.Font.buttonSize > 0) bf.setPointSize(dm_.Settings.Font.buttonSize);
    // Buttons get the button font size, not the label size. update() makes them repaint in the new
    // theme.
    for (ThemedButton* b : Body()->findChildren<ThemedButton*>()) {
        b->setFont(bf);
        b->update();
    }
    RefreshSwatches();
    update();
}

QTreeWidgetItem* TSkinForm::NodeAt(int position) const {
    return position >= 0 && position < NodeCount ? nodes_[static_cast<std::size_t>(position)]
                                                 : nullptr;
}

TSkinForm::Panel TSkinForm::CurrentPanel() const {
    // Valid only because the stacked pages were added in Panel enum order.
    return static_cast<Panel>(Panels->currentIndex());
}

void TSkinForm::ShowPanel(Panel panel) { Panels->setCurrentIndex(static_cast<int>(panel)); }

bool TSkinForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && watched == SkinTree->viewport()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (QTreeWidgetItem* item = SkinTree->itemAt(mouse->position().toPoint()))
            SelectNode(item->data(0, Qt::UserRole).toInt());
    } else if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < SwatchCount; ++i)
            if (watched == Swatches[static_cast<std::size_t>(i)]) ClickSwatch(i);
    } else if (event->type() == QEvent::KeyRelease) {
        // Any key release counts, even arrows, so each keystroke re-reads and commits all three
        // boxes.
        for (QLineEdit* box : NumberBoxes)
            if (watched == box) NumberBoxesEdited();
    }
    // The base filter still runs, so the watched widgets keep receiving their events.
    return ThemedWindow::eventFilter(watched, event);
}

void TSkinForm::SelectNode(int position) {
    if (position < 0 || position >= NodeCount) return;
    // selected_ decides which field Commit, SaveStyle and the picture buttons change. It is set
    // even for the Save skin and Load skin nodes, which turns those handlers into no-ops until
    // another node is chosen.
    selected_ = position;
    SkinTree->setCurrentItem(NodeAt(position));
    Theme& t = CurrentTheme();
    int styleCode = 0;
    switch (position) {
        case MainStyleNode:
            styleCode = t.titleStyle;
            break;
        case ButtonsStyleNode:
            styleCode = t.buttonsStyle;
            break;
        case MainMenuStyleNode:
            styleCode = t.mainMenuStyle;
            break;
        case PopupMenuStyleNode:
            styleCode = t.popupMenuStyle;
            break;
        default:
            break;
    }
    if (styleCode != 0 || position == MainStyleNode || position == ButtonsStyleNode ||
        position == MainMenuStyleNode || position == PopupMenuStyleNode) {
        // A code outside 1 to 5 (the DeepBlue look) checks the DeepBlue button.
        const int code = LookCode(LookFromCode(styleCode));
        StyleButtons[static_cast<std::size_t>(code - 1)]->setChecked(true);
        ShowPanel(Panel::Style);
    } else if (WinColor* element = ColorElement(t, position)) {
        LoadWorkingColor(*element);
        ShowPanel(Panel::Color);
    } else if (position == BorderWidthNode) {
        WidthBox->setText(QString::number(t.borderWidth));
        ShowPanel(Panel::Size);
    } else if (position == BackgroundImageNode) {
        ShowPreview();
        ShowPanel(Panel::Picture);
    } else if (position == SaveSkinNode) {
        SaveSkin();
    } else if (position == LoadSkinNode) {
        LoadSkin();
    }
}

void TSkinForm::LoadWorkingColor(WinColor color) {
    working_ = color;
    // syncing_ stops the slider handler from committing while the three sliders are set one after
    // another.
    syncing_ = true;
    const int channels[3] = {RedOf(color), GreenOf(color), BlueOf(color)};
    for (std::size_t i = 0; i < 3; ++i) {
        Sliders[i]->setValue(channels[i]);
        NumberBoxes[i]->setText(QString::number(channels[i]));
    }
    syncing_ = false;
    ShowSample();
}

void TSkinForm::ShowSample() { Fill(SamplePanel, working_); }

// Every swatch node has a ColorElement case, so the pointer dereferenced here is never null.
void TSkinForm::RefreshSwatches() {
    Theme& t = CurrentTheme();
    for (int i = 0; i < SwatchCount; ++i)
        Fill(Swatches[static_cast<std::size_t>(i)], *ColorElement(t, SwatchNode(i)));
}

void TSkinForm::Commit() {
    WinColor* element = ColorElement(CurrentTheme(), selected_);
    // Non-colour nodes (for example while the style panel is showing) have no element, so a stray
    // slider or combo event changes nothing.
    if (!element) return;
    *element = working_;
    RefreshSwatches();
    // Commit changes the live theme and repaints all windows but writes no file; SaveColor adds
    // the write to Data/def.skn.
    dm_.ApplyThemeEverywhere();
}

void TSkinForm::ChooseComboColor(int index) {
    if (index < 0 || index >= ColorBox->count()) return;
    // The item data is the WinColor stored in BuildColorPanel; toUInt turns it back into a number.
    LoadWorkingColor(ColorBox->itemData(index).toUInt());
    Commit();
}

void TSkinForm::ChooseCustomColor() {
    quint32 color = working_;
    // color goes in as the starting choice and comes back as the pick. customColors_ keeps the
    // dialog's custom colours for as long as this window lives. A cancelled dialog leaves
    // everything unchanged.
    if (!dm_.Dlg().ChooseColor(color, customColors_)) return;
    LoadWorkingColor(color);
    Commit();
}

void TSkinForm::ClickSwatch(int index) {
    const int node = SwatchNode(index);
    if (node < 0) return;
    // Unlike the other colour choices there is no Commit and selected_ is not changed. The colour
    // shows in the panel, but it is written only to whichever colour node is selected when a later
    // edit commits.
    LoadWorkingColor(*ColorElement(CurrentTheme(), node));
}

// For example, boxes "300", "x", "16" give channels 255, 0, 16. The sliders are moved to match and
// the colour is committed at once.
void TSkinForm::NumberBoxesEdited() {
    const int r = ChannelOf(NumberBoxes[0]->text());
    const int g = ChannelOf(NumberBoxes[1]->text());
    const int b = ChannelOf(NumberBoxes[2]->text());
    working_ = RgbColor(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                        static_cast<std::uint8_t>(b));
    syncing_ = true;
    Sliders[0]->setValue(r);
    Sliders[1]->setValue(g);
    Sliders[2]->setValue(b);
    syncing_ = false;
    ShowSample();
    Commit();
}

void TSkinForm::SaveThemeFile() {
    SaveSkinFile(CurrentTheme(), FsPath(dm_.DataPath(QString::fromLatin1(kThemeFile))));
}

void TSkinForm::ApplyAndSave() {
    dm_.ApplyThemeEverywhere();
    SaveThemeFile();
    update();
}

void TSkinForm::SaveColor() {
    Commit();
    SaveThemeFile();
    update();
}

void TSkinForm::SaveSize() {
    // ChannelOf clamps the width to 0–255, which fits the uint8_t field.
    CurrentTheme().borderWidth = static_cast<std::uint8_t>(ChannelOf(WidthBox->text()));
    ApplyAndSave();
}

void TSkinForm::SaveStyle() {
    int code = 0;
    // Radio buttons with the same parent exclude each other, so at most one is checked. Code stays
    // 0 until a style node has checked one.
    for (int i = 0; i < 5; ++i)
        if (StyleButtons[static_cast<std::size_t>(i)]->isChecked()) code = i + 1;
    if (code == 0) return;
    Theme& t = CurrentTheme();
    switch (selected_) {
        case MainStyleNode:
            // The main style goes through ApplyMainStyle with the code, not into a single field
            // like the other three.
            ApplyMainStyle(t, code);
            break;
        case ButtonsStyleNode:
            t.buttonsStyle = static_cast<std::uint8_t>(code);
            break;
        case MainMenuStyleNode:
            t.mainMenuStyle = static_cast<std::uint8_t>(code);
            break;
        case PopupMenuStyleNode:
            t.popupMenuStyle = static_cast<std::uint8_t>(code);
            break;
        default:
            // Style codes are saved only for the four style nodes; any other selection saves
            // nothing.
            return;
    }
    RefreshSwatches();
    ApplyAndSave();
}

void TSkinForm::ShowPreview() {
    // backgroundBmp holds the raw bytes of a BMP file; empty or undecodable data leaves the
    // preview blank.
    const std::string& bmp = CurrentTheme().backgroundBmp;
    QImage image;
    if (!bmp.empty())
        image.loadFromData(reinterpret_cast<const uchar*>(bmp.data()), static_cast<int>(bmp.size()),
                           "BMP");
    if (image.isNull()) {
        Preview->clear();
        return;
    }
    // Scaled to the label's current size with the aspect ratio kept, so the preview does not
    // follow later resizes of the label.
    Preview->setPixmap(QPixmap::fromImage(image).scaled(Preview->size(), Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation));
}

void TSkinForm::LoadBackground() {
    if (selected_ != BackgroundImageNode) return;
    const QString file =
        dm_.Dlg().OpenFile(QStringLiteral("Background image"), QStringLiteral("Bitmaps (*.bmp)"));
    if (file.isEmpty()) return;
    QFile in(file);
    // A picture that would not fit a skin file, or that does not decode, stays out.
    if (in.size() > MaxBackgroundBytes || !in.open(QIODevice::ReadOnly)) {
        dm_.Dlg().Error(QStringLiteral("The picture cannot be used as a background."));
        return;
    }
    const QByteArray bytes = in.readAll();
    QImage image;
    // Both the header check and a real decode must pass before the bytes are kept.
    if (!LooksLikeBmp(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))) ||
        !image.loadFromData(bytes, "BMP")) {
        dm_.Dlg().Error(QStringLiteral("The picture cannot be used as a background."));
        return;
    }
    // The original file bytes are stored unchanged. Other windows see the picture only after "Save
    // Background" runs ApplyAndSave.
    CurrentTheme().backgroundBmp = bytes.toStdString();
    ShowPreview();
}

void TSkinForm::ClearBackground() {
    if (selected_ != BackgroundImageNode) return;
    // Like LoadBackground, this changes only the theme in memory until "Save Background" is
    // pressed.
    CurrentTheme().backgroundBmp.clear();
    Preview->clear();
}

void TSkinForm::SaveBackground() {
    if (selected_ != BackgroundImageNode) return;
    ApplyAndSave();
}

void TSkinForm::SaveSkin() {
    const QString chosen =
        dm_.Dlg().SaveFileAs(QStringLiteral("Save skin"), QStringLiteral("Skins (*.skn)"),
                             dm_.DataPath(QStringLiteral("Data/")));
    if (chosen.isEmpty()) return;
    // The chosen path goes through SkinSaveName before writing. Data/def.skn and the live theme
    // are not changed.
    SaveSkinFile(CurrentTheme(), SkinSaveName(FsPath(chosen)));
}

void TSkinForm::LoadSkin() {
    const QString chosen =
        dm_.Dlg().OpenFileIn(QStringLiteral("Load skin"), QStringLiteral("Skins (*.skn)"),
                             dm_.DataPath(QStringLiteral("Data/")));
    if (chosen.isEmpty()) return;
    const std::optional<std::string> bytes = ReadFileBytes(FsPath(chosen));
    if (!bytes) return;
    // The theme in memory is replaced first. The file's bytes are then copied as they are into
    // Data/def.skn, not re-serialised from the theme.
    LoadSkinBytes(CurrentTheme(), *bytes);
    const QString theme = dm_.DataPath(QString::fromLatin1(kThemeFile));
    const QString backup = dm_.DataPath(QString::fromLatin1(kThemeBackupFile));
    // As in the constructor, the backup is made only if none exists yet, so the theme from before
    // any loading is kept.
    if (!QFileInfo::exists(backup)) CopyFileIfExists(FsPath(theme), FsPath(backup));
    // Written through a temporary file: loading Data/def.skn itself leaves it whole.
    WriteFileBytes(FsPath(theme), *bytes);
    // Shows the style panel with the loaded title style, since the panel that was showing may hold
    // values from the old theme.
    SelectNode(MainStyleNode);
    RefreshSwatches();
    dm_.ApplyThemeEverywhere();
}

}  // namespace tarnix
