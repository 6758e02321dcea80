#include "configuration_suite/shell/HTMLBaseClass.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "configuration_suite/shell/SuiteHelpers.h"
#include "configuration_suite/shell/components/CppWebBrowser.h"
#include "mbus/ConversionTools.h"
#include "tests/suite/common/BrowserDriver.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

// Runs one writer on a page with no application variables at the given indent and returns the
// bytes it appended to Stream.
QByteArray Written(const std::function<void(THTMLBaseClass&)>& write, int indent = 0) {
    TOVISHTMLBaseClass page(nullptr);
    page.Indent = indent;
    write(page);
    return page.Stream.data();
}

TEST(HTMLBaseClass, WritersGiveTheirExactBytes) {
    const struct {
        const char* name;
        std::function<void(THTMLBaseClass&)> write;
        int indent;
        QByteArray bytes;
    } cases[] = {
        {"WriteBR", [](THTMLBaseClass& p) { p.WriteBR(); }, 0, "<BR>\r\n"},
        {"WriteLink", [](THTMLBaseClass& p) { p.WriteLink("ShowAllProducts", "Show all products"); }, 0,
         "<A HREF=\"ShowAllProducts\">Show all products</A>"},
        {"WriteTH", [](THTMLBaseClass& p) { p.WriteTH("Serial", ""); }, 0, "<TH>Serial</TH>\r\n"},
        {"WriteTH class", [](THTMLBaseClass& p) { p.WriteTH("Serial", "tableresultat"); }, 0,
         "<TH class=tableresultat>Serial</TH>\r\n"},
        {"WriteTD", [](THTMLBaseClass& p) { p.WriteTD("12", ""); }, 0, "<TD>12</TD>\r\n"},
        {"WriteTD class", [](THTMLBaseClass& p) { p.WriteTD("12", "valuechanged"); }, 0,
         "<TD class=valuechanged>12</TD>\r\n"},
        {"empty line", [](THTMLBaseClass& p) { p.WriteLine(""); }, 0, ""},
        {"indented lines", [](THTMLBaseClass& p) { p.WriteLine("<TR>"); p.WriteTD("1", ""); }, 2,
         "  <TR>  <TD>1</TD>\r\n"},
        {"text as it is", [](THTMLBaseClass& p) { p.WriteLine("a<b>\r\n\xC2\xB0" "C"); }, 0,
         "a<b>\r\n\xC2\xB0" "C"},
    };
    for (const auto& c : cases) EXPECT_EQ(Written(c.write, c.indent), c.bytes) << c.name;
}

TEST(HTMLBaseClass, MakeLinkPutsTheClassFirstAndEscapesNothing) {
    // MakeLink only returns text: it puts CLASS before HREF, escapes neither & nor tags, and
    // leaves Stream empty.
    TOVISHTMLBaseClass page(nullptr);
    EXPECT_EQ(page.MakeLink("ShowAllProducts?Sort=1", "All", ""), "<A HREF=\"ShowAllProducts?Sort=1\">All</A>");
    EXPECT_EQ(page.MakeLink("ShowAllProducts?Sort=2", "Date", "THtableresultat"),
              "<A CLASS=\"THtableresultat\" HREF=\"ShowAllProducts?Sort=2\">Date</A>");
    EXPECT_EQ(page.MakeLink("a&b", "<i>", ""), "<A HREF=\"a&b\"><i></A>");
    EXPECT_TRUE(page.Stream.data().isEmpty());
}

TEST(HTMLBaseClass, DefaultStyleSheetEndsEveryLineInCrLf) {
    // An indent of 1 shows as the single space before the style tag.
    const QByteArray css = Written([](THTMLBaseClass& p) { p.WriteDefaultCSS(); }, 1);
    ASSERT_TRUE(css.startsWith(" <style type=\"text/css\">\r\nBODY { font-family: Arial, Helvetica; font-size: 8pt;"));
    EXPECT_TRUE(css.endsWith("</style>\r\n"));
    // Equal counts mean every LF follows a CR.
    EXPECT_EQ(css.count("\r\n"), css.count("\n"));
    // The rules in their order.
    const char* selectors[] = {"\nBODY ", "\nH1 ", "\nH2 ", "\nH3 ", "\nA.lienfondorange,", "\nA.lienfondorange:hover",
                               "\nA.lienfondblanc,", "\nA.lienfondblanc:hover", "\nTD ", "\nTR.fondbleu, TD.fondbleu",
                               "\nTR.fondorange, TD.fondorange", "\nTR.tdHeader", "\nTR.tdRow", "\nTR.tdorangeheader",
                               "\nTABLE.subcframe", "\nTR.lignepaire", "\nTR.ligneimpaire", "\nTH.tableresultat",
                               "\nA.THtableresultat", "\nTD.tableresultat", "\nTD.valuechanged", "\nTD.valueunchanged",
                               "\nTD.variablename", "\nTD.productinformation", "\nFONT.titrepremierepage",
                               "\nFONT.formulaire", "\nFONT.erreur", "\nTABLE.erreur", "\nINPUT.formulaire",
                               "\nTABLE.tabs", "\ntd.selectedtab", "\ntd.unselectedtab", "\n</style>"};
    // Each selector must be found after the one before. std::max keeps a miss (-1) from moving the
    // search back, so one missing rule fails once without breaking the checks that follow.
    qsizetype at = 0;
    for (const char* selector : selectors) {
        const qsizetype found = css.indexOf(selector, at);
        EXPECT_GT(found, at) << selector;
        at = std::max(at, found);
    }
}

