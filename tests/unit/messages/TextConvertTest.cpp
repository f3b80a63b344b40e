// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "messages/TextConvert.h"

namespace tarnix {
namespace {

struct Case {
    std::string input;
    std::string expected;
};

std::string Repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out.append(piece);
    return out;
}

std::size_t Count(std::string_view text, std::string_view piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos;
         at = text.find(piece, at + 1)) {
        ++n;
    }
    return n;
}

// Each row runs through StripAngles. Every "<" and every ">" counts against its own cap of 100
// removals: 150 "<" leave 50, and 101 "<>" pairs leave one pair. At the end of the text, one
// "\r\n" is removed, or one "\r\n" followed by a blank. When the text ends in a break plus a
// blank, a plain break before it is removed as well. A break inside the text stays.
TEST(StripAnglesTest, RemovesAtMostHundredOfEachAndOneTrailingBreak) {
    const Case cases[] = {
        {"a<b>c", "abc"},
        {"<<>>", ""},
        {"", ""},
        {Repeat("<", 150), Repeat("<", 50)},
        {Repeat("<>", 101), "<>"},  // the caps count each bracket kind separately
        {"x\r\n", "x"},
        {"x\r\n\r\n", "x\r\n"},
        {"x\r\n ", "x"},
        {"x\r\n\r\n ", "x"},       // the blank-ended break goes, then one plain break
        {"x\r\n \r\n", "x\r\n "},  // only one plain break is taken from the end
        {"\r\n", ""},
        {"a\r\nb", "a\r\nb"},
    };
    // The input is traced, so a failing row names the text that produced it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(StripAngles(c.input), c.expected);
    }
}

TEST(LinkTest, LinksRunToTheNextBlankAndKeepTheTypedCase) {
    const Case cases[] = {
        {"see http://a.b/c and http://d.e",
         "see <a href=\"http://a.b/c\">http://a.b/c</a> and <a href=\"http://d.e\">http://d.e</a>"},
        {"HTTP://X.Y", "<a href=\"HTTP://X.Y\">HTTP://X.Y</a>"},
        {"go http://a\r\nnext line", "go <a href=\"http://a\r\nnext\">http://a\r\nnext</a> line"},
        {"http://", "<a href=\"http://\">http://</a>"},
        {"plain text", "plain text"},
        {"https://s.t", "https://s.t"},  // only the "http://" keyword is looked for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(LinkHttp(c.input), c.expected);
    }
    EXPECT_EQ(LinkFtp("get Ftp://f.g/x now"), "get <a href=\"Ftp://f.g/x\">Ftp://f.g/x</a> now");
    EXPECT_EQ(LinkMailto("MailTo:a@b"), "<a href=\"MailTo:a@b\">MailTo:a@b</a>");
    EXPECT_EQ(LinkMailto("http://x"), "http://x");
}

TEST(LinkTest, StopsAfterHundredLinks) {
    // The text has 101 link words. Only the first 100 get anchors, so the text ends with the last
    // word still plain after the 100th "</a>".
    const std::string text = Repeat("http://x ", 101);
    const std::string out = LinkHttp(text);
    EXPECT_EQ(Count(out, "<a href="), 100u);
    // On failure, only the last 30 characters are printed, which is where the unconverted word
    // should be.
    EXPECT_TRUE(out.ends_with("</a> http://x ")) << out.substr(out.size() - 30);
}

