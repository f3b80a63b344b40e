// SPDX-License-Identifier: MIT
#include "messages/Msg.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QSystemTrayIcon>
#include <QTcpSocket>
#include <QTextCursor>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include "contacts/Main.h"
#include "client/Data.h"
#include "protocol/pub.h"
#include "messages/HtmlView.h"
#include "messages/ImageQueue.h"
#include "transfer/SFileClient.h"
#include "transfer/SFileServer.h"
#include "platform/Dialogs.h"
#include "platform/ServerConnection.h"
#include "session/TrayIcon.h"
#include "storage/Settings.h"
#include "theme/SkinLibrary.h"

namespace tarnix {
namespace {

constexpr int FlashIntervalMs = 300;
constexpr int EnterSendDelayMs = 100;
constexpr int InputFontSizes[7] = {8, 10, 12, 14, 16, 18, 24};

const Theme& CurrentTheme() {
    return DM ? DM->CurrentTheme : SkinLibrary::Instance().CurrentTheme();
}

QString ProgramDir() { return DM ? DM->ProgramDir() : QDir::currentPath() + QLatin1Char('/'); }

QIcon DrawIcon(const QColor& body, const QColor& mark) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(mark, 1));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 2, 2);
    p.drawLine(QPointF(2, 4), QPointF(8, 9));
    p.drawLine(QPointF(14, 4), QPointF(8, 9));
    return QIcon(pixmap);
}

int ReadCodePageFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 1;
    return ParseCodePageFile(file.read(64).toStdString());
}

void WriteCodePageFile(const QString& path, int number) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    const std::string text = CodePageFileText(number);
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.commit();
}

// Smiley pictures of the panel and of the view's local smileys.
QString SmileyPath(int n) {
    return ProgramDir() + QStringLiteral("WebPages/Images/Smile%1.gif").arg(n);
}

// The row of MsgFormTable whose field equals value is deleted, if there is one.
void DeleteFormRow(std::string_view field, std::string_view value) {
    if (!DM || value.empty()) return;
    if (DM->MsgFormTable.Locate(field, value)) DM->MsgFormTable.Delete();
}

void SetFlashFlag(const TMsgForm& form, std::string_view flag) {
    if (!DM) return;
    const std::string name = form.ComponentName().toStdString();
    if (DM->MsgFormTable.Locate("FormName", name)) DM->MsgFormTable.Set("Flash", flag);
}

}  // namespace

const std::array<std::uint32_t, 16> TMsgForm::GridColors = {
    RgbColor(0, 0, 0),       RgbColor(128, 0, 0),   RgbColor(0, 128, 0),   RgbColor(128, 128, 0),
    RgbColor(0, 0, 128),     RgbColor(128, 0, 128), RgbColor(0, 128, 128), RgbColor(128, 128, 128),
    RgbColor(192, 192, 192), RgbColor(255, 0, 0),   RgbColor(0, 255, 0),   RgbColor(255, 255, 0),
    RgbColor(0, 0, 255),     RgbColor(255, 0, 255), RgbColor(0, 255, 255), RgbColor(255, 255, 255),
};

QIcon TMsgForm::NormalIcon() {
    static const QIcon icon = DrawIcon(QColor(255, 250, 205), QColor(0, 0, 128));
    return icon;
}
QIcon TMsgForm::OfflineIcon() {
    static const QIcon icon = DrawIcon(QColor(210, 210, 210), QColor(110, 110, 110));
    return icon;
}
QIcon TMsgForm::FlashIcon() {
    static const QIcon icon = DrawIcon(QColor(255, 140, 0), QColor(128, 0, 0));
    return icon;
}

