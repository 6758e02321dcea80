/*
 * Builds the database explorer's HTML pages from MySQL queries and shows them in a browser.
 * Navigate splits a pseudo-address into a page name and key/value pairs, then calls one Load
 * method. That method queries the database, writes HTML through a TOVISHTMLBaseClass page, and
 * hands the page to the browser under a file name. Links written into the pages lead back through
 * Navigate: sortable headers, product numbers, and configuration links. A TProductSortType value
 * indexes both SortNames and OrderBy. The stored-configuration page is driven by the ConfigEntries
 * table: each entry names a pair of columns and how to display them.
 */
#include "configuration_suite/database/DatabaseExplorer.h"

#include <string>

#include "configuration_suite/database/Conversions.h"
#include "configuration_suite/database/DatabaseTools.h"
#include "configuration_suite/database/KnownProductsTable.h"
#include "configuration_suite/database/MySQLQuery.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/OVISTable.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/HTMLBaseClass.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "mbus/ConversionTools.h"

namespace {

// Position i holds the name of sort value i: SortTypeFromText returns the position and
// SortTypeName reads it back. The order must therefore match TProductSortType; for example,
// "LastConnectionDsc" is at position 6.
const char* const SortNames[] = {"ManufacturerNumberAsc", "ProductTypeAsc",        "LastConnectionAsc",
                                 "LastConfigurationAsc",  "ManufacturerNumberDsc", "ProductTypeDsc",
                                 "LastConnectionDsc",     "LastConfigurationDsc"};

// Parallel to SortNames; AllProductsQuery appends OrderBy[sortType]. "LastConfig" has no "kp."
// prefix because it is the alias of the subquery's MAX of write dates, not a column of
// KnownProducts.
const char* const OrderBy[] = {"kp.KNOWNPROD_ManufacturerNumber ASC", "kp.KNOWNPROD_ProductType ASC",
                               "kp.KNOWNPROD_LastConnection ASC",     "LastConfig ASC",
                               "kp.KNOWNPROD_ManufacturerNumber DESC", "kp.KNOWNPROD_ProductType DESC",
                               "kp.KNOWNPROD_LastConnection DESC",    "LastConfig DESC"};

// The TH spacer goes in the header row and the TD spacer in each data row, so both rows get the
// same number of columns; the narrower ConfigSpacerTD separates the cells of a product's
// configuration rows.
const QString TableSpacerTH = QStringLiteral("<TH WIDTH=15>&nbsp</TH>");
const QString TableSpacerTD = QStringLiteral("<TD WIDTH=15>&nbsp</TD>");
const QString ConfigSpacerTD = QStringLiteral("<TD width=10>&nbsp</TD>");

void LogFunctions(const std::string& text) { Log(AdvLog, LogCategory::Functions, text); }

// Every page opens alike; its bytes are UTF-8 and say so.
void WritePageStart(THTMLBaseClass& page) {
    page.WriteLine(QStringLiteral("<HTML><HEAD>"));
    page.WriteLine(QStringLiteral("<META charset=\"utf-8\">"));
    page.WriteDefaultCSS();
    page.WriteLine(QStringLiteral("</HEAD><BODY>"));
}

// A text from the database made safe for a page.
QString Field(const TMySQLQuery& query, const std::string& name) {
    return HTMLEscape(QString::fromStdString(query.FieldByName(name)));
}

// A text from an address made safe for a file name: letters and digits stay.
QString FileNamePart(const QString& text) {
    // Compares against ASCII ranges only, so accented letters are replaced as well; the length is
    // kept, e.g. "12 34-5" becomes "12_34_5".
    QString part = text;
    for (QChar& c : part)
        if (!(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z') && !(c >= u'0' && c <= u'9')) c = u'_';
    return part;
}

// A whole number of an address; false for any other text.
bool AddressNumber(const QString& text, int& number) {
    // When StrToInt throws, the assignment never happens and number keeps the value it had.
    try {
        number = StrToInt(text.toStdString());
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

// A sortable column: its sort ascending and descending and the sort of a first click.
struct TSortColumn {
    // FirstClick is the sort a header links to while neither of its own two sorts is the current
    // one.
    TProductSortType Asc, Dsc, FirstClick;
};

// The current column's header links to its opposite direction and shows an arrow image; any other
// header links to its FirstClick sort with no image. For example, with current ProductTypeAsc the
// product-type header links to "ProductTypeDsc" and shows up.bmp.
QString SortableHeader(const THTMLBaseClass& page, int title, TSortColumn column, TProductSortType current) {
    if (current == column.Asc)
        return TDatabaseExplorer::SortHeaderLink(page, LoadStr(title), TDatabaseExplorer::SortTypeName(column.Dsc),
                                                 QStringLiteral("up.bmp"));
    if (current == column.Dsc)
        return TDatabaseExplorer::SortHeaderLink(page, LoadStr(title), TDatabaseExplorer::SortTypeName(column.Asc),
                                                 QStringLiteral("down.bmp"));
    return TDatabaseExplorer::SortHeaderLink(page, LoadStr(title), TDatabaseExplorer::SortTypeName(column.FirstClick),
                                             QString());
}

// The display text of a column of a stored configuration.
using TDisplayText = QString (*)(const TMySQLQuery& query, const std::string& column);

// Taking the conversion as a template argument turns each integer-code converter into a distinct
// function of the TDisplayText shape, so it can sit in a ConfigEntries row.
template <QString (*Conversion)(int32_t)>
QString CodeText(const TMySQLQuery& query, const std::string& column) {
    return Conversion(query.FieldAsInteger(column));
}
QString DecimalText(const TMySQLQuery& query, const std::string& column) {
    return QString::number(query.FieldAsInteger(column));
}
QString StoredText(const TMySQLQuery& query, const std::string& column) {
    return QString::fromStdString(query.FieldByName(column));
}
// Reads the stored baud-rate value as an integer and shows what BaudrateToSpeed makes of it.
QString SpeedText(const TMySQLQuery& query, const std::string& column) {
    return QString::number(BaudrateToSpeed(query.FieldAsInteger(column)));
}
// A zero time point shows its date, 30 December 1899, not "-".
QString TimePointText(const TMySQLQuery& query, const std::string& column) {
    return DateTimeText(query.FieldAsDateTime(column));
}

enum class TShownFor { AllTypes, Type0, Types1And2, Type1, Type2 };

// A product type outside 0, 1 and 2 sees only the AllTypes rows; for example, type 3 gets 15 of
// the entries.
bool IsShown(TShownFor shownFor, int productType) {
    switch (shownFor) {
        case TShownFor::AllTypes: return true;
        case TShownFor::Type0: return productType == 0;
        case TShownFor::Types1And2: return productType == 1 || productType == 2;
        case TShownFor::Type1: return productType == 1;
        case TShownFor::Type2: return productType == 2;
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

// One row of the stored-configuration page.
struct TConfigEntry {
    // Passed to LoadStr. Two rows share 16026 and are told apart by TypeTwoLabelEnd. 16037 appears
    // twice with different ShownFor values, so any one product type gets at most one of the two.
    int Label;
    // Ends the label for a product of type 2, which has two baud rates.
    const char* TypeTwoLabelEnd;
    // Appended to both "CONFIGREAD_" and "CONFIGWRITE_", so each row reads a column pair, e.g.
    // "Baudrate1" gives CONFIGREAD_Baudrate1 and CONFIGWRITE_Baudrate1.
    const char* Suffix;
    TDisplayText Text;
    TShownFor ShownFor;
};

// The array order is the page's row order. Type 0 gets the 15 AllTypes rows plus HydraulicNumber
// and four Freq rows (20 rows). Type 1 adds FreqT and InputPulseWeight (17 rows). Type 2 adds
// Baudrate2 and FreqT (17 rows).
const TConfigEntry ConfigEntries[] = {
    {16021, nullptr, "Application", CodeText<TConversions::ApplicationToText>, TShownFor::AllTypes},
    {16022, nullptr, "Position", CodeText<TConversions::PositionToText>, TShownFor::AllTypes},
    {16023, nullptr, "EnergyUnit", CodeText<TConversions::EnergyUnitToText>, TShownFor::AllTypes},
    {16024, nullptr, "PrimaryAddress", DecimalText, TShownFor::AllTypes},
    {16025, nullptr, "SecondaryAddress", StoredText, TShownFor::AllTypes},
    {16026, " #1", "Baudrate1", SpeedText, TShownFor::AllTypes},
    {16026, " #2", "Baudrate2", SpeedText, TShownFor::Type2},
    {16027, nullptr, "WM1PulseWeight", CodeText<TConversions::PulseWeightIndexToText>, TShownFor::AllTypes},
    {16028, nullptr, "WM2PulseWeight", CodeText<TConversions::PulseWeightIndexToText>, TShownFor::AllTypes},
    {16030, nullptr, "PeakIntegTime", StoredText, TShownFor::AllTypes},
    {16029, nullptr, "KT20Emulation", CodeText<TConversions::YesNoToText>, TShownFor::AllTypes},
    {16031, nullptr, "EnergyDecimals", StoredText, TShownFor::AllTypes},
    {16032, nullptr, "VolumeDecimals", StoredText, TShownFor::AllTypes},
    {16033, nullptr, "Bonus", CodeText<TConversions::ActivationToText>, TShownFor::AllTypes},
    {16034, nullptr, "HydraulicNumber", StoredText, TShownFor::Type0},
    {16035, nullptr, "DateTime", TimePointText, TShownFor::AllTypes},
    {16036, nullptr, "CoolingTh", CodeText<TConversions::CoolingThresholdToText>, TShownFor::AllTypes},
    {16037, nullptr, "FreqT", StoredText, TShownFor::Type0},
    {16040, nullptr, "FreqQus", StoredText, TShownFor::Type0},
    {16039, nullptr, "FreqVSon", StoredText, TShownFor::Type0},
    {16038, nullptr, "FreqSigAmp", StoredText, TShownFor::Type0},
    {16037, nullptr, "FreqT", StoredText, TShownFor::Types1And2},
    {16043, nullptr, "InputPulseWeight", CodeText<TConversions::PulseWeightToText>, TShownFor::Type1},
};

}  // namespace

TDatabaseExplorer::TDatabaseExplorer(TApplicationVariables* variables) : Variables(variables) {}

bool TDatabaseExplorer::Navigate(const QString& address, TCppWebBrowser* browser) {
    // Set before the address is checked, so it is already set on every return path.
    Variables->SetAllowNavigation(true);
    QString pageName;
    std::map<QString, QString> parameters;
    if (!ParseURL(address, pageName, parameters)) return false;
    // An absent key yields an empty QString, which the callers below treat like an empty value.
    const auto value = [&parameters](const QString& key) {
        const auto found = parameters.find(key);
        return found != parameters.end() ? found->second : QString();
    };

    if (pageName == QLatin1String("MainPage")) return LoadMainPage(browser);
    if (pageName == QLatin1String("ShowAllProducts")) {
        const QString sort = value(QStringLiteral("Sort"));
        // An absent or empty Sort gives ManufacturerNumberDsc, while a non-empty unknown name
        // falls through SortTypeFromText to ManufacturerNumberAsc.
        return LoadShowAllProductsPage(browser, sort.isEmpty() ? ManufacturerNumberDsc : SortTypeFromText(sort),
                                       Variables);
    }
    if (pageName == QLatin1String("ShowProduct"))
        return LoadShowProduct(browser, value(QStringLiteral("ManufacturerNumber")), Variables);
    if (pageName == QLatin1String("ShowConfig")) {
        // Both numbers must parse before anything is loaded; if either fails, Navigate returns
        // false and no page is written. The manufacturer number is passed on, but LoadShowConfig
        // ignores it.
        int configId = 0;
        int productType = 0;
        if (!AddressNumber(value(QStringLiteral("ConfigID")), configId) ||
            !AddressNumber(value(QStringLiteral("ProductType")), productType))
            return false;
        return LoadShowConfig(browser, value(QStringLiteral("ManufacturerNumber")), configId, productType, Variables);
    }
    return false;
}

bool TDatabaseExplorer::ParseURL(const QString& address, QString& pageName, std::map<QString, QString>& parameters) {
    // Cleared first so a caller's earlier entries do not mix in. When false is returned, the pairs
    // read before the bad one stay in the map.
    parameters.clear();
    // Only the part after the last '/' counts. For example,
    // "x/ShowConfig?ConfigID=5&ProductType=1" gives page "ShowConfig" with ConfigID=5 and
    // ProductType=1.
    const QString last = SplitString(address, QLatin1Char('/')).back();
    const QStringList pageAndQuery = SplitString(last, QLatin1Char('?'));
    pageName = pageAndQuery[0];
    if (pageAndQuery.size() == 1) return true;
    for (const QString& pair : SplitString(pageAndQuery[1], QLatin1Char('&'))) {
        const QStringList keyAndValue = SplitString(pair, QLatin1Char('='));
        // A pair such as "a=b=c" splits into three parts and makes the whole parse fail.
        if (keyAndValue.size() != 2) return false;
        parameters.emplace(keyAndValue[0], keyAndValue[1]);
    }
    return true;
}

TProductSortType TDatabaseExplorer::SortTypeFromText(const QString& text) {
    // Linear search over the eight names; the matching position is cast straight to the enum.
    for (int i = 0; i < int(std::size(SortNames)); ++i)
        if (text == QLatin1String(SortNames[i])) return static_cast<TProductSortType>(i);
    return ManufacturerNumberAsc;
}

QString TDatabaseExplorer::SortTypeName(TProductSortType sortType) {
    return QLatin1String(SortNames[sortType]);
}

// The single link carries no Sort key, so following it lists the products by manufacturer number,
// descending.
bool TDatabaseExplorer::LoadMainPage(TCppWebBrowser* browser) {
    TOVISHTMLBaseClass page(Variables);
    WritePageStart(page);
    page.WriteImage(QStringLiteral("db_explorer_48.bmp"));
    page.WriteLine(QStringLiteral("<H1>") + LoadStr(16045) + QStringLiteral("</H1>"));
    page.WriteBR();
    page.WriteLink(QStringLiteral("ShowAllProducts"), LoadStr(16002));
    page.WriteLine(QStringLiteral("</BODY></HTML>"));
    page.ShowInBrowser(browser, QStringLiteral("dbexp_main.htm"));
    return true;
}

bool TDatabaseExplorer::LoadShowAllProductsPage(TCppWebBrowser* browser, TProductSortType sortType,
                                                TApplicationVariables* variables) {
    LogFunctions("TDatabaseExplorer::LoadShowAllProductsPage, SortType=" + std::to_string(sortType));
    // Opened before any HTML is written; ShowTableProductsFromQuery then reads the rows from the
    // query's current position.
    TMySQLQuery query(variables->Database->MySQL);
    query.Open(AllProductsQuery(sortType));
    TOVISHTMLBaseClass page(variables);
    WritePageStart(page);
    page.WriteLine(QStringLiteral("<H1>") + LoadStr(16002) + QStringLiteral("</H1>"));
    ShowTableProductsFromQuery(query, page, sortType);
    page.WriteLine(QStringLiteral("</BODY></HTML>"));
    page.ShowInBrowser(browser, QStringLiteral("all_products.htm"));
    return true;
}

// The inner query gives, for each manufacturer number, the latest CONFIGWRITE_Date of its
// configurations. The RIGHT JOIN keeps every known product, so a product never written to gets a
// NULL LastConfig.
std::string TDatabaseExplorer::AllProductsQuery(TProductSortType sortType) {
    return std::string("SELECT kp.*,LastConfig FROM(   SELECT IUConfigs.IUCONFIG_ManufacturerNumber as m1,   "
                       "MAX(cw.CONFIGWRITE_Date) as LastConfig   FROM IUConfigsWrite as cw   LEFT JOIN IUConfigs   "
                       "ON IUConfigs.IUCONFIG_ConfigID=cw.CONFIGWRITE_Config   GROUP BY "
                       "IUConfigs.IUCONFIG_ManufacturerNumber) as t1   RIGHT JOIN KnownProducts as kp   ON "
                       "kp.KNOWNPROD_ManufacturerNumber=t1.m1 ") +
           " ORDER BY " + OrderBy[sortType];
}

bool TDatabaseExplorer::ShowTableProductsFromQuery(TMySQLQuery& query, THTMLBaseClass& page,
                                                   TProductSortType sortType) {
    LogFunctions("TDatabaseExplorer::ShowTableProductsFromQuery, SortType=" + std::to_string(sortType));
    const QString cellClass = QStringLiteral("tableresultat");
    page.WriteLine(QStringLiteral("<TABLE>"));
    page.WriteLine(QStringLiteral("<TR>"));
    // Manufacturer number, product type and last connection sort ascending on a first click; last
    // configuration (266) sorts descending, latest first. The version columns (258, 260) are plain
    // headers and not sortable.
    page.WriteTH(SortableHeader(page, 16003, {ManufacturerNumberAsc, ManufacturerNumberDsc, ManufacturerNumberAsc},
                                sortType),
                 cellClass);
    page.WriteLine(TableSpacerTH);
    page.WriteTH(SortableHeader(page, 16004, {ProductTypeAsc, ProductTypeDsc, ProductTypeAsc}, sortType), cellClass);
    page.WriteLine(TableSpacerTH);
    page.WriteTH(LoadStr(16007), cellClass);
    page.WriteLine(TableSpacerTH);
    page.WriteTH(LoadStr(16008), cellClass);
    page.WriteLine(TableSpacerTH);
    page.WriteTH(SortableHeader(page, 16005, {LastConnectionAsc, LastConnectionDsc, LastConnectionAsc}, sortType),
                 cellClass);
    page.WriteLine(TableSpacerTH);
    page.WriteTH(
        SortableHeader(page, 16006, {LastConfigurationAsc, LastConfigurationDsc, LastConfigurationDsc}, sortType),
        QStringLiteral("THtableresultat"));
    page.WriteLine(QStringLiteral("</TR>"));

    // Each pass writes the current record, and the increment moves to the next one, so RecordCount
    // bounds the loop.
    for (int row = 0; row < query.RecordCount; ++row, query.Next()) {
        const QString number = Field(query, "KNOWNPROD_ManufacturerNumber");
        page.WriteLine(QStringLiteral("<TR>"));
        // The link carries the HTML-escaped number, the same text that is shown in the cell.
        page.WriteTD(page.MakeLink(QStringLiteral("ShowProduct?ManufacturerNumber=") + number, number, QString()),
                     cellClass);
        page.WriteLine(TableSpacerTD);
        page.WriteTD(ProductTypeToString(query.FieldAsInteger("KNOWNPROD_ProductType")), cellClass);
        page.WriteLine(TableSpacerTD);
        page.WriteTD(Field(query, "KNOWNPROD_MetrologicalVersion"), cellClass);
        page.WriteLine(TableSpacerTD);
        page.WriteTD(Field(query, "KNOWNPROD_ApplicativeVersion"), cellClass);
        page.WriteLine(TableSpacerTD);
        page.WriteTD(DateTimeText(query.FieldAsDateTime("KNOWNPROD_LastConnection")), cellClass);
        page.WriteLine(TableSpacerTD);
        page.WriteTD(DateTimeToText(query.FieldAsDateTime("LastConfig")), cellClass);
        page.WriteLine(QStringLiteral("</TR>"));
    }
    page.WriteLine(QStringLiteral("</TABLE>"));
    return true;
}

QString TDatabaseExplorer::SortHeaderLink(const THTMLBaseClass& page, const QString& title, const QString& sortName,
                                          const QString& imageFileName) {
    QString link = page.MakeLink(QStringLiteral("ShowAllProducts?Sort=") + sortName, title,
                                 QStringLiteral("THtableresultat"));
    // The image tag follows the link rather than sitting inside it.
    if (!imageFileName.isEmpty()) link += page.GetImageTag(imageFileName);
    return link;
}

bool TDatabaseExplorer::LoadShowProduct(TCppWebBrowser* browser, const QString& manufacturerNumber,
                                        TApplicationVariables* variables) {
    LogFunctions("TDatabaseExplorer::LoadShowProduct, ManufacturerNumber=" + manufacturerNumber.toStdString());
    TOVISHTMLBaseClass page(variables);
    WritePageStart(page);

    // The number as the products are stored: its configurations are stored
    // under the same 8 characters.
    MYSQL* mysql = variables->Database->MySQL;
    const std::string number = EightCharacters(manufacturerNumber.toStdString());
    // Uses the shared KnownProducts table object: SetManufacturerNumber and FindPrimary fill its
    // fields, which the rows below read. The object still holds this product after the method
    // returns.
    TKnownProductsTable& product = *variables->Database->KnownProducts;
    product.SetManufacturerNumber(number);
    // When no product is found, the page still gets its message, is shown, and the method returns
    // true.
    if (!product.FindPrimary(mysql)) {
        Log(AdvLog, LogCategory::Processing, "TDatabaseExplorer::LoadShowProduct, product not found in table");
        page.WriteLine(QStringLiteral("Product not found"));
    } else {
        const QString numberText = HTMLEscape(QString::fromStdString(number));
        const QString lineEnd = QStringLiteral("\n");
        page.WriteLine(QStringLiteral("<H1>") + LoadStr(16012) + QStringLiteral("</H1>") + lineEnd);
        page.WriteLine(QStringLiteral("<TABLE>") + lineEnd);
        // Each pair holds a LoadStr id and the value cell. The versions are joined with a dash,
        // e.g. 3 and 12 give "3-12".
        const std::pair<int, QString> rows[] = {
            {16003, HTMLEscape(QString::fromStdString(product.ManufacturerNumber))},
            {16004, ProductTypeToString(product.ProductType)},
            {16009, QString::number(product.MetrologicalVersion) + QLatin1Char('-') +
                        QString::number(product.ApplicativeVersion)},
            {16011, HTMLEscape(QString::fromStdString(product.CustomerNumber))},
            {16005, DateTimeText(product.LastConnection)},
            {16010, ProductStateToString(product.ProductState)}};
        for (const auto& [label, value] : rows)
            page.WriteLine(QStringLiteral("<TR>") + lineEnd + QStringLiteral("<TD CLASS=productinformation>") +
                           LoadStr(label) + QStringLiteral("</TD>") + TableSpacerTD + QStringLiteral("<TD>") + value +
                           QStringLiteral("</TD>") + QStringLiteral("</TR>") + lineEnd);
        page.WriteLine(QStringLiteral("</TABLE>") + lineEnd);
        page.WriteLine(QStringLiteral("<H2>") + LoadStr(16013) + QStringLiteral("</H2>"));
        page.WriteLine(QStringLiteral("<TABLE CELLSPACING=0>") + lineEnd);

        TMySQLQuery query(mysql);
        // Each configuration of the product is left-joined to its read rows and then to its write
        // rows. A configuration with several of either appears once per combination, and a missing
        // one leaves that date NULL. The number goes inside double quotes after EscapeString.
        query.Open("SELECT cid,crdate,cw.CONFIGWRITE_Date as cwdate     FROM (     SELECT c.IUCONFIG_ConfigID as "
                   "cid,cr.CONFIGREAD_Date as crdate     FROM IUConfigs as c     LEFT JOIN IUConfigsRead as cr     "
                   "ON cr.CONFIGREAD_Config=c.IUCONFIG_ConfigID     WHERE c.IUCONFIG_ManufacturerNumber=\"" +
                   TDatabaseTools::EscapeString(mysql, number) +
                   "\" ) as t1     LEFT JOIN IUConfigsWrite as cw     ON cw.CONFIGWRITE_Config=t1.cid");
        const QString productType = QString::number(product.ProductType);
        for (int row = 0; row < query.RecordCount; ++row, query.Next()) {
            // Row 0 gets "ligneimpaire" and row 1 "lignepaire", alternating from there.
            const QString rowClass = row % 2 == 1 ? QStringLiteral("lignepaire") : QStringLiteral("ligneimpaire");
            const QString configId = Field(query, "cid");
            page.WriteLine(QStringLiteral("<TR class=\"") + rowClass + QStringLiteral("\">") + lineEnd);
            page.WriteTD(configId, QString());
            page.WriteLine(ConfigSpacerTD);
            page.WriteTD(LoadStr(16014) + QLatin1Char(' ') + DateTimeToText(query.FieldAsDateTime("crdate")), QString());
            page.WriteLine(ConfigSpacerTD);
            page.WriteTD(LoadStr(16015) + QLatin1Char(' ') + DateTimeToText(query.FieldAsDateTime("cwdate")), QString());
            page.WriteLine(ConfigSpacerTD);
            // ProductType comes from the product record already loaded, so the configuration page
            // can pick its rows without looking the product up again.
            page.WriteLine(QStringLiteral("<TD>") +
                           page.MakeLink(QStringLiteral("ShowConfig?ManufacturerNumber=") + numberText +
                                             QStringLiteral("&ConfigID=") + configId + QStringLiteral("&ProductType=") +
                                             productType,
                                         LoadStr(16016), QString()) +
                           QStringLiteral("</TD>"));
            page.WriteLine(QStringLiteral("</TR>") + lineEnd);
            // colspan 7 spans the row above: four value cells and three spacers.
            page.WriteLine(QStringLiteral("<TR><TD colspan=7 height=\"2px\"></TD></TR>"));
        }
        page.WriteLine(QStringLiteral("</TABLE>") + lineEnd);
    }

    page.WriteLine(QStringLiteral("</BODY></HTML>"));
    // The stored 8-character number, with every character that is not a letter or digit turned
    // into '_'.
    page.ShowInBrowser(browser, QStringLiteral("product_") + FileNamePart(QString::fromStdString(number)) +
                                    QStringLiteral(".htm"));
    return true;
}

bool TDatabaseExplorer::LoadShowConfig(TCppWebBrowser* browser, const QString&, int configId, int productType,
                                       TApplicationVariables* variables) {
    TMySQLQuery query(variables->Database->MySQL);
    // configId is an int, so it is written into the statement as decimal digits. Every field below
    // is read from the result's current record; Next is never called.
    query.Open("SELECT cr.*,cw.*   FROM IUConfigsRead as cr   LEFT JOIN IUConfigsWrite as cw   ON "
               "cr.CONFIGREAD_Config=cw.CONFIGWRITE_Config   WHERE cr.CONFIGREAD_Config=" +
               std::to_string(configId));
    // Presence is judged on the stored text, not on the date it gives.
    const bool readPresent = !query.FieldByName("CONFIGREAD_Date").empty();
    const bool writtenPresent = !query.FieldByName("CONFIGWRITE_Date").empty();

    // Three parallel lists filled together, so index i refers to the same setting in each.
    QStringList labels, readTexts, writtenTexts;
    for (const TConfigEntry& entry : ConfigEntries) {
        if (!IsShown(entry.ShownFor, productType)) continue;
        QString label = LoadStr(entry.Label);
        // For type 2 the two baud-rate rows read "<label> #1" and "<label> #2"; other types show
        // the plain label on their one baud-rate row.
        if (entry.TypeTwoLabelEnd != nullptr && productType == 2) label += QLatin1String(entry.TypeTwoLabelEnd);
        labels << label;
        readTexts << entry.Text(query, std::string("CONFIGREAD_") + entry.Suffix);
        writtenTexts << entry.Text(query, std::string("CONFIGWRITE_") + entry.Suffix);
    }

    TOVISHTMLBaseClass page(variables);
    WritePageStart(page);
    page.WriteLine(QStringLiteral("<H1>") + LoadStr(16017) + QStringLiteral("</H1>\n"));
    page.WriteLine(QStringLiteral("<TABLE>\n"));
    page.WriteLine(QStringLiteral("<TR>\n"));
    const QString headerClass = QStringLiteral("tableresultat");
    page.WriteTH(LoadStr(16018), headerClass);
    // Each column header shows its date under the title.
    page.WriteTH(LoadStr(16019) + QStringLiteral("<BR>") + DateTimeToText(query.FieldAsDateTime("CONFIGREAD_Date")),
                 headerClass);
    page.WriteTH(LoadStr(16020) + QStringLiteral("<BR>") + DateTimeToText(query.FieldAsDateTime("CONFIGWRITE_Date")),
                 headerClass);
    page.WriteLine(QStringLiteral("</TR>\n"));

    const QString unchanged = QStringLiteral("valueunchanged");
    const QString none = QStringLiteral("-");
    for (qsizetype i = 0; i < labels.size(); ++i) {
        page.WriteLine(QStringLiteral("<TR>\n"));
        page.WriteTD(labels[i], QStringLiteral("variablename"));
        // There are three cases. Without a read record, both cells show "-". With a read but no
        // write, the read value shows as unchanged beside "-". With both, the display texts are
        // compared, so two codes that convert to the same text count as unchanged.
        if (readPresent) {
            // A setting changed by the write is marked in both columns.
            const QString valueClass = writtenPresent && readTexts[i] != writtenTexts[i]
                                           ? QStringLiteral("valuechanged")
                                           : unchanged;
            // Escaping comes after the comparison, which works on the unescaped texts.
            page.WriteTD(HTMLEscape(readTexts[i]), valueClass);
            if (writtenPresent)
                page.WriteTD(HTMLEscape(writtenTexts[i]), valueClass);
            else
                page.WriteTD(none, unchanged);
        } else {
            page.WriteTD(none, unchanged);
            page.WriteTD(none, unchanged);
        }
        page.WriteLine(QStringLiteral("</TR>\n"));
    }
    page.WriteLine(QStringLiteral("</TABLE>\n"));
    page.WriteLine(QStringLiteral("</BODY></HTML>"));
    // The number's text passes through FileNamePart, so a negative id such as -5 gives
    // "config__5.htm".
    page.ShowInBrowser(browser, QStringLiteral("config_") + FileNamePart(QString::number(configId)) +
                                    QStringLiteral(".htm"));
    return true;
}