TEST(HTMLBaseClass, ImagesComeFromTheResourceFolder) {
    TScriptedSuite suite;
    TOVISHTMLBaseClass page(suite.Variables.get());
    const QString path = suite.Variables->ResourceFolder + "up.bmp";
    EXPECT_EQ(page.GetImagePath("up.bmp"), path);
    EXPECT_EQ(page.GetImageTag("up.bmp"), "<IMG BORDER=0 SRC=\"file://" + path + "\">");
    page.WriteImage("up.bmp");
    EXPECT_EQ(page.Stream.data(), page.GetImageTag("up.bmp").toUtf8());
}

// A program folder whose name holds characters of the page's syntax: the
// images of a page, in a tag and in a script's string, still load.
TEST(HTMLBaseClass, ImagesLoadFromAFolderNamedWithQuotesAndBrackets) {
    // One copy of a 4 by 3 BMP is loaded by the tag from WriteImage, the other by a script setting
    // src from GetImageURL. Both must finish with natural width 4, while an incomplete image reads
    // -1. The page file is removed from the temporary directory afterwards.
    TScriptedSuite suite;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.path() + "/Ovis \"suite\" <2> & 50%#1/";
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder + "up.bmp", "BMP"));
    suite.Variables->ResourceFolder = folder;
    TOVISHTMLBaseClass page(suite.Variables.get());
    page.WriteImage("up.bmp");
    page.WriteLine("<img id=\"second\">");
    page.WriteLine("<SCRIPT>document.getElementById(\"second\").src=\"" + page.GetImageURL("up.bmp") + "\";</SCRIPT>");
    TCppWebBrowser browser;
    QSignalSpy complete(&browser, &TCppWebBrowser::DocumentComplete);
    page.ShowInBrowser(&browser, "images_test.htm");
    ASSERT_TRUE(complete.wait(20000));
    const QString widths = "Array.from(document.images).map(i => i.complete ? i.naturalWidth : -1).join(',')";
    EXPECT_TRUE(QTest::qWaitFor([&] { return Evaluate(browser, widths).toString() == "4,4"; }, 20000))
        << Evaluate(browser, widths).toString().toStdString();
    QFile::remove(QString::fromStdString(GetTempDirectory()) + "images_test.htm");
}

TEST(HTMLBaseClass, SwappedHexText) {
    // Swaps the first two pairs of hex characters. Past four characters the rest is dropped
    // ("ABCDEF" gives "CDAB"), and with three the lone "C" moves first.
    EXPECT_EQ(SwapHexBytes("ABCD"), "CDAB");
    EXPECT_EQ(SwapHexBytes("ABCDEF"), "CDAB");
    EXPECT_EQ(SwapHexBytes("ABC"), "CAB");
    EXPECT_EQ(SwapHexBytes("A"), "A");
    // "3412" is swapped to "1234", which is 4660, and "00FF" becomes 0xFF00, which is 65280.
    // Lowercase is accepted, while empty or non-hex text throws EConvertError.
    EXPECT_EQ(SwappedHexToInt("3412"), 4660);
    EXPECT_EQ(SwappedHexToInt("00FF"), 65280);
    EXPECT_EQ(SwappedHexToInt("ff"), 255);
    EXPECT_THROW(SwappedHexToInt(""), EConvertError);
    EXPECT_THROW(SwappedHexToInt("34G2"), EConvertError);
}

TEST(HTMLBaseClass, EscapeMakesDataPlainText) {
    EXPECT_EQ(HTMLEscape("<B>\"K&R\"</B>"), "&lt;B&gt;&quot;K&amp;R&quot;&lt;/B&gt;");
}

TEST(HTMLBaseClass, ASCIIEscapeWritesNonASCIIAsNumericReferences) {
    // Besides the HTML escapes, each non-ASCII character becomes a decimal reference: é is 233, °
    // is 176 and U+1F600 is 128512.
    EXPECT_EQ(HTMLEscapeASCII(QStringLiteral("<b>&\u00e9")), QStringLiteral("&lt;b&gt;&amp;&#233;"));
    EXPECT_EQ(HTMLEscapeASCII(QStringLiteral("25 \u00b0C \"m3\"")), QStringLiteral("25 &#176;C &quot;m3&quot;"));
    // Beyond the BMP: one reference of the code point, not of its two halves.
    EXPECT_EQ(HTMLEscapeASCII(QString::fromUcs4(U"x\U0001F600y")), QStringLiteral("x&#128512;y"));
    EXPECT_EQ(HTMLEscapeASCII(QString()), QString());
}

TEST(HTMLBaseClass, ShowInBrowserReplacesThePageFileAndNavigatesToIt) {
    const QString path = QString::fromStdString(GetTempDirectory()) + "builder_test.htm";
    QFile::remove(path);
    TCppWebBrowser browser;
    QStringList asked;
    QObject::connect(&browser, &TCppWebBrowser::BeforeNavigate2,
                     [&](const QString& url, bool*) { asked << url; });
    QSignalSpy complete(&browser, &TCppWebBrowser::DocumentComplete);
    // Both pages use the same file name. Each time the file holds only the written body, and the
    // browser is asked to navigate to the same file URL.
    for (const char* body : {"<P>first</P>", "<P>second</P>"}) {
        TOVISHTMLBaseClass page(nullptr);
        page.WriteLine(body);
        page.ShowInBrowser(&browser, "builder_test.htm");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray(body));
        ASSERT_TRUE(complete.wait(20000));
    }
    EXPECT_EQ(asked, QStringList(2, QUrl::fromLocalFile(path).toString()));
    EXPECT_EQ(browser.LocationURL(), QUrl::fromLocalFile(path).toString());

    TOVISHTMLBaseClass page(nullptr);
    // A name in a folder that doesn't exist throws EFCreateError.
    EXPECT_THROW(page.ShowInBrowser(&browser, "no-such-folder/page.htm"), EFCreateError);
}

}  // namespace
