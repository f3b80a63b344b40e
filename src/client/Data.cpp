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

namespace {

// Goes through QString::toStdString, the UTF-8 bytes of the path, for the std::filesystem readers
// of the startup and table files.
std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

// The boxes as TDM hands them out: each one closes the open view batches (the contact
// tree's, the room member lists') while it is open (views paint and reads go on inside its
// nested loop) and reopens them afterwards.
class BatchClosingDialogs final : public Dialogs {
public:
    // Holds a reference to TDM's viewBatches_, not a copy, so batches added or removed later
    // through AddViewBatch and RemoveViewBatch count for the next box.
    BatchClosingDialogs(Dialogs& boxes, const std::vector<ViewBatch*>& batches)
        : boxes_(boxes), batches_(batches) {}

    void Information(const QString& text) override {
        Open([&] { boxes_.Information(text); });
    }
    void Error(const QString& text) override {
        Open([&] { boxes_.Error(text); });
    }
    bool Confirm(const QString& text) override {
        // The lambda writes the box's answer here, as Open itself returns nothing; every override
        // below follows the same pattern.
        bool yes = false;
        Open([&] { yes = boxes_.Confirm(text); });
        return yes;
    }
    QString OpenFile(const QString& title, const QString& filter) override {
        QString file;
        Open([&] { file = boxes_.OpenFile(title, filter); });
        return file;
    }
    QString SaveFile(const QString& title, const QString& filter) override {
        QString file;
        Open([&] { file = boxes_.SaveFile(title, filter); });
        return file;
    }
    QString SaveFileAs(const QString& title, const QString& filter,
                       const QString& proposedPath) override {
        QString file;
        Open([&] { file = boxes_.SaveFileAs(title, filter, proposedPath); });
        return file;
    }
    QString OpenFileIn(const QString& title, const QString& filter,
                       const QString& folder) override {
        QString file;
        Open([&] { file = boxes_.OpenFileIn(title, filter, folder); });
        return file;
    }
    bool ChooseColor(quint32& color, QList<quint32>& customColors) override {
        bool chosen = false;
        Open([&] { chosen = boxes_.ChooseColor(color, customColors); });
        return chosen;
    }

private:
    template <class F>
    void Open(F box) {
        // The list is copied first, so each batch suspended here is the one resumed, even if a
        // box's nested loop adds or removes batches meanwhile; each SuspendBatch result goes back
        // to that batch's ResumeBatch.
        const std::vector<ViewBatch*> open = batches_;
        std::vector<int> depths;
        depths.reserve(open.size());
        for (ViewBatch* batch : open) depths.push_back(batch->SuspendBatch());
        box();
        // Resumes in reverse order, last suspended first; i-- > 0 counts down to 0 without
        // wrapping the unsigned index, and an empty list runs no round.
        for (std::size_t i = open.size(); i-- > 0;) open[i]->ResumeBatch(depths[i]);
    }

    Dialogs& boxes_;
    const std::vector<ViewBatch*>& batches_;
};

}  // namespace

// Order matters: the connection and contact tree exist before the signals that use them are
// connected, and the tables before ReadStartupFiles fills them.
TDM::TDM(TDMServices services, QObject* parent) : QObject(parent) {
    AssertUiThread();
    // Only the connection is optional; a missing box or sound service throws before anything is
    // made.
    if (!services.dialogs || !services.sound)
        throw std::invalid_argument("TDM needs its dialogs and sound player");
    // An empty directory means the program's own; the result always ends with '/' so file names
    // can be appended.
    programDir_ = services.programDir.isEmpty() ? ProgramDirectory() : services.programDir;
    if (!programDir_.endsWith(QLatin1Char('/'))) programDir_ += QLatin1Char('/');

    // A connection handed in is used but not owned; otherwise TDM owns its own TComClient, and
    // connection_ points to the one in use either way.
    if (services.connection) {
        connection_ = services.connection;
    } else {
        ownConnection_ = std::make_unique<TComClient>();
        connection_ = ownConnection_.get();
    }
    dialogs_ = services.dialogs;
    sound_ = services.sound;
    contactTree_ = new ContactTreeModel(this);
    viewBatches_.push_back(contactTree_);
    boxes_ = std::make_unique<BatchClosingDialogs>(*dialogs_, viewBatches_);

    // CheckConnectTimer repeats every ten seconds; CloseTimer fires once, a second after it
    // starts.
    CheckConnectTimer.setInterval(10000);
    CloseTimer.setInterval(1000);
    CloseTimer.setSingleShot(true);
    connect(&CheckConnectTimer, &QTimer::timeout, this, &TDM::CheckConnectTimerTimer);
    connect(&CloseTimer, &QTimer::timeout, this, &TDM::OnCloseTimer);

    connect(connection_, &ServerConnection::Lookup, this, &TDM::MainClientLookup);
    connect(connection_, &ServerConnection::Connecting, this, &TDM::MainClientConnecting);
    connect(connection_, &ServerConnection::Connected, this, &TDM::MainClientConnect);
    connect(connection_, &ServerConnection::ConnectFailed, this, &TDM::MainClientConnectFailed);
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
    // The adapter text is worked out once here and sent again with the reconnect Login in
    // MainClientConnect.
    Settings.MacText = ComputeMacText(CollectAdapters());
    ReadStartupFiles();
}

