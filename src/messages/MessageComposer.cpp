// SPDX-License-Identifier: MIT
#include "messages/MessageComposer.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "messages/CodePageChoice.h"
#include "messages/LocalPictures.h"
#include "messages/TextColor.h"
#include "messages/WireText.h"

namespace tarnix {

// The 16 swatches of the colour grid, laid out in two rows of eight. Index i sits at row i/8,
// column i%8, so index 9, pure red, is row 1, column 1.
const std::array<std::uint32_t, 16> MessageComposer::GridColors = {
    RgbColor(0, 0, 0),       RgbColor(128, 0, 0),   RgbColor(0, 128, 0),   RgbColor(128, 128, 0),
    RgbColor(0, 0, 128),     RgbColor(128, 0, 128), RgbColor(0, 128, 128), RgbColor(128, 128, 128),
    RgbColor(192, 192, 192), RgbColor(255, 0, 0),   RgbColor(0, 255, 0),   RgbColor(255, 255, 0),
    RgbColor(0, 0, 255),     RgbColor(255, 0, 255), RgbColor(0, 255, 255), RgbColor(255, 255, 255),
};

// BuildBar runs before input_ exists, which is fine because its lambdas only touch input_ when
// clicked. The three setters at the end need the buttons, the size list and input_, and bring them
// in line with the default style_.
MessageComposer::MessageComposer(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    BuildBar();
    layout->addWidget(bar_);

    input_ = new QPlainTextEdit(this);
    input_->setObjectName(QStringLiteral("SendMemo"));
    input_->setFixedHeight(70);
    input_->setTabChangesFocus(true);
    input_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter goes on both the editor and its viewport: keys arrive at the editor, but mouse
    // presses on the text area arrive at the viewport.
    input_->installEventFilter(this);
    input_->viewport()->installEventFilter(this);
    layout->addWidget(input_);

    inputMenu_ = new QMenu(this);
    inputMenu_->addAction(QStringLiteral("C&opy"), input_, &QPlainTextEdit::copy);
    inputMenu_->addAction(QStringLiteral("Paste"), input_, &QPlainTextEdit::paste);
    inputMenu_->addAction(QStringLiteral("Cut"), input_, &QPlainTextEdit::cut);
    // The code page chosen in this submenu is the one TypedText encodes with.
    codePage_ = new CodePageChoice(options_.codePageFile, inputMenu_);
    inputMenu_->addMenu(codePage_->Menu());
    connect(input_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { inputMenu_->popup(input_->mapToGlobal(pos)); });

    // The panel is parented to the whole window, not placed in the composer's layout, so it can
    // float over other widgets. Without a parent, the composer itself hosts it.
    BuildSmileyPanel(parent ? parent->window() : this);

    sendTimer_.setSingleShot(true);
    sendTimer_.setInterval(EnterSendDelayMs);
    connect(&sendTimer_, &QTimer::timeout, this, &MessageComposer::Submit);

    SetHtmlSize(style_.htmlSize);
    SetBold(style_.bold);
    SetItalic(style_.italic);
}

MessageComposer::~MessageComposer() = default;

void MessageComposer::BuildBar() {
    bar_ = new QWidget(this);
    barLayout_ = new QHBoxLayout(bar_);
    barLayout_->setContentsMargins(0, 0, 0, 0);
    barLayout_->setSpacing(3);

    boldButton_ = new QPushButton(QStringLiteral("B"), bar_);
    boldButton_->setCheckable(true);
    boldButton_->setFixedWidth(26);
    QFont bf = boldButton_->font();
    bf.setBold(true);
    boldButton_->setFont(bf);
    italicButton_ = new QPushButton(QStringLiteral("I"), bar_);
    italicButton_->setCheckable(true);
    italicButton_->setFixedWidth(26);
    QFont itf = italicButton_->font();
    itf.setItalic(true);
    italicButton_->setFont(itf);
    connect(boldButton_, &QPushButton::clicked, this, [this] { SetBold(!style_.bold); });
    connect(italicButton_, &QPushButton::clicked, this, [this] { SetItalic(!style_.italic); });
    sizeList_ = new QComboBox(bar_);
    for (int i = 1; i <= 7; ++i) sizeList_->addItem(QString::number(i));
    // activated fires only for a user's choice, not for setCurrentIndex in SetHtmlSize. Index 0..6
    // is size 1..7, so choosing "3" gives size 3 and the point size options_.fontSizes[2].
    connect(sizeList_, &QComboBox::activated, this, [this](int index) {
        SetHtmlSize(index + 1);
        // Only the user's choice sizes the input; until then it keeps the size it was given.
        QFont f = input_->font();
        f.setPointSize(options_.fontSizes[static_cast<std::size_t>(style_.htmlSize - 1)]);
        input_->setFont(f);
        input_->setFocus();
    });
    barLayout_->addWidget(boldButton_);
    barLayout_->addWidget(italicButton_);
    barLayout_->addWidget(sizeList_);

    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    for (int i = 0; i < 16; ++i) {
        auto* cell = new QToolButton(bar_);
        cell->setObjectName(QStringLiteral("Color%1").arg(i));
        cell->setFixedSize(11, 11);
        cell->setAutoRaise(false);
        // Each swatch is coloured by a style sheet built from the colour's name, with a grey
        // border.
        cell->setStyleSheet(QStringLiteral("background:%1;border:1px solid #808080;")
                                .arg(ToQColor(GridColors[static_cast<std::size_t>(i)]).name()));
        // The colour is taken on release, as a click on the grid would.
        connect(cell, &QToolButton::clicked, this,
                [this, i] { SetFontColor(GridColors[static_cast<std::size_t>(i)]); });
        grid->addWidget(cell, i / 8, i % 8);
    }
    barLayout_->addLayout(grid);
    smileyButton_ = new QPushButton(QStringLiteral("Smilies"), bar_);
    connect(smileyButton_, &QPushButton::clicked, this, &MessageComposer::ToggleSmileyPanel);
    barLayout_->addWidget(smileyButton_);
    barLayout_->addStretch(1);
}

void MessageComposer::BuildSmileyPanel(QWidget* host) {
    smileyPanel_ = new QFrame(host);
    smileyPanel_->setObjectName(QStringLiteral("SmilePanel"));
    smileyPanel_->setFrameShape(QFrame::Box);
    smileyPanel_->setAutoFillBackground(true);
    auto* smileGrid = new QGridLayout(smileyPanel_);
    smileGrid->setContentsMargins(3, 3, 3, 3);
    smileGrid->setSpacing(2);
    // The buttons get no icons here. ToggleSmileyPanel loads them from disk each time the panel
    // opens.
    for (int n = 1; n <= 16; ++n) {
        auto* b = new QToolButton(smileyPanel_);
        b->setAutoRaise(true);
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(26, 26);
        connect(b, &QToolButton::clicked, this, [this, n] { SmileyClicked(n); });
        smileys_[static_cast<std::size_t>(n - 1)] = b;
        // A 4 by 4 grid, so smiley 6 sits at row 1, column 1.
        smileGrid->addWidget(b, (n - 1) / 4, (n - 1) % 4);
    }
    smileyPanel_->adjustSize();
    smileyPanel_->hide();
}

void MessageComposer::AddToBar(QWidget* widget) {
    widget->setParent(bar_);
    // BuildBar ends with a stretch, so widgets added here go to the right of it, at the far end of
    // the bar.
    barLayout_->addWidget(widget);
}

void MessageComposer::SetHtmlSize(int size) {
    // Clamped to 1..7, so 0 becomes 1 and 9 becomes 7. Setting the index does not emit activated,
    // so this does not loop back through the size handler.
    style_.htmlSize = qBound(1, size, 7);
    if (sizeList_->currentIndex() != style_.htmlSize - 1)
        sizeList_->setCurrentIndex(style_.htmlSize - 1);
}

void MessageComposer::SetBold(bool on) {
    style_.bold = on;
    boldButton_->setChecked(on);
    // The input's font follows the style, so the typed text shows as it will be sent.
    QFont f = input_->font();
    f.setBold(on);
    input_->setFont(f);
}

void MessageComposer::SetItalic(bool on) {
    style_.italic = on;
    italicButton_->setChecked(on);
    QFont f = input_->font();
    f.setItalic(on);
    input_->setFont(f);
}

void MessageComposer::SetFontColor(std::uint32_t windowsColor) {
    style_.fontColor = windowsColor;
    QPalette p = input_->palette();
    // The Text role of the palette colours what is typed in the input.
    p.setColor(QPalette::Text, ToQColor(windowsColor));
    input_->setPalette(p);
}

int MessageComposer::Charset() const { return codePage_->Number(); }

void MessageComposer::SetCharset(int number) { codePage_->Choose(number); }

void MessageComposer::LoadCharset() { codePage_->Load(); }

std::string MessageComposer::TypedText() const {
    QString typed = input_->toPlainText();
    // Line breaks go out as CR LF before encoding with the chosen code page.
    typed.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return EncodeHtmlField(typed, codePage_->Number());
}

// Emits the text and the current style. The input is not cleared here.
void MessageComposer::Submit() { emit Submitted(TypedText(), style_); }

bool MessageComposer::HandleKey(QKeyEvent* event, bool fromInput) {
    const int key = event->key();
    // The keypad modifier is dropped, so keypad Enter acts like Return.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_S && mods == Qt::AltModifier) {
        Submit();
        return true;
    }
    // Any Enter other than Ctrl+Enter sends, Shift+Enter included. start() restarts a running
    // timer, so Enters pressed quickly in a row give one send.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (mods == Qt::ControlModifier) {
            input_->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        // The key itself puts nothing into the input; the send follows once it is done.
        input_->moveCursor(QTextCursor::End);
        sendTimer_.start();
        return true;
    }
    // A printable key aimed at another widget is typed at the end of the input and moves focus
    // there. Keys in the input itself, or when it already has focus, go their normal way.
    if (fromInput || input_->hasFocus()) return false;
    const QString text = event->text();
    // Shift is allowed, so capitals and shifted symbols count as printable.
    const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                           !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!printable) return false;
    input_->moveCursor(QTextCursor::End);
    input_->insertPlainText(text);
    input_->moveCursor(QTextCursor::End);
    input_->setFocus();
    return true;
}

