// Each family's working product as scripts/run --simulated starts it
// (sim_meter --product STEM --com 1) with the built control on COM1: every
// meter-tool and data-log window the family offers opens with values, and
// every setting written reads back after a reconnect.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <memory>
#include <ostream>

#include "configuration_suite/datalog/FormDataLogConfig.h"
#include "configuration_suite/datalog/FormDatalogDownload.h"
#include "configuration_suite/modem/FormModemConfig.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/MsgDlgButtons.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/tools/FormBonus.h"
#include "configuration_suite/tools/FormCOMIOConfig.h"
#include "configuration_suite/tools/FormErrorLog.h"
#include "configuration_suite/tools/FormErrors.h"
#include "configuration_suite/tools/FormFDRdownload.h"
#include "configuration_suite/tools/FormMBusFramesTool.h"
#include "configuration_suite/tools/FormMainVariables.h"
#include "configuration_suite/tools/FormPeaks.h"
#include "configuration_suite/tools/FormProductSummary.h"
#include "configuration_suite/tools/FormReset.h"
#include "configuration_suite/tools/FormTariff.h"
#include "configuration_suite/tools/MBusFrame.h"
#include "configuration_suite/tools/Reading.h"
#include "mbus/FormatSettings.h"
#include "tests/suite/common/ProductRig.h"
#include "tests/suite/common/RecordingShellUi.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Expected last message after a successful write: the recorded event is the message kind, a bar,
// then the raw HTML, with the cl colour name still unmapped.
const QString kSuccess = QStringLiteral("Message Information|<FONT color=\"clGreen\">Operation successful</FONT>");
// Same shape, for the data-log configuration's Apply, which reports configuration rather than
// operation success.
const QString kConfigured = QStringLiteral("Message Information|<FONT color=\"clGreen\">Configuration successful</FONT>");

// What the suite offers each family.
struct Family {
    // Passed to sim_meter as --product; also names each test instance once '-' becomes '_'.
    const char* stem;
    bool mainVariables;  // not the water meter
    bool peaksAndBonus;  // not the water meter
    bool tariffAndDatalog;  // KT25 and KT400
    bool comIo;             // KT400
    bool alertCalls;        // KT25 and KT400
};

// Lets gtest print a failing parameter as its stem instead of its raw bytes.
void PrintTo(const Family& family, std::ostream* os) { *os << family.stem; }

// Flags follow the field order: ADVANCED and KT310 get tariff, data log and alert calls, only
// KT310 the I/O board, COMPACT and STANDARD only main variables with peaks and bonus, and the
// water meter none of the optional windows.
const Family kFamilies[] = {
    {"ADVANCED_10-21", true, true, true, false, true},   {"KT310_10-18", true, true, true, true, true},
    {"COMPACT_19-45", true, true, false, false, false},  {"STANDARD_11-25", true, true, false, false, false},
    {"WATERMETER_19-12", false, false, false, false, false},
};

