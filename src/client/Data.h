// SPDX-License-Identifier: MIT
// TDM, the core data module: created first, lives for the whole run, owns the server
// connection, the memory tables, the own-user state, the settings and the timers. It knows
// no window: what windows show of it they learn from its signals. UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/ViewBatch.h"
#include "protocol/KeyPool.h"
#include "storage/MemTable.h"
#include "storage/Settings.h"
#include "theme/Theme.h"

namespace tarnix {

class ServerConnection;
class Dialogs;
class SoundPlayer;
class ContactTreeModel;

// What TDM talks to. A null connection gets the real one (TComClient); dialogs and sound
// are required (the windows side hands in Qt's message boxes and its sound player, tests
// their twins). TDM does not take ownership.
struct TDMServices {
    QString programDir;                      // with trailing '/'; empty: ProgramDirectory()
    ServerConnection* connection = nullptr;  // MainClient
    Dialogs* dialogs = nullptr;
    SoundPlayer* sound = nullptr;
};

// Own restrictions as carried by the logon reply: no text, no video, no voice, not all.
struct RestrictionDots {
    bool noText = false;
    bool noVideo = false;
    bool noVoice = false;
    bool notAll = false;
};

// The memory tables of the data module.
struct ClientTables {
    MemTable AUserTable;     // Name, Country, Status, Sex, Age, ID      (online users)
    MemTable PUserTable;     // Name, Country, Sex, Age, ID              (offline contacts)
    MemTable CountryTable;   // N, Name
    MemTable AccountTable;   // Name, Pass, Country, Sex, Age            (saved accounts)
    MemTable MsgFormTable;   // FormName, Name, Flash                    (message windows)
    MemTable ChatFormTable;  // FormName, Name, Flash                    (room windows)
    MemTable InfoTable;      // Info                                     (ticker lines)
    MemTable ActionTable;    // UserName, FileName, Using                (sound actions)
    int InfoPosition = 0;    // the ticker's current InfoTable row, 1-based
};

// The own user, filled by the logon reply (bytes as on the wire).
struct OwnUser {
    std::string OwnName;
    std::string OwnPassword;
    std::string OwnCountry;
    std::string OwnType;
    std::string OwnId;
    std::string OwnAge;  // the logon reply's further value (saved account, Age column)
    RestrictionDots OwnRDot;
    bool PaintAllowed = false;
    bool EchoAllowed = false;
    bool LoggedIn = false;
    bool OwnMicHeld = false;
};

// Where the client connects: chat server, web host and own file port from Data/addr.dat,
// the voice and video relays from the logon reply.
struct ServerEndpoints {
    std::string WebHost;
    std::string ServerHost;
    quint16 ServerPort = 0;
    quint16 FilePort = 0;
    std::string VoiceHost;
    std::string VoicePort;
    std::string VideoHost;
    std::string VideoPort;
};

// Settings read at start-up: the data-folder files, the language table, the theme (the
// one copy the look of every window follows) and the machine's adapter address.
struct ClientSettings {
    static constexpr int LanguageSize = 1024;

    std::string MacText;
    std::string Version = "4.01";
    std::string BrowserKind = "None";
    std::array<std::string, LanguageSize> Language;
    FontFile Font;  // Data/font.dat: LanguageName (Font.languageName), font, text sizes
    // The envelope's protocol constants, Data/envelope.ini (the same [envelope] section as
    // tarnixd's INI file); the defaults when it is missing.
    EnvelopeConstants Envelope = DefaultEnvelopeConstants();
    Theme CurrentTheme;         // Data/def.skn
    std::string PageColorText;  // "#RRGGBB" of the theme's Edits colour
    std::string EchoPresetName = "Reverb.Distance Echo";
    int SavedAccountIndex = 0;
    bool SavePassword = false;
    bool HotkeyRegistered = false;
    bool AddrMissing = false;  // Data/addr.dat was not found at start-up
};

class TDM : public QObject {
    Q_OBJECT

public:
    // The server connection as the tray icon shows it.
    enum class LinkState { Off, Connecting, On };
    Q_ENUM(LinkState)

    // Runs the creation steps: folders, addr.dat, settings, language, theme, tables.
    // Throws std::invalid_argument when dialogs or sound are missing.
    explicit TDM(TDMServices services, QObject* parent = nullptr);
    // Releases sound output and empties Data/Temp/.
    ~TDM() override;

