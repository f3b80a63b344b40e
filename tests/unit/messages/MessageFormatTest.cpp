// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "messages/MessageFormat.h"

namespace tarnix {
namespace {

// Checks how chat text turns into HTML. FormatOutgoing wraps text in bold, italic and font tags
// and turns the 0x00BBGGRR colour into #RRGGBB. PrivateMessageHtml removes angle brackets, cuts at
// MaxMessageChars and only then turns URLs into links. ViewLine builds a coloured, timed header
// before the message. Further cases pin image request planning, the thousand-line view list and
// its removal of file offers, the code page file, and file-offer links whose peer-supplied names
// are HTML-escaped.
constexpr std::uint32_t Red = 0x0000FF;  // Windows colours are 0x00BBGGRR

TEST(FormatOutgoingTest, WrapsTextInTheWindowMarkup) {
    const struct {
        std::string text;
        OutgoingStyle style;
        std::string expected;
    } cases[] = {
        {"hello", {true, false, 2, Red}, "<b><font size=\"2\" color=\"#FF0000\">hello</font></b>"},
        {"hi", {false, false, 3, 0}, "<font size=\"3\" color=\"#000000\">hi</font>"},
        {"a\r\nb\rc\n",
         {true, true, 7, 0x00FF8040},
         "<b><i><font size=\"7\" color=\"#4080FF\">a<br>b\rc\n</font></i></b>"},
        {"", {false, true, 1, 0xFFFFFF}, "<i><font size=\"1\" color=\"#FFFFFF\"></font></i>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Only CR LF pairs become <br>; a lone CR or LF passes through, and 0x00FF8040 comes out
        // as #4080FF with the byte order reversed.
        EXPECT_EQ(FormatOutgoing(c.text, c.style), c.expected);
    }
}

TEST(FormatOutgoingTest, SendableText) {
    // Empty text and up to three CR LF pairs alone are refused, while four pairs or a single blank
    // are sendable.
    EXPECT_FALSE(IsSendableText(""));
    EXPECT_FALSE(IsSendableText("\r\n"));
    EXPECT_FALSE(IsSendableText("\r\n\r\n\r\n"));
    EXPECT_TRUE(IsSendableText("\r\n\r\n\r\n\r\n"));
    EXPECT_TRUE(IsSendableText(" "));
}

TEST(PrivateMessageHtmlTest, CleansCutsAndLinks) {
    const OutgoingStyle style{true, false, 2, Red};
    EXPECT_EQ(PrivateMessageHtml("see <b>http://a.b</b> or ftp://c.d\r\n", style),
              "<b><font size=\"2\" color=\"#FF0000\">see b<a href=\"http://a.b/b\">"
              "http://a.b/b</a> or <a href=\"ftp://c.d\">ftp://c.d</a></font></b>");
    // Text made only of brackets cleans to empty and yields no markup at all.
    EXPECT_EQ(PrivateMessageHtml("<<>>", style), "");

    // The cut comes before the links: a link over the 51200th character is cut with it.
    std::string longText(MaxMessageChars - 10, 'a');
    longText.append(" http://example.org/page");
    longText.append(60000 - longText.size(), 'z');
    const std::string html = PrivateMessageHtml(longText, OutgoingStyle{false, false, 3, 0});
    const std::string tail = "a <a href=\"http://ex\">http://ex</a></font>";
    EXPECT_TRUE(html.ends_with(tail)) << html.substr(html.size() - 60);

    // A character reference the cut would split goes whole; one that fits stays.
    const OutgoingStyle plain{false, false, 3, 0};
    const std::string head = "<font size=\"3\" color=\"#000000\">";
    const std::string split = std::string(MaxMessageChars - 3, 'a');
    // With MaxMessageChars - 3 letters the reference would cross the limit, so it is dropped whole
    // instead of leaving a fragment.
    EXPECT_TRUE(PrivateMessageHtml(split + "&#353;", plain) == head + split + "</font>");
    const std::string fits = std::string(MaxMessageChars - 6, 'a') + "&#353;";
    // Here the first reference ends exactly at the limit and stays, while the second starts past
    // it and goes.
    EXPECT_TRUE(PrivateMessageHtml(fits + "&#353;", plain) == head + fits + "</font>");
}

TEST(ViewLineTest, HeaderColourTimeAndSmileys) {
    const SmileySource smileys{"", "w.h", {}};
    // The own name, the third argument, gets the #000080 header; any other name, "Notification"
    // included, gets #800000; hour and minute are padded to two digits.
    EXPECT_EQ(ViewLine("Ann", "hi", "Ann", 9, 5, smileys),
              "<font size=\"3\" color=\"#000080\"><b>Ann (09:05)</b></font>: hi<br> ");
    // ":)" becomes an img whose URL uses the host "w.h" given in the SmileySource.
    EXPECT_EQ(ViewLine("Bob", "yo :)", "Ann", 23, 59, smileys),
              "<font size=\"3\" color=\"#800000\"><b>Bob (23:59)</b></font>: yo "
              "<img src=\"http://w.h/smiles/Smile1.gif\"><br> ");
    EXPECT_EQ(ViewLine("Notification", "x", "Ann", 0, 0, smileys),
              "<font size=\"3\" color=\"#800000\"><b>Notification (00:00)</b></font>: x<br> ");
    // A name is text: its markup shows as written, the message itself stays HTML.
    EXPECT_EQ(ViewLine("<img src=x>&\"", "<i>y</i>", "Ann", 1, 2, smileys),
              "<font size=\"3\" color=\"#800000\"><b>&lt;img src=x&gt;&amp;&quot; (01:02)</b>"
              "</font>: <i>y</i><br> ");
}

TEST(PlanImageRequestTest, CacheQueueOrPlaceholder) {
    using A = ImageRequestPlan::Action;
    // http URLs, in any case, whose last part is an image name are cached or queued under that
    // part; other http pages are ignored. A file URL into the Data/WebPages/Images folder is
    // queued as is, while other file URLs, https and bare names get none.gif. A last part of ".."
    // gives no cache name.
    const std::string none = "http://w.h/images/none.gif";
    const struct {
        std::string src;
        A action;
        std::string url;
        std::string cacheName;
    } cases[] = {
        {"http://x/p/a.gif", A::CacheOrQueue, "http://x/p/a.gif", "a.gif"},
        {"HTTP://x/B.JPG", A::CacheOrQueue, "HTTP://x/B.JPG", "B.JPG"},
        {"http://x/page", A::Ignore, "", ""},
        {"File:///opt/t/Data/WebPages/Images/Smile1.gif", A::Queue,
         "File:///opt/t/Data/WebPages/Images/Smile1.gif", "Smile1.gif"},
        {"file:///etc/passwd", A::Queue, none, "none.gif"},
        {"https://x/a.gif", A::Queue, none, "none.gif"},
        {"pic.gif", A::Queue, none, "none.gif"},
        {"http://x/a.gif/..", A::CacheOrQueue, "http://x/a.gif/..", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src);
        const ImageRequestPlan plan = PlanImageRequest(c.src, "w.h");
        EXPECT_EQ(plan.action, c.action);
        EXPECT_EQ(plan.url, c.url);
        EXPECT_EQ(plan.cacheName, c.cacheName);
    }
}

TEST(ViewLineListTest, KeepsTheNewestThousand) {
    ViewLineList lines;
    // 1001 appends push out the first line, so At(0) is the oldest line kept.
    for (int i = 1; i <= 1001; ++i) lines.Append("line " + std::to_string(i));
    ASSERT_EQ(lines.Size(), 1000u);
    EXPECT_EQ(lines.At(0), "line 2");
    EXPECT_EQ(lines.At(999), "line 1001");
}

TEST(ViewLineListTest, RemovesEveryPendingOfferAndJoinsTheRest) {
    ViewLineList lines;
    lines.Append(FileOfferHtml("bob", "a.txt", "1.00kB"));
    lines.Append("keep me");
    lines.Append(FileOfferHtml("bob", "b.txt", "2B"));
    // Both offers contain SAVEFILE#, so both go; CANCELFILE# then finds nothing left, and Document
    // ends each remaining line with CR LF.
    EXPECT_EQ(lines.RemoveContaining("SAVEFILE#"), 2u);
    EXPECT_EQ(lines.RemoveContaining("CANCELFILE#"), 0u);
    EXPECT_EQ(lines.Document(), "keep me\r\n");

    // The accept link passes its upper-cased target, which matches regardless of case.
    lines.Append(FileOfferHtml("Bob", "Pic.JPG", "5B"));
    EXPECT_EQ(lines.RemoveContaining("SAVEFILE#BOB@PIC.JPG"), 1u);
    EXPECT_EQ(lines.Size(), 1u);
}

TEST(CodePageFileTest, FirstLineNumberOrDefault) {
    const struct {
        std::string content;
        int number;
    } cases[] = {
        {"204\r\n", 204}, {"0", 0},   {" 238 \n1", 238}, {"", 1},        {"abc", 1},
        {"-5", 1},        {"12x", 1}, {"999", 1},        {"\r\n204", 1}, {"255", 255},
    };
    // Only a first line of digits, blanks trimmed, is read: 255 reads but 999 does not. Anything
    // else, an empty first line included, gives 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(ParseCodePageFile(c.content), c.number);
    }
    // Every CodePageItems entry must come back unchanged after CodePageFileText writes it.
    for (const CodePageItem& item : CodePageItems) {
        EXPECT_EQ(ParseCodePageFile(CodePageFileText(item.number)), item.number) << item.caption;
    }
}

TEST(FileOfferTest, OfferTextsAndLinks) {
    EXPECT_EQ(FileAttemptText("a.zip", "1.00kB"), "Attempt to transfer file a.zip (1.00kB)");
    EXPECT_EQ(FileOfferHtml("bob", "a.zip", "2B"),
              "Incoming file transfer. File a.zip (2B).<br> You can "
              "<a href=\"SAVEFILE#bob@a.zip\">Save as...</a> or "
              "<a href=\"CANCELFILE#bob@a.zip\">Cancel</a>");

    const FileLink save = ParseFileLink("savefile#bob@my@file.txt");
    EXPECT_EQ(save.kind, FileLink::Kind::Save);
    EXPECT_TRUE(save.hasSender);
    EXPECT_EQ(save.sender, "bob");
    EXPECT_EQ(save.fileName, "my@file.txt");

    const FileLink cancel = ParseFileLink("CANCELFILE#bob@a.zip");
    EXPECT_EQ(cancel.kind, FileLink::Kind::Cancel);
    EXPECT_TRUE(cancel.hasSender);
    EXPECT_EQ(cancel.sender, "bob");
    EXPECT_EQ(cancel.fileName, "a.zip");
    // With no @ the whole rest is the sender.
    EXPECT_EQ(ParseFileLink("CANCELFILE#bob").sender, "bob");

    // Without # after the prefix there is no sender.
    EXPECT_FALSE(ParseFileLink("SAVEFILE@x").hasSender);
    EXPECT_EQ(ParseFileLink("http://x").kind, FileLink::Kind::None);
}

TEST(FileOfferTest, NamesFromThePeerAreText) {
    EXPECT_EQ(FileAttemptText("<a>.zip", "1B"), "Attempt to transfer file &lt;a&gt;.zip (1B)");
    // Sender, file name and size are HTML-escaped in the text and in both link targets; the
    // parenthesis after the size appears as &#41;.
    EXPECT_EQ(FileOfferHtml("b\"o<b>", "x\"><img src=y>&.txt", "<2B>"),
              "Incoming file transfer. File x&quot;&gt;&lt;img src=y&gt;&amp;.txt (&lt;2B&gt;&#41;."
              "<br> You can "
              "<a href=\"SAVEFILE#b&quot;o&lt;b&gt;@x&quot;&gt;&lt;img src=y&gt;&amp;.txt\">"
              "Save as...</a> or <a href=\"CANCELFILE#b&quot;o&lt;b&gt;@x&quot;&gt;&lt;img "
              "src=y&gt;&amp;.txt\">Cancel</a>");
}

TEST(FileOfferTest, ProposedSaveNameIsTheBaseNameOnly) {
    EXPECT_EQ(ProposedSaveName(ParseFileLink("SAVEFILE#eve@../../.bashrc").fileName), ".bashrc");
    EXPECT_EQ(ProposedSaveName("C:\\Users\\eve\\report.pdf"), "report.pdf");
    EXPECT_EQ(ProposedSaveName(".."), "");
}

}  // namespace
}  // namespace tarnix