bool MessageComposer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == input_ && event->type() == QEvent::KeyPress) {
        if (HandleKey(static_cast<QKeyEvent*>(event), true)) return true;
    } else if (watched == input_->viewport() && event->type() == QEvent::MouseButtonPress) {
        HideSmileyPanel();
    }
    return QWidget::eventFilter(watched, event);
}

void MessageComposer::ToggleSmileyPanel() {
    if (smileyPanel_->isVisible()) {
        smileyPanel_->hide();
        return;
    }
    for (int n = 1; n <= 16; ++n) {
        const QString path = SmileyPicture(options_.programDir, n);
        if (QFileInfo(path).isFile())
            smileys_[static_cast<std::size_t>(n - 1)]->setIcon(QIcon(path));
    }
    smileyPanel_->adjustSize();
    QWidget* host = smileyPanel_->parentWidget();
    // The bar's rectangle is mapped into the host's coordinates, the ones move() uses.
    const QRect bar(bar_->mapTo(host, QPoint(0, 0)), bar_->size());
    const QSize panel = smileyPanel_->size();
    // By default the panel sits 5 px from the host's right edge, its bottom 1 px into the bar.
    // With the bar's top at 300 and a panel 110 px high, y is 191. placement_, when set, chooses
    // instead.
    smileyPanel_->move(
        placement_ ? placement_(bar, panel)
                   : QPoint(host->width() - 5 - panel.width(), bar.top() + 1 - panel.height()));
    // Raised so it draws over its siblings in the window.
    smileyPanel_->raise();
    smileyPanel_->show();
}

