// SPDX-License-Identifier: MIT
// TSetupForm, the "Setup" window: the microphone hotkey (Data/hotkey.dat), the interface
// language, the per-user sound actions (Data/Actions.dat) and the voice choices
// (Data/voiceproc.dat). One at a time, created on demand
// and freed when closed. UI thread only.
#pragma once

#include <Qt>

#include "theme/ThemedWindow.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace tarnix {

class TDM;
class TableGridModel;

// Windows virtual-key code of a Qt key (0 for a key without one); keypad keys by modifiers.
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);

class TSetupForm : public ThemedWindow {
    Q_OBJECT

public:
    explicit TSetupForm(TDM& dm, QWidget* parent = nullptr);
    ~TSetupForm() override;
    void ApplyTheme() override;

    // Hotkey page.
    int HotkeyCode() const { return key_; }
    // Writes or deletes Data/hotkey.dat, registers the new hotkey in place of the old one,
    // and closes the window ("Save" of the Hotkey and Language pages).
    void SaveHotkey();
    void ClearHotkey();
    // Language page: the chosen language becomes the interface language.
    void SetLanguage();
    // Action page: Data/Actions.dat from the sound action table.
    void SaveActions();
    // Voice page: Data/voiceproc.dat; open room windows take it at once.
    void SaveVoiceChoices();

    QTabWidget* Pages = nullptr;
    QLabel* PressLabel = nullptr;  // "Press A Key!"
    QLabel* Label2 = nullptr;      // the key's name
    QRadioButton* CtrlBut = nullptr;
    QRadioButton* ShiftBut = nullptr;
    QRadioButton* AltBut = nullptr;
    ThemedButton* ClearBut = nullptr;
    ThemedButton* SaveBut = nullptr;
    QListWidget* LangBox = nullptr;
    ThemedButton* SetBut = nullptr;
    ThemedButton* LangSaveBut = nullptr;
    QTableView* ActionGrid = nullptr;
    ThemedButton* ActionSaveBut = nullptr;
    QCheckBox* LowLatencyBox = nullptr;
    QCheckBox* NoiseBox = nullptr;
    QCheckBox* EchoCancelBox = nullptr;
    ThemedButton* VoiceSaveBut = nullptr;

protected:
    // Every key released while the window is open is the new hotkey, whichever control has
    // the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildHotkeyPage();
    QWidget* BuildLanguagePage();
    QWidget* BuildActionPage();
    QWidget* BuildVoicePage();
    ThemedButton* CloseButtonOn(QWidget* page);
    void LoadHotkey();
    void LoadLanguages();

    TDM& dm_;
    int key_ = 0;
    QButtonGroup* modifiers_ = nullptr;
    TableGridModel* actions_ = nullptr;
    QList<ThemedButton*> closeButtons_;
};

// The global reference; set while the window exists.
extern TSetupForm* SetupForm;
// Creates the window when needed and shows it.
void ShowSetup(TDM& dm);

}  // namespace tarnix
