/*
 * Builds one frame's rows from the data records the control holds now and renders them as an HTML
 * table. The constructor walks the records once. In frames 0 and 18 the last record is an error
 * word, which AddAlarmRows turns into one row per alarm; UsesKT310Layout picks which bit table it
 * reads. GenerateHTML writes a header cell with the frame name, then a body row holding the rows'
 * own table, with a separator before each described row.
 */
#include "configuration_suite/tools/MBusFrame.h"

#include <utility>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/HTMLBaseClass.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/StringTable.h"
#include "mbus/ConversionTools.h"

namespace {

const QString LineEnd = QStringLiteral("\r\n");

// An alarm of a layout: its bit in the error word and the text's number.
using TAlarm = std::pair<int, int>;

// Each entry pairs a bit number of the error word with its alarm's text number; the array order is
// the row order.
const TAlarm SpecificErrors[] = {
    {seInletTemperature, 15302}, {seOutletTemperature, 15303}, {seInvertedSensors, 15304},
    {seADConverter, 15305},      {seBackflow, 15306},          {seAirInPipe, 15307},
    {seOverflow, 15308},         {seUSFlow, 15309},            {seDirtyTransducers, 15310},
    {seVeryDirtyTransducers, 15311}, {seMicrocommunication, 15312}, {seFlowMeterTamper, 15313},
    {seNoFlow24Hours, 15314},    {seNoFlow2Hours, 15315},      {seModemOptionBoard, 15316}};

const TAlarm KT310FrameAlarms[] = {{kaMetrology, 15317},       {kaSensors, 15318}, {kaADConverter, 15319},
                                   {kaInvertedSensors, 15304}, {kaFlow, 15320},    {kaNoFlow24Hours, 15314}};

// The time-in-error frame shows its values as they are.
constexpr uint8_t TimeInErrorFrame = 1;
// Function field of a value during error state.
constexpr int ValueDuringError = 3;

}  // namespace

TMBusFrame::TMBusFrame(TApplicationVariables* variables, const QString& frameName, uint8_t frameNumber)
    : Variables(variables), FrameName(frameName), FrameNumber(frameNumber) {
    const TOrvexCalls calls(variables);
    const bool holdsErrorWord = FrameNumber == 0 || FrameNumber == 18;
    for (int i = 0; calls.DR_DataRecordNumber() > i; ++i) {
        // The error word adds its alarm rows in place of a row of its own.
        if (holdsErrorWord && calls.DR_DataRecordNumber() - 1 == i) {
            AddAlarmRows(calls.DR_DataHex(i));
            continue;
        }
        TMBusData row;
        row.Description = calls.DR_VIFStr(i);
        // Frame 1 shows every value as read. In other frames a record whose function field is 3
        // shows text 1021 instead, except record 5 of a water meter.
        if (FrameNumber == TimeInErrorFrame)
            row.Value = calls.DR_DataValue(i);
        else if (calls.DR_Function(i) == ValueDuringError &&
                 !(Variables->ConnectedProduct->IsWaterMeter() && i == 5))
            row.Value = LoadStr(1021);
        else
            row.Value = calls.DR_DataValue(i);
        const QString unit = calls.DR_UnitStr(i);
        // A unit text equal to the VIF text is left out, so the row's unit stays empty.
        if (unit != calls.DR_VIFStr(i)) row.Unit = unit;
        Rows.push_back(row);
    }
}

// The KT310-compatible table applies only to a KT400: in frame 18 when the KT20 frame mode is 0 or
// less, in frame 0 when it is positive. Everything else uses the general table.
bool TMBusFrame::UsesKT310Layout() const {
    const bool kt20Mode = Variables->OrvexClass->GetKT20FrameMode() > 0;
    return Variables->ConnectedProduct->IsKT400() &&
           ((FrameNumber == 18 && !kt20Mode) || (FrameNumber == 0 && kt20Mode));
}