TMsgForm::TMsgForm(QWidget* parent) : ThemedWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    SetTitleButtons(CloseButton | MinButton | MaxButton);
    // The handle makes the name unique among the open windows, as peers echo it back.
    static quint64 fallback = 0;
    const quint64 handle = static_cast<quint64>(winId());
    setObjectName(
        QStringLiteral("msg") +
        QString::number(handle != 0 && !FindMsgForm(QStringLiteral("msg") + QString::number(handle))
                            ? handle
                            : ++fallback + 0x40000000ull));
    resize(460, 400);
    flashTimer_.setInterval(FlashIntervalMs);
    connect(&flashTimer_, &QTimer::timeout, this, &TMsgForm::onFlashTimer);
    sendTimer_.setSingleShot(true);
    sendTimer_.setInterval(EnterSendDelayMs);
    connect(&sendTimer_, &QTimer::timeout, this, &TMsgForm::SendButClick);

    BuildControls();
    BuildMenus();

    FileClient = new TSFileClient(this);
    FileServer = new TSFileServer(this);
    connect(FileClient, &TSFileClient::PacketSend, this, &TMsgForm::onProgress);
    connect(FileClient, &TSFileClient::TCPConnect, this, &TMsgForm::onTransferConnect);
    connect(FileClient, &TSFileClient::TCPError, this, &TMsgForm::onTransferError);
    connect(FileClient, &TSFileClient::Send, this, &TMsgForm::onFileSent);
    connect(FileServer, &TSFileServer::GetPacket, this, &TMsgForm::onProgress);
    connect(FileServer, &TSFileServer::TCPConnect, this, &TMsgForm::onTransferConnect);
    connect(FileServer, &TSFileServer::TCPError, this, &TMsgForm::onTransferError);
    connect(FileServer, &TSFileServer::GetFile, this, &TMsgForm::onFileReceived);

    Images = new ImageQueue(
        ProgramDir() + QStringLiteral("WebPages/Images/"), DM ? DM->WebHost : std::string(),
        [this](const QString& src, const QImage& image) { ChMemo->SetImage(src, image); }, this);
    ChMemo->SetImageHandler([this](const QString& src) { return Images->Request(src); });
    ChMemo->SetBaseFolder(ProgramDir());
    SetIdleIcon();
}

TMsgForm::~TMsgForm() = default;

void TMsgForm::BuildControls() {
    auto* main = new QVBoxLayout(Body());
    main->setContentsMargins(6, 4, 6, 6);
    main->setSpacing(4);

    ChMemo = new HtmlView(Body());
    ChMemo->setObjectName(QStringLiteral("ChMemo"));
    ChMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    ChMemo->installEventFilter(this);
    ChMemo->viewport()->installEventFilter(this);
    connect(ChMemo, &QTextBrowser::anchorClicked, this, &TMsgForm::onLinkClicked);
    main->addWidget(ChMemo, 1);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(3);
    BoldBut = new QPushButton(QStringLiteral("B"), Body());
    BoldBut->setCheckable(true);
    BoldBut->setFixedWidth(26);
    QFont bf = BoldBut->font();
    bf.setBold(true);
    BoldBut->setFont(bf);
    ItalicBut = new QPushButton(QStringLiteral("I"), Body());
    ItalicBut->setCheckable(true);
    ItalicBut->setFixedWidth(26);
    QFont itf = ItalicBut->font();
    itf.setItalic(true);
    ItalicBut->setFont(itf);
    connect(BoldBut, &QPushButton::clicked, this, [this] { SetBold(!Bold); });
    connect(ItalicBut, &QPushButton::clicked, this, [this] { SetItalic(!Italic); });
    SizeBox = new QComboBox(Body());
    for (int i = 1; i <= 7; ++i) SizeBox->addItem(QString::number(i));
    connect(SizeBox, &QComboBox::activated, this, [this](int index) {
        SetHtmlSize(index + 1);
        SendMemo->setFocus();
    });
    tools->addWidget(BoldBut);
    tools->addWidget(ItalicBut);
    tools->addWidget(SizeBox);

    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    for (int i = 0; i < 16; ++i) {
        auto* cell = new QToolButton(Body());
        cell->setObjectName(QStringLiteral("Color%1").arg(i));
        cell->setFixedSize(11, 11);
        cell->setAutoRaise(false);
        cell->setStyleSheet(QStringLiteral("background:%1;border:1px solid #808080;")
                                .arg(ToQColor(GridColors[static_cast<std::size_t>(i)]).name()));
        // The colour is taken on release, as a click on the grid would.
        connect(cell, &QToolButton::clicked, this,
                [this, i] { SetFontColor(GridColors[static_cast<std::size_t>(i)]); });
        grid->addWidget(cell, i / 8, i % 8);
    }
    tools->addLayout(grid);
    SmilesBut = new QPushButton(QStringLiteral("Smilies"), Body());
    connect(SmilesBut, &QPushButton::clicked, this, &TMsgForm::ToggleSmileyPanel);
    FileBut = new QPushButton(QStringLiteral("File Transfer"), Body());
    connect(FileBut, &QPushButton::clicked, this, &TMsgForm::FileButClick);
    tools->addWidget(SmilesBut);
    tools->addStretch(1);
    tools->addWidget(FileBut);
    main->addLayout(tools);

    SendMemo = new QPlainTextEdit(Body());
    SendMemo->setObjectName(QStringLiteral("SendMemo"));
    SendMemo->setFixedHeight(70);
    SendMemo->setTabChangesFocus(true);
    SendMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    SendMemo->installEventFilter(this);
    SendMemo->viewport()->installEventFilter(this);
    main->addWidget(SendMemo);

    auto* bottom = new QHBoxLayout;
    StatusLabel = new QLabel(Body());
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    Progress = new QProgressBar(Body());
    Progress->setTextVisible(false);
    Progress->setFixedHeight(12);
    Progress->setMaximumWidth(120);
    Progress->hide();
    CloseBut = new QPushButton(QStringLiteral("Close"), Body());
    SendBut = new QPushButton(QStringLiteral("Send"), Body());
    connect(CloseBut, &QPushButton::clicked, this, &QWidget::close);
    connect(SendBut, &QPushButton::clicked, this, &TMsgForm::SendButClick);
    bottom->addWidget(StatusLabel, 1);
    bottom->addWidget(Progress);
    bottom->addWidget(CloseBut);
    bottom->addWidget(SendBut);
    main->addLayout(bottom);

    SmilePanel = new QFrame(this);
    SmilePanel->setObjectName(QStringLiteral("SmilePanel"));
    SmilePanel->setFrameShape(QFrame::Box);
    SmilePanel->setAutoFillBackground(true);
    auto* smileGrid = new QGridLayout(SmilePanel);
    smileGrid->setContentsMargins(3, 3, 3, 3);
    smileGrid->setSpacing(2);
    for (int n = 1; n <= 16; ++n) {
        auto* b = new QToolButton(SmilePanel);
        b->setAutoRaise(true);
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(26, 26);
        connect(b, &QToolButton::clicked, this, [this, n] { SmileyClicked(n); });
        smileys_[static_cast<std::size_t>(n - 1)] = b;
        smileGrid->addWidget(b, (n - 1) / 4, (n - 1) % 4);
    }
    SmilePanel->adjustSize();
    SmilePanel->hide();
}

