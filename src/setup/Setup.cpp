// SPDX-License-Identifier: MIT
#include "setup/Setup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <filesystem>

#include "client/Data.h"
#include "rooms/Chat.h"
#include "rooms/TableGridModel.h"
#include "session/Res.h"
#include "storage/Language.h"
#include "storage/Settings.h"
#include "storage/TableFile.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

// The one open setup form, or null. The constructor sets it and the destructor clears it, which
// lets ShowSetup reuse a form that is already open.
TSetupForm* SetupForm = nullptr;

// Maps a Qt key and its modifiers to a numeric key code, or 0 for a key with no mapping. Digits,
// letters and F1 to F24 map by offset: Key_5 gives '0'+5 = 53, or 96+5 = 101 with the keypad
// modifier; Key_C gives 'A'+2 = 67; Key_F3 gives 112+2 = 114.
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? 96 + (qtKey - Qt::Key_0) : '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    // Keypad operators get their own codes only with the keypad modifier. Without it they fall
    // through to the table below, which has no entry for them, so they give 0.
    if (keypad) {
        switch (qtKey) {
            case Qt::Key_Asterisk:
                return 106;
            case Qt::Key_Plus:
                return 107;
            case Qt::Key_Minus:
                return 109;
            case Qt::Key_Period:
                return 110;
            case Qt::Key_Slash:
                return 111;
            default:
                break;
        }
    }
    switch (qtKey) {
        case Qt::Key_Cancel:
            return 3;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
        // Backtab is Shift+Tab, so it is reported as the same key as Tab.
        case Qt::Key_Backtab:
            return 9;
        case Qt::Key_Clear:
            return 12;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Pause:
            return 19;
        case Qt::Key_CapsLock:
            return 20;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Print:
            return 44;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_NumLock:
            return 144;
        case Qt::Key_ScrollLock:
            return 145;
        default:
            return 0;
    }
}

void ShowSetup(TDM& dm) {
    // The constructor stores the new form in SetupForm, so the calls below reach it. Closing
    // deletes the form and clears SetupForm, so the next call builds a fresh one.
    if (!SetupForm) new TSetupForm(dm);
    SetupForm->show();
    SetupForm->raise();
    SetupForm->activateWindow();
}

TSetupForm::TSetupForm(TDM& dm, QWidget* parent) : ThemedWindow(parent), dm_(dm) {
    SetupForm = this;
    setObjectName(QStringLiteral("SetupForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetTitleButtons(CloseButton);
    SetResizable(false);
    SetFrameCaption(QStringLiteral("Setup"));
    if (ResForm) setWindowIcon(ResForm->windowIcon());

    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(6, 6, 6, 6);
    Pages = new QTabWidget(Body());
    Pages->addTab(BuildHotkeyPage(), QStringLiteral("Hotkey"));
    Pages->addTab(BuildLanguagePage(), QStringLiteral("Language"));
    Pages->addTab(BuildActionPage(), QStringLiteral("Action"));
    Pages->addTab(BuildVoicePage(), QStringLiteral("Voice"));
    layout->addWidget(Pages);

    // Loading runs after all pages exist, because it fills Label2, the modifier buttons and
    // LangBox.
    LoadHotkey();
    LoadLanguages();
    // Filtering the whole application lets a key release from any widget of this window set the
    // hotkey, whichever child has the focus; the destructor removes the filter.
    qApp->installEventFilter(this);
    resize(430, 300 + TitleHeight());
    ApplyTheme();
}

TSetupForm::~TSetupForm() {
    qApp->removeEventFilter(this);
    if (SetupForm == this) SetupForm = nullptr;
}

// Each page gets its own Close button, kept in closeButtons_; every one of them closes the whole
// form.
ThemedButton* TSetupForm::CloseButtonOn(QWidget* page) {
    auto* b = new ThemedButton(QStringLiteral("Close"), page);
    connect(b, &QPushButton::clicked, this, &QWidget::close);
    closeButtons_.append(b);
    return b;
}

QWidget* TSetupForm::BuildHotkeyPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* caption = new QLabel(QStringLiteral("Microphone hotkey:"), page);
    v->addWidget(caption);
    PressLabel = new QLabel(QStringLiteral("Press A Key!"), page);
    PressLabel->setObjectName(QStringLiteral("PressLabel"));
    Label2 = new QLabel(QStringLiteral("F12"), page);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont big = Label2->font();
    big.setPointSize(14);
    big.setBold(true);
    Label2->setFont(big);
    Label2->setMinimumHeight(28);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(Label2, 1);
    keyRow->addWidget(PressLabel);
    v->addLayout(keyRow);

    CtrlBut = new QRadioButton(QStringLiteral("Ctrl"), page);
    ShiftBut = new QRadioButton(QStringLiteral("Shift"), page);
    AltBut = new QRadioButton(QStringLiteral("Alt"), page);
    // The three modifiers share one exclusive group, so at most one is checked, matching the
    // single modifier string the hotkey file holds.
    modifiers_ = new QButtonGroup(this);
    auto* mods = new QHBoxLayout;
    for (QRadioButton* b : {CtrlBut, ShiftBut, AltBut}) {
        modifiers_->addButton(b);
        mods->addWidget(b);
        // Keys belong to the hotkey: the buttons do not take the focus from the page.
        b->setFocusPolicy(Qt::NoFocus);
    }
    mods->addStretch(1);
    v->addLayout(mods);
    v->addStretch(1);

    ClearBut = new ThemedButton(QStringLiteral("Clear"), page);
    SaveBut = new ThemedButton(QStringLiteral("Save"), page);
    connect(ClearBut, &QPushButton::clicked, this, &TSetupForm::ClearHotkey);
    connect(SaveBut, &QPushButton::clicked, this, &TSetupForm::SaveHotkey);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ClearBut);
    buttons->addStretch(1);
    buttons->addWidget(SaveBut);
    buttons->addWidget(CloseButtonOn(page));
    v->addLayout(buttons);
    return page;
}

