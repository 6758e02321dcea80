#pragma once
// The grids' save commands: the save dialog, then the table written as the
// chosen kind. A window builds its table of export texts in `buildTable`,
// which runs only after the dialog was accepted (raise the window's
// `Exporting` there with a QScopedValueRollback).
#include <QString>
#include <functional>

#include "configuration_suite/tools/GridExport.h"
#include "configuration_suite/tools/GridSaveDialog.h"

class QWidget;
class TApplicationMessages;

// Writes the table as the kind to the file; a failure leaves the file as it
// was and shows the error box naming it. True when written.
bool SaveGridFile(TApplicationMessages& messages, TGridFileKind kind, const TExportTable& table,
                  const QString& filePath);

// The save command. Cancel builds and writes nothing. True when written.
bool SaveGrid(QWidget* owner, TApplicationMessages& messages, TGridFileKind kind,
              const std::function<TExportTable()>& buildTable);