// Timers stop first so neither fires into a TDM being destroyed; the connection's signals to this
// are cut, which matters for a connection handed in, and then the temporary files go.
TDM::~TDM() {
    CloseTimer.stop();
    CheckConnectTimer.stop();
    if (sound_) sound_->Stop();
    if (connection_) connection_->disconnect(this);
    DeleteFilesIn(DataPath(QStringLiteral("Data/Temp/")));
}

void TDM::CreateTables() {
    Tables.AUserTable.SetFields(
        {{"Name", 32}, {"Country", 3}, {"Status", 10}, {"Sex", 1}, {"Age", 2}, {"ID", 20}});
    Tables.PUserTable.SetFields(
        {{"Name", 32}, {"Country", 3}, {"Sex", 1}, {"Age", 20}, {"ID", 20}});
    Tables.CountryTable.SetFields({{"N", 4}, {"Name", 24}});
    // Pass and UserName are wider than the first table files had them (16 and 20): longer
    // passwords and nicknames were cut. Older files still load (MergeTableFile).
    Tables.AccountTable.SetFields(
        {{"Name", 32}, {"Pass", 255}, {"Country", 3}, {"Sex", 1}, {"Age", 2}});
    Tables.MsgFormTable.SetFields({{"FormName", 20}, {"Name", 32}, {"Flash", 1}});
    // Room names are kept whole: a cut name would never be found by its room again.
    Tables.ChatFormTable.SetFields({{"FormName", 20}, {"Name", 250}, {"Flash", 1}});
    Tables.InfoTable.SetFields({{"Info", 255}});
    Tables.ActionTable.SetFields({{"UserName", 32}, {"FileName", 255}, {"Using", 1}});
    // Presence bursts look users up by nickname; keep those lookups constant time.
    Tables.AUserTable.AddIndex("Name");
    Tables.PUserTable.AddIndex("Name");
    Tables.MsgFormTable.AddIndex("Name");
    Tables.ChatFormTable.AddIndex("Name");
}

// The data folders are made first, before any file in them is read or written.
void TDM::ReadStartupFiles() {
    CreateDataFolders(programDir_);

    if (std::optional<AddrFile> addr = ReadAddrFile(FsPath(programDir_))) {
        Servers.WebHost = addr->webHost;
        Servers.ServerHost = addr->serverHost;
        Servers.ServerPort = addr->serverPort;
        Servers.FilePort = addr->filePort;
    } else {
        // Without addr.dat the Servers fields are left as they were, and OpenConnection does
        // nothing while no host or port is set.
        Settings.AddrMissing = true;
        dialogs_->Information(QStringLiteral("Please Create file \"addr.dat\""));
    }
    Settings.Envelope = ReadEnvelopeSettings(programDir_);

    Settings.EchoPresetName = ReadEchoPresetName(FsPath(programDir_));

    // Options and font come before the language table, whose file is named by
    // Settings.Font.languageName.
    ReadOptions(programDir_, Settings.SavedAccountIndex, Settings.SavePassword);
    ReadFontSettings(programDir_, Settings.Font);
    LoadLanguageTable();

    // The theme is read before its edits colour feeds the page colour text and the templates.
    ReadTheme(programDir_, Settings.CurrentTheme);

    MergeTableFile(Tables.ActionTable, FsPath(DataPath(QStringLiteral("Data/Actions.dat"))));

    Settings.PageColorText = HtmlColorText(Settings.CurrentTheme.editsColor);
    WriteTemplates(programDir_, Settings.PageColorText);

    LoadTableFile(Tables.CountryTable, FsPath(DataPath(QStringLiteral("Data/country.dat"))));
    MergeTableFile(Tables.AccountTable, FsPath(DataPath(QStringLiteral("Data/user.dat"))));
    Tables.AccountTable.AddIndex("Name");
    Tables.CountryTable.AddIndex("N");
}

void TDM::LoadLanguageTable() {
    LoadLanguageFile(programDir_, Settings.Font.languageName, Settings.Language);
}

// An index outside the language table gives an empty text instead of reading past it.
QString TDM::LangText(int n) const {
    if (n < 0 || n >= ClientSettings::LanguageSize) return QString();
    return ToDisplay(Settings.Language[static_cast<std::size_t>(n)]);
}

// Bytes decode with the codec of the font's charset; with no such codec each byte becomes the
// Latin-1 character of the same value, so none is lost.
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

// Offline it returns false with no message; otherwise the result is the connection's Write, which
// in TComClient is false unless every byte of the frame was written.
bool TDM::SendCommand(std::string_view commandText) {
    AssertUiThread();
    if (!Connected()) return false;
    const std::string frame = sendKeys_.Wrap(commandText, Settings.Envelope);
    // Wrap gives an empty frame for a command too long to send, the only case here that shows a
    // box.
    if (frame.empty()) {
        Dlg().Error(QStringLiteral("This is too long to send. Please send less at a time."));
        return false;
    }
    return connection_->Write(frame);
}

