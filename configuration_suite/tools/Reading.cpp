/*
 * Collects the frames of a readout and renders them as one HTML page. AddFrame builds each frame
 * at once from the control's current answer, so it must come right after that frame's request.
 * GenerateHTML writes the head with the default CSS, adds the fold script only in display mode,
 * then writes every frame in the order added. The display and printer paths load the page into a
 * browser; the file path saves the page's bytes.
 */
#include "configuration_suite/tools/Reading.h"

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/HTMLBaseClass.h"
#include "configuration_suite/shell/SuiteHelpers.h"

namespace {

const QString LineEnd = QStringLiteral("\r\n");

// Hides or shows a frame's rows and turns its triangle.
void WriteFoldScript(THTMLBaseClass& page) {
    // showMenu toggles a frame body between shown and hidden and swaps its triangle. A body starts
    // shown, which matches the minus triangle each frame writes first.
    const QString lines[] = {
        QStringLiteral("<SCRIPT language=\"JavaScript1.3\">"),
        QStringLiteral("function showMenu(whichEl_name, imageEl) {"),
        QStringLiteral("whichEl = document.getElementById(whichEl_name);"),
        QStringLiteral("if (whichEl.style.display==\"\") {"),
        QStringLiteral("  whichEl.style.display = \"none\";"),
        QStringLiteral("  imageEl.src=\"") + page.GetImageURL(QStringLiteral("triangle_plus.bmp")) + QStringLiteral("\";"),
        QStringLiteral("}"),
        QStringLiteral("else {"),
        QStringLiteral("  whichEl.style.display = \"\";"),
        QStringLiteral("  imageEl.src=\"") + page.GetImageURL(QStringLiteral("triangle_moins.bmp")) + QStringLiteral("\";"),
        QStringLiteral("}"),
        QStringLiteral("}"),
        QStringLiteral("</SCRIPT>")};
    for (const QString& line : lines) page.WriteLine(line + LineEnd);
}

}  // namespace

TReading::TReading(TApplicationVariables* variables) : Variables(variables) {}

void TReading::AddFrame(const QString& frameName, uint8_t frameNumber) {
    Log(AdvLog, LogCategory::Functions, "TReading::AddFrame FrameName=" + frameName.toStdString());
    // The frame is built in place and reads its records during this call. Adding it later would
    // read whatever answer the control holds then.
    Frames.emplace_back(Variables, frameName, frameNumber);
}

void TReading::GenerateHTML(TReadingMode mode, THTMLBaseClass& page) const {
    Log(AdvLog, LogCategory::Functions, "TReading::GenerateHTML, Mode=" + std::to_string(int(mode)));
    page.WriteLine(QStringLiteral("<HTML>"));
    page.WriteLine(QStringLiteral("<HEAD>"));
    page.WriteDefaultCSS();
    if (mode == rmDisplay) WriteFoldScript(page);
    page.WriteLine(QStringLiteral("</HEAD>"));
    page.WriteLine(QStringLiteral("<BODY>"));
    for (const TMBusFrame& frame : Frames) {
        switch (mode) {
            case rmPrinter: frame.ToPrinter(page); break;
            case rmDisplay: frame.ToDisplay(page); break;
            case rmFile: frame.ToHTMLFile(page); break;
        }
    }
    page.WriteLine(QStringLiteral("</BODY>"));
    page.WriteLine(QStringLiteral("</HTML>"));
}

void TReading::LoadInBrowser(TReadingMode mode, TCppWebBrowser* browser) const {
    // Each call renders into a fresh page, so nothing from an earlier rendering carries over.
    TOVISHTMLBaseClass page(Variables);
    GenerateHTML(mode, page);
    page.LoadInBrowser(browser);
}

void TReading::ToDisplay(TCppWebBrowser* browser) const {
    Log(AdvLog, LogCategory::Functions, "TReading::ToDisplay");
    LoadInBrowser(rmDisplay, browser);
}

void TReading::ToPrinter(TCppWebBrowser* browser) const {
    Log(AdvLog, LogCategory::Functions, "TReading::ToPrinter");
    LoadInBrowser(rmPrinter, browser);
}

void TReading::ToHTMLFile(const QString& fileName) const {
    Log(AdvLog, LogCategory::Functions, "TReading::ToHTMLFile");
    TOVISHTMLBaseClass page(Variables);
    GenerateHTML(rmFile, page);
    // The file is not touched until the full page is in the stream.
    SaveBytesToFile(fileName, page.Stream.data());
}
