#include "configuration_suite/tools/GridSaveDialog.h"

#include "configuration_suite/shell/StringTable.h"

namespace {

struct TKindDialog {
    QString KindText;
    const char* Pattern;
    const char* Suffix;
};

// XLS files are written as XLSX, so that entry lists "*.xlsx". The HTML
// suffix has three letters although its entry lists "*.html".
TKindDialog KindDialog(TGridFileKind kind) {
    switch (kind) {
    case TGridFileKind::Csv: return {LoadStr(15000), " (*.csv)", "csv"};
    case TGridFileKind::Xls: return {LoadStr(15001), " (*.xlsx)", "xlsx"};
    case TGridFileKind::Html: break;
    }
    return {LoadStr(15002), " (*.html)", "htm"};
}

}  // namespace

TGridSaveDialog::TGridSaveDialog(QWidget* owner, TGridFileKind kind) : TSaveFileDialog(owner) {
    const TKindDialog settings = KindDialog(kind);
    setObjectName(QStringLiteral("dlgSave"));
    setNameFilters({settings.KindText + QLatin1String(settings.Pattern),
                    LoadStr(15003) + QStringLiteral(" (*)")});
    setDefaultSuffix(QLatin1String(settings.Suffix));
}
