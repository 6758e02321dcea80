/*
 * Builds one HTML page summing up the connected product and shows it in an embedded browser whose
 * context menu offers Print. The constructor writes the page through WritePage into a
 * TOVISHTMLBaseClass. Only on success does it keep the bytes in Page, load them into wbSummary,
 * attach the menu and set CanShow. WritePage writes the identity rows from ConnectedProduct first.
 * Before writing the settings and the current indexes, it needs both the Variable area from RAM
 * and the DeviceSpecific area from EEPROM.
 */
#include "configuration_suite/tools/FormProductSummary.h"

#include <QMenu>

#include "activex/OrvexTypes.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/HTMLBaseClass.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/tools/ToolWindowLook.h"
#include "mbus/ConversionTools.h"
#include "ui_FormProductSummary.h"

namespace {

// Area names shared by the reads and by every GetVariableValue lookup, so that a lookup names the
// same area as its read.
const QString kVariable = QStringLiteral("Variable");
const QString kDeviceSpecific = QStringLiteral("DeviceSpecific");
// Energy_DisplayUnit code for which the energy index is labelled MJ; every other code gets kWh.
constexpr int kEnergyUnitGJ = 2;

QString ShiftedLeft(const QString& number, int digits) {
    return QString::fromStdString(ShiftDecimalSeparator(number.toStdString(), digits, TSeparatorDirection::Left));
}

}  // namespace

// MnuPrint is built from ReadingPopup in the initializer list. This works because ReadingPopup is
// declared before MnuPrint in the class, and members are initialised in declaration order.
TFormProductSummary::TFormProductSummary(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner),
      ReadingPopup(new QMenu(this)),
      MnuPrint(ReadingPopup->addAction(QStringLiteral("Print"))),
      Variables(variables),
      ui_(std::make_unique<Ui::TFormProductSummary>()) {
    ui_->setupUi(this);
    SetToolWindowLook(this, {}, {}, {});
    ReadingPopup->setObjectName(QStringLiteral("ReadingPopup"));
    MnuPrint->setObjectName(QStringLiteral("MnuPrint"));
    connect(MnuPrint, &QAction::triggered, this, &TFormProductSummary::MnuPrintClick);

    Log(AdvLog, LogCategory::Functions, "TFormProductSummary::TFormProductSummary");
    TOVISHTMLBaseClass page(Variables);
    // An early return leaves Page empty, the browser unloaded, no Print menu and CanShow false.
    if (!WritePage(page)) return;
    // Page keeps a copy of the written bytes, because the local page object is destroyed when the
    // constructor returns.
    Page = page.Stream.data();
    page.LoadInBrowser(ui_->wbSummary);
    ui_->wbSummary->SetPopupMenu(ReadingPopup);
    CanShow = true;
}

TFormProductSummary::~TFormProductSummary() = default;

void TFormProductSummary::WriteRow(const QString& label, const QString& value, THTMLBaseClass& page) {
    page.WriteLine(QStringLiteral("<FONT COLOR=#F06000>") + HTMLEscapeASCII(label) + QStringLiteral("</FONT>"));
    page.WriteLine(QStringLiteral(" : "));
    page.WriteLine(QStringLiteral("<FONT COLOR=#003366>") + HTMLEscapeASCII(value) + QStringLiteral("</FONT>"));
    page.WriteBR();
}

