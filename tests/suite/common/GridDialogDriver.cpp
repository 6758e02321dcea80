/*
 * Builds on WhenModal. Each function schedules a check for the next modal window, asserts its type
 * and objectName, then types the path and accepts, or rejects the dialog when the path is empty.
 * Both must be called before the code that opens the dialog, since the check runs from that
 * dialog's event loop.
 */
#include "tests/suite/common/GridDialogDriver.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>

#include "tests/suite/common/ModalDriver.h"

void WhenSaveDialog(const QString& filePath, int timeoutMs) {
    WhenModal(
        [filePath](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->objectName(), QStringLiteral("dlgSave"));
            if (filePath.isEmpty()) {
                dialog->reject();
                return;
            }
            // The directory is set first so that only the bare file name goes into the name field.
            dialog->setDirectory(QFileInfo(filePath).absolutePath());
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(filePath).fileName());
            static_cast<QDialog*>(dialog)->accept();
        },
        timeoutMs);
}

void WhenPrintDialog(const QString& pdfPath, int timeoutMs) {
    WhenModal(
        [pdfPath](QWidget* modal) {
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->objectName(), QStringLiteral("dlgPrint"));
            if (pdfPath.isEmpty()) {
                dialog->reject();
                return;
            }
            // The last printer entry prints to a file.
            if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
                printers->setCurrentIndex(printers->count() - 1);
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            // Without the filename field the test fails here, before the dialog is accepted.
            ASSERT_NE(file, nullptr);
            file->setText(pdfPath);
            dialog->accept();
        },
        timeoutMs);
}
