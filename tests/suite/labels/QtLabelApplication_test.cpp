// The label application over templates written here and over the sticker
// templates delivered beside the sample products, printed to a PDF folder and
// read back with pdftotext and Qt Pdf.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

#include "configuration_suite/labels/QtLabelApplication.h"

namespace {

// These lists are the variable names per sticker family. The delivered-template cases below
// combine them, and kAllVariables adds two more, for 4 + 16 + 2 = 22 names.
const QStringList kFormVariables{"OVIS_SERIAL_NUMBER", "OVIS_METROLOGICAL_VERSION", "OVIS_APPLICATIVE_VERSION",
                                 "OVIS_TEMPLATE_NAME"};
const QStringList kCommonVariables{"OVIS_APPLICATION",      "OVIS_POSITION",         "OVIS_SECONDARY_ADDRESS",
                                   "OVIS_WM1_PULSE_WEIGHT", "OVIS_WM2_PULSE_WEIGHT", "OVIS_DAY",
                                   "OVIS_MONTH",            "OVIS_YEAR_4D",          "OVIS_YEAR_2D",
                                   "OVIS_HOUR",             "OVIS_MINUT",            "OVIS_ENERGY_UNIT",
                                   "OVIS_PRIMARY_ADDRESS",  "OVIS_COOLING_THRESHOLD", "OVIS_PEAK_PERIOD",
                                   "OVIS_KT20_EMULATION"};
const QStringList kAllVariables =
    kFormVariables + kCommonVariables + QStringList{"OVIS_BAUDRATE", "OVIS_INPUT_PULSE_WEIGHT"};

// There are 72 points per inch and 25.4 mm per inch, so 1 mm is about 2.835 points and a 100 mm
// label is about 283.5 points wide.
constexpr double kPointsPerMm = 72 / 25.4;

class LabelApplicationTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(QDir(folder_.path()).mkdir("pdf"));
        // All printing goes to the fresh pdf subfolder, so Pdfs() sees only what a test printed.
        ASSERT_TRUE(SetLabelOutput(PdfFolder()));
    }

    QString PdfFolder() const { return folder_.filePath("pdf"); }
    // Hidden files are listed too, so a stray hidden output would still be counted.
    QStringList Pdfs() const { return QDir(PdfFolder()).entryList(QDir::Files | QDir::Hidden); }

    // The path is returned even if the file could not be opened; the EXPECT records the failure
    // and the test goes on.
    QString Write(const QString& name, const QByteArray& content) {
        const QString path = folder_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // A template: a frame, a fixed text, a logo and each variable on a line of its own.
    QString WriteTemplate(const QString& name, const std::vector<std::pair<QString, QString>>& variables,
                          const QString& printer = {}) {
        // The logo is written beside the template, which names it only as logo.png.
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        EXPECT_TRUE(logo.save(folder_.filePath("logo.png")));
        // The height in mm is 12 for the header plus 5 per variable line: 23 variables give 127
        // mm. The printer attribute is written only when a printer is given.
        QString xml = QStringLiteral("<label width=\"100\" height=\"%1\"%2>\n")
                          .arg(12 + 5 * variables.size())
                          .arg(printer.isEmpty() ? QString() : " printer=\"" + printer + "\"");
        xml += "  <rect x=\"1\" y=\"1\" width=\"98\" height=\"8\" line=\"0.3\"/>\n"
               "  <text x=\"3\" y=\"2\" size=\"9\" bold=\"true\">Fixed caption</text>\n"
               "  <line x1=\"1\" y1=\"10\" x2=\"99\" y2=\"10\"/>\n"
               "  <image x=\"80\" y=\"2\" width=\"12\" height=\"6\" file=\"logo.png\"/>\n";
        double y = 12;
        for (const auto& [variable, defaultText] : variables) {
            // Escaping lets quotes, ampersands and angle brackets in names and defaults survive
            // the XML.
            xml += QStringLiteral("  <variable name=\"%1\" x=\"3\" y=\"%2\" font=\"Liberation Sans\" size=\"8\">%3</variable>\n")
                       .arg(variable.toHtmlEscaped())
                       .arg(y)
                       .arg(defaultText.toHtmlEscaped());
            y += 5;
        }
        xml += "</label>\n";
        return Write(name + ".lab", xml.toUtf8());
    }

    static QString PdfText(const QString& path) {
        QProcess process;
        // -enc UTF-8 keeps characters such as the degree sign intact, and "-" sends the text to
        // stdout.
        process.start("pdftotext", {"-enc", "UTF-8", path, "-"});
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // folder_ is declared first, so it is destroyed after application_ and still exists while the
    // application shuts down.
    QTemporaryDir folder_;
    QtLabelApplication application_;
};

TEST_F(LabelApplicationTest, FillsVariablesByExactNameAndPrintsOnePdfOfTheLabelSize) {
    std::vector<std::pair<QString, QString>> variables;
    std::map<QString, QString> values;
    for (int i = 0; i < kAllVariables.size(); ++i) {
        variables.emplace_back(kAllVariables[i], "unfilled");
        // Each value holds quotes, backslashes and a degree sign to check that they print
        // verbatim. Every %1 takes the number, so i = 0 gives v1 "quoted" C:\dir\1 20°C.
        values[kAllVariables[i]] = QStringLiteral("v%1 \"quoted\" C:\\dir\\%1 20°C").arg(i + 1);
    }
    const QString lowerDefault = QStringLiteral("default \"kept\" a\\b 5°");
    // The lower-case name goes in at 0-based position 5, which is Item(6) since items are numbered
    // from 1. It has no entry in values, whose keys compare case-sensitively, so it keeps its
    // default text.
    variables.insert(variables.begin() + 5, {"ovis_application", lowerDefault});
    const QString path = WriteTemplate("Sticker", variables);

    ILabelDocument* document = application_.Documents()->Open(path, 0);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(application_.GetLastError(), 0);
    ILabelVariables* documentVariables = document->Variables();
    // That is the 22 names plus the lower-case one.
    ASSERT_EQ(documentVariables->Count(), 23);
    for (int index = 1; index <= documentVariables->Count(); ++index) {
        ILabelVariable* variable = documentVariables->Item(index);
        ASSERT_NE(variable, nullptr);
        const auto found = values.find(variable->Name());
        if (found != values.end()) variable->SetValue(found->second);
        EXPECT_EQ(application_.GetLastError(), 0);
    }
    EXPECT_EQ(documentVariables->Item(6)->Name(), "ovis_application");

    document->PrintDocument(1);
    EXPECT_EQ(application_.GetLastError(), 0);
    // The file is named after the template's base name and numbered from 1.
    ASSERT_EQ(Pdfs(), QStringList{"Sticker_1.pdf"});
    const QString pdf = QDir(PdfFolder()).filePath("Sticker_1.pdf");

    QPdfDocument reader;
    ASSERT_EQ(reader.load(pdf), QPdfDocument::Error::None);
    ASSERT_EQ(reader.pageCount(), 1);
    EXPECT_NEAR(reader.pagePointSize(0).width(), 100 * kPointsPerMm, 0.5);
    // With 23 variables the height is (12 + 5 × 23) = 127 mm, about 360 points, allowing half a
    // point either way.
    EXPECT_NEAR(reader.pagePointSize(0).height(), (12 + 5 * 23) * kPointsPerMm, 0.5);

    const QString text = PdfText(pdf);
    for (const auto& [name, value] : values) EXPECT_TRUE(text.contains(value)) << value.toStdString();
    EXPECT_TRUE(text.contains(lowerDefault)) << text.toStdString();
    EXPECT_TRUE(text.contains("Fixed caption"));
    // No default text remains for the exact names that were filled.
    EXPECT_FALSE(text.contains("unfilled"));
}

TEST_F(LabelApplicationTest, PrintsOnePdfPerCopyAndKeepsEarlierOnes) {
    ILabelDocument* document = application_.Documents()->Open(WriteTemplate("Copies", {{"OVIS_DAY", "5"}}), 0);
    ASSERT_NE(document, nullptr);
    document->PrintDocument(1);
    document->PrintDocument(2);
    EXPECT_EQ(application_.GetLastError(), 0);
    // The argument is a copy count: one copy, then two more, numbered on from the first, and the
    // earlier file stays.
    EXPECT_EQ(Pdfs(), (QStringList{"Copies_1.pdf", "Copies_2.pdf", "Copies_3.pdf"}));
}

struct OpenFailure {
    const char* name;
    // A default QByteArray is null, while a string literal gives a non-null array, even an empty
    // one.
    QByteArray content;  // null: no file
    int error;
};

TEST_F(LabelApplicationTest, FilesThatAreNoTemplateDoNotOpen) {
    const OpenFailure cases[] = {
        {"missing file", QByteArray(), LabelError::FileNotReadable},
        {"not XML", "OVIS_SERIAL_NUMBER;OVIS_DAY\n", LabelError::NotATemplate},
        {"another XML root", "<dc><product/></dc>", LabelError::NotATemplate},
        {"label without height", "<label width=\"50\"/>", LabelError::NotATemplate},
        {"zero width", "<label width=\"0\" height=\"20\"/>", LabelError::NotATemplate},
        {"position not a number", "<label width=\"50\" height=\"20\"><text x=\"1,5\" y=\"2\">a</text></label>",
         LabelError::NotATemplate},
        {"variable without name", "<label width=\"50\" height=\"20\"><variable x=\"1\" y=\"2\">a</variable></label>",
         LabelError::NotATemplate},
        {"unknown element", "<label width=\"50\" height=\"20\"><barcode x=\"1\" y=\"2\"/></label>",
         LabelError::NotATemplate},
        {"missing image",
         "<label width=\"50\" height=\"20\"><image x=\"1\" y=\"2\" width=\"5\" height=\"5\" file=\"none.png\"/></label>",
         LabelError::FileNotReadable},
    };
    for (const OpenFailure& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.content.isNull() ? folder_.filePath("absent.lab") : Write("bad.lab", c.content);
        // A good open first sets the error to 0, so the check below shows the failing open set its
        // own code.
        application_.Documents()->Open(WriteTemplate("Good", {}), 0);
        ASSERT_EQ(application_.GetLastError(), 0);
        EXPECT_EQ(application_.Documents()->Open(path, 0), nullptr);
        EXPECT_EQ(application_.GetLastError(), c.error);
        // Closing after each case keeps documents from piling up, which the count of 0 at the end
        // relies on.
        application_.Documents()->CloseAll(0);
    }
    EXPECT_EQ(application_.OpenDocumentCount(), 0);
    EXPECT_TRUE(Pdfs().isEmpty());
}

struct PrintFailure {
    const char* name;
    QString output;
    QString templatePrinter;
    int error;
};

TEST_F(LabelApplicationTest, OutputsThatCannotBeWrittenReportAnErrorAndWriteNothing) {
    // A plain file named as a folder makes any path below it impossible to create.
    const QString blocker = Write("not-a-folder", "x");
    const PrintFailure cases[] = {
        {"PDF folder below a file", blocker + "/pdf", {}, LabelError::OutputNotWritten},
        {"PDF folder missing", folder_.filePath("absent"), {}, LabelError::OutputNotWritten},
        {"unknown printer", "ovis-no-such-queue", {}, LabelError::PrinterNotAvailable},
        {"template's unknown printer", {}, "ovis-no-such-queue", LabelError::PrinterNotAvailable},
    };
    for (const PrintFailure& c : cases) {
        SCOPED_TRACE(c.name);
        ILabelDocument* document =
            application_.Documents()->Open(WriteTemplate("Failing", {{"OVIS_DAY", "5"}}, c.templatePrinter), 0);
        ASSERT_NE(document, nullptr);
        // SetLabelOutput accepts an unusable folder or an unknown queue; the failure only shows
        // when printing.
        ASSERT_TRUE(SetLabelOutput(c.output));
        document->PrintDocument(1);
        EXPECT_EQ(application_.GetLastError(), c.error);

        // Printing again to the good folder shows the document still works after a failed print.
        // The file removed is number 1, so the failed print took no number and the next case
        // starts with an empty folder.
        ASSERT_TRUE(SetLabelOutput(PdfFolder()));
        EXPECT_TRUE(Pdfs().isEmpty());
        document->PrintDocument(1);
        EXPECT_EQ(application_.GetLastError(), 0);
        QFile::remove(QDir(PdfFolder()).filePath("Failing_1.pdf"));
        application_.Documents()->CloseAll(0);
    }
    // Nothing was written beside the blocking file, and the missing output folder was not created.
    EXPECT_TRUE(QDir(folder_.path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder_.filePath("absent")));
}

TEST_F(LabelApplicationTest, VariableIndexOutsideTheCountIsAnError) {
    ILabelDocument* document = application_.Documents()->Open(WriteTemplate("Two", {{"A", ""}, {"B", ""}}), 0);
    ASSERT_NE(document, nullptr);
    // Items are numbered 1 to Count, so 0, 3 and -1 are outside for two variables.
    for (int index : {0, 3, -1}) {
        EXPECT_EQ(document->Variables()->Item(index), nullptr);
        EXPECT_EQ(application_.GetLastError(), LabelError::NoSuchVariable);
    }
    EXPECT_EQ(document->Variables()->Item(2)->Name(), "B");
    // A valid call resets the error to 0.
    EXPECT_EQ(application_.GetLastError(), 0);
}

// Counts this process's open descriptors from /proc, so it works only on Linux. The listing's own
// descriptor is counted the same way on each call.
int OpenFileCount() {
    return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

TEST_F(LabelApplicationTest, CloseAllAndQuitLeaveNothingOpen) {
    const QString path = WriteTemplate("Closing", {{"OVIS_DAY", "5"}});
    // The baseline is taken after the template is written, so only what opening, printing and
    // closing leave behind changes the count.
    const int files = OpenFileCount();
    for (bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "Quit" : "CloseAll");
        ILabelDocuments* documents = application_.Documents();
        ASSERT_NE(documents->Open(path, 0), nullptr);
        // Opening the same path twice gives two documents, as the count of 2 shows.
        ILabelDocument* printed = documents->Open(path, 0);
        ASSERT_NE(printed, nullptr);
        printed->PrintDocument(1);
        EXPECT_EQ(application_.OpenDocumentCount(), 2);
        if (quit)
            application_.Quit();
        else
            documents->CloseAll(0);
        EXPECT_EQ(application_.GetLastError(), 0);
        EXPECT_EQ(application_.OpenDocumentCount(), 0);
        EXPECT_EQ(OpenFileCount(), files);
    }
}

// The sticker templates delivered with the suite hold exactly the variables
// the suite fills for their family.
struct StickerCase {
    const char* file;
    QStringList variables;
};

// OV_SAMPLE_PRODUCTS_DIR is a compile-time path. Both lists are sorted because only the set of
// names matters. Each template is printed once, giving four PDFs.
TEST_F(LabelApplicationTest, DeliveredStickerTemplatesHoldTheirFamilysVariables) {
    const StickerCase cases[] = {
        {"Sticker_KTWave2.lab", kFormVariables + kCommonVariables + QStringList{"OVIS_BAUDRATE"}},
        {"Sticker_KT21.lab", kAllVariables},
        {"Sticker_KT25_KT400.lab", kFormVariables + kCommonVariables},
        {"Sticker_Interface.lab", kFormVariables},
    };
    for (const StickerCase& c : cases) {
        SCOPED_TRACE(c.file);
        ILabelDocument* document = application_.Documents()->Open(
            QStringLiteral(OV_SAMPLE_PRODUCTS_DIR "/") + c.file, 0);
        ASSERT_NE(document, nullptr) << application_.GetLastError();
        QStringList names;
        for (int index = 1; index <= document->Variables()->Count(); ++index)
            names << document->Variables()->Item(index)->Name();
        QStringList expected = c.variables;
        names.sort();
        expected.sort();
        EXPECT_EQ(names, expected);

        document->PrintDocument(1);
        EXPECT_EQ(application_.GetLastError(), 0);
    }
    EXPECT_EQ(Pdfs().size(), 4);
}

}  // namespace
