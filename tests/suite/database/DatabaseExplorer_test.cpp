/*
 * Drives the database explorer through Navigate and LoadShowConfig against a filled test database,
 * then checks the HTML page files they write into the page folder. Each check first deletes every
 * .htm file there and navigates. It then requires exactly the expected file name and searches the
 * raw text for exact fragments, including their \r\n and \n line ends. SetUp fixes the date and
 * time formats, so every expected date reads dd/mm/yyyy hh:nn:ss. The cases cover which addresses
 * produce a page, how sort parameters order the product list and mark its headers, how stored
 * configurations render row by row, and how dates with a zero part are shown.
 */
#include "configuration_suite/database/DatabaseExplorer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/components/CppWebBrowser.h"
#include "tests/suite/common/SuiteRig.h"
#include "tests/suite/database/rig/DatabaseRig.h"
#include "tests/suite/database/rig/ExplorerRig.h"

namespace {

namespace fs = std::filesystem;

// gtest builds a new fixture for each test, so every test gets its own suite variables, database
// loan, browser and explorer.
class DatabaseExplorerTest : public testing::Test {
protected:
    // Called once for the whole suite, before the first fixture is built.
    static void SetUpTestSuite() { UsePrivateTemporaryFolder(); }

    void SetUp() override {
        // The loan can come back without a database, which the skip message ties to the server of
        // the process being taken; the test is then skipped, not failed.
        if (loan.Database() == nullptr) GTEST_SKIP() << "the server of this process is taken; run each test alone (ctest)";
        // Every expected product, configuration and date below depends on the rows this call fills
        // in; ASSERT stops the test if filling fails.
        ASSERT_TRUE(FillExplorerSet(loan.Database()->MySQL));
        // Pages render dates with these formats, so the last connection of 00001234 shows as
        // 10/12/2026 09:30:00, and a zero date shown with the short format alone reads 30/12/1899.
        TFormatSettings settings = GetFormatSettings();
        settings.ShortDateFormat = "dd/mm/yyyy";
        settings.LongTimeFormat = "hh:nn:ss";
        SetFormatSettings(settings);
    }