void MessageComposer::HideSmileyPanel() { smileyPanel_->hide(); }

void MessageComposer::SmileyClicked(int n) {
    input_->moveCursor(QTextCursor::End);
    // Appends a bar and the two-digit number at the end of the text, whatever the cursor position:
    // smiley 7 gives "|07", smiley 12 gives "|12".
    input_->insertPlainText(QStringLiteral("|%1").arg(n, 2, 10, QLatin1Char('0')));
    input_->moveCursor(QTextCursor::End);
    smileyPanel_->hide();
}

void MessageComposer::ApplyTheme(const Theme& theme, const QString& fontName, int inputPointSize) {
    SetTextColor(boldButton_, theme.buttonsFontColor);
    SetTextColor(italicButton_, theme.buttonsFontColor);
    SetTextColor(smileyButton_, theme.titleColor);
    // A style sheet drops the platform's inner padding; give the number room to show.
    sizeList_->setStyleSheet(
        QStringLiteral("QComboBox { border: 1px solid %1; padding: 1px 2px 1px 6px; "
                       "min-width: 28px; }")
            .arg(ToQColor(theme.editsBorderColor).name()));
    QPalette p = input_->palette();
    p.setColor(QPalette::Base, ToQColor(theme.editsColor));
    input_->setPalette(p);
    // The colours above apply even without a font name. The family changes only with a name, and
    // the point size only when it is positive. The smiley button keeps its own size.
    if (fontName.isEmpty()) return;
    QFont f = input_->font();
    f.setFamily(fontName);
    if (inputPointSize > 0) f.setPointSize(inputPointSize);
    input_->setFont(f);
    QFont sf = smileyButton_->font();
    sf.setFamily(fontName);
    smileyButton_->setFont(sf);
}

}  // namespace tarnix
