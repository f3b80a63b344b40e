// SPDX-License-Identifier: MIT
// Where the user writes in a message or room window: the formatting bar (bold, italic, the
// HTML size list, the 16-colour grid, the smiley panel) above the input SendMemo with its
// context menu and code page. The composer keeps the style and the keys; what the typed
// text becomes and where it goes is the owner's, which gets it through Submitted.
// UI thread only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "messages/MessageFormat.h"
#include "theme/Theme.h"

class QComboBox;
class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace tarnix {

class CodePageChoice;

class MessageComposer : public QWidget {
    Q_OBJECT

public:
    // Input font size in points for HTML sizes 1..7.
    using FontSizes = std::array<int, 7>;
    static constexpr FontSizes MessageFontSizes{8, 10, 12, 14, 16, 18, 24};

    struct Options {
        QString programDir;    // with trailing '/': the smiley pictures are under it
        QString codePageFile;  // keeps the input's code page (Data/SendCharset.dat)
        FontSizes fontSizes = MessageFontSizes;
    };
    // Top-left of the smiley panel in the window's coordinates, from the formatting bar's
    // rectangle there and the panel's size.
    using PanelPlacement = std::function<QPoint(const QRect& bar, const QSize& panel)>;

    // The smiley panel floats over the window of parent, so parent must be given.
    MessageComposer(Options options, QWidget* parent);
    ~MessageComposer() override;

    QPlainTextEdit* Input() const { return input_; }
    QComboBox* SizeList() const { return sizeList_; }
    QPushButton* BoldButton() const { return boldButton_; }
    QPushButton* ItalicButton() const { return italicButton_; }
    QPushButton* SmileyButton() const { return smileyButton_; }
    QFrame* SmileyPanel() const { return smileyPanel_; }
    QMenu* InputMenu() const { return inputMenu_; }
    // An owner's button joins the formatting bar at its right end.
    void AddToBar(QWidget* widget);

    // Style of the outgoing text; starts bold, size 3, black.
    const OutgoingStyle& Style() const { return style_; }
    // Sets the size and shows it in the list; the input's font size changes only when the
    // user picks a size from the list (to the owner's font size for it).
    void SetHtmlSize(int size);
    // Each sets the style and shows it in the bar and the input font.
    void SetBold(bool on);
    void SetItalic(bool on);
    void SetFontColor(std::uint32_t windowsColor);

    int Charset() const;
    // The user's choice, kept in the code-page file.
    void SetCharset(int number);
    // Takes the code page kept in the code-page file.
    void LoadCharset();
    // The typed text as bytes of an HTML field: the input's code page, characters it cannot
    // carry as references (EncodeHtmlField), line breaks as "\r\n".
    std::string TypedText() const;

    // Hands the typed text and the style to the owner through Submitted.
    void Submit();
    // The window's keys that concern the input, from the input itself (fromInput) or passed
    // on by the owner from its other controls: Alt+S submits; Enter (any other modifiers)
    // puts the caret at the end and submits 100 ms later; Ctrl+Enter breaks the line; a
    // printable character typed outside the input goes to its end. True when taken.
    bool HandleKey(QKeyEvent* event, bool fromInput);

    void ToggleSmileyPanel();
    void HideSmileyPanel();
    // Picture n of the panel: "|nn" at the end of the input.
    void SmileyClicked(int n);
    // Default: bottom edge one pixel below the bar's top, right edge 5 pixels inside the
    // window's right edge.
    void SetPanelPlacement(PanelPlacement placement) { placement_ = std::move(placement); }

    // Colours of the theme; fontName (unless empty) and inputPointSize (unless 0) for the
    // input and the smiley button.
    void ApplyTheme(const Theme& theme, const QString& fontName, int inputPointSize);

    // The 16 colours of the colour grid, Windows colour values, row by row.
    static const std::array<std::uint32_t, 16> GridColors;
    static constexpr int EnterSendDelayMs = 100;

signals:
    // text: TypedText(); the owner decides whether it goes out and clears the input.
    void Submitted(const std::string& text, const OutgoingStyle& style);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildBar();
    void BuildSmileyPanel(QWidget* host);

    Options options_;
    OutgoingStyle style_;
    QWidget* bar_ = nullptr;
    QHBoxLayout* barLayout_ = nullptr;
    QComboBox* sizeList_ = nullptr;
    QPushButton* boldButton_ = nullptr;
    QPushButton* italicButton_ = nullptr;
    QPushButton* smileyButton_ = nullptr;
    QPlainTextEdit* input_ = nullptr;
    QMenu* inputMenu_ = nullptr;
    QFrame* smileyPanel_ = nullptr;
    std::array<QToolButton*, 16> smileys_{};
    CodePageChoice* codePage_ = nullptr;
    PanelPlacement placement_;
    QTimer sendTimer_;
};

}  // namespace tarnix