void TDM::OpenConnection() {
    // ServerHost wins and WebHost stands in when it is empty; with no host or port 0 nothing
    // connects and the check timer is not started.
    const std::string& host = Servers.ServerHost.empty() ? Servers.WebHost : Servers.ServerHost;
    if (host.empty() || Servers.ServerPort == 0) return;
    connection_->SetHost(QString::fromStdString(host));
    connection_->SetPort(Servers.ServerPort);
    connection_->SetActive(true);
    // Checked from the start, not only after the first logon or disconnect: a server that is
    // down when the program starts is tried again every ten seconds.
    CheckConnectTimer.start();
}

// A missing file is skipped silently; a sound still playing is stopped so the new one replaces it.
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

// ExitBegun goes out at once and ExitNow a second later from CloseTimer, so the event loop runs
// between the two.
void TDM::BeginExit() {
    AssertUiThread();
    emit ExitBegun();
    CloseTimer.start();
}

void TDM::OnCloseTimer() {
    CloseTimer.stop();
    emit ExitNow();
}

// The language table is reloaded after writing, since the font settings name its file, and only
// then are views told.
void TDM::SaveFontSettings() {
    WriteFontSettings(programDir_, Settings.Font);
    LoadLanguageTable();
    emit LanguageChanged();
}

// The same two steps ReadStartupFiles takes at start, redone before ThemeChanged so the templates
// carry the new edits colour.
void TDM::ApplyThemeEverywhere() {
    Settings.PageColorText = HtmlColorText(Settings.CurrentTheme.editsColor);
    WriteTemplates(programDir_, Settings.PageColorText);
    emit ThemeChanged();
}

void TDM::SaveAccounts() {
    // Saved passwords live in this file: keep it readable by the user alone.
    SaveTableFile(Tables.AccountTable, FsPath(DataPath(QStringLiteral("Data/user.dat"))),
                  FileAccess::OwnerOnly);
}

void TDM::SetSettingsLine(int index, const std::string& text) {
    WriteSettingsLine(programDir_, index, text);
}

// The boxes see this at once, as they read this vector through a reference.
void TDM::AddViewBatch(ViewBatch* batch) { viewBatches_.push_back(batch); }

void TDM::RemoveViewBatch(ViewBatch* batch) { std::erase(viewBatches_, batch); }

// ---- connection events --------------------------------------------------------

void TDM::MainClientLookup() {
    emit StatusText(QStringLiteral("Lookup..."));
    emit LinkStateChanged(LinkState::Connecting);
}

void TDM::MainClientConnecting() {
    emit StatusText(QStringLiteral("Connecting..."));
    emit LinkStateChanged(LinkState::Connecting);
}

// On a reconnect while logged in, the stored name and password go out again as Login; before logon
// the status reads Ready and the logon controls are unlocked.
void TDM::MainClientConnect() {
    emit LinkStateChanged(LinkState::On);
    PlaySound(QStringLiteral("Connect.wav"));
    if (Own.LoggedIn) {
        // The same Login as the first logon sent; an empty adapter address (containers,
        // VPN-only machines) did not stop that one and does not stop this one.
        if (!Own.OwnName.empty() && !Own.OwnPassword.empty() && Connected())
            SendCommand(cmd::Encode(cmd::Login{
                .nickname = Own.OwnName, .password = Own.OwnPassword, .mac = Settings.MacText}));
    } else {
        emit StatusText(QStringLiteral("Ready"));
        emit LogonControlsEnabled(true);
    }
}

void TDM::MainClientConnectFailed() {
    emit LinkStateChanged(LinkState::Off);
    // Logged in, a failed connect changes only the link state; the timer is started only when
    // idle, so its ten-second rhythm is not reset.
    if (Own.LoggedIn) return;
    emit StatusText(
        QStringLiteral("The server cannot be reached. Trying again every 10 seconds..."));
    emit LogonTypingEnabled();
    if (!CheckConnectTimer.isActive()) CheckConnectTimer.start();
}

// Logged in, every online user row goes and the online group is cleared inside one batch, so the
// tree changes once.
void TDM::MainClientDisconnect() {
    emit LinkStateChanged(LinkState::Off);
    if (Own.LoggedIn) {
        contactTree_->BeginBatch();
        Tables.AUserTable.First();
        // First is called each round, so every pass deletes whatever row is first until none is
        // left.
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
    // Restarted in both cases, so the next reconnect try comes a full ten seconds after the drop.
    CheckConnectTimer.start();
}

// Stop, try, restart: a try is made only when the connection is not active, and TComClient ignores
// it while a connect is still under way.
void TDM::CheckConnectTimerTimer() {
    CheckConnectTimer.stop();
    if (!connection_->Active()) connection_->SetActive(true);
    CheckConnectTimer.start();
}

}  // namespace tarnix