QMenu* TMsgForm::BuildEncodingMenu(QWidget* parent, QActionGroup*& group, bool view) {
    auto* menu = new QMenu(QStringLiteral("Encoding"), parent);
    group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const CodePageItem& item : CodePageItems) {
        QAction* a = menu->addAction(
            QString::fromLatin1(item.caption.data(), static_cast<qsizetype>(item.caption.size())));
        a->setCheckable(true);
        a->setData(item.number);
        group->addAction(a);
        const int number = item.number;
        connect(a, &QAction::triggered, this, [this, number, view] {
            if (view) {
                SetViewCharset(number);
            } else {
                SetInputCharset(number);
            }
        });
    }
    return menu;
}

void TMsgForm::BuildMenus() {
    ViewMenu = new QMenu(this);
    ViewMenu->addAction(QStringLiteral("&Clear My Text Chat"), this, &TMsgForm::ClearChat);
    ViewMenu->addAction(QStringLiteral("Select &All"), this, &TMsgForm::SelectAllView);
    ViewMenu->addAction(QStringLiteral("C&opy"), this, &TMsgForm::CopyView);
    ViewMenu->addMenu(BuildEncodingMenu(ViewMenu, viewCodePages_, true));
    connect(ChMemo, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        EncodingTarget = QStringLiteral("Chat");
        ViewMenu->popup(ChMemo->mapToGlobal(pos));
    });

    InputMenu = new QMenu(this);
    InputMenu->addAction(QStringLiteral("C&opy"), SendMemo, &QPlainTextEdit::copy);
    InputMenu->addAction(QStringLiteral("Paste"), SendMemo, &QPlainTextEdit::paste);
    InputMenu->addAction(QStringLiteral("Cut"), SendMemo, &QPlainTextEdit::cut);
    InputMenu->addMenu(BuildEncodingMenu(InputMenu, inputCodePages_, false));
    connect(SendMemo, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        EncodingTarget = QStringLiteral("Send");
        InputMenu->popup(SendMemo->mapToGlobal(pos));
    });
}

