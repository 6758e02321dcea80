#pragma once
// Answers the grids' save and print dialogs (objectName "dlgSave" and
// "dlgPrint") from a test, as WhenModal does.
#include <QString>

// The next modal window is the save dialog: the file path typed and the
// dialog accepted; an empty path cancels it.
void WhenSaveDialog(const QString& filePath, int timeoutMs = 5000);
// The next modal window is the print dialog: printing to this PDF file and
// accepted; an empty path cancels it.
void WhenPrintDialog(const QString& pdfPath, int timeoutMs = 5000);
