// The readout model over the scripted control: the rows of each frame for
// the error-word layouts, function field 3 and equal unit texts, one table of
// cases; then the page bytes of a two-frame reading in the three modes.
#include "configuration_suite/tools/Reading.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "configuration_suite/shell/HTMLBaseClass.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/suite/common/CapturedLog.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

using TRecord = TScriptedOrvexX::TRecord;

// A plain record with the given description, value and unit, the function field (0 unless given)
// and the data "00000000".
TRecord Record(const QString& vif, const QString& value, const QString& unit, int function = 0) {
    return {vif, value, unit, function, QStringLiteral("00000000")};
}
// The last record of frames 0 and 18.
TRecord ErrorWord(const QString& dataHex) {
    // The alarm cases read the error bits from the data hex, not from the value "3". Outside
    // frames 0 and 18, this record stays an ordinary row.
    return {QStringLiteral("Error flags"), QStringLiteral("3"), QStringLiteral("-"), 0, dataHex};
}

// The alarm texts in bit order, 15 of them. Per the cases, "0200" sets the second ("Outlet
// Temperature"), "0001" the ninth ("Dirty transducers"), and "0080" none.
const QStringList SpecificErrors = {
    "Inlet Temperature", "Outlet Temperature", "Inverted sensors", "A/D", "Backflow",
    "Air in pipe", "Overflow", "US flow", "Dirty transducers", "Very dirty transducers",
    "Microcommunication", "Flow meter tamper", "No flow for 24 hours", "No flow for 2 hours", "Modem option board"};
// The KT310 layout: six texts. "FF7F" sets all six, while "82FF", holding only bit 1 and the high
// bits, sets none.
const QStringList KT310Alarms = {"Metrology alarm", "Sensors alarm",  "A/D Converter alarm",
                                 "Inverted sensors", "Flow alarm", "No flow for 24 hours"};

// Rows as "Description|Value|Unit": the alarm rows of a layout, those named in error.
QStringList AlarmRows(const QStringList& layout, const QStringList& inError) {
    // The first row carries the description "Specific errors" and the others an empty one; each
    // value is the alarm text. For example, AlarmRows(KT310Alarms, {"Sensors alarm"}) gives
    // "Specific errors|Metrology alarm|-" and then "|Sensors alarm|Error".
    QStringList rows;
    for (const QString& text : layout)
        rows << (rows.isEmpty() ? "Specific errors" : "") + QString("|") + text + "|" +
                    (inError.contains(text) ? "Error" : "-");
    return rows;
}

// One case: the product and KT20 mode scripted, the frame read, its records, the expected rows,
// and Warned, which must match whether a warning was logged.
struct FrameCase {
    const char* Name;
    TProductType ProductType;
    int KT20Mode;
    int Frame;
    std::vector<TRecord> Records;
    QStringList Rows;
    bool Warned = false;
};
// Lets gtest print a failing case by its name.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.Name; }

const TRecord Energy = Record("Energy", "1234", "kWh");
const QString EnergyRow = "Energy|1234|kWh";