void TMsgForm::ApplyTheme() {
    ThemedWindow::ApplyTheme();
    const Theme& theme = CurrentTheme();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(theme.formColor));
    setPalette(pal);
    const QString fontName = DM ? QString::fromStdString(DM->Font.name) : font().family();
    const auto styleText = [](QWidget* w, WinColor color) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, ToQColor(color));
        p.setColor(QPalette::ButtonText, ToQColor(color));
        w->setPalette(p);
    };
    for (QPushButton* b : {CloseBut, SendBut, BoldBut, ItalicBut, FileBut})
        styleText(b, theme.buttonsFontColor);
    styleText(SmilesBut, theme.titleColor);
    // A style sheet drops the platform's inner padding; give the number room to show.
    SizeBox->setStyleSheet(
        QStringLiteral("QComboBox { border: 1px solid %1; padding: 1px 2px 1px 6px; "
                       "min-width: 28px; }")
            .arg(ToQColor(theme.editsBorderColor).name()));
    for (QWidget* box : {static_cast<QWidget*>(SendMemo), static_cast<QWidget*>(ChMemo)}) {
        QPalette p = box->palette();
        p.setColor(QPalette::Base, ToQColor(theme.editsColor));
        box->setPalette(p);
    }
    const auto sized = [&](QWidget* w, int size) {
        QFont f = w->font();
        f.setFamily(fontName);
        if (size > 0) f.setPointSize(size);
        w->setFont(f);
    };
    if (DM) {
        sized(SendMemo, DM->Font.labelSize);
        sized(CloseBut, DM->Font.buttonSize);
        sized(SendBut, DM->Font.buttonSize);
        sized(StatusLabel, DM->Font.editSize);
        sized(SmilesBut, 0);
        QFont vf = ChMemo->font();
        vf.setFamily(fontName);
        ChMemo->setFont(vf);
    }
    update();
}

void TMsgForm::SetUp() {
    ViewLines.Clear();
    ChMemo->SetLines({});
    Images->Clear();
    ApplyTheme();
    SizeBox->setCurrentIndex(2);
    SetHtmlSize(3);
    SetBold(true);
    SetItalic(false);
    viewCharset_ = ReadCodePageFile(ProgramDir() + QStringLiteral("Data/ChatCharset.dat"));
    inputCharset_ = ReadCodePageFile(ProgramDir() + QStringLiteral("Data/SendCharset.dat"));
    for (QAction* a : viewCodePages_->actions()) a->setChecked(a->data().toInt() == viewCharset_);
    for (QAction* a : inputCodePages_->actions()) a->setChecked(a->data().toInt() == inputCharset_);
    setUpDone_ = true;
}

void TMsgForm::showEvent(QShowEvent* event) {
    if (!shownOnce_) {
        shownOnce_ = true;
        if (!setUpDone_) {
            // Opened from the contact list: a smaller default size than an incoming window.
            setWindowIcon(NormalIcon());
            SetUp();
            SizeBox->setCurrentIndex(1);
            SetHtmlSize(2);
            QFont f = SendMemo->font();
            f.setPointSize(10);
            SendMemo->setFont(f);
            SetBold(true);
            SetItalic(false);
            QPalette pal = palette();
            pal.setColor(QPalette::Window, ToQColor(CurrentTheme().formColor));
            setPalette(pal);
        }
    }
    if (x() < 0 || y() < 0) move(qMax(0, x()), qMax(0, y()));
    ThemedWindow::showEvent(event);
}

void TMsgForm::closeEvent(QCloseEvent* event) {
    StopTransfers();
    DeleteFormRow("FormName", ComponentName().toStdString());
    DeleteFormRow("Name", PeerName);
    ThemedWindow::closeEvent(event);
}

void TMsgForm::MinimizeRequested() {
    Minimized = true;
    ThemedWindow::MinimizeRequested();
}

void TMsgForm::Attention() {
    StopFlash();
    SetFlashFlag(*this, "0");
    SendMemo->setFocus();
    SendMemo->moveCursor(QTextCursor::End);
}

void TMsgForm::changeEvent(QEvent* event) {
    ThemedWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const bool minimized = isMinimized();
        if (Minimized && !minimized) Attention();
        Minimized = minimized;
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isMinimized()) {
        // Platforms that activate every window they show do so right after the show; that
        // is not the user turning to the window.
        if (showActivationPending_) {
            showActivationPending_ = false;
            return;
        }
        Attention();
    }
}

// ---- view lines ---------------------------------------------------------------------