// sim_meter of the family on COM1 and the suite's application object connected to it.
class SimulatedProduct : public testing::TestWithParam<Family> {
protected:
    // Order matters: format settings and sample product files are in place before the simulator
    // starts, and the application object is built last, ready for Connect.
    SimulatedProduct() {
        SetFormatSettings({'.', "dd/mm/yyyy", "hh:nn:ss"});
        CopySampleProducts();
        RegisterBuiltControl();
        // The simulator's stderr goes to the test's stderr, while stdout stays readable for the
        // first-line check.
        Meter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Meter.start(QStringLiteral(OV_SIM_METER),
                    {QStringLiteral("--product"), QLatin1String(GetParam().stem), QStringLiteral("--com"),
                     QStringLiteral("1")});
        // Its first line, the terminal's path, says it serves COM1.
        Started = Meter.waitForReadyRead(10000) && Meter.canReadLine() && !Meter.readLine().trimmed().isEmpty();
        // Built with null arguments; the recording shell UI replaces the real one, so messages are
        // logged to Ui.Events and questions take their answers from Ui.Answers.
        Variables = std::make_unique<TApplicationVariables>(nullptr, nullptr);
        Variables->SetShellUi(&Ui);
    }
    // Disconnects only when the last Connect succeeded, releases the application object while the
    // simulator still runs, then terminates the simulator and waits up to 10 s; format settings
    // are reset last.
    ~SimulatedProduct() override {
        if (Connected) Variables->OrvexClass->Disconnect();
        Variables.reset();
        Meter.terminate();
        Meter.waitForFinished(10000);
        SetFormatSettings({});
    }
    // Serves both the first connection and each reconnect: an open connection is dropped before a
    // new direct one at 2400 baud, so windows opened afterwards read from the meter again.
    void Connect() {
        if (Connected) Variables->OrvexClass->Disconnect();
        Connected = Variables->OrvexClass->CreateDirectConnection(2400, true);
        ASSERT_TRUE(Connected);
    }
    // Makes the window; the messages start from here.
    template <class TForm>
    std::unique_ptr<TForm> Open() {
        // Queued answers are cleared as well, so a question raised while opening is not answered
        // by leftovers from an earlier Click.
        Ui.Events.clear();
        Ui.Answers.clear();
        return std::make_unique<TForm>(nullptr, Variables.get());
    }
    template <class T = QWidget>
    static T* Child(const QWidget& form, const char* name) {
        T* child = form.findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // The display string of a named label; the checks below compare these texts, not the meter's
    // raw numbers.
    static QString Text(const QWidget& form, const char* label) { return Child<QLabel>(form, label)->text(); }
    // Clicks the button, answering Yes to any question; the last message it gave.
    QString Click(const QWidget& form, const char* button) {
        Ui.Events.clear();
        Ui.Answers = {mrYes, mrYes};
        Child<QAbstractButton>(form, button)->click();
        return Messages().isEmpty() ? QString() : Messages().last();
    }
    // Every cell of one row as display text, used to compare neighbouring records.
    static QStringList Row(const QAbstractItemModel& model, int row) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c) cells.append(model.index(row, c).data().toString());
        return cells;
    }
    // The messages shown since the window was made or the last click.
    QStringList Messages() const {
        // Other recorded events are dropped by the "Message " prefix check.
        QStringList messages;
        for (const QString& event : Ui.Events)
            if (event.startsWith(QStringLiteral("Message "))) messages.append(event);
        return messages;
    }

    // Declared first, so it is destroyed after Variables, in the same order the destructor already
    // follows.
    QProcess Meter;
    // True once the simulator wrote a non-empty first line within 10 s; the test asserts it before
    // connecting.
    bool Started = false;
    TRecordingShellUi Ui;
    std::unique_ptr<TApplicationVariables> Variables;
    // Result of the last Connect; both Connect and the destructor read it to decide whether to
    // disconnect.
    bool Connected = false;
};