QWidget* TSetupForm::BuildLanguagePage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(new QLabel(QStringLiteral("Language:"), page));
    LangBox = new QListWidget(page);
    LangBox->setObjectName(QStringLiteral("LangBox"));
    v->addWidget(LangBox, 1);
    SetBut = new ThemedButton(QStringLiteral("Set"), page);
    LangSaveBut = new ThemedButton(QStringLiteral("Save"), page);
    connect(SetBut, &QPushButton::clicked, this, &TSetupForm::SetLanguage);
    connect(LangSaveBut, &QPushButton::clicked, this, &TSetupForm::SaveHotkey);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SetBut);
    buttons->addStretch(1);
    buttons->addWidget(LangSaveBut);
    buttons->addWidget(CloseButtonOn(page));
    v->addLayout(buttons);
    return page;
}

QWidget* TSetupForm::BuildActionPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    // The model shows dm_.Tables.ActionTable in the three named columns; the two lambdas turn
    // stored bytes into display text and back using TDM's conversions.
    actions_ = new TableGridModel(
        dm_.Tables.ActionTable,
        {{"UserName", QStringLiteral("UserName")},
         {"FileName", QStringLiteral("FileName")},
         {"Using", QStringLiteral("Using")}},
        [this](const std::string& bytes) { return dm_.ToDisplay(bytes); },
        [this](const QString& text) { return dm_.FromDisplay(text); }, this);
    actions_->Reload();
    ActionGrid = new QTableView(page);
    ActionGrid->setObjectName(QStringLiteral("ActionGrid"));
    ActionGrid->setModel(actions_);
    ActionGrid->verticalHeader()->hide();
    ActionGrid->verticalHeader()->setDefaultSectionSize(18);
    ActionGrid->setColumnWidth(0, 100);
    ActionGrid->setColumnWidth(1, 190);
    // The third column takes whatever width is left after the fixed 100 and 190 pixel columns.
    ActionGrid->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(ActionGrid, 1);
    ActionSaveBut = new ThemedButton(QStringLiteral("Save"), page);
    connect(ActionSaveBut, &QPushButton::clicked, this, &TSetupForm::SaveActions);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ActionSaveBut);
    buttons->addWidget(CloseButtonOn(page));
    v->addLayout(buttons);
    return page;
}