std::string TMsgForm::EncodeInput(const QString& text) const {
    QStringEncoder encoder(CodecNameOfCharset(inputCharset_));
    if (!encoder.isValid()) return text.toLatin1().toStdString();
    const QByteArray bytes = encoder.encode(text);
    return bytes.toStdString();
}

QString TMsgForm::DecodeView(std::string_view bytes) const {
    QStringDecoder decoder(CodecNameOfCharset(viewCharset_));
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!decoder.isValid()) return QString::fromLatin1(view);
    return decoder.decode(view);
}

SmileySource TMsgForm::Smileys() const {
    SmileySource source;
    source.programDir = ProgramDir().toStdString();
    source.webHost = DM ? DM->WebHost : std::string();
    for (int n = 1; n <= 16; ++n)
        source.local[static_cast<std::size_t>(n - 1)] = QFileInfo(SmileyPath(n)).isFile();
    return source;
}

void TMsgForm::AddLine(std::string_view name, std::string_view html) {
    const QTime now = QTime::currentTime();
    std::string line = ViewLine(name, html, DM ? std::string_view(DM->OwnName) : std::string_view(),
                                now.hour(), now.minute(), Smileys());
    const std::size_t before = ViewLines.Size();
    const QString shown = DecodeView(line);
    ViewLines.Append(std::move(line));
    ChMemo->AppendLine(shown);
    if (ViewLines.Size() == before) ChMemo->RemoveFirstLine();
}

void TMsgForm::ReloadView() {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(ViewLines.Size()));
    for (std::size_t i = 0; i < ViewLines.Size(); ++i) lines << DecodeView(ViewLines.At(i));
    ChMemo->SetLines(lines);
}

void TMsgForm::RemoveLinesContaining(std::string_view text) {
    if (ViewLines.RemoveContaining(text) > 0) ReloadView();
}

void TMsgForm::ClearChat() {
    ViewLines.Clear();
    QPalette p = ChMemo->palette();
    p.setColor(QPalette::Base, ToQColor(CurrentTheme().editsColor));
    ChMemo->setPalette(p);
    ViewLines.Append(std::string());
    ReloadView();
}

void TMsgForm::SelectAllView() { ChMemo->selectAll(); }

void TMsgForm::CopyView() {
    QString text = ChMemo->textCursor().selectedText();
    // Blocks come out as paragraph separators; the clipboard wants line breaks.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    if (!text.isEmpty()) {
        QApplication::clipboard()->setText(text);
        ReloadView();
    }
    SendMemo->setFocus();
}

void TMsgForm::SetViewCharset(int number) {
    viewCharset_ = number;
    WriteCodePageFile(ProgramDir() + QStringLiteral("Data/ChatCharset.dat"), number);
    for (QAction* a : viewCodePages_->actions()) a->setChecked(a->data().toInt() == number);
    ReloadView();
}

void TMsgForm::SetInputCharset(int number) {
    inputCharset_ = number;
    WriteCodePageFile(ProgramDir() + QStringLiteral("Data/SendCharset.dat"), number);
    for (QAction* a : inputCodePages_->actions()) a->setChecked(a->data().toInt() == number);
}

// ---- status and flashing -------------------------------------------------------------

void TMsgForm::SetStatus(const QString& text, WinColor color) {
    StatusLabel->setText(text);
    QPalette p = StatusLabel->palette();
    p.setColor(QPalette::WindowText, ToQColor(color));
    StatusLabel->setPalette(p);
}

QString TMsgForm::StatusText() const { return StatusLabel->text(); }

void TMsgForm::SetIdleIcon() { setWindowIcon(PeerOnline ? NormalIcon() : OfflineIcon()); }

void TMsgForm::StartFlash() {
    flashTimer_.start();
    // The task bar entry asks for attention, and the tray tells about the unread message.
    QApplication::alert(this);
    if (DM)
        ShowTrayMessage(DM->ToDisplay(PeerName), QStringLiteral("Unread message"), NormalIcon());
}

void TMsgForm::StopFlash() {
    flashTimer_.stop();
    flashOn_ = false;
    SetIdleIcon();
}

void TMsgForm::onFlashTimer() {
    flashOn_ = !flashOn_;
    if (flashOn_) {
        setWindowIcon(FlashIcon());
    } else {
        SetIdleIcon();
    }
}

// ---- composing and sending -------------------------------------------------------------

