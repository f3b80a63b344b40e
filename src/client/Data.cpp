// SPDX-License-Identifier: MIT
#include "client/Data.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QSystemTrayIcon>

#include "contacts/ContactTreeModel.h"
#include "client/ComClient.h"
#include "protocol/Envelope.h"
#include "session/Res.h"
#include "client/StartupFiles.h"
#include "client/Windows.h"
#include "protocol/pub.h"
#include "dispatch/Dispatcher.h"
#include "platform/Adapters.h"
#include "platform/Dialogs.h"
#include "platform/ProgramDirectory.h"
#include "platform/SoundPlayer.h"
#include "storage/Settings.h"
#include "storage/TableFile.h"
#include "theme/SkinLibrary.h"
#include "theme/ThemedWindow.h"

namespace tarnix {

TDM* DM = nullptr;

namespace {

std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

}  // namespace

TDM::TDM(TDMServices services, QObject* parent) : QObject(parent) {
    DM = this;
    programDir_ = services.programDir.isEmpty() ? ProgramDirectory() : services.programDir;
    if (!programDir_.endsWith(QLatin1Char('/'))) programDir_ += QLatin1Char('/');

    if (services.connection) {
        connection_ = services.connection;
    } else {
        ownConnection_ = std::make_unique<TComClient>();
        connection_ = ownConnection_.get();
    }
    if (services.dialogs) {
        dialogs_ = services.dialogs;
    } else {
        ownDialogs_ = std::make_unique<QtDialogs>();
        dialogs_ = ownDialogs_.get();
    }
    if (services.sound) {
        sound_ = services.sound;
    } else {
        ownSound_ = CreateSoundPlayer();
        sound_ = ownSound_.get();
    }
    contactTree_ = new ContactTreeModel(this);

    CheckConnectTimer.setInterval(10000);
    CloseTimer.setInterval(1000);
    CloseTimer.setSingleShot(true);
    connect(&CheckConnectTimer, &QTimer::timeout, this, &TDM::CheckConnectTimerTimer);
    connect(&CloseTimer, &QTimer::timeout, this, &TDM::OnCloseTimer);

    connect(connection_, &ServerConnection::Lookup, this, &TDM::MainClientLookup);
    connect(connection_, &ServerConnection::Connecting, this, &TDM::MainClientConnecting);
    connect(connection_, &ServerConnection::Connected, this, &TDM::MainClientConnect);
    connect(connection_, &ServerConnection::Disconnected, this, &TDM::MainClientDisconnect);
    connect(connection_, &ServerConnection::Read, this, &TDM::MainClientRead);
    // All bodies of one socket read (a burst of presence broadcasts) reach the views as
    // one change, not one per command.
    connect(connection_, &ServerConnection::ReadBegin, contactTree_, &ContactTreeModel::BeginBatch);
    connect(connection_, &ServerConnection::ReadEnd, contactTree_, &ContactTreeModel::EndBatch);

    CreateTables();
    CreateTray(services.trayIcon);

    // Creation steps, in order.
    OwnRDot = {};
    BrowserKind = "None";
    Version = "4.01";
    OwnName.clear();
    OwnPassword.clear();
    MacText = ComputeMacText(CollectAdapters());
    if (trayIcon_)
        trayIcon_->setToolTip(QStringLiteral("Tarnix Chat ") + QString::fromStdString(Version));
    ReadStartupFiles();
}

TDM::~TDM() {
    CloseTimer.stop();
    CheckConnectTimer.stop();
    if (sound_) sound_->Stop();
    if (connection_) connection_->disconnect(this);
    DeleteFilesIn(DataPath(QStringLiteral("Data/Temp/")));
    delete trayMenu_;
    if (DM == this) DM = nullptr;
}

void TDM::CreateTables() {
    AUserTable.SetFields(
        {{"Name", 32}, {"Country", 3}, {"Status", 10}, {"Sex", 1}, {"Age", 2}, {"ID", 20}});
    PUserTable.SetFields({{"Name", 32}, {"Country", 3}, {"Sex", 1}, {"Age", 20}, {"ID", 20}});
    CountryTable.SetFields({{"N", 4}, {"Name", 24}});
    AccountTable.SetFields({{"Name", 32}, {"Pass", 16}, {"Country", 3}, {"Sex", 1}, {"Age", 2}});
    MsgFormTable.SetFields({{"FormName", 20}, {"Name", 32}, {"Flash", 1}});
    ChatFormTable.SetFields({{"FormName", 20}, {"Name", 32}, {"Flash", 1}});
    InfoTable.SetFields({{"Info", 255}});
    ActionTable.SetFields({{"UserName", 20}, {"FileName", 255}, {"Using", 1}});
    // Presence bursts look users up by nickname; keep those lookups constant time.
    AUserTable.AddIndex("Name");
    PUserTable.AddIndex("Name");
    MsgFormTable.AddIndex("Name");
    ChatFormTable.AddIndex("Name");
}

void TDM::ReadStartupFiles() {
    CreateDataFolders(programDir_);

    if (std::optional<AddrFile> addr = ReadAddrFile(FsPath(programDir_))) {
        WebHost = addr->webHost;
        ServerHost = addr->serverHost;
        ServerPort = addr->serverPort;
        FilePort = addr->filePort;
    } else {
        AddrMissing = true;
        dialogs_->Information(QStringLiteral("Please Create file \"addr.dat\""));
    }

    EchoPresetName = ReadEchoPresetName(FsPath(programDir_));

    ReadOptions(programDir_, SavedAccountIndex, SavePassword);
    ReadFontSettings(programDir_, LanguageName, Font);
    LoadLanguageTable();

    ReadTheme(programDir_, CurrentTheme);
    SkinLibrary& skins = SkinLibrary::Instance();
    skins.SetLooksFolder(DataPath(QStringLiteral("Data/Looks/")));
    skins.SetFontName(QString::fromStdString(Font.name));
    skins.SetTheme(CurrentTheme);

    LoadTableFile(ActionTable, FsPath(DataPath(QStringLiteral("Data/Actions.dat"))));

    PageColorText = HtmlColorText(CurrentTheme.editsColor);
    WriteTemplates(programDir_, PageColorText);

    LoadTableFile(CountryTable, FsPath(DataPath(QStringLiteral("Data/country.dat"))));
    LoadTableFile(AccountTable, FsPath(DataPath(QStringLiteral("Data/user.dat"))));
    AccountTable.AddIndex("Name");
    CountryTable.AddIndex("N");
}

void TDM::LoadLanguageTable() { LoadLanguageFile(programDir_, LanguageName, Language); }

QString TDM::LangText(int n) const {
    if (n < 0 || n >= LanguageSize) return QString();
    return ToDisplay(Language[static_cast<std::size_t>(n)]);
}

QString TDM::ToDisplay(std::string_view bytes) const {
    QStringDecoder decoder(CodecNameOfCharset(Font.charset));
    if (!decoder.isValid())
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string TDM::FromDisplay(const QString& text) const {
    QStringEncoder encoder(CodecNameOfCharset(Font.charset));
    if (!encoder.isValid()) return text.toLatin1().toStdString();
    QByteArray bytes = encoder.encode(text);
    return bytes.toStdString();
}

bool TDM::Connected() const { return connection_ && connection_->Active(); }

bool TDM::SendCommand(std::string_view commandText) {
    if (!Connected()) return false;
    return connection_->Write(WrapEnvelope(commandText));
}

void TDM::PlaySound(const QString& fileName) {
    const QString path = DataPath(QStringLiteral("Data/Sound/") + fileName);
    if (!QFileInfo::exists(path)) return;
    sound_->Stop();
    sound_->Play(path);
}

void TDM::PlaySoundFile(const QString& path) {
    if (!QFileInfo::exists(path)) return;
    sound_->Stop();
    sound_->Play(path);
}

void TDM::BeginExit() {
    StopTicker();
    CloseTimer.start();
}

void TDM::OnCloseTimer() {
    CloseTimer.stop();
    emit ExitNow();
}

void TDM::SaveFontSettings() {
    WriteFontSettings(programDir_, LanguageName, Font);
    LoadLanguageTable();
}

void TDM::ApplyThemeEverywhere() {
    ApplyThemeToOpenWindows(CurrentTheme, QString::fromStdString(Font.name));
    emit ThemeChanged();
}

void TDM::SaveAccounts() {
    // Saved passwords live in this file: keep it readable by the user alone.
    SaveTableFile(AccountTable, FsPath(DataPath(QStringLiteral("Data/user.dat"))),
                  FileAccess::OwnerOnly);
}

void TDM::SetSettingsLine(int index, const std::string& text) {
    WriteSettingsLine(programDir_, index, text);
}

// ---- connection events --------------------------------------------------------

void TDM::MainClientLookup() {
    emit StatusText(QStringLiteral("Lookup..."));
    SetTrayState(1);
}

void TDM::MainClientConnecting() {
    emit StatusText(QStringLiteral("Connecting..."));
    SetTrayState(1);
}

void TDM::MainClientConnect() {
    SetTrayState(2);
    PlaySound(QStringLiteral("Connect.wav"));
    if (LoggedIn) {
        if (!OwnName.empty() && !OwnPassword.empty() && !MacText.empty() && Connected())
            SendCommand(BuildCommand("Login", {OwnName, OwnPassword, MacText}));
    } else {
        emit StatusText(QStringLiteral("Ready"));
        emit LogonControlsEnabled(true);
    }
}

void TDM::MainClientDisconnect() {
    SetTrayState(0);
    if (LoggedIn) {
        contactTree_->BeginBatch();
        AUserTable.First();
        while (!AUserTable.Empty()) {
            AUserTable.First();
            AUserTable.Delete();
        }
        contactTree_->ClearOnlineGroup();
        contactTree_->EndBatch();
    } else {
        emit StatusText(QStringLiteral("Connecting..."));
        emit LogonControlsEnabled(false);
    }
    CheckConnectTimer.start();
}

void TDM::MainClientRead(const std::string& body) { DispatchFrameBody(*this, body); }

void TDM::CheckConnectTimerTimer() {
    CheckConnectTimer.stop();
    if (!connection_->Active()) connection_->SetActive(true);
    CheckConnectTimer.start();
}

// ---- tray icon ----------------------------------------------------------------

void TDM::CreateTray(bool showIcon) {
    trayMenu_ = new QMenu();
    trayMenu_->setObjectName(QStringLiteral("MainPopup"));
    QAction* show = trayMenu_->addAction(QStringLiteral("Show"));
    QAction* hide = trayMenu_->addAction(QStringLiteral("Hide"));
    QAction* exit = trayMenu_->addAction(QStringLiteral("Exit"));
    show->setObjectName(QStringLiteral("Show1"));
    hide->setObjectName(QStringLiteral("Hide1"));
    exit->setObjectName(QStringLiteral("Close1"));
    connect(show, &QAction::triggered, this, [] {
        ShowContactListFromTray(true);
        ShowLogonWindow(true);
    });
    connect(hide, &QAction::triggered, this, [] {
        ShowContactListFromTray(false);
        ShowLogonWindow(false);
    });
    connect(exit, &QAction::triggered, this, [this] {
        if (dialogs_->Confirm(QStringLiteral("Are you sure you want to exit?"))) BeginExit();
    });
    // The menu exists either way; the icon only where the desktop has a tray.
    if (!showIcon || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    trayIcon_ = new QSystemTrayIcon(this);
    trayIcon_->setContextMenu(trayMenu_);
    connect(trayIcon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) { OnTrayActivated(static_cast<int>(r)); });
    SetTrayState(0);
    trayIcon_->show();
}

void TDM::OnTrayActivated(int reason) {
    if (reason != QSystemTrayIcon::Trigger) return;
    ShowContactListFromTray(true);
    ShowLogonWindow(true);
}

void TDM::SetTrayState(int state) {
    if (!trayIcon_) return;
    trayIcon_->setIcon(state == 2   ? TResForm::OnIcon()
                       : state == 1 ? TResForm::ConIcon()
                                    : TResForm::OffIcon());
}

}  // namespace tarnix
