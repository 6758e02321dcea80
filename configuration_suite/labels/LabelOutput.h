#pragma once
// Printing a filled label template to the output of LabelOutput()
// (LabelApplication.h): a PDF folder or a printer.
#include <QString>
#include <QStringList>

class LabelTemplate;

// Prints quantity copies (none below 1); name names the PDF files
// ("<name>_<n>.pdf") and the print job. Answers a LabelError code.
int PrintLabel(const LabelTemplate& label, const QStringList& values, const QString& name, int quantity);