void TMsgForm::SetHtmlSize(int size) {
    HtmlSize = qBound(1, size, 7);
    if (SizeBox->currentIndex() != HtmlSize - 1) SizeBox->setCurrentIndex(HtmlSize - 1);
    QFont f = SendMemo->font();
    f.setPointSize(InputFontSizes[HtmlSize - 1]);
    SendMemo->setFont(f);
}

void TMsgForm::SetBold(bool on) {
    Bold = on;
    BoldBut->setChecked(on);
    QFont f = SendMemo->font();
    f.setBold(on);
    SendMemo->setFont(f);
}

void TMsgForm::SetItalic(bool on) {
    Italic = on;
    ItalicBut->setChecked(on);
    QFont f = SendMemo->font();
    f.setItalic(on);
    SendMemo->setFont(f);
}

void TMsgForm::SetFontColor(std::uint32_t windowsColor) {
    FontColor = windowsColor;
    QPalette p = SendMemo->palette();
    p.setColor(QPalette::Text, ToQColor(windowsColor));
    SendMemo->setPalette(p);
}

void TMsgForm::SendButClick() {
    QString typed = SendMemo->toPlainText();
    typed.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const std::string text = EncodeInput(typed);
    if (!IsSendableText(text) || !DM || !DM->Connected()) return;
    OutgoingStyle style;
    style.bold = Bold;
    style.italic = Italic;
    style.htmlSize = HtmlSize;
    style.fontColor = FontColor;
    const std::string html = PrivateMessageHtml(text, style);
    if (html.empty()) {
        SendMemo->setFocus();
        return;
    }
    DM->SendCommand(
        BuildCommand("PrivMsg", {PeerName, DM->OwnName, StripMarkBytes(html),
                                 StripMarkBytes(ComponentName().toStdString()), PeerId}));
    SetStatus(DM->LangText(27), CurrentTheme().labelColor);
    AddLine(DM->OwnName, html);
    SendMemo->clear();
    SendMemo->setFocus();
}

void TMsgForm::ToggleSmileyPanel() {
    if (SmilePanel->isVisible()) {
        SmilePanel->hide();
        return;
    }
    for (int n = 1; n <= 16; ++n) {
        const QString path = SmileyPath(n);
        if (QFileInfo(path).isFile())
            smileys_[static_cast<std::size_t>(n - 1)]->setIcon(QIcon(path));
    }
    SmilePanel->adjustSize();
    // Bottom edge one pixel below the top of the button bar, right edge 5 pixels inside.
    const QPoint barTop = SmilesBut->mapTo(this, QPoint(0, 0));
    SmilePanel->move(width() - 5 - SmilePanel->width(), barTop.y() + 1 - SmilePanel->height());
    SmilePanel->raise();
    SmilePanel->show();
}

void TMsgForm::SmileyClicked(int n) {
    SendMemo->moveCursor(QTextCursor::End);
    SendMemo->insertPlainText(QStringLiteral("|%1").arg(n, 2, 10, QLatin1Char('0')));
    SendMemo->moveCursor(QTextCursor::End);
    SmilePanel->hide();
}

// ---- keys ------------------------------------------------------------------------------

void TMsgForm::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(this, event)) ThemedWindow::keyPressEvent(event);
}

bool TMsgForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == SendMemo || watched == ChMemo)) {
        if (HandleKey(watched, static_cast<QKeyEvent*>(event))) return true;
    } else if (event->type() == QEvent::MouseButtonPress &&
               (watched == ChMemo->viewport() || watched == SendMemo->viewport())) {
        SmilePanel->hide();
        UserTurnedHere();
    }
    return ThemedWindow::eventFilter(watched, event);
}

void TMsgForm::UserTurnedHere() {
    showActivationPending_ = false;
    if (Flashing()) Attention();
}

bool TMsgForm::HandleKey(QObject* watched, QKeyEvent* event) {
    UserTurnedHere();
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key == Qt::Key_S && mods == Qt::AltModifier) {
        SendButClick();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (mods == Qt::ControlModifier) {
            SendMemo->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        // The key itself puts nothing into the input; the send follows once it is done.
        SendMemo->moveCursor(QTextCursor::End);
        sendTimer_.start();
        return true;
    }
    if ((key == Qt::Key_C && mods == Qt::ControlModifier) ||
        (key == Qt::Key_Insert && mods == Qt::ControlModifier)) {
        if (ChMemo->textCursor().hasSelection()) {
            QString text = ChMemo->textCursor().selectedText();
            text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            QApplication::clipboard()->setText(text);
            return true;
        }
        return false;
    }
    if (watched != SendMemo && !SendMemo->hasFocus()) {
        const QString text = event->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                               !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (printable) {
            SendMemo->moveCursor(QTextCursor::End);
            SendMemo->insertPlainText(text);
            SendMemo->moveCursor(QTextCursor::End);
            SendMemo->setFocus();
            return true;
        }
    }
    return false;
}

