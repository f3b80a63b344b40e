// SPDX-License-Identifier: MIT
// The conversation of a message or room window: the HTML view ChMemo with its bounded line
// list, the picture queue that answers its image requests, and its context menu (clear,
// select all, copy, encoding). Owners add lines already made into HTML in the view's code
// page; the view shows them, keeps at most the given number and hands clicked links back.
// UI thread only.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "messages/MessageFormat.h"
#include "theme/Theme.h"

class QMenu;
class QUrl;

namespace tarnix {

class CodePageChoice;
class HtmlView;
class ImageQueue;

class ConversationView : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString programDir;    // with trailing '/': the picture cache and the smileys are
                               // under it
        std::string webHost;   // host of the placeholder picture and of remote smileys
        QString codePageFile;  // keeps the view's code page (Data/ChatCharset.dat)
        std::size_t maxLines = 1000;
    };
    // An owner's own answer to an image request, asked before the picture queue: a value
    // (a null image: never answered) takes the request, nullopt leaves it to the queue.
    using ImageOverride = std::function<std::optional<QImage>(const QString& src)>;

    explicit ConversationView(Options options, QWidget* parent = nullptr);
    ~ConversationView() override;

    HtmlView* Html() const { return html_; }
    ImageQueue* Images() const { return images_; }
    QMenu* Menu() const { return menu_; }
    const ViewLineList& Lines() const { return lines_; }

    // Appends one line; past the line limit the oldest goes, from the lines and the view.
    void AddLine(std::string line);
    // Deletes every line whose upper-cased form contains text, then reloads the view.
    void RemoveLinesContaining(std::string_view text);
    // Shows the lines again, as after a change of code page.
    void Reload();
    // Empties the lines, the view and the picture queue (a window being set up).
    void Reset();

    // The menu's actions.
    void ClearChat();
    void SelectAll();
    void CopySelection();
    // Ctrl+C: the selection as plain text to the clipboard; false when nothing is selected.
    bool CopySelectionToClipboard();

    int Charset() const;
    // The user's choice: kept in the code-page file, then the lines are shown again.
    void SetCharset(int number);
    // Takes the code page kept in the code-page file.
    void LoadCharset();
    QString Decode(std::string_view bytes) const;

    // Which smileys the program folder holds, for SmileysToImages; looked up once and again
    // after Reset, not for every line.
    const SmileySource& Smileys() const;
    // Opens a link with the desktop when it is a web or mail link; false otherwise.
    bool OpenLink(const std::string& target) const;
    void SetImageOverride(ImageOverride handler) { imageOverride_ = std::move(handler); }

    // Background from the theme's Edits color; fontName (unless empty) for the text.
    void ApplyTheme(const Theme& theme, const QString& fontName);

signals:
    // A click on a link, target as written in the HTML (in the view's code page).
    void LinkActivated(const std::string& target);
    // A mouse press in the view.
    void Pressed();
    // The menu's Copy is done; the owner gives the input the focus back.
    void Copied();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onAnchorClicked(const QUrl& url);

    Options options_;
    HtmlView* html_ = nullptr;
    ImageQueue* images_ = nullptr;
    QMenu* menu_ = nullptr;
    CodePageChoice* codePage_ = nullptr;
    ViewLineList lines_;
    mutable std::optional<SmileySource> smileys_;
    ImageOverride imageOverride_;
    WinColor background_ = Theme{}.editsColor;
};

}  // namespace tarnix
