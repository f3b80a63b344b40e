// SPDX-License-Identifier: MIT
// Typed text into command fields: references for what a code page cannot carry in an HTML
// field, and the check and the replacement for plain fields.
#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QTextDocument>

#include "messages/WireText.h"
#include "storage/Settings.h"

namespace tarnix::test {
namespace {

constexpr int Western = 0;  // windows-1252
constexpr int CentralEurope = 238;
constexpr int Cyrillic = 204;
constexpr int Thai = 222;
constexpr int Big5 = 136;

TEST(WireTextTest, HtmlFieldsWriteWhatCannotTravelAsReferences) {
    const struct {
        int codePage;
        const char* text;  // UTF-8
        std::string_view bytes;
    } cases[] = {
        {Western, "caf\xC3\xA9", "caf\xE9"},
        {Western, "\xC5\xA1 \xC5\x93", "&#353; &#339;"},                // š 9A, œ 9C
        {Western, "\xC2\xA9 \xC2\xAE", "&#169; &#174;"},                // © A9, ® AE
        {Western, "\xD0\xB6", "&#1078;"},                               // ж: not in the page
        {Western, "\xF0\x9F\x98\x80!", "&#128512;!"},                   // outside the BMP
        {Western, "\xC5\xA1) ;)", "&#353;&#41; ;)"},                    // no smiley of its own
        {CentralEurope, "\xC5\xA1\xC5\xBE\xC5\x99", "&#353;\x9E\xF8"},  // š 9A, ž, ř
        {CentralEurope, "\xC5\x9B", "&#347;"},                          // ś 9C
        {Cyrillic, "\xD0\xB6\xD1\x89", "\xE6\xF9"},                     // ж, щ
        {Cyrillic, "\xD1\x99\xD1\x9A", "&#1113;&#1114;"},               // љ 9A, њ 9C
        {Cyrillic, "\xC2\xA9", "&#169;"},
        {Thai, "\xE0\xB8\xA9\xE0\xB8\xAE", "\xC9\xCE"},          // ษ, ฮ
        {Thai, "\xE0\xB8\x89\xE0\xB8\x8E", "&#3593;&#3598;"},    // ฉ A9, ฎ AE
        {Big5, "\xE4\xB8\xAD", "\xA4\xA4"},                      // 中
        {Big5, "\xE5\x92\x96\xE4\xBA\x88", "&#21654;&#20104;"},  // 咖 A9 40, 予 A4 A9
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString() + " in " + std::to_string(c.codePage));
        const std::string bytes = EncodeHtmlField(text, c.codePage);
        EXPECT_EQ(bytes, c.bytes);
        // A peer that reads the field in the same code page shows the text as typed.
        QStringDecoder decoder(CodecNameOfCharset(c.codePage, "C"));
        QTextDocument shown;
        shown.setHtml(decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size()))));
        EXPECT_EQ(shown.toPlainText(), text);
    }
}

TEST(WireTextTest, PlainFieldsNameWhatCannotTravelAndFileNamesReplaceIt) {
    const struct {
        int codePage;
        const char* text;
        const char* unsendable;
        const char* fileName;
    } cases[] = {
        {Western, "Anna", "", "Anna"},
        {Western, "\xC5\xA0\xC3\xA1rka \xC5\xA1", "\xC5\xA1", "\xC5\xA0\xC3\xA1rka _"},
        {Western, "\xC2\xA9x\xC2\xAE\xC2\xA9", "\xC2\xA9\xC2\xAE", "_x__"},
        {Western, "\xD0\xB6\xD0\xB6.txt", "\xD0\xB6", "__.txt"},
        {Western, "\xF0\x9F\x98\x80.png", "\xF0\x9F\x98\x80", "_.png"},
        {Cyrillic, "\xD0\xB6\xD1\x83\xD0\xBA", "", "\xD0\xB6\xD1\x83\xD0\xBA"},
        {Cyrillic, "\xD1\x99.doc", "\xD1\x99", "_.doc"},
        {Big5, "\xE5\x92\x96\xE5\x95\xA1", "\xE5\x92\x96", "_\xE5\x95\xA1"},  // 咖啡
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString() + " in " + std::to_string(c.codePage));
        EXPECT_EQ(UnsendableCharacters(text, c.codePage), QString::fromUtf8(c.unsendable));
        EXPECT_EQ(SendableFileName(text, c.codePage), QString::fromUtf8(c.fileName));
    }
}

}  // namespace
}  // namespace tarnix::test
