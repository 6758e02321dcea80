// The product summary end to end: the simulated product's areas read by the
// built control, the page's bytes, its browser, its menu and its print.
#include "configuration_suite/tools/FormProductSummary.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include "configuration_suite/shell/HTMLBaseClass.h"
#include "configuration_suite/shell/ToolWindows.h"
#include "configuration_suite/shell/components/CppWebBrowser.h"
#include "mbus/FormatSettings.h"
#include "tests/suite/common/BrowserDriver.h"
#include "tests/suite/tools/MeterToolRig.h"

namespace {

using Summary = TMeterTool<TFormProductSummary>;

// BCD of a number, `size` bytes, the most significant first as the indexes lie in the meter.
sim::Bytes Bcd(uint64_t value, int size) {
    // Fills from the last byte backwards, two decimal digits per byte: Bcd(1234567, 6) gives 00 00
    // 01 23 45 67, and digits beyond the size are dropped.
    sim::Bytes bytes(size_t(size), 0);
    for (int i = size - 1; i >= 0; --i, value /= 100) bytes[size_t(i)] = uint8_t(value % 10 | (value / 10 % 10) << 4);
    return bytes;
}

// One page line as the form writes it: orange label, " : ", blue value, then an HTML break and
// CRLF.
QByteArray Row(const QByteArray& label, const QByteArray& value) {
    return "<FONT COLOR=#F06000>" + label + "</FONT> : <FONT COLOR=#003366>" + value + "</FONT><BR>\r\n";
}

void SetValues(sim::SimProductMeter& meter, uint64_t energy) {
    // The energy index is written only where the product has one.
    if (meter.ramVariable("Energy_Index")) {
        ASSERT_TRUE(meter.setVariable("Energy_Index", Bcd(energy, 5)));
    }
    ASSERT_TRUE(meter.setVariable("Volume_Index", Bcd(1234567, 6)));
    ASSERT_TRUE(meter.setVariable("Calendar_DateAndTime", TypeFBytes(2026, 3, 14, 10, 30)));
}

TEST(ProductSummary, TheKT25PageByteForByte) {
    Summary summary("ADVANCED_10-16");
    ASSERT_TRUE(summary.Connected);
    sim::SimProductMeter& meter = *summary.Rig.Meter;
    // 123456789 is expected on the page as 12345.6789 kWh, with four decimals.
    SetValues(meter, 123456789);
    // Energy_Combined, Energy_CorrectionType and Energy_TcCoolingThreshold are bits 0 to 2 of one byte.
    ASSERT_TRUE(meter.setVariable("Energy_Combined", {0x05}));
    ASSERT_TRUE(meter.setVariable("Temp_VirtualSensor", {1}));
    // Unit 0 makes the energy line read in kWh.
    ASSERT_TRUE(meter.setVariable("Energy_DisplayUnit", {0}));
    summary.Open();
    ASSERT_TRUE(summary.Form->CanShow);
    EXPECT_TRUE(summary.Rig.Ui.Events.isEmpty()) << summary.Rig.Ui.Events.join('\n').toStdString();

    // The style block is built the same way as the form's own, so the expected head can match byte
    // for byte.
    TOVISHTMLBaseClass css(summary.Rig.Variables.get());
    css.WriteDefaultCSS();
    const TConnectedProduct& product = *summary.Rig.Variables->ConnectedProduct;
    // The order of lines is checked too: product details, then the "Current values" heading, then
    // energy, volume and date.
    const QByteArray expected =
        "<HTML><HEAD>" + css.Stream.data() + "</HEAD><BODY><H1>Product summary</H1><BR>\r\n" +
        Row("Product type", product.GetProductTypeName().toUtf8()) +
        Row("Serial number", product.FabricationNumber().toUtf8()) + Row("Version", "10-16") +
        Row("Application", "Combined") + Row("Position", "Return (cold)") + Row("Cooling threshold", "25&#176;C") +
        Row("Virtual temperature sensor", "Activated") + "<H2>Current values</H2>" +
        Row("Energy heating", "12345.6789 kWh") + Row("Volume", "1.234567 m3") +
        Row("Date and time", DateTimeText(EncodeDateTime(2026, 3, 14, 10, 30)).toUtf8()) + "</BODY></HTML>";
    // Compared as std::string so that a failure prints both pages in full.
    EXPECT_EQ(summary.Form->Page.toStdString(), expected.toStdString());
}

TEST(ProductSummary, LinesByProductAndTheUnitOfTheEEPROM) {
    const struct {
        const char* Stem;
        uint64_t Energy;
        uint8_t Unit;
        std::vector<QByteArray> Present, Absent;
    } cases[] = {
        {"WATERMETER_19-12", 12, 0, {"Volume", "Date and time"}, {"Application", "Position", "Energy heating"}},
        {"ADVANCED_10-16", 12, 2, {Row("Energy heating", "0.0012 MJ"), Row("Application", "Heat")},
         {"Cooling threshold"}},
        {"KT310_10-18", 12, 0, {Row("Virtual temperature sensor", "Activated")}, {}},
    };
    // The cases check that the water meter has no application, position or energy lines; that unit
    // 2 on ADVANCED_10-16 shows 12 as 0.0012 MJ with Heat and no cooling threshold once the
    // combined byte is 0; and that the KT310 shows the sensor as activated.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stem);
        Summary summary(c.Stem);
        ASSERT_TRUE(summary.Connected);
        sim::SimProductMeter& meter = *summary.Rig.Meter;
        SetValues(meter, c.Energy);
        // Only variables the product has are written.
        if (meter.ramVariable("Energy_Combined")) {
            ASSERT_TRUE(meter.setVariable("Energy_Combined", {0}));
        }
        if (meter.ramVariable("Energy_DisplayUnit")) {
            // The unit is set in EEPROM to the case's value and the RAM copy is then overwritten
            // with 0, so the MJ line shows that the page takes the unit from the EEPROM.
            ASSERT_TRUE(meter.setVariable("Energy_DisplayUnit", {c.Unit}));
            meter.setRam(*meter.ramVariable("Energy_DisplayUnit"), {0});  // the RAM image is not the unit
        }
        // Where the product has the enabled flag, it alone has to bring the "Activated" line,
        // since the sensor variable is set to 0.
        if (meter.ramVariable("Temp_VirtualSensorEnabled")) {
            ASSERT_TRUE(meter.setVariable("Temp_VirtualSensorEnabled", {1}));
            if (meter.ramVariable("Temp_VirtualSensor")) {
                ASSERT_TRUE(meter.setVariable("Temp_VirtualSensor", {0}));
            }
        }
        summary.Open();
        ASSERT_TRUE(summary.Form->CanShow);
        for (const QByteArray& text : c.Present)
            EXPECT_TRUE(summary.Form->Page.contains(text)) << text.data() << summary.Form->Page.data();
        for (const QByteArray& text : c.Absent) EXPECT_FALSE(summary.Form->Page.contains(text)) << text.data();
    }
}

