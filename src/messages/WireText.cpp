// SPDX-License-Identifier: MIT
#include "messages/WireText.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

#include "storage/Settings.h"

namespace tarnix {
namespace {

// The characters of one code page and their bytes, looked up once per character.
class CodePageCharacters {
public:
    explicit CodePageCharacters(int codePage)
        : encoder_(CodecNameOfCharset(codePage), QStringConverter::Flag::Stateless),
          decoder_(CodecNameOfCharset(codePage), QStringConverter::Flag::Stateless) {}

    // The bytes of c in the code page, or nothing when they cannot travel in a field.
    std::optional<QByteArray> Bytes(char32_t c) {
        // Every code page we offer keeps ASCII as it is, and no ASCII byte is a mark.
        if (c < 0x80) return QByteArray(1, static_cast<char>(c));
        const auto known = cache_.constFind(c);
        if (known != cache_.constEnd()) return *known;
        std::optional<QByteArray> bytes = Lookup(c);
        cache_.insert(c, bytes);
        return bytes;
    }

private:
    std::optional<QByteArray> Lookup(char32_t c) {
        if (QChar::isSurrogate(c)) return std::nullopt;  // half a pair: no character at all
        const QString character = QString::fromUcs4(&c, 1);
        QByteArray bytes;
        if (encoder_.isValid() && decoder_.isValid()) {
            encoder_.resetState();
            bytes = encoder_.encode(character);
            if (encoder_.hasError()) return std::nullopt;
            // A best-fit stand-in ("A" for "Ā") comes back as another character.
            decoder_.resetState();
            const QString back = decoder_.decode(bytes);
            if (decoder_.hasError() || back != character) return std::nullopt;
        } else {
            if (c > 0xFF) return std::nullopt;
            bytes = QByteArray(1, static_cast<char>(c));
        }
        if (bytes.isEmpty()) return std::nullopt;
        for (char b : bytes)
            if (IsProtocolByte(b)) return std::nullopt;
        return bytes;
    }

    QStringEncoder encoder_;
    QStringDecoder decoder_;
    QHash<char32_t, std::optional<QByteArray>> cache_;
};

// Calls visit(codePoint, units) for each character of text; a surrogate pair is one
// character, half a pair is passed on as it is.
template <class Visit>
void ForEachCharacter(QStringView text, Visit visit) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            visit(QChar::surrogateToUcs4(unit, text[i + 1].unicode()), text.mid(i, 2));
            ++i;
        } else {
            visit(char32_t{unit}, text.mid(i, 1));
        }
    }
}

}  // namespace

bool IsProtocolByte(char byte) {
    return byte == '\x9A' || byte == '\x9C' || byte == '\xA9' || byte == '\xAE';
}

std::string EncodeHtmlField(QStringView text, int codePage) {
    CodePageCharacters characters(codePage);
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    bool afterReference = false;
    ForEachCharacter(text, [&](char32_t c, QStringView) {
        const std::optional<QByteArray> bytes = characters.Bytes(c);
        if (bytes && !(c == U')' && afterReference)) {
            out.append(bytes->constData(), static_cast<std::size_t>(bytes->size()));
            afterReference = false;
            return;
        }
        // Half a surrogate pair names no character; the replacement character stands in.
        const char32_t shown = QChar::isSurrogate(c) ? char32_t{0xFFFD} : c;
        out.append("&#").append(std::to_string(static_cast<std::uint32_t>(shown))).append(";");
        afterReference = true;
    });
    return out;
}

QString UnsendableCharacters(QStringView text, int codePage) {
    CodePageCharacters characters(codePage);
    QString out;
    QSet<char32_t> named;
    ForEachCharacter(text, [&](char32_t c, QStringView units) {
        if (characters.Bytes(c) || named.contains(c)) return;
        named.insert(c);
        out.append(units);
    });
    return out;
}

QString UnsendableLogonText(QStringView nickname, QStringView password, int codePage) {
    const QString inName = UnsendableCharacters(nickname, codePage);
    if (!inName.isEmpty())
        return QStringLiteral("The nickname cannot contain these characters: ") + inName +
               QStringLiteral("\nPlease choose a nickname without them.");
    if (!UnsendableCharacters(password, codePage).isEmpty())
        return QStringLiteral(
            "The password contains characters that cannot be sent with the chosen code page.\n"
            "Please use other characters.");
    return {};
}

QString SendableFileName(QStringView name, int codePage) {
    CodePageCharacters characters(codePage);
    QString out;
    out.reserve(name.size());
    ForEachCharacter(name, [&](char32_t c, QStringView units) {
        if (characters.Bytes(c)) {
            out.append(units);
        } else {
            out.append(QLatin1Char('_'));
        }
    });
    return out;
}

}  // namespace tarnix
