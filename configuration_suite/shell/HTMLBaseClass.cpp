/*
 * Collects a page in an in-memory buffer: each write appends at the end with the current indent.
 * The finished bytes are then either saved to a file of the temporary folder and navigated to, or
 * handed to the browser directly. The derived builder resolves images against the resource folder,
 * and free helpers escape text and read byte-swapped hexadecimal fields.
 */
#include "configuration_suite/shell/HTMLBaseClass.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QWebEngineView>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "configuration_suite/shell/components/CppWebBrowser.h"
#include "mbus/ConversionTools.h"

namespace {

const QString LineEnd = QStringLiteral("\r\n");

}  // namespace

THTMLBaseClass::THTMLBaseClass() {
    // Opened once here so that every write after construction lands in the buffer.
    Stream.open(QIODevice::ReadWrite);
}

THTMLBaseClass::~THTMLBaseClass() = default;

void THTMLBaseClass::WriteLine(const QString& text) {
    // Appends whatever the buffer's current position is, so the page is built in call order.
    Stream.seek(Stream.size());
    // The indent goes only before the start of the text, so a multi-line text such as the default
    // CSS is indented on its first line only.
    Stream.write(QByteArray(Indent, ' '));
    WriteStringToStream(Stream, text);
}

void THTMLBaseClass::WriteDefaultCSS() {
    QFile resource(QStringLiteral(":/txt/HTML_DEFAULT_CSS"));
    if (!resource.open(QIODevice::ReadOnly)) throw EResourceError("Resource HTML_DEFAULT_CSS not found");
    const QStringList lines =
        QString::fromUtf8(resource.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    QString text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // As a string list gives its text: every line ends in CR LF, the last included.
        if (i == lines.size() - 1 && lines[i].isEmpty()) break;
        text += lines[i] + LineEnd;
    }
    WriteLine(text);
}

void THTMLBaseClass::WriteBR() {
    WriteLine(QStringLiteral("<BR>") + LineEnd);
}

QString THTMLBaseClass::MakeLink(const QString& url, const QString& linkText, const QString& className) const {
    if (className.isEmpty()) return QStringLiteral("<A HREF=\"") + url + QStringLiteral("\">") + linkText + QStringLiteral("</A>");
    return QStringLiteral("<A CLASS=\"") + className + QStringLiteral("\" HREF=\"") + url + QStringLiteral("\">") +
           linkText + QStringLiteral("</A>");
}

void THTMLBaseClass::WriteLink(const QString& url, const QString& linkText) {
    WriteLine(MakeLink(url, linkText, QString()));
}

void THTMLBaseClass::WriteTH(const QString& text, const QString& className) {
    const QString open = className.isEmpty() ? QStringLiteral("<TH>") : QStringLiteral("<TH class=") + className + QStringLiteral(">");
    WriteLine(open + text + QStringLiteral("</TH>") + LineEnd);
}

void THTMLBaseClass::WriteTD(const QString& text, const QString& className) {
    const QString open = className.isEmpty() ? QStringLiteral("<TD>") : QStringLiteral("<TD class=") + className + QStringLiteral(">");
    WriteLine(open + text + QStringLiteral("</TD>") + LineEnd);
}

void THTMLBaseClass::ShowInBrowser(TCppWebBrowser* browser, const QString& fileName) {
    // The file name is appended to the temporary directory text as it stands; no separator is
    // added here.
    const QString path = QString::fromStdString(GetTempDirectory()) + fileName;
    SaveBytesToFile(path, Stream.data());
    browser->Navigate(path);
}

void THTMLBaseClass::LoadInBrowser(TCppWebBrowser* browser) {
    Log(AdvLog, LogCategory::Functions, "THTMLBaseClass::LoadInBrowser");
    if (browser == nullptr) {
        Log(AdvLog, LogCategory::Processing, "Not loading");
        return;
    }
    Log(AdvLog, LogCategory::Processing, "Loading");
    if (!browser->HasDocument()) {
        // The blank page's load ends, loaded or not (an owner may cancel it).
        bool finished = false;
        const QMetaObject::Connection ended =
            QObject::connect(browser->View(), &QWebEngineView::loadFinished, [&finished](bool) { finished = true; });
        browser->Navigate(QStringLiteral("about:blank"));
        while (!browser->HasDocument() && !finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The lambda holds the local flag by reference; disconnecting before the method returns
        // keeps a later loadFinished from writing to it.
        QObject::disconnect(ended);
    }
    browser->LoadFromBytes(Stream.data());
}

QString THTMLBaseClass::GetImageURL(const QString& fileName) const {
    return QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(GetImagePath(fileName), "/"));
}

TOVISHTMLBaseClass::TOVISHTMLBaseClass(TApplicationVariables* variables) : Variables(variables) {}

void TOVISHTMLBaseClass::WriteImage(const QString& fileName) {
    WriteLine(GetImageTag(fileName));
}

QString TOVISHTMLBaseClass::GetImagePath(const QString& fileName) const {
    // Plain concatenation, so the resource folder text must already end with a separator to form a
    // valid path.
    return Variables->ResourceFolder + fileName;
}

QString TOVISHTMLBaseClass::GetImageTag(const QString& fileName) const {
    return QStringLiteral("<IMG BORDER=0 SRC=\"") + GetImageURL(fileName) + QStringLiteral("\">");
}

QString HTMLEscape(const QString& text) {
    return text.toHtmlEscaped();
}

QString HTMLEscapeASCII(const QString& text) {
    QString ascii;
    // Iterating code points rather than UTF-16 units writes a character outside the BMP as one
    // reference, e.g. U+1F600 as "&#128512;", not as two surrogate halves.
    for (const char32_t codePoint : HTMLEscape(text).toUcs4()) {
        if (codePoint < 0x80)
            ascii += QChar(char16_t(codePoint));
        else
            ascii += QStringLiteral("&#%1;").arg(uint(codePoint));
    }
    return ascii;
}

QString SwapHexBytes(const QString& text) {
    return text.mid(2, 2) + text.left(2);
}

int SwappedHexToInt(const QString& text) {
    return StrToInt("0x" + SwapHexBytes(text).toStdString());
}
