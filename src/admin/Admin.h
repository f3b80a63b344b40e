// SPDX-License-Identifier: MIT
// TAdminForm, "Admins Pack": the administrators' console. "Users" edits one user at a time
// (record, restrictions, type, colour, permissions, password, disconnecting, moving,
// deleting), deletes rooms and groups, sets a room's voice codec and sends system messages;
// "Black List" and "Information" edit the server's ban list and info lines. Everything is a
// command to the server; the window shows what the replies bring (dispatch/Admin.cpp through
// AdminWindows). One instance; the global AdminForm is set on creation and cleared when it
// closes. UI thread only.
#pragma once

#include <QList>
#include <string>

#include "protocol/commands/AdminCommands.h"
#include "storage/MemTable.h"
#include "theme/Theme.h"
#include "theme/ThemedWindow.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTableView;

namespace tarnix {

class TDM;
class TableGridModel;
struct DateItems;

class TAdminForm : public ThemedWindow {
    Q_OBJECT

public:
    enum Page { UsersPage = 0, BlackListPage = 1, InformationPage = 2 };

    explicit TAdminForm(TDM& dm, QWidget* parent = nullptr);
    ~TAdminForm() override;

    // Tables of the black-list and information grids, looked up by Name and Info.
    MemTable BTable;
    MemTable InfoTable;

    // ---- dispatcher operations (AdminUi)
    void ShowUserRecord(const cmd::RGetAInfo& record);
    void ShowOnLineCount(const std::string& count);
    void AddGroupItem(const std::string& group);
    void AddRoomItem(const std::string& room);
    bool AddBlackRow(const std::string& nickname, const std::string& ip, const std::string& date,
                     const std::string& mac);
    bool SetBlackDate(const std::string& nickname, const std::string& date);
    bool DeleteBlackRow(const std::string& nickname);
    bool AddInfoLine(const std::string& text);
    bool DeleteInfoLine(const std::string& text);

    // The room menu's "Ban": the black list, the nickname in both name fields, its record
    // asked for.
    void BanUser(const std::string& nickname);

    // ---- buttons ("Users")
    void GetInfoClick();  // also Enter anywhere in the window
    void DelUserClick();
    void KickClick();
    void CloseSocketClick();
    void RDotClick();
    void UserTypeClick();
    void RestClick();
    void SetColorClick();
    void UpdateColorClick();
    void SetPassClick();
    void MoveClick();
    void SysMsgClick();
    void DeleteRoomClick();
    void CodecClick();
    // ---- buttons ("Black List", "Information")
    void BlackRefreshClick();
    void BlackAddClick();
    void BlackEditClick();
    void BlackSaveClick();
    void BlackRemoveClick();
    void InfoRefreshClick();
    void InfoAddClick();
    void InfoDeleteClick();

    void ApplyTheme() override;

    QTabWidget* Pages = nullptr;
    // "Users"
    QLineEdit* UserNameEdit = nullptr;
    QLineEdit* CloseTextEdit = nullptr;
    QCheckBox* NoTextBox = nullptr;
    QCheckBox* NoVideoBox = nullptr;
    QCheckBox* NoVoiceBox = nullptr;
    QCheckBox* NotAllBox = nullptr;
    QComboBox* TypeBox = nullptr;
    QComboBox* DayBox = nullptr;
    QComboBox* MonthBox = nullptr;
    QComboBox* YearBox = nullptr;
    QCheckBox* PainterBox = nullptr;
    QCheckBox* EchoBox = nullptr;
    QFrame* ColorPanel = nullptr;
    QLineEdit* NewPassEdit = nullptr;
    QComboBox* TeleGroupBox = nullptr;
    QComboBox* TeleRoomBox = nullptr;
    QLineEdit* SysMsgEdit = nullptr;
    QComboBox* DelGroupBox = nullptr;
    QComboBox* DelRoomBox = nullptr;
    QComboBox* CodecGroupBox = nullptr;
    QComboBox* CodecRoomBox = nullptr;
    QListWidget* CodecList = nullptr;
    QLabel* CodecTitle = nullptr;
    QLineEdit* CodecValue = nullptr;
    QLabel* OnLineValue = nullptr;
    QLabel* StatusValue = nullptr;
    QLabel* IpValue = nullptr;
    QLabel* GroupValue = nullptr;
    QLabel* RoomValue = nullptr;
    QLabel* MacValue = nullptr;
    QLabel* EmailValue = nullptr;
    // "Black List"
    QTableView* BlackGrid = nullptr;
    QLineEdit* BNameEdit = nullptr;
    QLineEdit* BIpEdit = nullptr;
    QLineEdit* BMacEdit = nullptr;
    QComboBox* BDayBox = nullptr;
    QComboBox* BMonthBox = nullptr;
    QComboBox* BYearBox = nullptr;
    // "Information"
    QTableView* InfoGrid = nullptr;
    QLineEdit* InfoEdit = nullptr;

    WinColor PanelColor() const { return panelColor_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildUsersPage();
    QWidget* BuildBlackListPage();
    QWidget* BuildInformationPage();
    void PageChanged(int index);
    // A group chosen in one of the three group lists: only its own room list starts over.
    void GroupChosen(QComboBox* groups, QComboBox* rooms);
    void SetPanelColor(WinColor color);
    // Sends while the connection is up.
    void Send(const std::string& text);
    // The check before a command: false (and the box) when text is empty.
    bool Required(const QString& text, const QString& message);
    // An OK/No confirmation; offline nothing is asked.
    bool Confirmed(const QString& question);
    std::string Bytes(const QLineEdit* edit) const;
    std::string Bytes(const QComboBox* list) const;
    QString UserName() const;
    void SelectDate(const DateItems& items, QComboBox* day, QComboBox* month, QComboBox* year);
    DateItems ChosenDate(const QComboBox* day, const QComboBox* month, const QComboBox* year) const;

    TDM& dm_;
    TableGridModel* blackModel_ = nullptr;
    TableGridModel* infoModel_ = nullptr;
    WinColor panelColor_ = 0;
    QList<quint32> customColors_;
    QList<QComboBox*> groupLists_;
    QList<QComboBox*> roomLists_;
    int firstYearIndex_ = 0;
};

extern TAdminForm* AdminForm;

}  // namespace tarnix