void TMBusFrame::AddAlarmRows(const QString& dataHex) {
    int word = 0;
    try {
        word = SwappedHexToInt(dataHex);
    } catch (const EConvertError&) {
        Log(AdvLog, LogCategory::Warnings,
            "TMBusFrame: the error word of frame " + std::to_string(FrameNumber) + " is not hexadecimal (\"" +
                dataHex.toStdString() + "\"); no alarm rows");
        return;
    }
    const bool kt310 = UsesKT310Layout();
    const TAlarm* first = kt310 ? std::begin(KT310FrameAlarms) : std::begin(SpecificErrors);
    const TAlarm* last = kt310 ? std::end(KT310FrameAlarms) : std::end(SpecificErrors);
    for (const TAlarm* alarm = first; alarm != last; ++alarm) {
        TMBusData row;
        // Only the first alarm row carries heading 15300, so the alarms form one block with one
        // index and no separators inside.
        if (alarm == first) row.Description = LoadStr(15300);
        row.Value = LoadStr(alarm->second);
        // A set bit shows text 1021, a clear one "-". For word 0x21 in the general layout, bits 0
        // and 5 (inlet temperature, air in pipe) are set and the other 13 alarms show "-".
        row.Unit = (word & (1 << alarm->first)) != 0 ? LoadStr(1021) : QStringLiteral("-");
        Rows.push_back(row);
    }
}

void TMBusFrame::GenerateHTML(TFrameHTMLMode mode, THTMLBaseClass& page) const {
    const QString n = QString::number(FrameNumber);
    page.WriteLine(QStringLiteral("<TABLE WIDTH=100%>"));
    page.WriteLine(QStringLiteral("<TR class=\"tdheader\">") + LineEnd);
    page.WriteLine(QStringLiteral("<TD>") + LineEnd);
    page.WriteLine(HTMLEscapeASCII(FrameName));
    // The fold image calls showMenu with the body row's id, div_frame_ followed by the frame
    // number.
    if (mode == fmDisplay)
        page.WriteLine(QStringLiteral("    <img src=\"") + page.GetImageURL(QStringLiteral("triangle_moins.bmp")) +
                       QStringLiteral("\" style=\"cursor:hand\" onClick=\"javascript:showMenu('div_frame_") + n +
                       QStringLiteral("',this);\">"));
    page.WriteLine(QStringLiteral("</TD>") + LineEnd);
    page.WriteLine(QStringLiteral("</TR>") + LineEnd);
    page.WriteLine(QStringLiteral("<TR class=\"tdRow\" id=div_frame_") + n + QStringLiteral(">"));
    page.WriteLine(QStringLiteral("<TD>"));
    page.WriteLine(QStringLiteral("<TABLE CELLSPACING=0 CELLPADDING=0>"));
    // A frame with one row or none shows text 15301 in place of its table.
    if (Rows.size() <= 1) {
        page.WriteLine(QStringLiteral("<TR class=\"tdrow\">"));
        page.WriteLine(QStringLiteral("<TD>") + LoadStr(15301) + QStringLiteral("</TD>"));
        page.WriteLine(QStringLiteral("</TR>"));
    } else {
        const QString separator = QStringLiteral("<TR><TD height=\"1\" colspan=7 bgcolor=#999999><img src=\"") +
                                  page.GetImageURL(QStringLiteral("trans.gif")) +
                                  QStringLiteral("\" height=\"1\"></TD></TR>");
        for (size_t i = 0; i < Rows.size(); ++i) {
            Rows[i].GenerateHTML(page, int(i));
            // A separator goes only before a following row with a description, so undescribed rows
            // stay joined to the row above.
            if (i + 1 < Rows.size() && !Rows[i + 1].Description.isEmpty()) page.WriteLine(separator);
        }
    }
    page.WriteLine(QStringLiteral("</TABLE>"));
    page.WriteLine(QStringLiteral("</TD>"));
    page.WriteLine(QStringLiteral("</TR>") + LineEnd);
    page.WriteLine(QStringLiteral("</TABLE><BR>"));
}