TEST(ProductSummary, AFailedVariableReadShowsNoWindowAndReadsNoDeviceSpecific) {
    Summary summary("ADVANCED_10-16");
    ASSERT_TRUE(summary.Connected);
    sim::SimProductMeter& meter = *summary.Rig.Meter;
    // The read of the VARIABLE RAM area goes unanswered.
    meter.setFaults({.silentRamReadAt = uint16_t(meter.ramArea("VARIABLE")->address)});
    // Counts the frames the meter received that are longer than six bytes, start with 0x68 and
    // carry 0xA2 at index 6.
    const auto eepromReads = [&] {
        int reads = 0;
        for (const sim::Bytes& frame : meter.receivedFrames())
            if (frame.size() > 6 && frame[0] == 0x68 && frame[6] == 0xA2) ++reads;
        return reads;
    };
    const int before = eepromReads();
    summary.Rig.Ui.Events.clear();
    // OpenModal reports false when the form cannot show.
    EXPECT_FALSE(summary.Rig.Variables->ToolWindows->OpenModal(QStringLiteral("TFormProductSummary"), nullptr));
    // Only message events are compared; the error joins two strings.
    EXPECT_EQ(summary.Rig.Ui.Events.filter("Message"), QStringList{ErrorEvent(LoadStr(1075) + "\n" + LoadStr(1078))});
    // No such frame follows the failed read, so the later reads are never made.
    EXPECT_EQ(eepromReads(), before);
}

TEST(ProductSummary, ThePageShowsWithOnlyPrintInItsMenuAndPrintsOnePage) {
    Summary summary("ADVANCED_10-16");
    ASSERT_TRUE(summary.Connected);
    SetValues(*summary.Rig.Meter, 123456789);
    summary.Open();
    ASSERT_TRUE(summary.Form->CanShow);
    auto* browser = summary.Child<TCppWebBrowser>("wbSummary");
    // The page loads asynchronously, so the test waits up to 20 seconds for the heading text in
    // the body.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return Evaluate(*browser, "document.body ? document.body.innerText : ''").toString().contains("Product summary");
    }, 20000));
    EXPECT_EQ(Evaluate(*browser, "document.querySelector('H1').innerText").toString(), "Product summary");

    EXPECT_EQ(browser->View()->contextMenuPolicy(), Qt::CustomContextMenu);
    auto* popup = summary.Child<QMenu>("ReadingPopup");
    // Emitting the signal directly asks for the menu as a right click at (5, 5) would.
    emit browser->View()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(popup->isVisible());
    QStringList items;
    for (QAction* action : popup->actions()) items << action->objectName() + " " + action->text();
    // Object name and caption of each action: Print is the only one.
    EXPECT_EQ(items, QStringList{"MnuPrint Print"});
    popup->hide();

    QTemporaryDir folder;
    // Prints the page to a PDF in a temporary folder.
    const TPrintedPdf pdf = PrintToPdf(*browser, folder.filePath("summary.pdf"));
    EXPECT_TRUE(pdf.Finished);
    EXPECT_EQ(pdf.Pages, 1);
    EXPECT_TRUE(pdf.Inked);
}

}  // namespace