QWidget* TSetupForm::BuildVoicePage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(new QLabel(QStringLiteral("Voice processing:"), page));
    // Builds one named check box with a tooltip and appends it to the page's layout.
    const auto box = [page, v](const QString& name, const QString& text, const QString& hint) {
        auto* b = new QCheckBox(text, page);
        b->setObjectName(name);
        b->setToolTip(hint);
        v->addWidget(b);
        return b;
    };
    LowLatencyBox =
        box(QStringLiteral("LowLatencyBox"), QStringLiteral("Low latency"),
            QStringLiteral("Start playing after two blocks; wait longer only when the voice "
                           "stutters"));
    NoiseBox = box(QStringLiteral("NoiseBox"), QStringLiteral("Noise suppression"),
                   QStringLiteral("Quieten steady background noise of the microphone"));
    EchoCancelBox = box(QStringLiteral("EchoCancelBox"), QStringLiteral("Echo cancellation"),
                        QStringLiteral("Keep what the speakers play out of the microphone"));
    v->addStretch(1);
    // The boxes start from the voice file in the program folder, so its stored choices decide the
    // initial check states.
    const VoiceProcFile choices =
        ReadVoiceProcFile(std::filesystem::path(dm_.ProgramDir().toStdString()));
    LowLatencyBox->setChecked(choices.lowLatency);
    NoiseBox->setChecked(choices.noiseSuppression);
    EchoCancelBox->setChecked(choices.echoCancellation);

    VoiceSaveBut = new ThemedButton(QStringLiteral("Save"), page);
    connect(VoiceSaveBut, &QPushButton::clicked, this, &TSetupForm::SaveVoiceChoices);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(VoiceSaveBut);
    buttons->addWidget(CloseButtonOn(page));
    v->addLayout(buttons);
    return page;
}

void TSetupForm::ApplyTheme() {
    ThemedWindow::ApplyTheme();
    // Until Pages has been built there are no page widgets to style, so only the base frame is
    // themed.
    if (!Pages) return;
    SkinLibrary& lib = SkinLibrary::Instance();
    const Theme& t = lib.CurrentTheme();
    const QString form = ToQColor(t.formColor).name();
    // The pane and tab borders use formColor darkened by 140 and unselected tabs use it darkened
    // by 110; the pane and the selected tab share formColor itself.
    Pages->setStyleSheet(QStringLiteral("QTabWidget::pane { border: 1px solid %1; background: %2; }"
                                        "QTabBar::tab { background: %3; color: %4; padding: 3px "
                                        "10px; border: 1px solid %1; }"
                                        "QTabBar::tab:selected { background: %2; }")
                             .arg(ToQColor(t.formColor).darker(140).name(), form,
                                  ToQColor(t.formColor).darker(110).name(),
                                  ToQColor(t.labelColor).name()));
    QFont lf(lib.FontName());
    // A size of 0 or below keeps the font's default point size.
    if (dm_.Settings.Font.labelSize > 0) lf.setPointSize(dm_.Settings.Font.labelSize);
    for (QLabel* l : Body()->findChildren<QLabel*>()) {
        // Label2 keeps its larger bold font; it and PressLabel take titleColor below instead of
        // labelColor.
        if (l == Label2) continue;
        l->setFont(lf);
        l->setStyleSheet(QStringLiteral("color: %1;").arg(ToQColor(t.labelColor).name()));
    }
    Label2->setStyleSheet(QStringLiteral("color: %1;").arg(ToQColor(t.titleColor).name()));
    PressLabel->setStyleSheet(QStringLiteral("color: %1;").arg(ToQColor(t.titleColor).name()));
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             CtrlBut, ShiftBut, AltBut, LowLatencyBox, NoiseBox, EchoCancelBox})
        b->setStyleSheet(QStringLiteral("color: %1;").arg(ToQColor(t.labelColor).name()));
    lib.StyleEdit(LangBox);
    lib.StyleGrid(ActionGrid);
    QFont bf(lib.FontName());
    if (dm_.Settings.Font.buttonSize > 0) bf.setPointSize(dm_.Settings.Font.buttonSize);
    for (ThemedButton* b : Body()->findChildren<ThemedButton*>()) {
        b->setFont(bf);
        b->update();
    }
}

void TSetupForm::LoadHotkey() {
    const std::filesystem::path dir(dm_.ProgramDir().toStdString());
    // Without a file the page shows the layout's "F12" while the key stays 0.
    if (!QFile::exists(dm_.DataPath(QString::fromLatin1(kHotkeyFile)))) return;
    const HotkeyFile file = ReadHotkeyFile(dir);
    key_ = file.keyCode;
    Label2->setText(QString::fromStdString(KeyName(key_)));
    // Modifier names must match exactly; any other value leaves every modifier button unchecked,
    // meaning no modifier.
    if (file.modifier == "CTRL")
        CtrlBut->setChecked(true);
    else if (file.modifier == "ALT")
        AltBut->setChecked(true);
    else if (file.modifier == "SHIFT")
        ShiftBut->setChecked(true);
}

