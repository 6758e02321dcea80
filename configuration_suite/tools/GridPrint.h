#pragma once
// The grids' print command: the whole table painted onto the printer page by
// page, with the date "dd/mm/yyyy" and the page number "n/m" above it. Texts
// stay texts (a PDF printout can be searched).
#include <QDate>
#include <functional>

#include "configuration_suite/tools/GridExport.h"

class QPrinter;
class QWidget;
class TApplicationMessages;

// Cells with their backgrounds, images and texts, the header row repeated on
// every page; a column at least as wide as its (unrotated) header title; a
// table wider than the page is scaled down to its width. False
// when the printer could not be painted on.
bool PrintTable(const TExportTable& table, QPrinter& printer, const QDate& date);

// The print command: the print dialog, then the table built (only after OK)
// and printed; a failed printout shows the error box. True when printed.
bool PrintGrid(QWidget* owner, TApplicationMessages& messages, const std::function<TExportTable()>& buildTable);
