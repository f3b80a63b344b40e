// SPDX-License-Identifier: MIT
// TMainForm, the contact list window: the user's home after logon. It shows TDM's
// ContactTreeModel, offers the per-user menus and sends the contact-list commands.
// One instance; the global MainForm is set on creation and cleared when it closes.
// UI thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <string>

#include "theme/ThemedWindow.h"

class QMenu;
class QAction;
class QTreeView;
class QTimer;

namespace tarnix {

class ContactDelegate;
class InfoTicker;
class ContactTreeModel;
class TDM;

// Entry points for windows that other folders build (message window, favorites, setup,
// rooms, history, admin, skin editor, user info). Each is optional: an item whose entry
// is not set does nothing. The session fills them from its feature list.
struct MainFormHooks {
    // nickname, user ID, whether the peer is online
    std::function<void(const QString&, const QString&, bool)> openMessageWindow;
    std::function<void(const QString&)> invite;  // nickname
    std::function<void()> showFavorites;
    std::function<void()> showFavoritesAddPage;  // the Ctrl+F12 hot key
    std::function<void()> showSkinEditor;
    std::function<void()> showHistory;  // Services / "History": shows and refreshes
    // A user's "History": shows the history window and asks for the history with that user.
    std::function<void(const QString&, const QString&)> showUserHistory;  // nickname, user ID
    std::function<void()> showGroups;
    std::function<void()> showCreateRoom;
    std::function<void()> showJoinRoom;
    std::function<void()> showSetup;
    std::function<void()> showAdmin;
};

class TMainForm : public ThemedWindow {
    Q_OBJECT

public:
    // hooks must outlive the window (the session owns them).
    TMainForm(TDM& dm, const MainFormHooks& hooks, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Re-reads colours, fonts and looks from the skin library.
    void ApplyTheme() override;

    // "Admins Pack" is offered to administrators only (OwnType "3").
    void SetAdminsPackVisible(bool visible);

    // Ticker (InfoPanel): shows text and scrolls it; at the end of each pass it advances to
    // the next InfoTable row (TDM::InfoPosition) and stops after the last.
    bool TickerRunning() const;
    void StartTicker(const QString& text);
    void StopTicker();

    // The row operations of the design, forwarded to the model TDM owns.
    void AddUserRow(const QString& group, const QString& nickname, const QString& inContactList,
                    const QString& colorText);
    void RemoveUserRow(const QString& group, const QString& nickname);
    void SetContactMark(const QString& nickname, const QString& value);
    void SetUserColor(const QString& nickname, quint32 color);

    // Menu actions (public so tests and the tray reach them).
    void SendAddUser(const QString& nickname);
    void SendDeleteUser(const QString& nickname);
    void SendUserInfo(const QString& nickname);
    void SendMyInfo();
    void SendHistory(const QString& nickname, const QString& userId);
    void AskExit();
    void OnlineAction(const QString& nickname);
    void ShowAbout();

    // The selections made by a mouse release on a user row.
    QString SelectedOnlineName() const { return onlineName_; }
    QString SelectedOnlineId() const { return onlineId_; }
    QString SelectedOfflineName() const { return offlineName_; }
    QString SelectedOfflineId() const { return offlineId_; }

    // Ctrl+F12 (the favorites' capture) could be registered.
    bool FavoritesHotkeyRegistered() const { return favoritesHotkey_; }

    QTreeView* Tree() const { return vts_; }
    QMenu* OnPopup() const { return onPopup_; }
    QMenu* OffPopup() const { return offPopup_; }
    InfoTicker* Ticker() const { return infoPanel_; }

    // position.dat handling; the folder is TDM's program directory.
    void RestorePosition();
    void SavePosition() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void MinimizeRequested() override;
    void CloseRequested() override;

private:
    void BuildMenus();
    void BuildPopups();
    void CreateGroupRows();
    void TreeMouseRelease(const QPoint& pos, Qt::MouseButton button);
    void TreeDoubleClick();
    void OnTickerPassFinished();
    void RememberViewState();
    void RestoreGroupExpansion();
    std::string Bytes(const QString& text) const;

    TDM& dm_;
    const MainFormHooks& hooks_;
    QTreeView* vts_ = nullptr;
    ContactDelegate* delegate_ = nullptr;
    InfoTicker* infoPanel_ = nullptr;
    QMenu* onPopup_ = nullptr;
    QMenu* offPopup_ = nullptr;
    QAction* onTitle_ = nullptr;
    QAction* offTitle_ = nullptr;
    QAction* onDelete_ = nullptr;
    QAction* onAdd_ = nullptr;
    QAction* onInvite_ = nullptr;
    QAction* adminsPack_ = nullptr;
    bool firstShown_ = false;
    bool favoritesHotkey_ = false;
    bool onlineCollapsed_ = false;
    bool offlineCollapsed_ = false;
    QString onlineName_, onlineId_, offlineName_, offlineId_;
    QString currentKind_, currentName_;
    int scrollValue_ = 0;
};

extern TMainForm* MainForm;

}  // namespace tarnix