void TSetupForm::LoadLanguages() {
    // Sorted by name, so the list reads the same on every file system.
    QDir folder(dm_.DataPath(QStringLiteral("Data/Lang")));
    const QStringList files =
        folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (const QString& f : files) {
        // The name is the part before the first dot, so Main.txt and Main.bak.txt both give Main,
        // which is listed once; the duplicate check is case-sensitive.
        const QString name = f.section(QLatin1Char('.'), 0, 0);
        if (!name.isEmpty() && !names.contains(name)) names.append(name);
    }
    LangBox->addItems(names);
    const QString current = QString::fromStdString(dm_.Settings.Font.languageName);
    // The saved language name is matched without regard to case; if several rows match, the last
    // one stays selected.
    for (int i = 0; i < LangBox->count(); ++i)
        if (LangBox->item(i)->text().compare(current, Qt::CaseInsensitive) == 0)
            LangBox->setCurrentRow(i);
}

bool TSetupForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // An unhandled key travels up through the parents: taking it again changes nothing.
        if (w && w->window() == this && !key->isAutoRepeat()) {
            // A release whose key has no mapping gives code 0 and changes nothing, so Key_Meta
            // leaves the hotkey as it was, while a bare Shift still maps to 16. The first mapped
            // key hides the prompt.
            const int code = VirtualKeyFromQt(key->key(), key->modifiers());
            if (code != 0) {
                PressLabel->hide();
                key_ = code;
                Label2->setText(QString::fromStdString(KeyName(code)));
            }
        }
    }
    // This method never consumes the key itself; the result comes from ThemedWindow's filter.
    return ThemedWindow::eventFilter(watched, event);
}

void TSetupForm::ClearHotkey() {
    Label2->clear();
    key_ = 0;
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // while all three are cleared.
    modifiers_->setExclusive(false);
    for (QRadioButton* b : {CtrlBut, ShiftBut, AltBut}) b->setChecked(false);
    modifiers_->setExclusive(true);
}

void TSetupForm::SaveHotkey() {
    const std::filesystem::path dir(dm_.ProgramDir().toStdString());
    // Without the main form there is nothing to unregister or register, but the file is still
    // written or removed.
    GlobalHotkey* hotkeys = ResForm ? &ResForm->Hotkeys() : nullptr;
    // The old hotkey goes in any case: the file no longer names it.
    if (hotkeys && dm_.Settings.HotkeyRegistered) hotkeys->Unregister(TResForm::MicHotkeyId);
    dm_.Settings.HotkeyRegistered = false;
    // The file is kept while either the label shows a key or key_ is set; only after Clear, which
    // empties both, is the file removed. With no file loaded, the label shows F12 and key_ is 0,
    // so saving writes a file with key 0 and registers nothing.
    if (!Label2->text().isEmpty() || key_ != 0) {
        HotkeyFile file{key_, {}};
        int modifiers = GlobalHotkey::NoModifier;
        // The group is exclusive, so at most one branch applies; with none checked, the file gets
        // an empty modifier and the hotkey gets NoModifier.
        if (CtrlBut->isChecked()) {
            file.modifier = "CTRL";
            modifiers = GlobalHotkey::Control;
        } else if (AltBut->isChecked()) {
            file.modifier = "ALT";
            modifiers = GlobalHotkey::Alt;
        } else if (ShiftBut->isChecked()) {
            file.modifier = "SHIFT";
            modifiers = GlobalHotkey::Shift;
        }
        WriteHotkeyFile(dir, file);
        // A hotkey another program holds stays unregistered; nothing is said.
        if (key_ != 0 && hotkeys)
            dm_.Settings.HotkeyRegistered =
                hotkeys->Register(TResForm::MicHotkeyId, key_, modifiers);
    } else {
        QFile::remove(dm_.DataPath(QString::fromLatin1(kHotkeyFile)));
    }
    // Saving also closes the form, and so deletes it.
    close();
}

// Does nothing when no language is selected; otherwise the choice is stored in the font settings
// and saved through TDM.
void TSetupForm::SetLanguage() {
    QListWidgetItem* item = LangBox->currentItem();
    if (!item) return;
    dm_.Settings.Font.languageName = item->text().toStdString();
    dm_.SaveFontSettings();
}

// Writes the action table as it stands now to Data/Actions.dat under TDM's data path.
void TSetupForm::SaveActions() {
    SaveTableFile(
        dm_.Tables.ActionTable,
        std::filesystem::path(dm_.DataPath(QStringLiteral("Data/Actions.dat")).toStdString()));
}

// Writes the three choices to the program folder, then applies them to the rooms; toggling a box
// alone changes nothing until Save.
void TSetupForm::SaveVoiceChoices() {
    WriteVoiceProcFile(
        std::filesystem::path(dm_.ProgramDir().toStdString()),
        {LowLatencyBox->isChecked(), NoiseBox->isChecked(), EchoCancelBox->isChecked()});
    ApplyVoiceChoicesToRooms();
}

}  // namespace tarnix
