#include "configuration_suite/tools/GridSaveDialog.h"

#include <QMessageBox>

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

TGridSaveDialog::TGridSaveDialog(QWidget* owner, TGridFileKind kind) : QFileDialog(owner) {
    const TKindDialog settings = KindDialog(kind);
    setObjectName(QStringLiteral("dlgSave"));
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog on every platform: the same behaviour everywhere, and tests can drive it.
    setOption(QFileDialog::DontUseNativeDialog);
    setNameFilters({settings.KindText + QLatin1String(settings.Pattern),
                    LoadStr(15003) + QStringLiteral(" (*)")});
    setDefaultSuffix(QLatin1String(settings.Suffix));
}

QString TGridSaveDialog::FilePath() const {
    return result() == QDialog::Accepted ? selectedFiles().value(0) : QString();
}

void TGridSaveDialog::accept() {
    const QFileInfo chosen(selectedFiles().value(0));
    if (!chosen.fileName().isEmpty() && !chosen.isDir() && !chosen.dir().exists()) {
        QMessageBox::warning(this, windowTitle(), LoadStr(15005) + u'\n' + chosen.absolutePath());
        return;
    }
    QFileDialog::accept();
}
