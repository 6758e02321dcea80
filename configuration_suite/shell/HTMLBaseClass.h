#pragma once
// The page builder of the suite's HTML pages: the page is collected in memory
// line by line, then loaded into a browser or shown through a page file of the
// temporary folder. A builder serves one page.
#include <QBuffer>
#include <QString>

class TApplicationVariables;
class TCppWebBrowser;

class THTMLBaseClass {
public:
    THTMLBaseClass();
    virtual ~THTMLBaseClass();
    THTMLBaseClass(const THTMLBaseClass&) = delete;
    THTMLBaseClass& operator=(const THTMLBaseClass&) = delete;

    // Indent blanks, then the text as it is (no line end is added).
    void WriteLine(const QString& text);
    // The "HTML_DEFAULT_CSS" text resource, each line ended by CR LF; raises
    // EResourceError when the resource is missing.
    void WriteDefaultCSS();
    void WriteBR();
    // The anchor text; a class goes first as an attribute when not empty. Nothing is escaped.
    QString MakeLink(const QString& url, const QString& linkText, const QString& className) const;
    void WriteLink(const QString& url, const QString& linkText);
    // A header or data cell with CR LF; the class value is written unquoted.
    void WriteTH(const QString& text, const QString& className);
    void WriteTD(const QString& text, const QString& className);

    // Saves the page as that file of the temporary folder (raising
    // EFCreateError when it cannot) and navigates the browser to it.
    void ShowInBrowser(TCppWebBrowser* browser, const QString& fileName);
    // Loads the page into the browser from memory; a browser that has shown
    // nothing yet first shows "about:blank".
    void LoadInBrowser(TCppWebBrowser* browser);

    virtual void WriteImage(const QString& fileName) = 0;
    virtual QString GetImagePath(const QString& fileName) const = 0;
    virtual QString GetImageTag(const QString& fileName) const = 0;
    // The file URL of an image, every character but letters, digits, "-._~"
    // and "/" percent-encoded: safe in an attribute and in a script's string.
    QString GetImageURL(const QString& fileName) const;

    int Indent = 0;
    // The page's bytes (UTF-8) in the order written.
    QBuffer Stream;
};

// The builder every page writer uses: its images lie in the resource folder.
class TOVISHTMLBaseClass : public THTMLBaseClass {
public:
    explicit TOVISHTMLBaseClass(TApplicationVariables* variables);

    void WriteImage(const QString& fileName) override;
    QString GetImagePath(const QString& fileName) const override;
    QString GetImageTag(const QString& fileName) const override;

    TApplicationVariables* const Variables;
};

// Text from the meter or the database made safe to write into a page.
QString HTMLEscape(const QString& text);
// HTMLEscape with every non-ASCII character written as a numeric reference
// of its code point ("°" gives "&#176;"), so the page is plain ASCII.
QString HTMLEscapeASCII(const QString& text);

// Characters 3-4 then 1-2 ("ABCD" gives "CDAB"); the rest is dropped, a
// shorter text gives what exists ("ABC" gives "CAB").
QString SwapHexBytes(const QString& text);
// A two-byte field whose hexadecimal text has its low byte first ("3412" is
// 4660); raises EConvertError for text that is not hexadecimal.
int SwappedHexToInt(const QString& text);
