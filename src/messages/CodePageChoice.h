// SPDX-License-Identifier: MIT
// The code page of one text box (the conversation view or the input): the number, the file
// under Data/ that keeps it between runs, and the "Encoding" menu that picks it. Text goes
// through the code page's codec on its way to and from the wire bytes. UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <string>
#include <string_view>

class QActionGroup;
class QMenu;
class QWidget;

namespace tarnix {

class CodePageChoice : public QObject {
    Q_OBJECT

public:
    // file: where the choice is kept (Data/ChatCharset.dat, Data/SendCharset.dat).
    // menuParent: the context menu the "Encoding" submenu joins.
    CodePageChoice(QString file, QWidget* menuParent);

    int Number() const { return number_; }
    // Reads the file: its first line as a number, 1 ("Default") when missing or not one.
    void Load();
    // The user's choice: kept in the file, marked in the menu, then Changed.
    void Choose(int number);
    QMenu* Menu() const { return menu_; }

    std::string Encode(const QString& text) const;
    QString Decode(std::string_view bytes) const;

signals:
    void Changed(int number);

private:
    void Mark();

    QString file_;
    int number_ = 1;
    QMenu* menu_ = nullptr;
    QActionGroup* group_ = nullptr;
};

}  // namespace tarnix