// Runs in two halves around a reconnect: every window opens and each writable one is changed and
// written, then after Connect the same windows are reopened to check what was written; the reset
// comes last because it empties the error log and FDR records the earlier steps need.
TEST_P(SimulatedProduct, EveryWindowShowsValuesAndEverySettingReadsBackAfterAReconnect) {
    const Family& family = GetParam();
    ASSERT_TRUE(Started);
    Connect();
    // Direct control calls, used to read Energy_Index without going through any window.
    const TOrvexCalls control(Variables.get());

    if (family.mainVariables) {
        SCOPED_TRACE("main variables");
        auto form = Open<TFormMainVariables>();
        // Each ReadVariables call refreshes every label from the meter; it is called again below
        // for a second reading.
        ASSERT_TRUE(form->ReadVariables()) << Messages().join(u'\n').toStdString();
        const char* const labels[] = {"lblEnergy", "lblVolume", "lblPower", "lblFlow", "lblTin", "lblTout", "lblTDiff"};
        QStringList first;
        for (const char* label : labels) first << Text(*form, label);
        // The power (W) is the heat the flow (L/h) carries over the difference (K): 1.163 Wh per litre and kelvin.
        const double heatW = 1.163 * first[3].toDouble() * first[6].toDouble();
        EXPECT_NEAR(first[2].toDouble(), heatW, 0.02 * heatW) << first.join(u' ').toStdString();
        // The energy shown is the one the summary page reads (Energy_Index, 0.1 Wh).
        const TReadVariableResult index = control.ReadVariable(MEM_RAM, QStringLiteral("Variable"), QStringLiteral("Energy_Index"));
        // The copy matters because remove() changes its string. Example: a label of 1234.567 kWh
        // becomes 1234567, times 10 gives 12345670, the raw index in 0.1 Wh.
        EXPECT_EQ(QString(first[0]).remove(u'.').toLongLong() * 10, VariantToText(index.Value).toLongLong());
        ASSERT_TRUE(form->ReadVariables());
        QStringList second;
        for (const char* label : labels) second << Text(*form, label);
        // Every value of both readings must be positive, and the two readings must differ, so the
        // simulator's values move between reads.
        for (const QString& value : first + second) EXPECT_TRUE(value.toDouble() > 0) << value.toStdString();
        EXPECT_NE(first, second);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
        // The summary page shows the energy of the last reading (kWh with four decimals).
        auto summary = Open<TFormProductSummary>();
        ASSERT_TRUE(summary->CanShow);
        // The label has three decimals and the page has four: appending '0' turns 1234.567 into
        // 1234.5670, which must appear in the page bytes.
        EXPECT_TRUE(summary->Page.contains(second[0].toUtf8() + '0')) << summary->Page.toStdString();
    }
    {
        SCOPED_TRACE("frames");
        auto form = Open<TFormMBusFramesTool>();
        // Driven with a mouse click because QLabel has no click slot; the read that follows must
        // then bring back 24 frames.
        QTest::mouseClick(Child<QLabel>(*form, "lblSelectAll"), Qt::LeftButton);
        Click(*form, "btRead");
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
        ASSERT_EQ(form->Reading->Frames.size(), 24u);
        EXPECT_EQ(form->Reading->Frames[0].Rows.size(), 12u + 15u);  // the error word as its alarm rows
        // Frame 18 has 8 rows plus 6 on KT310 (comIo) and plus 15 on every other family.
        EXPECT_EQ(form->Reading->Frames[18].Rows.size(), 8u + (family.comIo ? 6u : 15u));
    }
    {
        SCOPED_TRACE("instantaneous errors");
        auto form = Open<TFormErrors>();
        EXPECT_TRUE(Text(*form, "lblMetro").startsWith(QStringLiteral("12"))) << Text(*form, "lblMetro").toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
    }
    {
        SCOPED_TRACE("error log");
        auto form = Open<TFormErrorLog>();
        const QAbstractItemModel& log = *Child<QTableView>(*form, "grille")->model();
        // At least three log rows before the reset; after the reset at the end, zero are expected.
        EXPECT_GE(log.rowCount(), 3);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
    }
    {
        SCOPED_TRACE("FDR");
        auto form = Open<TFormFDRdownload>();
        EXPECT_TRUE(form->HasRecords);
        const QAbstractItemModel& fdr = *Child<QTableView>(*form, "gridRecords")->model();
        // Thirteen records, each row different from the one before it, so no record is a repeat of
        // its neighbour.
        ASSERT_EQ(fdr.rowCount(), 13);
        for (int row = 1; row < fdr.rowCount(); ++row) EXPECT_NE(Row(fdr, row - 1), Row(fdr, row)) << row;
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
    }
    if (family.peaksAndBonus) {
        SCOPED_TRACE("bonus and peaks");
        auto bonus = Open<TFormBonus>();
        // No bonus variable is set here, so 812.5 is the cumulated value the simulated product
        // starts with.
        EXPECT_EQ(Text(*bonus, "lblCumul"), QStringLiteral("812.5"));
        auto peaks = Open<TFormPeaks>();
        EXPECT_NE(Text(*peaks, "lblPowerPeakValue"), QStringLiteral("-"));
        // Integration time 30 is written here and checked again after the reconnect.
        Child<QSpinBox>(*peaks, "spinIntegTime")->setValue(30);
        EXPECT_EQ(Click(*peaks, "btConfigure"), kSuccess);
    }
    if (family.tariffAndDatalog) {
        SCOPED_TRACE("tariff and data log");
        auto tariff = Open<TFormTariff>();
        // Threshold types at list indexes 5 and 4 with values 1.5 and 0.25; after the reconnect
        // the first value reads back as "1.50", so the window shows two decimals.
        Child<QComboBox>(*tariff, "cboThType1")->setCurrentIndex(5);
        Child<QLineEdit>(*tariff, "editThValue1")->setText(QStringLiteral("1.5"));
        Child<QComboBox>(*tariff, "cboThType2")->setCurrentIndex(4);
        Child<QLineEdit>(*tariff, "editThValue2")->setText(QStringLiteral("0.25"));
        EXPECT_EQ(Click(*tariff, "btConfigure"), kSuccess);

        auto download = Open<TFormDatalogDownload>();
        Child<QRadioButton>(*download, "rbFetchAll")->click();
        Click(*download, "btFetch");
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
        // 672 records in 9 columns under the stored selection; after two variables are selected
        // below, the same 672 records come back in 5 columns.
        EXPECT_EQ(download->Grid.Model()->rowCount(), 672);
        EXPECT_EQ(download->Grid.Model()->columnCount(), 9);

        auto config = Open<TFormDataLogConfig>();
        auto* list = Child<QListWidget>(*config, "listVariables");
        // Only items 2 and 13 are checked and all others unchecked; the read-back checks every
        // item against the same rule.
        for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(i == 2 || i == 13 ? Qt::Checked : Qt::Unchecked);
        Child<QComboBox>(*config, "cboPeriod")->setCurrentIndex(0);
        Child<QSpinBox>(*config, "spinPeriod")->setValue(30);
        EXPECT_EQ(Click(*config, "btApply"), kConfigured);
    }
    if (family.comIo) {
        SCOPED_TRACE("I/O board");
        auto form = Open<TFormCOMIOConfig>();
        ASSERT_TRUE(form->ConfigRead) << Messages().join(u'\n').toStdString();
        // Written values: relay 1 type at index 2 with 12.5, pulse weight at index 1, index 345,
        // baud rate at index 2, ident 0042; after the reconnect the relay value reads back as
        // "12.5000" and the rest as typed.
        Child<QComboBox>(*form, "Relay1Type")->setCurrentIndex(2);
        Child<QLineEdit>(*form, "Relay1Value")->setText(QStringLiteral("12.5"));
        Child<QComboBox>(*form, "WM1PulseWeight")->setCurrentIndex(1);
        Child<QLineEdit>(*form, "WM1Index")->setText(QStringLiteral("345"));
        Child<QComboBox>(*form, "Baudrate")->setCurrentIndex(2);
        Child<QLineEdit>(*form, "KTIdent")->setText(QStringLiteral("0042"));
        EXPECT_EQ(Click(*form, "btConfigure"), kSuccess);
    }
    {
        SCOPED_TRACE("modem");
        auto form = Open<TFormModemConfig>();
        ASSERT_TRUE(form->Ready) << Messages().join(u'\n').toStdString();
        Child<QComboBox>(*form, "cboCountryCode")->setCurrentIndex(7);
        // click() toggles the planned-call box from whatever state was read, unlike setChecked,
        // which sets a fixed state.
        Child<QCheckBox>(*form, "chkActivatePlannedCall")->click();
        Child<QLineEdit>(*form, "editPhoneNumber")->setText(QStringLiteral("0123456789"));
        EXPECT_EQ(Click(*form, "btWrite"), kSuccess);
        // The alert number is written only on families with alertCalls, and read back only on
        // those.
        if (family.alertCalls) {
            Child<QLineEdit>(*form, "editAlertPhoneNumber")->setText(QStringLiteral("0612345678"));
            EXPECT_EQ(Click(*form, "btAlertWrite"), kSuccess);
        }
    }

    // Reconnect: the old connection is closed and a new one made, so the windows below show what
    // the meter stored.
    Connect();
    if (family.peaksAndBonus) {
        SCOPED_TRACE("peaks read back");
        // The window is a temporary, destroyed at the end of this statement.
        EXPECT_EQ(Child<QSpinBox>(*Open<TFormPeaks>(), "spinIntegTime")->value(), 30);
    }
    if (family.tariffAndDatalog) {
        SCOPED_TRACE("tariff and data log read back");
        auto tariff = Open<TFormTariff>();
        EXPECT_EQ(Child<QComboBox>(*tariff, "cboThType1")->currentIndex(), 5);
        EXPECT_EQ(Child<QLineEdit>(*tariff, "editThValue1")->text(), QStringLiteral("1.50"));
        EXPECT_EQ(Child<QComboBox>(*tariff, "cboThType2")->currentIndex(), 4);
        EXPECT_EQ(Child<QLineEdit>(*tariff, "editThValue2")->text(), QStringLiteral("0.25"));
        EXPECT_NE(Text(*tariff, "lblEnergyTh1"), QStringLiteral("-"));

        auto config = Open<TFormDataLogConfig>();
        auto* list = Child<QListWidget>(*config, "listVariables");
        for (int i = 0; i < list->count(); ++i)
            EXPECT_EQ(list->item(i)->checkState(), i == 2 || i == 13 ? Qt::Checked : Qt::Unchecked) << i;
        EXPECT_EQ(Child<QSpinBox>(*config, "spinPeriod")->value(), 30);

        // The log keeps its records under the new selection.
        auto download = Open<TFormDatalogDownload>();
        Child<QRadioButton>(*download, "rbFetchAll")->click();
        Click(*download, "btFetch");
        EXPECT_EQ(download->Grid.Model()->rowCount(), 672);
        EXPECT_EQ(download->Grid.Model()->columnCount(), 5);
    }
    if (family.comIo) {
        SCOPED_TRACE("I/O board read back");
        auto form = Open<TFormCOMIOConfig>();
        EXPECT_EQ(Child<QComboBox>(*form, "Relay1Type")->currentIndex(), 2);
        EXPECT_EQ(Child<QLineEdit>(*form, "Relay1Value")->text(), QStringLiteral("12.5000"));
        EXPECT_EQ(Child<QComboBox>(*form, "WM1PulseWeight")->currentIndex(), 1);
        EXPECT_EQ(Child<QLineEdit>(*form, "WM1Index")->text(), QStringLiteral("345"));
        EXPECT_EQ(Child<QComboBox>(*form, "Baudrate")->currentIndex(), 2);
        EXPECT_EQ(Child<QLineEdit>(*form, "KTIdent")->text(), QStringLiteral("0042"));
    }
    {
        SCOPED_TRACE("modem read back");
        auto form = Open<TFormModemConfig>();
        EXPECT_EQ(Child<QComboBox>(*form, "cboCountryCode")->currentIndex(), 7);
        EXPECT_EQ(Child<QLineEdit>(*form, "editPhoneNumber")->text(), QStringLiteral("0123456789"));
        if (family.alertCalls) {
            EXPECT_EQ(Child<QLineEdit>(*form, "editAlertPhoneNumber")->text(), QStringLiteral("0612345678"));
        }
    }
    {
        // Lock unchecked, log and FDR checked; after a further reconnect the error log must have
        // no rows and the FDR window no records.
        SCOPED_TRACE("reset");
        auto form = Open<TFormReset>();
        Child<QCheckBox>(*form, "chkLock")->setChecked(false);
        Child<QCheckBox>(*form, "chkLog")->setChecked(true);
        Child<QCheckBox>(*form, "chkFDR")->setChecked(true);
        EXPECT_EQ(Click(*form, "btApply"), kSuccess);
        Connect();
        auto log = Open<TFormErrorLog>();
        EXPECT_EQ(Child<QTableView>(*log, "grille")->model()->rowCount(), 0);
        EXPECT_FALSE(Open<TFormFDRdownload>()->HasRecords);
    }
}

// Instance names come from the stem with '-' replaced by '_', since gtest accepts only letters,
// digits and underscores there; for example KT310_10-18 becomes KT310_10_18.
INSTANTIATE_TEST_SUITE_P(Families, SimulatedProduct, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<Family>& info) {
                             std::string name = info.param.stem;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
