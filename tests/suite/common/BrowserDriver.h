#pragma once
// Drives a page in the suite's browser as a user and a test see it: a script's
// answer, and a mouse click on an element.
#include <QString>
#include <QVariant>

class TCppWebBrowser;

// The script's result, once the page has answered (20 s at most).
QVariant Evaluate(TCppWebBrowser& browser, const QString& script);
// A mouse click on the middle of the first element the selector finds.
void ClickElement(TCppWebBrowser& browser, const QString& selector);

// What a print of the page to a PDF file gave.
struct TPrintedPdf {
    bool Finished = false;  // PrintFinished came (20 s at most), with success
    int Pages = 0;
    bool Inked = false;     // the first page holds dark pixels
};
// Prints the page through the dialog-free PrintTo to that PDF file at the
// print resolution and reads the file back.
TPrintedPdf PrintToPdf(TCppWebBrowser& browser, const QString& path);