std::vector<FrameCase> FrameCases() {
    // Puts one row in front of a list, for frames with a record before the error word.
    const auto with = [](QString row, QStringList rows) { return QStringList{row} + rows; };
    return {
        {"Word0300ExtraBytesIgnored", PRODUCTTYPE_COMPACT_REMOVABLE, 0, 0, {Energy, ErrorWord("0300FFFF")},
         with(EnergyRow, AlarmRows(SpecificErrors, {"Inlet Temperature", "Outlet Temperature"}))},
        {"Word0001", PRODUCTTYPE_COMPACT_REMOVABLE, 0, 0, {Energy, ErrorWord("0001")},
         with(EnergyRow, AlarmRows(SpecificErrors, {"Dirty transducers"}))},
        {"Bit15Alone", PRODUCTTYPE_COMPACT_REMOVABLE, 0, 0, {Energy, ErrorWord("0080")},
         with(EnergyRow, AlarmRows(SpecificErrors, {}))},
        {"NotAKT400Frame18", PRODUCTTYPE_ADVANCED, 0, 18, {ErrorWord("0200")},
         AlarmRows(SpecificErrors, {"Outlet Temperature"})},
        // The KT310 layout skips bit 1 and bits 7 to 15.
        {"KT400StandardFrame18", PRODUCTTYPE_KT310, 0, 18, {Energy, ErrorWord("FF7F")},
         with(EnergyRow, AlarmRows(KT310Alarms, KT310Alarms))},
        {"KT400StandardFrame18Bit1AndHigh", PRODUCTTYPE_KT310, 0, 18, {ErrorWord("82FF")},
         AlarmRows(KT310Alarms, {})},
        {"KT400StandardFrame0", PRODUCTTYPE_KT310, 0, 0, {ErrorWord("0200")},
         AlarmRows(SpecificErrors, {"Outlet Temperature"})},
        {"KT400KT20ModeFrame0", PRODUCTTYPE_KT310, 1, 0, {ErrorWord("0400")},
         AlarmRows(KT310Alarms, {"Sensors alarm"})},
        {"KT400KT20ModeFrame18", PRODUCTTYPE_KT310, 1, 18, {ErrorWord("0400")},
         AlarmRows(SpecificErrors, {"Inverted sensors"})},
        {"OtherFramesKeepTheirLastRecord", PRODUCTTYPE_COMPACT_REMOVABLE, 0, 15, {Energy, ErrorWord("0300")},
         {EnergyRow, "Error flags|3|-"}},
        {"FunctionField3", PRODUCTTYPE_COMPACT_REMOVABLE, 0, 15, {Energy, Record("Energy", "99", "kWh", 3)},
         {EnergyRow, "Energy|Error|kWh"}},
        {"FunctionField3InFrame0", PRODUCTTYPE_COMPACT_REMOVABLE, 0, 0,
         {Record("Volume", "5", "m3", 3), ErrorWord("0000")},
         with("Volume|Error|m3", AlarmRows(SpecificErrors, {}))},
        {"FunctionField3InTimeInError", PRODUCTTYPE_COMPACT_REMOVABLE, 0, 1,
         {Energy, Record("Hours", "12", "h", 3)}, {EnergyRow, "Hours|12|h"}},
        {"FunctionField3Record5OfWaterMeter", PRODUCTTYPE_WATERMETER, 0, 15,
         {Energy, Energy, Energy, Energy, Record("V4", "4", "L", 3), Record("V5", "5", "L", 3)},
         {EnergyRow, EnergyRow, EnergyRow, EnergyRow, "V4|Error|L", "V5|5|L"}},
        {"FunctionField3Record5OfAnotherType", PRODUCTTYPE_COMPACT_REMOVABLE, 0, 15,
         {Energy, Energy, Energy, Energy, Energy, Record("V5", "5", "L", 3)},
         {EnergyRow, EnergyRow, EnergyRow, EnergyRow, EnergyRow, "V5|Error|L"}},
        {"UnitEqualToDescription", PRODUCTTYPE_COMPACT_REMOVABLE, 0, 15,
         {Record("Fabrication number", "12345678", "Fabrication number"), Energy},
         {"Fabrication number|12345678|", EnergyRow}},
        {"NoRecord", PRODUCTTYPE_COMPACT_REMOVABLE, 0, 19, {}, {}},
        {"ErrorWordAlone", PRODUCTTYPE_COMPACT_REMOVABLE, 0, 0, {ErrorWord("0000")}, AlarmRows(SpecificErrors, {})},
        // A word that was never read shows no alarm rows rather than "no alarm".
        {"NotHexadecimal", PRODUCTTYPE_COMPACT_REMOVABLE, 0, 0, {Energy, ErrorWord("ZZ00")}, {EnergyRow}, true},
        {"NoData", PRODUCTTYPE_COMPACT_REMOVABLE, 0, 18, {Energy, ErrorWord("")}, {EnergyRow}, true},
    };
}