    // The data module's state in four records, read and written directly by the
    // dispatcher and the windows. Rooms, voice and video keep state objects of their own.
    ClientTables Tables;
    OwnUser Own;
    ServerEndpoints Servers;
    ClientSettings Settings;

    // ---- timers
    QTimer CheckConnectTimer;  // 10000 ms, reconnect check
    QTimer CloseTimer;         // 1000 ms, delayed exit

    // ---- paths and text
    const QString& ProgramDir() const { return programDir_; }
    QString DataPath(const QString& relative) const { return programDir_ + relative; }
    // Language text N for display ("" outside the table).
    QString LangText(int n) const;
    // Protocol and file bytes to display text and back, in the configured charset.
    QString ToDisplay(std::string_view bytes) const;
    std::string FromDisplay(const QString& text) const;

    // ---- connection and send path
    ServerConnection& MainClient() { return *connection_; }
    bool Connected() const;
    // Wraps commandText (one or several commands) in a framed envelope and writes it in
    // one write. Nothing is sent (false) while the connection is down. A text too long for
    // one envelope is not sent either (false): the user, who made it, is told so in a box.
    bool SendCommand(std::string_view commandText);
    // Opens the server connection from Data/addr.dat (ServerHost, else WebHost, and
    // ServerPort) and starts the reconnect check, so a server that is down at start is tried
    // again. Nothing happens without a host or with port 0.
    void OpenConnection();

    // The boxes. While one is open, further reads are handled and views paint, so an open
    // contact-tree batch is closed for the box's time.
    Dialogs& Dlg() { return *boxes_; }
    ContactTreeModel& ContactTree() { return *contactTree_; }
    // Further batches the boxes close (the contact tree's is there from the start).
    void AddViewBatch(ViewBatch* batch);
    void RemoveViewBatch(ViewBatch* batch);

    // ---- operations
    // Plays Data/Sound/<fileName> when it exists; otherwise nothing.
    void PlaySound(const QString& fileName);
    // Plays any wave file (sound actions carry a full path).
    void PlaySoundFile(const QString& path);
    // Stops the ticker (ExitBegun) and starts CloseTimer; the program ends when it fires.
    void BeginExit();
    // Writes Data/font.dat from Font and reloads the language table; open windows retake
    // their texts (LanguageChanged).
    void SaveFontSettings();
    // After a theme change: the page colour and the page templates follow the Edits colour,
    // and every open themed window recolours itself (ThemeChanged).
    void ApplyThemeEverywhere();
    // Writes Data/user.dat from AccountTable.
    void SaveAccounts();
    // Replaces one line (index from 0) of Data/opt.dat.
    void SetSettingsLine(int index, const std::string& text);
    void LoadLanguageTable();

    // ---- MainClient events and the reconnect check (also called directly by tests)
    void MainClientLookup();
    void MainClientConnecting();
    void MainClientConnect();
    void MainClientConnectFailed();
    void MainClientDisconnect();
    void CheckConnectTimerTimer();

signals:
    // The logon window's status line should read text.
    void StatusText(const QString& text);
    // Enables or disables the logon window's controls.
    void LogonControlsEnabled(bool enabled);
    // The server cannot be reached yet: the user may type the nickname and password.
    void LogonTypingEnabled();
    // The tray icon follows the connection.
    void LinkStateChanged(tarnix::TDM::LinkState state);
    // BeginExit ran: the contact list stops its ticker.
    void ExitBegun();
    // CloseTimer fired: the main form closes and the program ends.
    void ExitNow();
    // The theme changed: themed windows recolour themselves.
    void ThemeChanged();
    // The language table was reloaded: open windows retake their texts.
    void LanguageChanged();

private:
    void CreateTables();
    void ReadStartupFiles();
    void OnCloseTimer();

    QString programDir_;
    std::unique_ptr<ServerConnection> ownConnection_;
    ServerConnection* connection_ = nullptr;
    Dialogs* dialogs_ = nullptr;
    std::unique_ptr<Dialogs> boxes_;
    // One key, scheduled once and renewed every 1024 commands (as tarnixd renews its own):
    // tarnixd reads a client that keeps its key without scheduling it again.
    KeyPool sendKeys_{1, 1024};
    std::vector<ViewBatch*> viewBatches_;
    SoundPlayer* sound_ = nullptr;
    ContactTreeModel* contactTree_ = nullptr;
};

}  // namespace tarnix
