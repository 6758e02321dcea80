/*
 * Runs the grids' save commands. SaveGrid shows the save dialog for a kind and, on OK, builds the
 * table and passes it with the chosen path to SaveGridFile, which sends it to the CSV, XLSX or
 * HTML writer. A writer's EFCreateError is logged with the path and shown in the error box, and is
 * not passed on to the caller.
 */
#include "configuration_suite/tools/GridSaveCommands.h"

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationMessages.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"

bool SaveGridFile(TApplicationMessages& messages, TGridFileKind kind, const TExportTable& table,
                  const QString& filePath) {
    try {
        switch (kind) {
        case TGridFileKind::Csv: SaveTableAsCsv(table, filePath); break;
        case TGridFileKind::Xls: SaveTableAsXlsx(table, filePath); break;
        case TGridFileKind::Html: SaveTableAsHtml(table, filePath); break;
        }
        return true;
    } catch (const EFCreateError& error) {
        Log(AdvLog, LogCategory::Errors, filePath.toStdString() + ": " + error.what());
        // The path is HTML-escaped before it goes into the message text.
        messages.ErrorMessage(LoadStr(15004) + u'\n' + filePath.toHtmlEscaped());
        return false;
    }
}

bool SaveGrid(QWidget* owner, TApplicationMessages& messages, TGridFileKind kind,
              const std::function<TExportTable()>& buildTable) {
    TGridSaveDialog dialog(owner, kind);
    if (dialog.exec() != QDialog::Accepted) return false;
    return SaveGridFile(messages, kind, buildTable(), dialog.FilePath());
}