class ReadingTest : public testing::Test {
protected:
    TScriptedOrvexX::TScript& Script() { return suite.Control.Script(); }
    // Sets the connected product's identity and scripts the Mbus_KT20 value, which selects the
    // layout. A KT310 in mode 1 reads frame 0 with the KT310 alarms and frame 18 with the specific
    // errors; mode 0 does the reverse.
    void SetProduct(TProductType type, int kt20Mode) {
        suite.Variables->ConnectedProduct->SetIdentity({type, "10", "20", 2, 2400, "12345678"});
        Script().Values["Mbus_KT20"] = VARIANT::I4(kt20Mode);
        QStringList names;
        suite.Variables->OrvexClass->GetFrameList(names);
    }
    // Scripts the frame and adds it to the reading as the window does.
    void Read(TReading& reading, int frame, const QString& name, const std::vector<TRecord>& records) {
        // The records must be scripted before the request, because MBUS_REQUD2 answers from the
        // script.
        Script().Frames[frame].Records = records;
        const TOrvexCalls calls(suite.Variables.get());
        ASSERT_EQ(calls.MBUS_SelectFrame(TMBusFrames(frame)), ERR_NOERROR);
        ASSERT_EQ(calls.MBUS_REQUD2(), ERR_NOERROR);
        // AddFrame reads the answer of the frame just requested, as the window does after
        // selecting and requesting it.
        reading.AddFrame(name, uint8_t(frame));
    }

    TScriptedSuite suite;
};

class FrameRows : public ReadingTest, public testing::WithParamInterface<FrameCase> {};

TEST_P(FrameRows, FromTheRecordsOfTheAnswer) {
    const FrameCase& c = GetParam();
    SetProduct(c.ProductType, c.KT20Mode);
    TCapturedLog log;
    TReading reading(suite.Variables.get());
    Read(reading, c.Frame, "Frame", c.Records);
    ASSERT_EQ(reading.Frames.size(), 1u);
    QStringList rows;
    for (const TMBusData& row : reading.Frames[0].Rows) rows << row.Description + "|" + row.Value + "|" + row.Unit;
    // Joined into one string, so a mismatch prints both lists in full.
    EXPECT_EQ(rows.join('\n').toStdString(), c.Rows.join('\n').toStdString());
    EXPECT_EQ(reading.Frames[0].FrameNumber, c.Frame);
    EXPECT_EQ(log.Text("Warnings").empty(), !c.Warned) << log.Text("Warnings");
    // AddFrame logs its call with the frame name.
    EXPECT_EQ(log.Text("TReading::AddFrame"), "Functions - TReading::AddFrame FrameName=Frame");
}

