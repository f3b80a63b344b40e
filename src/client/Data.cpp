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
#include "contacts/ContactTreeModel.h"
#include "platform/Adapters.h"
#include "platform/Dialogs.h"
#include "platform/ProgramDirectory.h"
#include "platform/SoundPlayer.h"
#include "protocol/Envelope.h"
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
    OwnRDot = {};
    BrowserKind = "None";
    Version = "4.01";
    OwnName.clear();
    OwnPassword.clear();
    MacText = ComputeMacText(CollectAdapters());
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
    emit ExitBegun();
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

void TDM::ApplyThemeEverywhere() { emit ThemeChanged(); }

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
    emit LinkStateChanged(LinkState::Connecting);
}

void TDM::MainClientConnecting() {
    emit StatusText(QStringLiteral("Connecting..."));
    emit LinkStateChanged(LinkState::Connecting);
}

void TDM::MainClientConnect() {
    emit LinkStateChanged(LinkState::On);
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
    emit LinkStateChanged(LinkState::Off);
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

void TDM::CheckConnectTimerTimer() {
    CheckConnectTimer.stop();
    if (!connection_->Active()) connection_->SetActive(true);
    CheckConnectTimer.start();
}

}  // namespace tarnix