// ---- links and file transfer -------------------------------------------------------------

void TMsgForm::onLinkClicked(const QUrl& url) {
    // The view hands links over percent-encoded; offers carry the peer's bytes as written.
    const QString decoded = QUrl::fromPercentEncoding(url.toEncoded());
    QStringEncoder encoder(CodecNameOfCharset(viewCharset_));
    const std::string target = encoder.isValid() ? QByteArray(encoder.encode(decoded)).toStdString()
                                                 : decoded.toStdString();
    LinkClicked(target);
}

void TMsgForm::LinkClicked(const std::string& target) {
    const FileLink link = ParseFileLink(target);
    std::string upper = target;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (link.kind == FileLink::Kind::None) {
        // Message HTML comes from other users: only web and mail links leave the program.
        if (IsOpenableLink(target)) QDesktopServices::openUrl(QUrl(DecodeView(target)));
        return;
    }
    if (!DM) return;
    if (link.kind == FileLink::Kind::Save) {
        const QString folder = ProgramDir() + QStringLiteral("Received Files/");
        const std::string proposed = ProposedSaveName(link.fileName);
        const QString path =
            DM->Dlg().SaveFileAs(QStringLiteral("Save as"), QStringLiteral("All Files (*)"),
                                 folder + DecodeView(proposed));
        if (path.isEmpty()) return;
        SavePath = path;
        // A port that cannot be opened is reported as an aborted transfer.
        if (!FileServer->SetPort(DM->FilePort)) return;
        if (link.hasSender) {
            // The peer connects to the address this client reaches the server from.
            std::string address = DM->MainClient().LocalAddress().toStdString();
            if (address.empty()) address = "127.0.0.1";
            DM->SendCommand(BuildCommand(
                "RPrivFile",
                {"OK", link.sender, address, std::to_string(FileServer->ListeningPort())}));
        }
        RemoveLinesContaining(upper);
        Progress->setValue(0);
        Progress->show();
        return;
    }
    if (link.hasSender) DM->SendCommand(BuildCommand("RPrivFile", {"NO", PeerName}));
    RemoveLinesContaining(upper);
    StopTransfers();
    ResetProgress();
}

void TMsgForm::FileButClick() {
    if (!DM) return;
    const QString path = DM->Dlg().OpenFile(QStringLiteral("Open"), QStringLiteral("Any File (*)"));
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    FileClient->FileName = path;
    const QString shownName = QFileInfo(path).fileName();
    const std::string name = DM->FromDisplay(shownName);
    const QChar separator =
        QLocale().decimalPoint().isEmpty() ? QLatin1Char('.') : QLocale().decimalPoint().at(0);
    const std::string size = SizeText(static_cast<std::uint64_t>(QFileInfo(path).size()),
                                      separator.toLatin1() ? separator.toLatin1() : '.');
    if (DM->Connected())
        DM->SendCommand(BuildCommand("PrivFile", {PeerName, DM->OwnName, name, size}));
    AddLine(NotificationName, FileAttemptText(name, size));
}

void TMsgForm::FileAnswer(bool accepted, const QString& address, quint16 port) {
    const WinColor label = CurrentTheme().labelColor;
    if (accepted) {
        AddLine(NotificationName, TransferProcessingText);
        SetStatus(QString::fromLatin1(TransferEstablishedStatus.data(),
                                      static_cast<qsizetype>(TransferEstablishedStatus.size())),
                  label);
        FileClient->Address = address;
        FileClient->Port = port;
        FileClient->Start();
    } else {
        AddLine(NotificationName, TransferRefusedText);
        SetStatus(QString::fromLatin1(TransferRefusedText.data(),
                                      static_cast<qsizetype>(TransferRefusedText.size())),
                  label);
    }
}

void TMsgForm::StopTransfers() {
    FileClient->Stop();
    FileServer->Stop();
}

void TMsgForm::ResetProgress() {
    Progress->hide();
    Progress->setValue(0);
}

