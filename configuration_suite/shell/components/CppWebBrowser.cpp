/*
 * Hosts a lazily created QWebEngineView inside a zero-margin layout. Every navigation the engine
 * asks about goes through TPage to AcceptNavigation. That method lets exactly one request to the
 * temporary page file through unasked, and offers every other request to BeforeNavigate2 handlers.
 * LoadFromBytes writes HTML into that reused temporary file and loads it. Printing keeps its
 * QPrinter alive in Printer until printFinished, which allows one print at a time.
 */
#include "configuration_suite/shell/components/CppWebBrowser.h"

#include <QCursor>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "configuration_suite/shell/AdvLog.h"
#include "mbus/ConversionTools.h"

// Routes each navigation request from the engine to the browser's AcceptNavigation.
class TCppWebBrowser::TPage : public QWebEnginePage {
public:
    TPage(TCppWebBrowser* browser) : QWebEnginePage(browser), Browser(browser) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        return Browser->AcceptNavigation(url);
    }

private:
    TCppWebBrowser* const Browser;
};

TCppWebBrowser::TCppWebBrowser(QWidget* parent)
    : QWidget(parent), PageFile(QString::fromStdString(GetTempDirectory()) + QStringLiteral("page-XXXXXX.htm")) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TCppWebBrowser::~TCppWebBrowser() = default;

QWebEngineView* TCppWebBrowser::View() {
    if (WebView != nullptr) return WebView;
    WebView = new QWebEngineView(this);
    // The page is parented to the browser, so it is destroyed along with the browser.
    WebView->setPage(new TPage(this));
    // The page writers write UTF-8 and name no character set.
    WebView->settings()->setDefaultTextEncoding(QStringLiteral("utf-8"));
    // A cancelled or failed navigation also finishes, unsuccessfully.
    connect(WebView, &QWebEngineView::loadFinished, this, [this](bool ok) {
        // A failed load leaves DocumentLoaded and the signal untouched.
        if (!ok) return;
        DocumentLoaded = true;
        emit DocumentComplete(LocationURL());
    });
    connect(WebView, &QWebEngineView::printFinished, this, [this](bool success) {
        Printer.reset();
        emit PrintFinished(success);
    });
    connect(WebView, &QWidget::customContextMenuRequested, this, [this](const QPoint&) {
        // The menu appears at the cursor, not at the point the view reports.
        if (PopupMenu) PopupMenu->popup(QCursor::pos());
    });
    ApplyPopupMenu();
    layout()->addWidget(WebView);
    return WebView;
}

void TCppWebBrowser::Navigate(const QString& address) {
    // A leading '/' is treated as a local path; anything else is parsed as a URL with its scheme.
    View()->load(address.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(address) : QUrl(address));
}

void TCppWebBrowser::LoadFromBytes(const QByteArray& page) {
    // The file is opened once and reused; each call overwrites it.
    if (!PageFile.isOpen() && !PageFile.open()) {
        Log(AdvLog, LogCategory::Errors, "Page file: " + PageFile.errorString().toStdString());
        return;
    }
    // Truncating first stops a shorter page from keeping the tail of a longer earlier one.
    PageFile.resize(0);
    PageFile.seek(0);
    if (PageFile.write(page) != page.size() || !PageFile.flush()) {
        Log(AdvLog, LogCategory::Errors, "Page file: " + PageFile.errorString().toStdString());
        return;
    }
    // The flag is set before load so that AcceptNavigation can recognise the request.
    LoadingPageFile = true;
    View()->load(QUrl::fromLocalFile(PageFile.fileName()));
}

bool TCppWebBrowser::AcceptNavigation(const QUrl& url) {
    // The first matching request clears the flag, so later navigations to the same file go through
    // the hook.
    if (LoadingPageFile && url == QUrl::fromLocalFile(PageFile.fileName())) {
        LoadingPageFile = false;
        return true;
    }
    bool cancel = false;
    // Handlers connected directly run before emit returns and may set cancel.
    emit BeforeNavigate2(url.toString(), &cancel);
    return !cancel;
}

bool TCppWebBrowser::HasDocument() const {
    return DocumentLoaded;
}

QString TCppWebBrowser::LocationURL() const {
    // Returns an empty string until the view exists; this call does not create it.
    return WebView != nullptr ? WebView->url().toString() : QString();
}

void TCppWebBrowser::GoBack() {
    View()->back();
}

void TCppWebBrowser::GoForward() {
    View()->forward();
}

void TCppWebBrowser::Print() {
    // While a print is running no dialog is shown.
    if (Printer) return;
    // Screen resolution would give 96-dpi pages on paper.
    auto printer = std::make_unique<QPrinter>();
    printer->setResolution(PrintResolution);
    QPrintDialog dialog(printer.get(), this);
    // If the dialog is cancelled, the printer is dropped and nothing is printed.
    if (dialog.exec() != QDialog::Accepted) return;
    PrintTo(std::move(printer));
}

bool TCppWebBrowser::PrintTo(std::unique_ptr<QPrinter> printer) {
    // One print at a time: the printer lives until the engine has finished with it.
    if (Printer) return false;
    Printer = std::move(printer);
    View()->print(Printer.get());
    return true;
}

void TCppWebBrowser::SetPopupMenu(QMenu* menu) {
    PopupMenu = menu;
    ApplyPopupMenu();
}

void TCppWebBrowser::ApplyPopupMenu() {
    // With no view yet the policy is not set here; View applies it when the view is created.
    if (WebView != nullptr) WebView->setContextMenuPolicy(PopupMenu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
}