TEST(LinkImagesTest, TurnsImageWordsIntoTags) {
    // A tag ends right after the ".gif" or ".jpg" extension, which may be in any case. Text after
    // the extension stays outside the tag ("x.gifyz"). The next word can start straight after a
    // tag ("a.gifb.jpg"). A ".jpg" already inside a tag is not converted again.
    const Case cases[] = {
        {"look http://x/a.gif now", "look <img src=\"http://x/a.gif\"> now"},
        {"a.JPG and b.Gif", "<img src=\"a.JPG\"> and <img src=\"b.Gif\">"},
        {"x.gifyz", "<img src=\"x.gif\">yz"},
        {"a.gifb.jpg", "<img src=\"a.gif\"><img src=\"b.jpg\">"},
        {"x.jpg.gif", "<img src=\"x.jpg.gif\">"},  // the jpg lies inside a converted word
        {"a.gif.gif", "<img src=\"a.gif\"><img src=\".gif\">"},
        {"no pictures here", "no pictures here"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(LinkImages(c.input), c.expected);
    }
}

TEST(LinkImagesTest, GifWordsComeFirstWithinTheHundredCap) {
    // This is 100 jpg words and one gif word. Gif words are converted first, so "last.gif" takes
    // one of the 100 slots. That leaves 99 jpg tags, and the 100th "p.jpg" stays plain right after
    // the 99th tag.
    const std::string text = Repeat("p.jpg ", 100) + "last.gif";
    const std::string out = LinkImages(text);
    EXPECT_TRUE(out.ends_with("<img src=\"last.gif\">"));
    EXPECT_EQ(Count(out, "<img src="), 100u);
    EXPECT_TRUE(out.find("<img src=\"p.jpg\"> p.jpg ") != std::string::npos);
}

// Expected tag for picture n served from the web host "web.host" under /smiles/.
std::string Web(int n) {
    return "<img src=\"http://web.host/smiles/Smile" + std::to_string(n) + ".gif\">";
}

TEST(SmileysToImagesTest, ReplacesCodesInTableOrder) {
    // The cases pin down which code wins where codes overlap. ":))" becomes picture 16 rather than
    // picture 1 plus ")". "|05" is a code but "|5" is not. "|016" matches "|01" and leaves "6".
    // Several spellings (":p", ":P", ":-P") give the same picture.
    const SmileySource source{"/opt/tarnix/", "web.host", {}};
    const Case cases[] = {
        {":))", Web(16)},
        {"::))", ":" + Web(16)},
        {"|05 and |5", Web(5) + " and |5"},
        {"|016", Web(1) + "6"},
        {"|16|17", Web(16) + "|17"},
        {"a:)b;)c:-)", "a" + Web(1) + "b" + Web(3) + "c" + Web(1)},
        {":((:(", Web(14) + Web(2)},
        {":* :-\\ :-/", Web(15) + " " + Web(13) + " " + Web(13)},
        {":p :P :-P", Web(4) + " " + Web(4) + " " + Web(4)},
        {"no codes", "no codes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(SmileysToImages(c.input, source), c.expected);
    }
}

TEST(SmileysToImagesTest, InsertedTagsAreNotSearchedAgain) {
    // The host "h:p" contains ":p", which other rows turn into picture 4. The single expected tag
    // shows that inserted tags are not scanned for codes again.
    const SmileySource source{"/opt/tarnix/", "h:p", {}};
    EXPECT_EQ(SmileysToImages(":)", source), "<img src=\"http://h:p/smiles/Smile1.gif\">");
}

TEST(SmileysToImagesTest, LocalPicturesAreFileReferences) {
    SmileySource source{"/opt/tarnix/", "web.host", {}};
    source.local[0] = true;
    EXPECT_EQ(SmileysToImages(":) :(", source),
              "<img src=\"file:///opt/tarnix/WebPages/Images/Smile1.gif\"> " + Web(2));
}

TEST(SmileysToImagesTest, LongTextOfCodes) {
    // 25600 codes with an empty folder must each turn into one tag, with nothing lost or merged.
    const SmileySource source{"", "w", {}};
    const std::string out = SmileysToImages(Repeat(":)", 25600), source);
    EXPECT_EQ(out, Repeat("<img src=\"http://w/smiles/Smile1.gif\">", 25600));
}

TEST(EscapeHtmlTest, MarkupShowsAsWrittenAndMakesNoSmiley) {
    // Each row pairs a text with its escaped form. <, >, " and & become entities. A ")" becomes
    // "&#41;" only where it would otherwise follow the ";" of an inserted entity, as in "&))"
    // against "&x)". A ";)" typed in the text stays as it is.
    const struct {
        std::string_view text, expected;
    } cases[] = {
        {"plain ;) text", "plain ;) text"},
        {"<img src=\"x\">&amp;", "&lt;img src=&quot;x&quot;&gt;&amp;amp;"},
        {"(<b>)", "(&lt;b&gt;&#41;"},
        {"&))", "&amp;&#41;&#41;"},
        {"&x)", "&amp;x)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string escaped = EscapeHtml(c.text);
        EXPECT_EQ(escaped, c.expected);
        // Only a smiley the text itself had survives the escaping.
        EXPECT_EQ(escaped.find(";)") != std::string::npos, c.text.find(";)") != std::string::npos);
    }
}

TEST(FileNameTest, ImageFileNameKeepsTheLastSegment) {
    // ImageFileName keeps what follows the last "/" or "\". A trailing separator gives an empty
    // name, and ".." is kept as it is.
    const Case cases[] = {
        {"http://h/a/b.gif", "b.gif"}, {"b.gif", "b.gif"},    {"C:\\pics\\x.jpg", "x.jpg"},
        {"http://h/a/", ""},           {"http://h/..", ".."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(ImageFileName(c.input), c.expected);
    }
}

TEST(FileNameTest, SafeFileNameCannotLeaveTheFolder) {
    // SafeFileName also keeps only the last segment, but it removes ".." runs, lone dots and
    // control bytes (0x01, newline, 0x7F). For example, "a..b.gif" gives "ab.gif" and "...."
    // followed by "x" gives "x". The result is empty when nothing usable is left.
    const Case cases[] = {
        {"http://h/a/Smile1.gif", "Smile1.gif"},
        {"http://h/..", ""},
        {"..\\..\\etc\\passwd", "passwd"},
        {"http://h/a..b.gif", "ab.gif"},
        {"...", ""},
        {"....x", "x"},
        {".", ""},
        {std::string("a\x01"
                     "b\n\x7f.gif"),
         "ab.gif"},
        {"http://h/a/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(SafeFileName(c.input), c.expected);
    }
}

TEST(IsOpenableLinkTest, OnlyWebFtpAndMail) {
    const struct {
        std::string url;
        bool openable;
    } cases[] = {
        {"http://a.b", true},
        {"HTTPS://a.b/x", true},
        {"ftp://f", true},
        {"mailto:a@b", true},
        {" http://a.b", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"SAVEFILE#a@b", false},
        {"smb://h/s", false},
        {"", false},
        {"http", false},
        {"xhttp://a", false},
        {"/usr/bin/x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IsOpenableLink(c.url), c.openable);
    }
}

TEST(SizeTextTest, UnitsAndTwoDecimals) {
    const struct {
        std::uint64_t bytes;
        std::string text;
    } cases[] = {
        {0, "0B"},
        {1024, "1024B"},
        {1025, "1.00kB"},
        {1536, "1.50kB"},
        {1048575, "1024.00kB"},
        {1048576, "1024.00kB"},
        {1048577, "1.00MB"},
        {1073741824, "1024.00MB"},
        {1073741825, "1.00GB"},
        {5ull * 1073741824 + 536870912, "5.50GB"},  // past 32 bits, still the true size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(SizeText(c.bytes), c.text);
    }
    // The second argument sets the decimal separator.
    EXPECT_EQ(SizeText(1025, ','), "1,00kB");
}

}  // namespace
}  // namespace tarnix
