/*
 * Sends a filled label to the configured output: the registry value Output, read at each print,
 * chooses between a folder of PDF files and a printer. A PDF folder gets one file per copy, each
 * written through a save file so that a failed copy leaves no partial file. A printer gets one job
 * whose copy count is the quantity. Both paths size the page exactly to the label in millimetres,
 * with no margins, and let LabelTemplate::Paint draw it. Every function here answers a LabelError
 * code.
 */
#include "configuration_suite/labels/LabelOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include "configuration_suite/labels/LabelApplication.h"
#include "configuration_suite/labels/LabelTemplate.h"
#include "platform/Registry.h"

namespace {

const std::string LabelsKey = "\\Software\\Belvion\\OvisConfigurationSuite\\Labels";
const std::string OutputValue = "Output";
constexpr int PdfResolution = 300;

QPageSize LabelPageSize(const LabelTemplate& label) {
    // ExactMatch keeps the label's own size instead of snapping it to a nearby standard paper
    // size.
    return QPageSize(label.Size(), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// The first "<name>_<n>.pdf" not in the folder, so earlier copies are kept.
QString FreePdfPath(const QDir& folder, const QString& name) {
    // For example, with label_1.pdf and label_2.pdf already in the folder, this answers
    // label_3.pdf.
    for (int n = 1;; ++n) {
        const QString path = folder.filePath(QStringLiteral("%1_%2.pdf").arg(name).arg(n));
        if (!QFileInfo::exists(path)) return path;
    }
}

int PrintPdfCopy(const LabelTemplate& label, const QStringList& values, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return LabelError::OutputNotWritten;
    {
        // The inner block destroys the writer and painter before commit, so the file is committed
        // only after nothing refers to it.
        QPdfWriter writer(&file);
        writer.setResolution(PdfResolution);
        writer.setPageSize(LabelPageSize(label));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(QFileInfo(path).completeBaseName());
        QPainter painter;
        if (!painter.begin(&writer)) return LabelError::OutputNotWritten;
        label.Paint(painter, values);
        if (!painter.end()) return LabelError::OutputNotWritten;
    }
    // An early return above skips commit, and QSaveFile then discards its temporary file.
    return file.commit() ? LabelError::None : LabelError::OutputNotWritten;
}

int PrintToPdf(const LabelTemplate& label, const QStringList& values, const QString& name, int quantity,
               const QString& folderPath) {
    const QDir folder(folderPath);
    for (int copy = 0; copy < quantity; ++copy) {
        // A failed copy stops the loop, and the copies already written stay in the folder.
        const int error = PrintPdfCopy(label, values, FreePdfPath(folder, name));
        if (error != LabelError::None) return error;
    }
    return LabelError::None;
}

int PrintToPrinter(const LabelTemplate& label, const QStringList& values, const QString& name, int quantity,
                   const QString& printerName) {
    const QPrinterInfo info =
        printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) return LabelError::PrinterNotAvailable;
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid()) return LabelError::PrinterNotAvailable;
    printer.setDocName(name);
    printer.setFullPage(true);
    printer.setPageSize(LabelPageSize(label));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The label is painted once, and the printer makes the copies.
    printer.setCopyCount(quantity);
    QPainter painter;
    if (!painter.begin(&printer)) return LabelError::OutputNotWritten;
    label.Paint(painter, values);
    if (!painter.end() || printer.printerState() == QPrinter::Error) return LabelError::OutputNotWritten;
    return LabelError::None;
}

}  // namespace

QString LabelOutput() {
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    std::string output;
    // A missing key or an unreadable value both read as an empty setting.
    if (!registry.openKey(LabelsKey, false) ||
        registry.readString(OutputValue, output) != platform::RegistryRead::Ok)
        return {};
    return QString::fromStdString(output);
}

bool SetLabelOutput(const QString& output) {
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    return registry.openKey(LabelsKey, true) && registry.writeString(OutputValue, output.toStdString());
}

int PrintLabel(const LabelTemplate& label, const QStringList& values, const QString& name, int quantity) {
    // A quantity of zero or below prints nothing and still answers success.
    if (quantity < 1) return LabelError::None;
    const QString output = LabelOutput();
    if (QDir::isAbsolutePath(output)) return PrintToPdf(label, values, name, quantity, output);
    // An empty setting falls back to the template's printer; if that is empty too, PrintToPrinter
    // picks the default printer.
    return PrintToPrinter(label, values, name, quantity, output.isEmpty() ? label.Printer() : output);
}
