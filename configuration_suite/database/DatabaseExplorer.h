#pragma once
// The database explorer's pages: every known product, one product with its
// stored configurations, and one stored configuration. Links in the pages are
// pseudo-addresses ("ShowProduct?ManufacturerNumber=00012345") that the
// explorer window hands to Navigate; each page is written as a file of the
// temporary folder and shown in the window's browser.
#include <QString>
#include <map>
#include <string>

class TApplicationVariables;
class TCppWebBrowser;
class THTMLBaseClass;
class TMySQLQuery;

// Order of the all-products page; the names are the values of the "Sort" key.
enum TProductSortType : int {
    ManufacturerNumberAsc = 0,
    ProductTypeAsc = 1,
    LastConnectionAsc = 2,
    LastConfigurationAsc = 3,
    ManufacturerNumberDsc = 4,
    ProductTypeDsc = 5,
    LastConnectionDsc = 6,
    LastConfigurationDsc = 7,
};

class TDatabaseExplorer {
public:
    explicit TDatabaseExplorer(TApplicationVariables* variables);

    // Allows the browser's next navigation (to the page file about to be
    // written), then shows the page the address names. False when the
    // address names no page: nothing is shown and the permission stays.
    bool Navigate(const QString& address, TCppWebBrowser* browser);
    // The page name and the query pairs of what follows the address's last
    // slash; a repeated key keeps its first value. False when a pair is not
    // exactly "key=value".
    static bool ParseURL(const QString& address, QString& pageName, std::map<QString, QString>& parameters);
    // The sort of that name; any other text gives ManufacturerNumberAsc.
    static TProductSortType SortTypeFromText(const QString& text);
    static QString SortTypeName(TProductSortType sortType);

    bool LoadMainPage(TCppWebBrowser* browser);
    bool LoadShowAllProductsPage(TCppWebBrowser* browser, TProductSortType sortType, TApplicationVariables* variables);
    // Every known product with the date of its latest written configuration, in that order.
    static std::string AllProductsQuery(TProductSortType sortType);
    // The products table of the query's rows, its sortable headers linked.
    bool ShowTableProductsFromQuery(TMySQLQuery& query, THTMLBaseClass& page, TProductSortType sortType);
    // The header's link to the all-products page in that sort, with the image when named.
    static QString SortHeaderLink(const THTMLBaseClass& page, const QString& title, const QString& sortName,
                                  const QString& imageFileName);
    // The product of that number (brought to 8 characters) with its stored configurations.
    bool LoadShowProduct(TCppWebBrowser* browser, const QString& manufacturerNumber, TApplicationVariables* variables);
    // The read and written values of one stored configuration, side by side,
    // with the rows of the product type; the number is not used. Always true.
    bool LoadShowConfig(TCppWebBrowser* browser, const QString& manufacturerNumber, int configId, int productType,
                        TApplicationVariables* variables);

    TApplicationVariables* const Variables;
};