bool TFormProductSummary::WritePage(THTMLBaseClass& page) {
    // ConnectedProduct is dereferenced without a check, so a product must be set before this
    // window is built.
    const TConnectedProduct& product = *Variables->ConnectedProduct;
    page.WriteLine(QStringLiteral("<HTML><HEAD>"));
    page.WriteDefaultCSS();
    page.WriteLine(QStringLiteral("</HEAD><BODY>"));
    page.WriteLine(QStringLiteral("<H1>") + LoadStr(15356) + QStringLiteral("</H1>"));
    page.WriteBR();
    // The identity rows need no meter read, so they are written before the area reads. After a
    // failed read the page is still not shown.
    WriteRow(LoadStr(16004), product.GetProductTypeName(), page);
    WriteRow(LoadStr(16003), product.FabricationNumber(), page);
    WriteRow(LoadStr(16009), product.MetrologicalVersion() + QLatin1Char('-') + product.ApplicativeVersion(), page);

    const TOrvexCalls control(Variables);
    // Both areas are read before any setting or index row is written. Each failure shows 1075 with
    // its own second message, which tells which area failed.
    if (control.ReadArea(MEM_RAM, kVariable) != READSTATUS_OK) {
        Variables->ErrorMessage(LoadStr(1075) + QStringLiteral("\n") + LoadStr(1078));
        return false;
    }
    if (control.ReadArea(MEM_EEPROM, kDeviceSpecific) != READSTATUS_OK) {
        Variables->ErrorMessage(LoadStr(1075) + QStringLiteral("\n") + LoadStr(1076));
        return false;
    }
    // Any nonzero EEPROM value counts as on.
    const auto settingOn = [&](const QString& name) {
        return VariantToInt(control.GetVariableValue(MEM_EEPROM, kDeviceSpecific, name)) != 0;
    };
    // Water meters and interfaces get none of the energy application rows.
    if (!product.IsWaterMeter() && !product.IsInterface()) {
        const bool combined = settingOn(QStringLiteral("Energy_Combined"));
        WriteRow(LoadStr(16021), LoadStr(combined ? 1080 : 1079), page);
        WriteRow(LoadStr(16022), LoadStr(settingOn(QStringLiteral("Energy_CorrectionType")) ? 1081 : 1082), page);
        // The cooling threshold row appears only for a combined setting: its flag on gives 25°C,
        // off gives 20°C.
        if (combined)
            WriteRow(LoadStr(16036),
                     settingOn(QStringLiteral("Energy_TcCoolingThreshold")) ? QStringLiteral("25°C")
                                                                            : QStringLiteral("20°C"),
                     page);
        // The row's variable name depends on the product, through GetVirtualSensorVariableName.
        if (product.HasVirtualTemps() || product.IsAdvanced() || product.IsKT400())
            WriteRow(QStringLiteral("Virtual temperature sensor"),
                     LoadStr(settingOn(product.GetVirtualSensorVariableName()) ? 1095 : 1094), page);
    }
    page.WriteLine(QStringLiteral("<H2>") + LoadStr(15357) + QStringLiteral("</H2>"));
    const auto variable = [&](const char* name) {
        return control.GetVariableValue(MEM_RAM, kVariable, QLatin1String(name));
    };
    // Water meters get no energy index row.
    if (!product.IsWaterMeter()) {
        // The unit of the EEPROM image just read: the RAM image may be older.
        const int unit =
            VariantToInt(control.GetVariableValue(MEM_EEPROM, kDeviceSpecific, QStringLiteral("Energy_DisplayUnit")));
        // The energy index has its separator moved 4 places left. The unit text follows only the
        // EEPROM code: 2 gives MJ, while 0, 1 or any other code gives kWh.
        WriteRow(LoadStr(15358),
                 ShiftedLeft(VariantToText(variable("Energy_Index")), 4) + QLatin1Char(' ') +
                     (unit == kEnergyUnitGJ ? QStringLiteral("MJ") : QStringLiteral("kWh")),
                 page);
    }
    // Every product gets the volume row, with the separator moved 6 places left.
    WriteRow(LoadStr(15359), ShiftedLeft(VariantToText(variable("Volume_Index")), 6) + QStringLiteral(" m3"), page);
    const VARIANT date = variable("Calendar_DateAndTime");
    // A clock variant that is not VT_DATE is shown as DateTimeText(0).
    WriteRow(LoadStr(15117), DateTimeText(date.vt == VT_DATE ? date.dblVal : 0), page);
    page.WriteLine(QStringLiteral("</BODY></HTML>"));
    return true;
}

void TFormProductSummary::MnuPrintClick() {
    Log(AdvLog, LogCategory::Functions, "TFormProductSummary::MnuPrintClick");
    // Prints the page as loaded in the browser, not a new reading.
    ui_->wbSummary->Print();
}