    // The page files of the temporary folder, after removing them all.
    static void RemovePages() {
        // Only files with the .htm extension are deleted; other files in the folder stay.
        for (const std::string& name : Pages()) fs::remove(fs::path(PageFolder()) / name);
    }
    // Gives names only, in directory order, which is unspecified; every caller compares the result
    // with zero or one name, so the order never matters.
    static std::vector<std::string> Pages() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(PageFolder()))
            if (entry.path().extension() == ".htm") names.push_back(entry.path().filename().string());
        return names;
    }
    static std::string Page(const std::string& name) {
        // Binary mode keeps the \r\n line ends as written, and the expected fragments spell those
        // out byte for byte.
        std::ifstream file(fs::path(PageFolder()) / name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Navigates to the address, which must name the page file `file`; its text.
    std::string Show(const QString& address, const std::string& file) {
        // Clearing first means any .htm file found afterwards was written by this navigation
        // alone.
        RemovePages();
        // EXPECT rather than ASSERT, so a failed navigation is reported while the caller still
        // gets the page text and goes on with its own checks.
        EXPECT_TRUE(explorer.Navigate(address, &browser)) << address.toStdString();
        EXPECT_EQ(Pages(), std::vector<std::string>{file}) << address.toStdString();
        return Page(file);
    }
    std::string Image(const std::string& name) const {
        return "<IMG BORDER=0 SRC=\"file://" + suite.Variables->ResourceFolder.toStdString() + name + "\">";
    }

    // Members are built in declaration order, so suite exists before loan and explorer take its
    // Variables, and it is destroyed after them.
    TScriptedSuite suite;
    TDatabaseLoan loan{*suite.Variables};
    TCppWebBrowser browser;
    // Gets the raw pointer from get(); ownership of the variables stays with suite.
    TDatabaseExplorer explorer{suite.Variables.get()};
};

// Every address in the table either writes exactly its named page and returns true, or writes
// nothing and returns false; each page is then searched for the fragments it must and must not
// contain.
TEST_F(DatabaseExplorerTest, AddressesNameTheirPagesOrNone) {
    // The product stored with number 1" OR "1 appears in both its link and its text with each
    // quote escaped as &quot;.
    const std::string quoteProduct = "<A HREF=\"ShowProduct?ManufacturerNumber=1&quot; OR &quot;1\">1&quot; OR &quot;1</A>";
    // The table pins these address rules down: names are case sensitive, so mainpage gives
    // nothing. A query needs a name=value pair, so ShowAllProducts?, ?Sort and Sort=a=b give
    // nothing. An unknown sort such as Newest marks the serial number as ascending, while no sort
    // at all marks it descending. When Sort is given twice, the first one counts. A path before
    // the command is passed over, but the address of a page file names nothing.
    const struct {
        const char* address;
        const char* file;  // null: no page
        std::vector<std::string> contains;
        std::vector<std::string> lacks;
    } cases[] = {
        {"MainPage",
         "dbexp_main.htm",
         {"<HTML><HEAD><META charset=\"utf-8\"><style type=\"text/css\">\r\n",
          Image("db_explorer_48.bmp") + "<H1>Database explorer main page</H1><BR>\r\n"
                                        "<A HREF=\"ShowAllProducts\">Show all products</A></BODY></HTML>"},
         {}},
        {"mainpage", nullptr, {}, {}},
        {"", nullptr, {}, {}},
        // Without a sort: by serial number, descending.
        {"ShowAllProducts",
         "all_products.htm",
         {"<H1>Show all products</H1><TABLE><TR><TH class=tableresultat><A CLASS=\"THtableresultat\" "
          "HREF=\"ShowAllProducts?Sort=ManufacturerNumberAsc\">Serial number</A>" + Image("down.bmp") + "</TH>\r\n",
          "<TR><TD class=tableresultat><A HREF=\"ShowProduct?ManufacturerNumber=00001234\">00001234</A></TD>\r\n"
          "<TD WIDTH=15>&nbsp</TD><TD class=tableresultat>KT21</TD>\r\n"
          "<TD WIDTH=15>&nbsp</TD><TD class=tableresultat>3</TD>\r\n"
          "<TD WIDTH=15>&nbsp</TD><TD class=tableresultat>7</TD>\r\n"
          "<TD WIDTH=15>&nbsp</TD><TD class=tableresultat>10/12/2026 09:30:00</TD>\r\n"
          "<TD WIDTH=15>&nbsp</TD><TD class=tableresultat>09/12/2026 08:15:00</TD>\r\n</TR>",
          // Never written.
          "06/12/2026 12:00:00</TD>\r\n<TD WIDTH=15>&nbsp</TD><TD class=tableresultat>-</TD>\r\n</TR>",
          quoteProduct},
         {}},
        {"ShowAllProducts?Sort=Newest",
         "all_products.htm",
         {"HREF=\"ShowAllProducts?Sort=ManufacturerNumberDsc\">Serial number</A>" + Image("up.bmp")},
         {}},
        {"ShowAllProducts?", nullptr, {}, {}},
        {"ShowAllProducts?Sort", nullptr, {}, {}},
        {"ShowAllProducts?Sort=a=b", nullptr, {}, {}},
        {"ShowAllProducts?Sort=ProductTypeAsc&Sort=LastConnectionAsc",
         "all_products.htm",
         {"HREF=\"ShowAllProducts?Sort=ProductTypeDsc\">Product type</A>" + Image("up.bmp")},
         {}},
        {"file:///C:/Temp/ShowProduct?ManufacturerNumber=00001234",
         "product_00001234.htm",
         {"<H1>Product Details</H1>\n<TABLE>\n<TR>\n<TD CLASS=productinformation>Serial number</TD>"
          "<TD WIDTH=15>&nbsp</TD><TD>00001234</TD></TR>\n"},
         {}},
        // The product's configurations are stored under its 8 characters too.
        {"ShowProduct?ManufacturerNumber=1234",
         "product_00001234.htm",
         {"<TD CLASS=productinformation>Version</TD><TD WIDTH=15>&nbsp</TD><TD>3-7</TD>",
          "<TD CLASS=productinformation>Customer number</TD><TD WIDTH=15>&nbsp</TD><TD>C&lt;&amp;&quot;1</TD>",
          "<TD>Normal - Locked</TD></TR>\n</TABLE>\n<H2>Configurations</H2><TABLE CELLSPACING=0>\n",
          "<TR class=\"ligneimpaire\">\n<TD>1</TD>\r\n<TD width=10>&nbsp</TD><TD>Reading :  09/12/2026 08:00:00</TD>\r\n"
          "<TD width=10>&nbsp</TD><TD>Writing :  09/12/2026 08:15:00</TD>\r\n<TD width=10>&nbsp</TD>"
          "<TD><A HREF=\"ShowConfig?ManufacturerNumber=00001234&ConfigID=1&ProductType=1\">details</A></TD></TR>\n"
          "<TR><TD colspan=7 height=\"2px\"></TD></TR>",
          "<TR class=\"lignepaire\">\n<TD>2</TD>\r\n<TD width=10>&nbsp</TD><TD>Reading :  09/12/2026 09:00:00</TD>\r\n"
          "<TD width=10>&nbsp</TD><TD>Writing :  -</TD>",
          "<TR class=\"ligneimpaire\">\n<TD>3</TD>\r\n<TD width=10>&nbsp</TD><TD>Reading :  -</TD>",
          "</TABLE>\n</BODY></HTML>"},
         {}},
        // A quote in the number stays inside the text of the query.
        {"ShowProduct?ManufacturerNumber=1\" OR \"1", "product_1__OR__1.htm", {"<TD>1&quot; OR &quot;1</TD>"},
         {"ShowConfig"}},
        {"ShowProduct?ManufacturerNumber=99999999", "product_99999999.htm", {"<BODY>Product not found</BODY>"}, {}},
        {"ShowProduct", "product_00000000.htm", {"Product not found"}, {}},
        {"ShowProduct?ManufacturerNumber=../x", nullptr, {}, {}},
        {"ShowProduct?ManufacturerNumber=..\\x", "product_0000___x.htm", {"Product not found"}, {}},
        {"ShowConfig?ManufacturerNumber=00001234&ConfigID=abc&ProductType=1", nullptr, {}, {}},
        {"ShowConfig?ManufacturerNumber=00001234&ConfigID=1&ProductType=", nullptr, {}, {}},
        {"ShowConfig?ManufacturerNumber=00001234&ConfigID=1&ProductType=1", "config_1.htm",
         {"<H1>Configuration details</H1>\n<TABLE>\n<TR>\n"}, {}},
        // A page file names no page.
        {"file:///tmp/ovis/all_products.htm", nullptr, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        RemovePages();
        // Cleared beforehand, so finding it set afterwards proves that Navigate set it, for
        // addresses that fail as well.
        suite.Variables->SetAllowNavigation(false);
        EXPECT_EQ(explorer.Navigate(QString::fromUtf8(c.address), &browser), c.file != nullptr);
        // The browser may follow its next navigation, shown or not.
        EXPECT_TRUE(suite.Variables->GetAllowNavigation());
        // Product files pad the number with leading zeros to 8 characters and turn quotes, spaces
        // and backslashes into _. So 1234 gives product_00001234.htm, an empty number gives
        // product_00000000.htm, and ..\x becomes 0000..\x and then product_0000___x.htm. A number
        // containing / writes no page. Config pages are named by ConfigID alone.
        EXPECT_EQ(Pages(), c.file != nullptr ? std::vector<std::string>{c.file} : std::vector<std::string>{});
        // Addresses that give no page have nothing more to check.
        if (c.file == nullptr) continue;
        const std::string page = Page(c.file);
        // Plain substring searches: each fragment must occur somewhere in the page, in any order
        // relative to the others.
        for (const std::string& text : c.contains) EXPECT_NE(page.find(text), std::string::npos) << text;
        for (const std::string& text : c.lacks) EXPECT_EQ(page.find(text), std::string::npos) << text;
    }
}

// The products in page order.
std::vector<std::string> ProductOrder(const std::string& page) {
    std::vector<std::string> numbers;
    // Each product row holds one ShowProduct link, and the header links go to ShowAllProducts
    // instead, so the captured numbers give the rows in page order.
    const QRegularExpression link(QStringLiteral("HREF=\"ShowProduct\\?ManufacturerNumber=([^\"]*)\""));
    for (const auto& match : link.globalMatch(QString::fromStdString(page)))
        numbers.push_back(match.captured(1).replace(QStringLiteral("&quot;"), QStringLiteral("\"")).toStdString());
    return numbers;
}

// For each of the eight sorts, the sorted column's header links to the opposite direction and
// shows up.bmp for ascending or down.bmp for descending. The other headers link to their default
// direction without an image, and the product rows must follow the expected order.
TEST_F(DatabaseExplorerTest, EverySortOrdersTheProductsAndMarksItsHeader) {
    const std::string quote = "1\" OR \"1";
    const std::vector<std::string> byNumber = {"00001234", "00003456", "00005678", "00007890", "00009012", quote};
    const std::vector<std::string> byType = {"00005678", "00001234", "00009012", quote, "00003456", "00007890"};
    const std::vector<std::string> byConnection = {quote,      "00007890", "00003456",
                                                   "00009012", "00001234", "00005678"};
    // Only the products written once have a last configuration.
    const std::vector<std::string> byConfiguration = {"00005678", "00001234", "00009012"};
    // Takes its list by value, so the named orders stay untouched and each descending case gets
    // its own reversed copy.
    const auto reversed = [](std::vector<std::string> order) {
        std::reverse(order.begin(), order.end());
        return order;
    };
    // When unsorted, the last configuration header links to LastConfigurationDsc, while the other
    // three link to their Asc sort.
    const struct {
        const char* sort;
        // Serial number, product type, last connection, last configuration:
        // the sort of the link, and the image ("" none).
        std::pair<const char*, const char*> headers[4];
        std::vector<std::string> order;
    } cases[] = {
        {"ManufacturerNumberAsc",
         {{"ManufacturerNumberDsc", "up.bmp"}, {"ProductTypeAsc", ""}, {"LastConnectionAsc", ""}, {"LastConfigurationDsc", ""}},
         byNumber},
        {"ProductTypeAsc",
         {{"ManufacturerNumberAsc", ""}, {"ProductTypeDsc", "up.bmp"}, {"LastConnectionAsc", ""}, {"LastConfigurationDsc", ""}},
         byType},
        {"LastConnectionAsc",
         {{"ManufacturerNumberAsc", ""}, {"ProductTypeAsc", ""}, {"LastConnectionDsc", "up.bmp"}, {"LastConfigurationDsc", ""}},
         byConnection},
        {"LastConfigurationAsc",
         {{"ManufacturerNumberAsc", ""}, {"ProductTypeAsc", ""}, {"LastConnectionAsc", ""}, {"LastConfigurationDsc", "up.bmp"}},
         byConfiguration},
        {"ManufacturerNumberDsc",
         {{"ManufacturerNumberAsc", "down.bmp"}, {"ProductTypeAsc", ""}, {"LastConnectionAsc", ""}, {"LastConfigurationDsc", ""}},
         reversed(byNumber)},
        {"ProductTypeDsc",
         {{"ManufacturerNumberAsc", ""}, {"ProductTypeAsc", "down.bmp"}, {"LastConnectionAsc", ""}, {"LastConfigurationDsc", ""}},
         reversed(byType)},
        {"LastConnectionDsc",
         {{"ManufacturerNumberAsc", ""}, {"ProductTypeAsc", ""}, {"LastConnectionAsc", "down.bmp"}, {"LastConfigurationDsc", ""}},
         reversed(byConnection)},
        {"LastConfigurationDsc",
         {{"ManufacturerNumberAsc", ""}, {"ProductTypeAsc", ""}, {"LastConnectionAsc", ""}, {"LastConfigurationAsc", "down.bmp"}},
         reversed(byConfiguration)},
    };
    const char* const titles[] = {"Serial number", "Product type", "Last connection", "Last configuration"};
    // Only the last configuration header cell uses class THtableresultat; the other three use
    // tableresultat.
    const char* const headerClasses[] = {"tableresultat", "tableresultat", "tableresultat", "THtableresultat"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sort);
        const std::string page = Show(QStringLiteral("ShowAllProducts?Sort=") + c.sort, "all_products.htm");
        for (int column = 0; column < 4; ++column) {
            const auto [sort, image] = c.headers[column];
            // The whole cell is matched, from <TH to \r\n, so a wrong class, link, title or image
            // fails the search. For example, ProductTypeAsc expects the Product type cell to link
            // to ProductTypeDsc, followed by the up.bmp tag.
            const std::string header = std::string("<TH class=") + headerClasses[column] +
                                       "><A CLASS=\"THtableresultat\" HREF=\"ShowAllProducts?Sort=" + sort + "\">" +
                                       titles[column] + "</A>" + (*image != 0 ? Image(image) : "") + "</TH>\r\n";
            EXPECT_NE(page.find(header), std::string::npos) << header;
        }
        std::vector<std::string> order = ProductOrder(page);
        // The list holds all six products whatever the sort, including those that have no last
        // configuration.
        EXPECT_EQ(order.size(), 6u);
        // The last configuration sorts order only the three written products. The others are
        // dropped from the page order before comparing, so where they appear is not checked.
        if (c.order.size() < order.size())
            std::erase_if(order, [&](const std::string& n) {
                return std::find(c.order.begin(), c.order.end(), n) == c.order.end();
            });
        EXPECT_EQ(order, c.order);
    }
}

// One row of the configuration table: the variable name, then the CSS class and text of the read
// cell and of the written cell.
struct TConfigRow {
    std::string Label, ReadClass, Read, WrittenClass, Written;
    // The defaulted comparison lets EXPECT_EQ compare whole rows at once.
    bool operator==(const TConfigRow&) const = default;
};
// gtest calls this to print a row in a failure message instead of dumping its bytes.
void PrintTo(const TConfigRow& row, std::ostream* out) {
    *out << row.Label << " | " << row.ReadClass << " " << row.Read << " | " << row.WrittenClass << " " << row.Written;
}

std::vector<TConfigRow> ConfigRows(const std::string& page) {
    std::vector<TConfigRow> rows;
    // Lazy groups stop each cell at its first </TD>, and the fixed \r\n and \n line ends tie each
    // match to exactly one row. Header rows use TH cells, so they never match.
    const QRegularExpression row(QStringLiteral(
        "<TR>\n<TD class=variablename>(.*?)</TD>\r\n<TD class=(\\w+)>(.*?)</TD>\r\n<TD class=(\\w+)>(.*?)</TD>\r\n</TR>\n"));
    // Read as UTF-8, so multi-byte characters in values survive the round trip back to
    // std::string.
    for (const auto& m : row.globalMatch(QString::fromUtf8(page)))
        rows.push_back({m.captured(1).toStdString(), m.captured(2).toStdString(), m.captured(3).toStdString(),
                        m.captured(4).toStdString(), m.captured(5).toStdString()});
    return rows;
}

// For a stored configuration of each product type, checks the header dates, the number and content
// of the rows, and that the read and written cells of a row share one class. The class is
// valuechanged only in rows whose read and written values differ in the table; a side shown as -
// still counts as valueunchanged.
TEST_F(DatabaseExplorerTest, StoredConfigurationPageShowsTheRowsOfTheProductType) {
    const std::string invalid = "Not a valid value";
    const std::string same = "valueunchanged";
    const std::string changed = "valuechanged";
    // The row count depends on the product type: 17 for types 1 and 2, 20 for type 0, and 15 for
    // types 5 and 6.
    const struct {
        int config, type;
        const char* readDate;
        const char* writtenDate;
        size_t rows;
        // Rows expected at their index (-1: anywhere).
        std::vector<std::pair<int, TConfigRow>> expected;
        bool allUnchanged;
    } cases[] = {
        {1, 1, "09/12/2026 08:00:00", "09/12/2026 08:15:00", 17,
         {{0, {"Application", changed, "Heat", changed, "Combined"}},
          {2, {"Energy Unit", same, invalid, same, invalid}},
          {4, {"Secondary address", same, "A&lt;&amp;&quot;B", same, "A&lt;&amp;&quot;B"}},
          {5, {"Baudrate", same, "2400", same, "2400"}},
          {15, {"Temperature acquisition period (0.5s)", same, "8", same, "8"}},
          {16, {"Input Pulse Weight", changed, "100L", changed, invalid}}},
         false},
        {4, 0, "08/12/2026 09:00:00", "08/12/2026 09:05:00", 20,
         {{12, {"Bonus", same, "Activated", same, "Activated"}},
          {13, {"Hydraulic number", same, "7", same, "7"}},
          {14, {"Time point", same, "30/12/1899", same, "30/12/1899"}},
          {15, {"Cooling threshold", same, "25\xC2\xB0" "C", same, "25\xC2\xB0" "C"}},
          {16, {"Temperature acquisition period (0.5s)", same, "8", same, "8"}},
          {17, {"Qus acquisition period (0.5s)", same, "9", same, "9"}},
          {18, {"Sound velocity amplitude acquisition period (0.5s)", same, "10", same, "10"}},
          {19, {"Signal amplitude acquisition period (0.5s)", same, "11", same, "11"}}},
         true},
        {5, 2, "10/12/2026 10:00:00", "10/12/2026 10:05:00", 17,
         {{5, {"Baudrate #1", same, "2400", same, "2400"}},
          {6, {"Baudrate #2", changed, "300", changed, "9600"}},
          {16, {"Temperature acquisition period (0.5s)", same, "8", same, "8"}}},
         false},
        {6, 5, "06/12/2026 12:05:00", "-", 15,
         {{5, {"Baudrate", same, "2400", same, "-"}},
          {14, {"Cooling threshold", same, "20\xC2\xB0" "C", same, "-"}}},
         true},
        // Never stored, and no configuration at all.
        {3, 1, "-", "-", 17, {{0, {"Application", same, "-", same, "-"}}, {16, {"Input Pulse Weight", same, "-", same, "-"}}}, true},
        {999, 6, "-", "-", 15, {{14, {"Cooling threshold", same, "-", same, "-"}}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("config " + std::to_string(c.config) + ", type " + std::to_string(c.type));
        RemovePages();
        suite.Variables->SetAllowNavigation(false);
        // Called directly rather than through an address, so any config and type can be passed.
        // Even 999, which has no configuration, writes a page with every value shown as -.
        EXPECT_TRUE(explorer.LoadShowConfig(&browser, QStringLiteral("00001234"), c.config, c.type, suite.Variables.get()));
        // The file is named by the configuration id alone, for example config_999.htm.
        const std::string file = "config_" + std::to_string(c.config) + ".htm";
        ASSERT_EQ(Pages(), std::vector<std::string>{file});
        const std::string page = Page(file);
        // The header row carries the read and written dates, with - for a side that was never
        // stored.
        EXPECT_NE(page.find("<TH class=tableresultat>Variable name</TH>\r\n"
                            "<TH class=tableresultat>Read value<BR>" + std::string(c.readDate) + "</TH>\r\n"
                            "<TH class=tableresultat>Written value<BR>" + c.writtenDate + "</TH>\r\n</TR>\n"),
                  std::string::npos);
        const std::vector<TConfigRow> rows = ConfigRows(page);
        // ASSERT, so the indexed checks below never read past the rows found.
        ASSERT_EQ(rows.size(), c.rows);
        for (const auto& [index, row] : c.expected) {
            // An index beyond the rows found is reported as a failure instead of being read.
            if (index >= 0 && index < int(rows.size())) {
                EXPECT_EQ(rows[index], row);
            }
            if (index >= int(rows.size())) ADD_FAILURE() << "no row " << index;
        }
        for (const TConfigRow& row : rows) {
            // In every case, the read and written cells of one row carry the same class.
            EXPECT_EQ(row.ReadClass, row.WrittenClass) << row.Label;
            if (c.allUnchanged) {
                EXPECT_EQ(row.ReadClass, same) << row.Label;
            }
        }
        EXPECT_NE(page.find("</TABLE>\n</BODY></HTML>"), std::string::npos);
    }
}

// Dates whose day, month or year is zero, which the server stores, are read as no date. The
// product list shows that last connection as the zero time point 30/12/1899, while the product and
// configuration pages show - for reading and writing.
TEST_F(DatabaseExplorerTest, DatesWithAZeroPartShowAsTheZeroTimePoint) {
    MYSQL* mysql = loan.Database()->MySQL;
    // Each table gets a zero in a different part: the day of the last connection of 00001234, the
    // month of the read date of configuration 1, and the year of its written date.
    ASSERT_TRUE(Exec(mysql, "UPDATE KnownProducts SET KNOWNPROD_LastConnection='2007-05-00 10:00:00' "
                            "WHERE KNOWNPROD_ManufacturerNumber='00001234'"));
    ASSERT_TRUE(Exec(mysql, "UPDATE IUConfigsRead SET CONFIGREAD_Date='2007-00-12 10:00:00' WHERE CONFIGREAD_Config=1"));
    ASSERT_TRUE(Exec(mysql, "UPDATE IUConfigsWrite SET CONFIGWRITE_Date='0000-05-12 10:00:00' WHERE CONFIGWRITE_Config=1"));
    const struct {
        const char* address;
        const char* file;
        std::string contains;
    } cases[] = {
        {"ShowAllProducts", "all_products.htm",
         "00001234</A></TD>\r\n<TD WIDTH=15>&nbsp</TD><TD class=tableresultat>KT21</TD>\r\n"
         "<TD WIDTH=15>&nbsp</TD><TD class=tableresultat>3</TD>\r\n"
         "<TD WIDTH=15>&nbsp</TD><TD class=tableresultat>7</TD>\r\n"
         "<TD WIDTH=15>&nbsp</TD><TD class=tableresultat>30/12/1899</TD>\r\n"},
        {"ShowProduct?ManufacturerNumber=00001234", "product_00001234.htm",
         "<TD>1</TD>\r\n<TD width=10>&nbsp</TD><TD>Reading :  -</TD>\r\n"
         "<TD width=10>&nbsp</TD><TD>Writing :  -</TD>"},
        {"ShowConfig?ManufacturerNumber=00001234&ConfigID=1&ProductType=1", "config_1.htm",
         "<TH class=tableresultat>Read value<BR>-</TH>\r\n<TH class=tableresultat>Written value<BR>-</TH>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const std::string page = Show(QString::fromLatin1(c.address), c.file);
        EXPECT_NE(page.find(c.contains), std::string::npos);
    }
}

}  // namespace