void TMsgForm::onProgress(int, qint64 done, qint64 total) {
    Progress->show();
    // The bar counts in kilobytes so files past 2 GB fit its int range.
    Progress->setMaximum(static_cast<int>(std::max<qint64>(1, total / 1024)));
    Progress->setValue(static_cast<int>(done / 1024));
    if (done >= total) ResetProgress();
}

void TMsgForm::onTransferConnect() { ResetProgress(); }

void TMsgForm::onTransferError() {
    StopTransfers();
    ResetProgress();
    RemoveLinesContaining("SAVEFILE#");
    RemoveLinesContaining("CANCELFILE#");
    AddLine(NotificationName, TransferAbortedText);
    SetStatus(QString(), CurrentTheme().labelColor);
}

void TMsgForm::onFileSent() {
    Progress->setValue(Progress->maximum());
    RemoveLinesContaining("SAVEFILE#");
    RemoveLinesContaining("CANCELFILE#");
    AddLine(NotificationName, TransferDoneText);
    SetStatus(QStringLiteral(" "), CurrentTheme().labelColor);
    ResetProgress();
    StopTransfers();
}

void TMsgForm::onFileReceived(const QByteArray& data, const QString&, const QString&) {
    StopTransfers();
    // Written under a temporary name and renamed into place only once complete, so a failed
    // write never leaves half a file under the chosen name.
    QSaveFile file(SavePath);
    const bool written = !SavePath.isEmpty() && file.open(QIODevice::WriteOnly) &&
                         file.write(data) == data.size() && file.commit();
    RemoveLinesContaining("SAVEFILE#");
    RemoveLinesContaining("CANCELFILE#");
    if (written) {
        AddLine(NotificationName, TransferDoneText);
    } else {
        AddLine(NotificationName, TransferAbortedText);
    }
    SetStatus(QString(), CurrentTheme().labelColor);
    ResetProgress();
    SavePath.clear();
}

// ---- finding and opening windows ---------------------------------------------------------

TMsgForm* FindMsgForm(const QString& componentName) {
    if (componentName.isEmpty()) return nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->objectName() == componentName) return qobject_cast<TMsgForm*>(w);
    }
    return nullptr;
}

TMsgForm* FindMsgFormByPeer(std::string_view nickname) {
    if (!DM || nickname.empty()) return nullptr;
    const int row = DM->MsgFormTable.Find("Name", nickname);
    if (row < 0) return nullptr;
    return FindMsgForm(QString::fromStdString(DM->MsgFormTable.GetAt(row, "FormName")));
}

TMsgForm* CreateMsgFormForIncoming(const std::string& peer, const std::string& peerId) {
    auto* form = new TMsgForm();
    form->PeerOnline = true;
    form->SetIdleIcon();
    form->PeerName = peer;
    form->PeerId = peerId;
    form->Minimized = false;
    form->SetFrameCaption(DM ? DM->ToDisplay(peer) : QString::fromStdString(peer));
    form->SetUp();
    // A message must not take the keyboard from whatever the user is typing in; the window
    // flashes until the user turns to it.
    form->setAttribute(Qt::WA_ShowWithoutActivating);
    form->showActivationPending_ = true;
    form->show();
    if (DM) DM->MsgFormTable.AppendValues({form->ComponentName().toStdString(), peer, "1"});
    return form;
}

void OpenMessageWindow(const QString& nickname, const QString& userId, bool online) {
    if (!DM || nickname.isEmpty()) return;
    const std::string peer = DM->FromDisplay(nickname);
    if (TMsgForm* form = FindMsgFormByPeer(peer)) {
        form->showNormal();
        form->PeerOnline = online;
        if (!form->Flashing()) form->SetIdleIcon();
        form->raise();
        form->activateWindow();
        form->SetFrameCaption(nickname);
        return;
    }
    auto* form = new TMsgForm();
    form->SetFrameCaption(nickname);
    form->PeerName = peer;
    form->PeerId = DM->FromDisplay(userId);
    form->PeerOnline = online;
    form->SetIdleIcon();
    if (MainForm) {
        const QRect list = MainForm->frameGeometry();
        form->move(list.left() - form->frameGeometry().width(), list.top());
    }
    DM->MsgFormTable.AppendValues({form->ComponentName().toStdString(), peer, "0"});
    form->show();
    form->SetFrameCaption(nickname);
}

}  // namespace tarnix
