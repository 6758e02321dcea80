#include "configuration_suite/tools/SaveFileDialog.h"

#include <QMessageBox>

#include "configuration_suite/shell/StringTable.h"

// Sets up Qt's non-native save dialog. It refuses to accept a file name whose folder does not
// exist and warns with that folder's path.
TSaveFileDialog::TSaveFileDialog(QWidget* owner) : QFileDialog(owner) {
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::DontUseNativeDialog);
}

QString TSaveFileDialog::FilePath() const {
    // Only the first selected path is returned, and only after acceptance.
    return result() == QDialog::Accepted ? selectedFiles().value(0) : QString();
}

void TSaveFileDialog::accept() {
    const QFileInfo chosen(selectedFiles().value(0));
    if (!chosen.fileName().isEmpty() && !chosen.isDir() && !chosen.dir().exists()) {
        QMessageBox::warning(this, windowTitle(), LoadStr(15005) + u'\n' + chosen.absolutePath());
        return;
    }
    QFileDialog::accept();
}
