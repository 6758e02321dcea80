#pragma once
// The suite's web-browser control over Qt WebEngine: navigation to a file or
// "about:blank", a page loaded from its bytes, history, printing, a
// before-navigate hook that can cancel and a replaceable context menu. The
// engine's view is created on first use (its first view is slow to start).
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTemporaryFile>
#include <QUrl>
#include <QWidget>
#include <memory>

class QMenu;
class QPrinter;
class QWebEngineView;

class TCppWebBrowser : public QWidget {
    Q_OBJECT

public:
    explicit TCppWebBrowser(QWidget* parent = nullptr);
    ~TCppWebBrowser() override;

    // A file path, or an address with its scheme ("about:blank", "file://...").
    void Navigate(const QString& address);
    // Shows the page from its bytes (UTF-8 HTML) without the before-navigate
    // hook; its images and links resolve as in a page file of the temporary folder.
    void LoadFromBytes(const QByteArray& page);
    // A page has finished loading at least once.
    bool HasDocument() const;
    // The address of the page shown.
    QString LocationURL() const;

    void GoBack();
    void GoForward();
    // The print dialog on a printer of PrintResolution, then PrintTo the
    // chosen printer.
    void Print();
    // Prints the page to the printer without asking; PrintFinished follows.
    // The engine puts each page in as an image at the printer's resolution.
    // False, and nothing printed, while another print runs.
    bool PrintTo(std::unique_ptr<QPrinter> printer);
    // The dots per inch of the printers Print offers.
    static constexpr int PrintResolution = 300;

    // The menu shown instead of the browser's own context menu; null gives
    // the browser's menu back. Not owned.
    void SetPopupMenu(QMenu* menu);

    // The engine's view, created on the first call.
    QWebEngineView* View();

signals:
    // Before every navigation but the page loads of LoadFromBytes; a handler
    // that sets *cancel stops it.
    void BeforeNavigate2(const QString& url, bool* cancel);
    // A page has been loaded successfully.
    void DocumentComplete(const QString& url);
    // A print of PrintTo has ended, its printer released.
    void PrintFinished(bool success);

private:
    class TPage;
    bool AcceptNavigation(const QUrl& url);
    void ApplyPopupMenu();

    QWebEngineView* WebView = nullptr;
    bool DocumentLoaded = false;
    QPointer<QMenu> PopupMenu;
    // LoadFromBytes writes its page here; the next navigation to it passes unasked.
    QTemporaryFile PageFile;
    bool LoadingPageFile = false;
    std::unique_ptr<QPrinter> Printer;
};