// Each case runs under its own Name.
INSTANTIATE_TEST_SUITE_P(Cases, FrameRows, testing::ValuesIn(FrameCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ReadingTest, RecordCountIsAskedBeforeEachRecord) {
    SetProduct(PRODUCTTYPE_COMPACT_REMOVABLE, 0);
    TReading reading(suite.Variables.get());
    Read(reading, 15, "Tariff Frame", {Energy, Energy});
    // Two records give three calls: one before each record and one more after the last.
    EXPECT_EQ(suite.Control.Calls().filter("DR_DataRecordNumber").size(), 3);
}

// ------------------------------------------------------------- the page

const QString CRLF = "\r\n";

class ReadingPage : public ReadingTest {
protected:
    void SetUp() override {
        // Frame 0 holds an ordinary row, a row whose description needs escaping and whose value is
        // "Error", and error word "0300", which sets the first two alarms. Frame 19 is read with
        // no records.
        SetProduct(PRODUCTTYPE_COMPACT_REMOVABLE, 0);
        // An alarm frame with a description to escape, and an empty frame.
        Read(reading, 0, "Default Frame",
             {Record("Energy", "1234", "kWh"), Record(QString::fromUtf8("<b>&\xC3\xA9"), "Error", "\xC2\xB0" "C"),
              ErrorWord("0300")});
        Read(reading, 19, "Empty frame", {});
    }
    QByteArray Page(TReadingMode mode) {
        // A fresh page object for each render, so its Stream holds only this page's bytes.
        TOVISHTMLBaseClass page(suite.Variables.get());
        reading.GenerateHTML(mode, page);
        return page.Stream.data();
    }
    QString Image(const QString& name) { return "file://" + suite.Variables->ResourceFolder + name; }
    QString Css() {
        // The default CSS is written alone, so the expected page contains exactly the bytes the
        // page itself writes.
        TOVISHTMLBaseClass page(suite.Variables.get());
        page.WriteDefaultCSS();
        return QString::fromUtf8(page.Stream.data());
    }
    QString Row(const QString& number, const QString& description, const QString& value, const QString& unit) {
        // Seven cells: number, spacer, description, spacer, value, spacer, unit.
        return "<TR class=\"tdrow\"><TD ALIGN=\"right\">" + number + "</TD><TD ALIGN=\"right\">&nbsp</TD>"
               "<TD ALIGN=\"left\">" + description + "</TD><TD ALIGN=\"right\">&nbsp</TD>"
               "<TD ALIGN=\"right\">" + value + "</TD><TD ALIGN=\"right\">&nbsp</TD><TD ALIGN=\"left\">" + unit +
               "</TD></TR>";
    }
    QString Separator() {
        // A one-pixel line across the seven columns, drawn with the transparent image from the
        // resource folder.
        return "<TR><TD height=\"1\" colspan=7 bgcolor=#999999><img src=\"" + Image("trans.gif") +
               "\" height=\"1\"></TD></TR>";
    }
    // The page as written out from its pieces; display adds the script and triangles.
    QString Expected(bool display) {
        const QString red = "<B><FONT COLOR=#FF0000>Error</FONT></B>";
        // The toggle image only appears in display mode. Its id carries the frame number (0 or
        // 19), not the frame's position in the reading.
        const auto triangle = [&](int n) {
            return display ? "    <img src=\"" + Image("triangle_moins.bmp") +
                                 "\" style=\"cursor:hand\" onClick=\"javascript:showMenu('div_frame_" +
                                 QString::number(n) + "',this);\">"
                           : QString();
        };
        QString text = "<HTML><HEAD>" + Css();
        if (display)
            text += "<SCRIPT language=\"JavaScript1.3\">" + CRLF + "function showMenu(whichEl_name, imageEl) {" + CRLF +
                    "whichEl = document.getElementById(whichEl_name);" + CRLF + "if (whichEl.style.display==\"\") {" +
                    CRLF + "  whichEl.style.display = \"none\";" + CRLF + "  imageEl.src=\"" +
                    Image("triangle_plus.bmp") + "\";" + CRLF + "}" + CRLF + "else {" + CRLF +
                    "  whichEl.style.display = \"\";" + CRLF + "  imageEl.src=\"" + Image("triangle_moins.bmp") +
                    "\";" + CRLF + "}" + CRLF + "}" + CRLF + "</SCRIPT>" + CRLF;
        text += "</HEAD><BODY>";
        text += "<TABLE WIDTH=100%><TR class=\"tdheader\">" + CRLF + "<TD>" + CRLF + "Default Frame" + triangle(0) +
                "</TD>" + CRLF + "</TR>" + CRLF +
                "<TR class=\"tdRow\" id=div_frame_0><TD><TABLE CELLSPACING=0 CELLPADDING=0>";
        text += Row("0", "Energy", "1234", "kWh") + Separator();
        // "<", ">" and "&" become named entities, while é and ° become numeric ones (&#233;,
        // &#176;). This keeps the page pure ASCII.
        text += Row("1", "&lt;b&gt;&amp;&#233;", red, "&#176;C") + Separator();
        const QStringList alarms = SpecificErrors;
        for (int i = 0; i < alarms.size(); ++i)
            text += Row(i == 0 ? "2" : "&nbsp", i == 0 ? "Specific errors" : "", alarms[i], i < 2 ? red : "-");
        text += "</TABLE></TD></TR>" + CRLF + "</TABLE><BR>";
        text += "<TABLE WIDTH=100%><TR class=\"tdheader\">" + CRLF + "<TD>" + CRLF + "Empty frame" + triangle(19) +
                "</TD>" + CRLF + "</TR>" + CRLF +
                "<TR class=\"tdRow\" id=div_frame_19><TD><TABLE CELLSPACING=0 CELLPADDING=0>"
                "<TR class=\"tdrow\"><TD>Frame is empty</TD></TR></TABLE></TD></TR>" + CRLF + "</TABLE><BR>";
        return text + "</BODY></HTML>";
    }

    TReading reading{suite.Variables.get()};
};

TEST_F(ReadingPage, BytesOfTheThreeModes) {
    TCapturedLog log;
    const QByteArray file = Page(rmFile);
    // Decoded as Latin-1, byte for byte, since the page must be pure ASCII.
    EXPECT_EQ(QString::fromLatin1(file), Expected(false));
    // The printer page is byte for byte the file page; only display mode differs.
    EXPECT_EQ(Page(rmPrinter), file);
    EXPECT_EQ(QString::fromLatin1(Page(rmDisplay)), Expected(true));
    // Plain ASCII: no character set needed.
    EXPECT_TRUE(std::all_of(file.begin(), file.end(), [](char c) { return uchar(c) < 0x80; }));
    // Rendering again gives the same bytes.
    EXPECT_EQ(Page(rmFile), file);
    // The logged modes show the enum values: rmFile is 2, rmPrinter 0 and rmDisplay 1.
    EXPECT_EQ(log.Text("GenerateHTML"), "Functions - TReading::GenerateHTML, Mode=2\n"
                                         "Functions - TReading::GenerateHTML, Mode=0\n"
                                         "Functions - TReading::GenerateHTML, Mode=1\n"
                                         "Functions - TReading::GenerateHTML, Mode=2");
}

TEST_F(ReadingTest, AFrameOfOneRowIsShownEmpty) {
    SetProduct(PRODUCTTYPE_COMPACT_REMOVABLE, 0);
    TReading reading(suite.Variables.get());
    // A frame with one record keeps that row in the model.
    Read(reading, 15, "Tariff Frame", {Energy});
    ASSERT_EQ(reading.Frames.at(0).Rows.size(), 1u);
    TOVISHTMLBaseClass page(suite.Variables.get());
    reading.GenerateHTML(rmFile, page);
    const QString text = QString::fromLatin1(page.Stream.data());
    // Yet the page shows the frame as empty and leaves out the record's value.
    EXPECT_TRUE(text.contains("<TABLE CELLSPACING=0 CELLPADDING=0><TR class=\"tdrow\"><TD>Frame is empty</TD></TR></TABLE>"));
    EXPECT_FALSE(text.contains("1234"));
}

TEST_F(ReadingPage, FileIsTheFilePageAndAFailedWriteRaises) {
    QTemporaryDir folder;
    const QString path = folder.filePath("reading.html");
    // The old content must be replaced, not appended to.
    SaveBytesToFile(path, "former");
    reading.ToHTMLFile(path);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), Page(rmFile));
    // A path inside a missing folder throws EFCreateError instead of failing silently.
    EXPECT_THROW(reading.ToHTMLFile(folder.filePath("missing/reading.html")), EFCreateError);
}

}  // namespace
