// SPDX-License-Identifier: MIT
// Typed text on its way into command fields, in the code page the user chose. Four byte
// values can never travel inside a field: 0x9A and 0x9C start a command and separate its
// fields at the receiver, and 0xA9 and 0xAE are removed from typed text. Letters whose
// bytes in the code page contain one of them (š and œ in windows-1252, љ in windows-1251,
// © and ® in most code pages, Thai ษ and ฮ, many Big5 characters), and letters the code
// page cannot hold at all, are written another way or refused, never sent mangled.
#pragma once

#include <QString>
#include <QStringView>
#include <string>

namespace tarnix {

// True for the bytes a field cannot carry: 0x9A, 0x9C, 0xA9 and 0xAE.
bool IsProtocolByte(char byte);

// Text for an HTML field (a private message, a room line): every character the code page
// holds in bytes free of protocol bytes goes as those bytes, every other one as a numeric
// character reference ("&#353;"), which a receiving view shows as the character. A ")"
// right after a reference is a reference too, so that no ";)" smiley code forms.
std::string EncodeHtmlField(QStringView text, int codePage);

// The characters of text a plain field (nickname, password, file name) cannot carry in the
// code page: those it cannot hold and those whose bytes contain a protocol byte, each once,
// in order of appearance. Empty when the text can go as it is.
QString UnsendableCharacters(QStringView text, int codePage);

// What the logon and registration windows say when a nickname or password cannot travel
// in the code page (see UnsendableCharacters); empty when both can. The nickname's
// characters are named, the password's are not, so that no part of it is shown.
QString UnsendableLogonText(QStringView nickname, QStringView password, int codePage);

// A file name an offer (PrivFile) and the File frame can carry: every character that
// UnsendableCharacters names is replaced by "_".
QString SendableFileName(QStringView name, int codePage);

}  // namespace tarnix
