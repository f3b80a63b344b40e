// SPDX-License-Identifier: MIT
#include "client/Data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <stdexcept>

#include "client/ComClient.h"
#include "client/StartupFiles.h"
#include "client/UiThread.h"
#include "contacts/ContactTreeModel.h"
#include "platform/Adapters.h"
#include "platform/Dialogs.h"
#include "platform/ProgramDirectory.h"
#include "platform/SoundPlayer.h"
#include "protocol/Envelope.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "storage/Settings.h"
#include "storage/TableFile.h"

namespace tarnix {

TDM* DM = nullptr;

namespace {

std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

}  // namespace

TDM::TDM(TDMServices services, QObject* parent) : QObject(parent) {
    AssertUiThread();
    if (!services.dialogs || !services.sound)
        throw std::invalid_argument("TDM needs its dialogs and sound player");
    DM = this;
    programDir_ = services.programDir.isEmpty() ? ProgramDirectory() : services.programDir;
    if (!programDir_.endsWith(QLatin1Char('/'))) programDir_ += QLatin1Char('/');

    if (services.connection) {
        connection_ = services.connection;
    } else {
        ownConnection_ = std::make_unique<TComClient>();
        connection_ = ownConnection_.get();
    }
    dialogs_ = services.dialogs;
    sound_ = services.sound;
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
    // All bodies of one socket read (a burst of presence broadcasts) reach the views as
    // one change, not one per command.
    connect(connection_, &ServerConnection::ReadBegin, contactTree_, &ContactTreeModel::BeginBatch);
    connect(connection_, &ServerConnection::ReadEnd, contactTree_, &ContactTreeModel::EndBatch);

    CreateTables();

    // Creation steps, in order.
    Own.OwnRDot = {};
    Settings.BrowserKind = "None";
    Settings.Version = "4.01";
    Own.OwnName.clear();
    Own.OwnPassword.clear();
    Settings.MacText = ComputeMacText(CollectAdapters());
    ReadStartupFiles();
}

TDM::~TDM() {
    CloseTimer.stop();
    CheckConnectTimer.stop();
    if (sound_) sound_->Stop();
    if (connection_) connection_->disconnect(this);
    DeleteFilesIn(DataPath(QStringLiteral("Data/Temp/")));
    if (DM == this) DM = nullptr;
}

void TDM::CreateTables() {
    Tables.AUserTable.SetFields(
        {{"Name", 32}, {"Country", 3}, {"Status", 10}, {"Sex", 1}, {"Age", 2}, {"ID", 20}});
    Tables.PUserTable.SetFields(
        {{"Name", 32}, {"Country", 3}, {"Sex", 1}, {"Age", 20}, {"ID", 20}});
    Tables.CountryTable.SetFields({{"N", 4}, {"Name", 24}});
    Tables.AccountTable.SetFields(
        {{"Name", 32}, {"Pass", 16}, {"Country", 3}, {"Sex", 1}, {"Age", 2}});
    Tables.MsgFormTable.SetFields({{"FormName", 20}, {"Name", 32}, {"Flash", 1}});
    // Room names are kept whole: a cut name would never be found by its room again.
    Tables.ChatFormTable.SetFields({{"FormName", 20}, {"Name", 250}, {"Flash", 1}});
    Tables.InfoTable.SetFields({{"Info", 255}});
    Tables.ActionTable.SetFields({{"UserName", 20}, {"FileName", 255}, {"Using", 1}});
    // Presence bursts look users up by nickname; keep those lookups constant time.
    Tables.AUserTable.AddIndex("Name");
    Tables.PUserTable.AddIndex("Name");
    Tables.MsgFormTable.AddIndex("Name");
    Tables.ChatFormTable.AddIndex("Name");
}

void TDM::ReadStartupFiles() {
    CreateDataFolders(programDir_);

    if (std::optional<AddrFile> addr = ReadAddrFile(FsPath(programDir_))) {
        Servers.WebHost = addr->webHost;
        Servers.ServerHost = addr->serverHost;
        Servers.ServerPort = addr->serverPort;
        Servers.FilePort = addr->filePort;
    } else {
        Settings.AddrMissing = true;
        dialogs_->Information(QStringLiteral("Please Create file \"addr.dat\""));
    }

    Settings.EchoPresetName = ReadEchoPresetName(FsPath(programDir_));

    ReadOptions(programDir_, Settings.SavedAccountIndex, Settings.SavePassword);
    ReadFontSettings(programDir_, Settings.LanguageName, Settings.Font);
    LoadLanguageTable();

    ReadTheme(programDir_, Settings.CurrentTheme);

    LoadTableFile(Tables.ActionTable, FsPath(DataPath(QStringLiteral("Data/Actions.dat"))));

    Settings.PageColorText = HtmlColorText(Settings.CurrentTheme.editsColor);
    WriteTemplates(programDir_, Settings.PageColorText);

    LoadTableFile(Tables.CountryTable, FsPath(DataPath(QStringLiteral("Data/country.dat"))));
    LoadTableFile(Tables.AccountTable, FsPath(DataPath(QStringLiteral("Data/user.dat"))));
    Tables.AccountTable.AddIndex("Name");
    Tables.CountryTable.AddIndex("N");
}

void TDM::LoadLanguageTable() {
    LoadLanguageFile(programDir_, Settings.LanguageName, Settings.Language);
}

QString TDM::LangText(int n) const {
    if (n < 0 || n >= ClientSettings::LanguageSize) return QString();
    return ToDisplay(Settings.Language[static_cast<std::size_t>(n)]);
}

QString TDM::ToDisplay(std::string_view bytes) const {
    QStringDecoder decoder(CodecNameOfCharset(Settings.Font.charset));
    if (!decoder.isValid())
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string TDM::FromDisplay(const QString& text) const {
    QStringEncoder encoder(CodecNameOfCharset(Settings.Font.charset));
    if (!encoder.isValid()) return text.toLatin1().toStdString();
    QByteArray bytes = encoder.encode(text);
    return bytes.toStdString();
}

bool TDM::Connected() const { return connection_ && connection_->Active(); }

bool TDM::SendCommand(std::string_view commandText) {
    AssertUiThread();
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
    AssertUiThread();
    emit ExitBegun();
    CloseTimer.start();
}

void TDM::OnCloseTimer() {
    CloseTimer.stop();
    emit ExitNow();
}

void TDM::SaveFontSettings() {
    WriteFontSettings(programDir_, Settings.LanguageName, Settings.Font);
    LoadLanguageTable();
}

void TDM::ApplyThemeEverywhere() { emit ThemeChanged(); }

void TDM::SaveAccounts() {
    // Saved passwords live in this file: keep it readable by the user alone.
    SaveTableFile(Tables.AccountTable, FsPath(DataPath(QStringLiteral("Data/user.dat"))),
                  FileAccess::OwnerOnly);
}

void TDM::SetSettingsLine(int index, const std::string& text) {
    WriteSettingsLine(programDir_, index, text);
}

// ---- connection events --------------------------------------------------------

void TDM::MainClientLookup() {
    emit StatusText(QStringLiteral("Lookup..."));
    emit LinkStateChanged(LinkState::Connecting);
}

void TDM::MainClientConnecting() {
    emit StatusText(QStringLiteral("Connecting..."));
    emit LinkStateChanged(LinkState::Connecting);
}

void TDM::MainClientConnect() {
    emit LinkStateChanged(LinkState::On);
    PlaySound(QStringLiteral("Connect.wav"));
    if (Own.LoggedIn) {
        if (!Own.OwnName.empty() && !Own.OwnPassword.empty() && !Settings.MacText.empty() &&
            Connected())
            SendCommand(cmd::Encode(cmd::Login{
                .nickname = Own.OwnName, .password = Own.OwnPassword, .mac = Settings.MacText}));
    } else {
        emit StatusText(QStringLiteral("Ready"));
        emit LogonControlsEnabled(true);
    }
}

void TDM::MainClientDisconnect() {
    emit LinkStateChanged(LinkState::Off);
    if (Own.LoggedIn) {
        contactTree_->BeginBatch();
        Tables.AUserTable.First();
        while (!Tables.AUserTable.Empty()) {
            Tables.AUserTable.First();
            Tables.AUserTable.Delete();
        }
        contactTree_->ClearOnlineGroup();
        contactTree_->EndBatch();
    } else {
        emit StatusText(QStringLiteral("Connecting..."));
        emit LogonControlsEnabled(false);
    }
    CheckConnectTimer.start();
}

void TDM::CheckConnectTimerTimer() {
    CheckConnectTimer.stop();
    if (!connection_->Active()) connection_->SetActive(true);
    CheckConnectTimer.start();
}

}  // namespace tarnix
