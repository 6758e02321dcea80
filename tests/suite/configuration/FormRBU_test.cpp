// The product configuration form over a control stand-in with faults, the
// suite's database and a model frame of the tests.
#include "configuration_suite/configuration/FormRBU.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QFile>
#include <deque>
#include <map>

#include "configuration_suite/configuration/FrameRBU_Common.h"
#include "configuration_suite/database/IUConfigsTable.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/labels/LabelApplication.h"
#include "configuration_suite/shell/ConnectSequence.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/ToolWindows.h"
#include "platform/Clock.h"
#include "tests/suite/common/RecordingLabelApplication.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/ScriptedOrvexX.h"
#include "tests/suite/configuration/FormRBUAnsweringUi.h"
#include "tests/suite/database/rig/DatabaseRig.h"

namespace {

// The stand-in with per-area write results and the maker's restart command.
class TFaultyOrvexX : public TScriptedOrvexX {
public:
    std::map<QString, TWriteArea> AreaWrites;
    bool RestartAnswer = true;
    // Connect answers in turn (CONNECT_OK when none is left).
    std::deque<TDirectConnection> DirectConnections;

    // Only the result is replaced: the base call still runs first, so whatever it records and
    // returns stays as it is. An area with an entry in AreaWrites gets that result, and every
    // other area keeps the scripted one.
    HRESULT WriteArea(TMemoryType Memory, const BSTR& AreaName, TWriteArea* Result) override {
        const HRESULT called = TScriptedOrvexX::WriteArea(Memory, AreaName, Result);
        const auto found = AreaWrites.find(FromBstr(AreaName));
        if (found != AreaWrites.end()) *Result = found->second;
        return called;
    }
    // This override does not call the base class, so the restart is logged only in Restarts. The
    // configure test checks that list on its own, and it expects exactly "ManufacturerCommands 512
    // 0".
    HRESULT ManufacturerCommands(TManufacturerCommands Command, int32_t NbPulseSimu, VARIANT_BOOL* Result) override {
        Restarts.append(QStringLiteral("ManufacturerCommands %1 %2").arg(Command).arg(NbPulseSimu));
        // OnCall is forwarded by hand here so that the wait-form test also sees the restart among
        // the first calls after each wait step ("ManufacturerCommands 512 0: painted").
        if (OnCall) OnCall(Restarts.last());
        *Result = RestartAnswer ? 1 : 0;
        return S_OK;
    }
    HRESULT CreateDirectConnection(int32_t Speed, int32_t COMPort, TDirectConnection* Result) override {
        // The base runs first; the queue only overrides its result. In the fast-switching test the
        // queue is {PORT_NOT_OPEN, OK, OK, OK}, so the first reconnection fails to open the port
        // and the next three connect.
        const HRESULT called = TScriptedOrvexX::CreateDirectConnection(Speed, COMPort, Result);
        if (!DirectConnections.empty()) {
            *Result = DirectConnections.front();
            DirectConnections.pop_front();
        }
        return called;
    }
    HRESULT GetVariableValue(TMemoryType Memory, const BSTR& AreaName, const BSTR& VariableName,
                             VARIANT* Result) override {
        const HRESULT called = TScriptedOrvexX::GetVariableValue(Memory, AreaName, VariableName, Result);
        // Only State_LockedState is taken from the queue, one value per read. Once the queue is
        // empty, the value under that name in the script's Values decides, as the fixture's
        // constructor sets it.
        if (FromBstr(VariableName) == QStringLiteral("State_LockedState") && !LockedStates.empty()) {
            *Result = OleVariant::I4(LockedStates.front());
            LockedStates.pop_front();
        }
        return called;
    }
    // Filled by ManufacturerCommands only, as "ManufacturerCommands <command> <pulses>", in call
    // order.
    QStringList Restarts;
    // State_LockedState of the state checks in turn (the script's value when none is left).
    std::deque<int> LockedStates;
};

// What the model frame of the tests answers.
struct TFrameScript {
    // Read result once Reads is empty. A false value leaves the entry at status 0 with no read
    // row, as the "read failed" loading case expects.
    bool ReadOk = true;
    // Results of the next reads, before ReadOk.
    std::deque<bool> Reads;
    // What SetConfigIntoActiveX returns. False makes the write sequence stop with "Error setting
    // new values of variables." before anything is written.
    bool WriteOk = true;
    // Answered by HasAlarms; true makes Configure refuse before any write and keep the form open.
    bool Alarms = false;
    // Makes GetConfigFromActiveX leave EnergyUnit one above ReadEnergyUnit, which in the configure
    // test leads to the ResetValues step and its wait.
    bool DisplayChanged = false;
    int Qp = 1500;
    QString Serial = QStringLiteral("1234");
    int PrimaryAddress = 7;
    int WM1 = 0;  // the value a template takes
    // Log of the frame's calls in order, e.g. "SetConfigIntoActiveX 1" or "GetConfigFromTemplate
    // WM1=2". Tests read its last entry to see which step ran last.
    QStringList Calls;
};

// Every override answers from the shared TFrameScript. Each database write sets a single field, so
// a test can tell from one column which of the form's steps ran and in which order.
class TTestModelFrame : public TFrameRBU_Common {
public:
    // Script is a reference to the fixture's member, so changes made after Open still reach the
    // frame. The fixture's destructor resets Form, and with it this frame, before Script goes
    // away.
    TTestModelFrame(QWidget* owner, TFrameScript& script) : TFrameRBU_Common(owner), Script(script) {}
    void FindDisplayConfigurations() override {}
    int GetQp() override { return Script.Qp; }
    QString GetSerialNumber() override { return Script.Serial; }
    bool HasAlarms() override { return Script.Alarms; }
    // Each read clears the template coloring, so values read from the product count as not
    // matching any template until GetConfigFromTemplate colors them again.
    bool GetConfigFromActiveX() override {
        Script.Calls.append(QStringLiteral("GetConfigFromActiveX"));
        SetColors(false);
        EnergyUnit = ReadEnergyUnit + (Script.DisplayChanged ? 1 : 0);
        // Queued results come first. For example, Reads = {false, true} makes the next read fail,
        // the one after succeed, and every later read return ReadOk.
        if (Script.Reads.empty()) return Script.ReadOk;
        const bool read = Script.Reads.front();
        Script.Reads.pop_front();
        return read;
    }
    // lockChoice is logged as 1 or 0. With the lock box ticked, as after loading, the log shows
    // "SetConfigIntoActiveX 1".
    bool SetConfigIntoActiveX(bool lockChoice) override {
        Script.Calls.append(QStringLiteral("SetConfigIntoActiveX %1").arg(lockChoice));
        return Script.WriteOk;
    }
    bool SetReadConfigIntoDatabase() override {
        // With the default of 7, the loading test expects CONFIGREAD_PrimaryAddress 7 in the read
        // row.
        AppVariables->Database->IUConfigsRead->PrimaryAddress = Script.PrimaryAddress;
        return true;
    }
    bool SetWrittenConfigIntoDatabase() override {
        // Written as one more than the read value, so that written and read rows differ. With the
        // default of 7, IUConfigsWrite holds 8.
        AppVariables->Database->IUConfigsWrite->PrimaryAddress = Script.PrimaryAddress + 1;
        return true;
    }
    bool SetTemplateConfigIntoDatabase() override {
        // Stores the script's WM1 as the template's pulse weight, so each saved template carries
        // its own number. In the template tests, Plain gets 1, the odd name 2 and Zoë Ω 3.
        AppVariables->Database->UserConfigs->WM1PulseWeight = Script.WM1;
        return true;
    }
    bool GetConfigFromTemplate() override {
        // Logs the weight as loaded back from the database, not from the script. This shows which
        // stored template was applied, e.g. WM1=2 after loading the odd name.
        Script.Calls.append(QStringLiteral("GetConfigFromTemplate WM1=%1").arg(AppVariables->Database->UserConfigs->WM1PulseWeight));
        SetColors(true);
        return true;
    }
    // Leaves the document untouched and only counts calls. The printing test expects one call per
    // print attempt: three, for two prints of the first file and one of the second.
    bool ReplaceCodeSoftVariables(ILabelDocument* /*document*/) override {
        Script.Calls.append(QStringLiteral("ReplaceCodeSoftVariables"));
        return true;
    }

    TFrameScript& Script;
};

// Builds the markup the form is expected to put around an error text; Info does the same for
// information texts. Tests compare whole messages built this way.
QString Error(const QString& text) { return QStringLiteral("<FONT color=\"clRed\"><B>") + text + QStringLiteral("</B></FONT>"); }
QString Info(const QString& text) { return QStringLiteral("<FONT color=\"clGreen\">") + text + QStringLiteral("</FONT>"); }

class FormRBUTest : public ::testing::Test {
public:
    FormRBUTest() {
        // The factory hands out the member Control inside a shared_ptr with a no-op deleter, so
        // the shared pointer never deletes it. Control is declared before Variables and so is
        // destroyed after it.
        Variables = std::make_unique<TApplicationVariables>(nullptr, nullptr, [this] {
            return std::shared_ptr<IOrvexX>(&Control, [](IOrvexX*) {});
        });
        Variables->SetShellUi(&Ui);
        // The result is kept and checked in SetUp, because a constructor cannot use ASSERT_TRUE to
        // stop the test.
        Started = Variables->Database->ConnectMySQL();
        MySQL = Variables->Database->MySQL;
        // Every test starts from a compact removable product with fabrication number 1234. Tests
        // that need another product call SetProduct again before Open.
        SetProduct(PRODUCTTYPE_COMPACT_REMOVABLE, QStringLiteral("1234"));
        // Locked after the restart.
        Control.Script().Values[QStringLiteral("State_LockedState")] = OleVariant::I4(LOCKED);
    }
    ~FormRBUTest() override {
        // Form goes first because it and its frame use Variables and the database connection. Then
        // the connection is closed, and Variables is released last.
        Form.reset();
        Variables->Database->DisconnectMySQL();
        Variables.reset();
    }
    void SetUp() override { ASSERT_TRUE(Started); }

    // The connected product, as the connection sequence leaves it.
    void SetProduct(TProductType type, const QString& fabrication) {
        TScriptedOrvexX::TScript& script = Control.Script();
        script.ProductType = type;
        script.FabricationNumber = fabrication;
        // The identity takes the script's versions and state, so the form's version labels show
        // what the scripted control would report ("19" and "45" in the loading test).
        Variables->ConnectedProduct->SetIdentity({type, script.MetrologicalVersion, script.ApplicativeVersion,
                                                  script.ProductState, 2400, fabrication});
        // ASSERT in a void helper only returns from SetProduct. The calling test goes on, but
        // gtest records the failure.
        ASSERT_TRUE(RecordConnectedProduct(Variables.get()));
    }
    void Open() {
        // The factory records the frame it builds. When the form builds no frame, as for the
        // flowmeter, Frame keeps whatever value it had, which is why the edge-case loop sets it to
        // nullptr first.
        Form = std::make_unique<TFormRBU>(nullptr, Variables.get(), [this](TProductType, QWidget* owner) {
            Frame = new TTestModelFrame(owner, Script);
            return Frame;
        });
        // Counts the finished signal. Tests use it to tell whether the write sequence closed the
        // form.
        QObject::connect(Form.get(), &QDialog::finished, [this] { ++Closed; });
    }
    template <class T = QWidget>
    T* Child(const char* name) const {
        T* child = Form->findChild<T*>(QString::fromLatin1(name));
        // A missing child is reported with its name, but nullptr is still returned, so a later use
        // of it would crash the test.
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QString Text(const char* label) const { return Child<QLabel>(label)->text(); }
    // The messages shown, as "title|text".
    QStringList Messages() const {
        QStringList messages;
        for (const QString& event : Ui.Events)
            if (event.startsWith(QStringLiteral("Message "))) messages.append(event.mid(8));
        return messages;
    }
    // Parses the first cell of the first row with std::stoi. It is meant for single COUNT(*)
    // queries; at(0) throws on an empty result.
    int Count(const std::string& sql) const { return std::stoi(Rows(MySQL, sql).at(0).at(0)); }
    QStringList ControlCalls() const { return Control.Calls(); }

    platform::ManualClock Clock;
    // Installs the manual clock for the fixture's lifetime. This is what lets the configure test
    // compare the elapsed milliseconds with an exact sum of the sequence's waits.
    platform::ScopedClock ClockInForce{Clock};
    TFaultyOrvexX Control;
    TAnsweringUi Ui;
    std::unique_ptr<TApplicationVariables> Variables;
    bool Started = false;
    MYSQL* MySQL = nullptr;
    TFrameScript Script;
    // Not owned here; the frame's parent widget inside the form owns it, so the pointer dangles
    // once Form is reset.
    TTestModelFrame* Frame = nullptr;
    std::unique_ptr<TFormRBU> Form;
    int Closed = 0;
};

// ---- Loading the product

TEST_F(FormRBUTest, LoadingCreatesAnEntryReadAndAReadRowAndShowsTheProduct) {
    Open();
    EXPECT_TRUE(Form->ProductLoaded);
    // A good load shows only the wait form around the read, and no message.
    EXPECT_EQ(Ui.Events, (QStringList{QStringLiteral("ShowWait Reading product current configuration|"),
                                      QStringLiteral("HideWait")}));
    // The entry's key is padded like the known product's, or the foreign key refuses it.
    EXPECT_EQ(Rows(MySQL, "SELECT IUCONFIG_ManufacturerNumber, IUCONFIG_Status FROM IUConfigs"),
              (TRows{{"00001234", "1"}}));
    // The comparison yields "1" only when the read row points at the single entry just created.
    EXPECT_EQ(Rows(MySQL, "SELECT CONFIGREAD_Config = (SELECT IUCONFIG_ConfigID FROM IUConfigs), "
                          "CONFIGREAD_PrimaryAddress FROM IUConfigsRead"),
              (TRows{{"1", "7"}}));
    EXPECT_EQ(Text("lblSerialNumber"), QStringLiteral("00001234"));
    EXPECT_EQ(Text("lblQp"), QStringLiteral("1500 L/h"));
    EXPECT_EQ(Text("lblProductType"), Variables->ConnectedProduct->GetProductTypeName());
    EXPECT_EQ(Text("lblMetroVersion"), QStringLiteral("19"));
    EXPECT_EQ(Text("lblAppliVersion"), QStringLiteral("45"));
    // The template panel stays hidden for a compact removable product; it is shown for the
    // interface, as the edge cases check.
    EXPECT_TRUE(Child("pnlTemplate")->isHidden());
    EXPECT_TRUE(Child("btWrite")->isEnabled());
    EXPECT_EQ(Frame->parentWidget(), Child("panelFrame"));
    // Only the water meter case sets FenwiraFlag.
    EXPECT_FALSE(Frame->FenwiraFlag);
    // The initial states.
    EXPECT_TRUE(Child<QCheckBox>("chkLockProduct")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>("chkPrint")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>("chkAutoApply")->isChecked());
    EXPECT_EQ(Text("lblActiveTemplate"), QStringLiteral("-"));
    EXPECT_EQ(Text("lblStickerTemplates"), QStringLiteral("-"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Product configuration"));
    EXPECT_EQ(Form->size(), QSize(641, 749));
}

TEST_F(FormRBUTest, LoadingEdgeCases) {
    struct Case {
        const char* name;
        TProductType type;
        bool readOk;
        int qp;
        bool loaded;
        QStringList messages;
        TRows entry;    // IUConfigs
        int readRows;
        bool covered;   // the template commands
        bool fenwira;
    };
    // Flowmeter: refused with an error, entry at status 0, no frame. Interface: loaded, template
    // panel shown, no read row. Water meter: Qp 0 shown as "- L/h" and the flag set. Failed read:
    // entry at status 0, nothing loaded.
    const Case cases[] = {
        {"flowmeter refused", PRODUCTTYPE_FLOWMETER, true, 1500, false,
         {QStringLiteral("Error|") + Error(QStringLiteral("This type of product is not managed"))}, {{"0"}}, 0, false,
         false},
        {"interface stores no rows", PRODUCTTYPE_INTERFACE, true, 1500, true, {}, {{"1"}}, 0, true, false},
        {"water meter", PRODUCTTYPE_WATERMETER, true, 0, true, {}, {{"1"}}, 1, false, true},
        {"read failed", PRODUCTTYPE_COMPACT_REMOVABLE, false, 1500, false, {}, {{"0"}}, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read rows are counted through a join with IUConfigs, so rows left by earlier cases do
        // not count even if this delete leaves them in place.
        ASSERT_TRUE(Exec(MySQL, "DELETE FROM IUConfigs"));
        Ui.Events.clear();
        Script.ReadOk = c.readOk;
        Script.Qp = c.qp;
        SetProduct(c.type, QStringLiteral("1234"));
        // Cleared because the flowmeter case builds no frame. Otherwise Frame would still point at
        // the previous case's frame, which was destroyed with its form.
        Frame = nullptr;
        Open();
        EXPECT_EQ(Form->ProductLoaded, c.loaded);
        EXPECT_EQ(Messages(), c.messages);
        // When the load shows a message, it is the last event; otherwise the wait form's HideWait
        // is.
        EXPECT_EQ(Ui.Events.last(), c.messages.isEmpty() ? QStringLiteral("HideWait") : QStringLiteral("Message ") + c.messages.last());
        EXPECT_EQ(Rows(MySQL, "SELECT IUCONFIG_Status FROM IUConfigs"), c.entry);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM IUConfigsRead JOIN IUConfigs ON CONFIGREAD_Config=IUCONFIG_ConfigID"),
                  c.readRows);
        // isVisibleTo is used because the form itself is never shown, so isVisible would be false
        // for every child.
        EXPECT_EQ(Child("pnlTemplate")->isVisibleTo(Form.get()), c.covered);
        EXPECT_EQ(Child("btWrite")->isEnabled(), c.loaded);
        if (c.type == PRODUCTTYPE_FLOWMETER) {
            EXPECT_EQ(Frame, nullptr);
        } else {
            EXPECT_EQ(Frame->FenwiraFlag, c.fenwira);
        }
        if (c.qp == 0) {
            EXPECT_EQ(Text("lblQp"), QStringLiteral("- L/h"));
        }
        // Each case destroys its form before the next SetProduct and Open, so each case starts
        // with a new form and frame.
        Form.reset();
    }
}

TEST_F(FormRBUTest, TheToolsFrameShowsTheFormOnlyWhenTheProductWasLoaded) {
    SetProduct(PRODUCTTYPE_FLOWMETER, QStringLiteral("1234"));
    Ui.Events.clear();
    // A flowmeter makes the load fail, so OpenModal returns false. The shade is put up first and
    // taken down last, with the refusal in between.
    EXPECT_FALSE(Variables->ToolWindows->OpenModal(QStringLiteral("TFormRBU"), nullptr));
    EXPECT_EQ(Ui.Events.first(), QStringLiteral("Shade 1"));
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("Error|") + Error(QStringLiteral("This type of product is not managed"))}));
    EXPECT_EQ(Ui.Events.last(), QStringLiteral("Shade 0"));
}

// ---- The template check before writing

TEST_F(FormRBUTest, CheckTemplateAsksOnlyWhenAnAppliedTemplateWasChanged) {
    Open();
    // With no active template (the label shows "-"), nothing is asked. With a template whose
    // colors are still on, nothing is asked either.
    EXPECT_TRUE(Form->CheckTemplate());
    Child<QLabel>("lblActiveTemplate")->setText(QStringLiteral("Night"));
    Frame->SetColors(true);
    EXPECT_TRUE(Form->CheckTemplate());
    EXPECT_TRUE(Messages().isEmpty());

    // Colors off means the values no longer match the applied template. The question is asked each
    // time: Yes returns true, No returns false.
    Frame->SetColors(false);
    Ui.Questions = {mrYes, mrNo};
    EXPECT_TRUE(Form->CheckTemplate());
    EXPECT_FALSE(Form->CheckTemplate());
    const QString question = QStringLiteral("Warning|Values to write do not match the selected template.\n"
                                            "Do you want to proceed anyway ?");
    EXPECT_EQ(Messages(), (QStringList{question, question}));
    EXPECT_EQ(Ui.LastGlyph, gtConfirmation);

    // "No" leaves everything untouched.
    Ui.Questions = {mrNo};
    // Answering No stops Configure before the frame write: no write row, the form stays open, and
    // no "SetConfigIntoActiveX 1" in the log.
    Form->btWriteClick();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM IUConfigsWrite"), 0);
    EXPECT_EQ(Closed, 0);
    EXPECT_FALSE(Script.Calls.contains(QStringLiteral("SetConfigIntoActiveX 1")));
}

// ---- The write sequence

TEST_F(FormRBUTest, ConfigureWritesLocksRestartsReconnectsAndOffersTheNextProduct) {
    // A changed display makes EnergyUnit differ from ReadEnergyUnit, which brings the ResetValues
    // step and the FDR wait into the sequence.
    Script.DisplayChanged = true;
    Open();
    Ui.Events.clear();
    const auto start = platform::steadyNow();
    Form->btWriteClick();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(platform::steadyNow() - start);

    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("Information|") + Info(QStringLiteral("Configuration successful")),
                                      QStringLiteral("Fast product switching|Do you want to configure another product ?")}));
    EXPECT_EQ(Closed, 1);
    EXPECT_EQ(Rows(MySQL, "SELECT CONFIGWRITE_Config = (SELECT IUCONFIG_ConfigID FROM IUConfigs), "
                          "CONFIGWRITE_PrimaryAddress FROM IUConfigsWrite"),
              (TRows{{"1", "8"}}));
    EXPECT_EQ(Script.Calls.last(), QStringLiteral("SetConfigIntoActiveX 1"));
    const QStringList calls = ControlCalls();
    // Keeps only the calls that change or reconnect the product. The space after "Connect" keeps
    // only calls logged as "Connect " with their argument.
    const QStringList writes = calls.filter(QRegularExpression(QStringLiteral("^(ResetValues|WriteArea|SetVariableValue|Disconnect|Connect )")));
    ASSERT_EQ(writes.size(), 8) << writes.join(QLatin1Char('\n')).toStdString();
    // Order checked: unlock, reset the values, write DeviceSpecific and Settable, set the clock
    // before the Variable area is written, then disconnect and reconnect.
    EXPECT_EQ(writes[0], QStringLiteral("SetVariableValue 1 DeviceSpecific State_LockedState 0"));
    EXPECT_EQ(writes[1], QStringLiteral("ResetValues 1"));
    EXPECT_EQ(writes[2], QStringLiteral("WriteArea 1 DeviceSpecific"));
    EXPECT_EQ(writes[3], QStringLiteral("WriteArea 1 Settable"));
    EXPECT_TRUE(writes[4].startsWith(QStringLiteral("SetVariableValue 1 Variable Calendar_DateAndTime ")));
    EXPECT_EQ(writes[5], QStringLiteral("WriteArea 1 Variable"));
    EXPECT_EQ(writes[6], QStringLiteral("Disconnect"));
    EXPECT_TRUE(writes[7].startsWith(QStringLiteral("Connect ")));
    EXPECT_EQ(Control.Restarts, (QStringList{QStringLiteral("ManufacturerCommands 512 0")}));
    // FDR 2000, three writes of 1000, 1500 before reconnecting, the state check's 1000.
    EXPECT_EQ(elapsed.count(), 2000 + 3 * 1000 + 1500 + 1000);
    EXPECT_EQ(Ui.Events.filter(QStringLiteral("ShowWait")),
              (QStringList{QStringLiteral("ShowWait Configuring product ...|"),
                           QStringLiteral("ShowWait Configuring product ...|Restarting product"),
                           QStringLiteral("ShowWait Configuring product ...|Disconnecting from product"),
                           QStringLiteral("ShowWait Configuring product ...|Connecting ...")}));
}

TEST_F(FormRBUTest, TheWaitFormIsPaintedBeforeTheFirstControlCallOfEachStep) {
    Ui.UseWaitForm();
    // Calls made through the base class and the restart override both reach the UI's recorder
    // through this hook.
    Control.OnCall = [this](const QString& call) { Ui.ControlCalled(call); };
    Open();
    Ui.FirstCallsAfterShow.clear();
    Form->btWriteClick();
    // Expected: one entry for each of the four wait steps of the configure test, each naming the
    // step's first control call and marked as painted.
    EXPECT_EQ(Ui.FirstCallsAfterShow,
              (QStringList{QStringLiteral("SetVariableValue 1 DeviceSpecific State_LockedState 0: painted"),
                           QStringLiteral("ManufacturerCommands 512 0: painted"),
                           QStringLiteral("Disconnect: painted"), QStringLiteral("Connect 254: painted")}));
}

TEST_F(FormRBUTest, EveryFailureOfTheWriteSequenceIsToldAndClosesTheForm) {
    struct Case {
        const char* name;
        std::function<void(FormRBUTest&)> fault;
        QStringList errors;
        // By default a failure closes the form. writtenRows is 1 only when the product already
        // holds the values, i.e. the failure comes after the writes.
        bool closed = true;
        int writtenRows = 1;  // none when the product never held the values
    };
    // With the lock box still ticked, an unlocked product after the restart is not in the expected
    // state.
    const auto unlockedAfterRestart = [](FormRBUTest& t) {
        t.Control.Script().Values[QStringLiteral("State_LockedState")] = OleVariant::I4(UNLOCKED);
    };
    // Builds a fault that gives a single area the chosen write result and leaves every other area
    // scripted.
    const auto writeFails = [](const char* area, TWriteArea result) {
        return [area, result](FormRBUTest& t) { t.Control.AreaWrites[QString::fromLatin1(area)] = result; };
    };
    // Alarms and a missing sticker template are refused before any write, so the form stays open.
    // The failures up to the Variable area close the form with no write row. The last four fail
    // after the product got its values, so their write row is stored.
    const Case cases[] = {
        {"alarms", [](FormRBUTest& t) { t.Script.Alarms = true; },
         {QStringLiteral("You must clear all alarms before continuing")}, false, 0},
        {"no sticker template", [](FormRBUTest& t) { t.Child<QCheckBox>("chkPrint")->setChecked(true); },
         {QStringLiteral("Please choose at least one sticker template")}, false, 0},
        {"refused values", [](FormRBUTest& t) { t.Script.WriteOk = false; },
         {QStringLiteral("Error setting new values of variables.")}, true, 0},
        {"lock refused", [](FormRBUTest& t) { t.Control.Script().SetResult = SETVALUE_BAD_VARIANT_TYPE; },
         {QStringLiteral("Error setting new values of variables.")}, true, 0},
        {"FDR reset refused",
         [](FormRBUTest& t) {
             // Forces the reset step by making the energy unit differ from the one read; ResetDone
             // = false then makes that reset fail.
             t.Frame->EnergyUnit = t.Frame->ReadEnergyUnit + 1;
             t.Control.Script().ResetDone = false;
         },
         {QStringLiteral("Communication error")}, true, 0},
        {"DeviceSpecific not found", writeFails("DeviceSpecific", WRITEAREA_AREA_NOT_FOUND),
         {QStringLiteral("DeviceSpecific : Area not found"), QStringLiteral("Unable to write DeviceSpecific area")}, true, 0},
        {"DeviceSpecific silent meter", writeFails("DeviceSpecific", WRITEAREA_COMM_ERROR_WHEN_WRITING),
         {QStringLiteral("DeviceSpecific : Communication error while writing"),
          QStringLiteral("Unable to write DeviceSpecific area")}, true, 0},
        {"DeviceSpecific read back differs", writeFails("DeviceSpecific", WRITEAREA_CHECK_ERROR),
         {QStringLiteral("DeviceSpecific : Checking error"), QStringLiteral("Unable to write DeviceSpecific area")}, true, 0},
        {"DeviceSpecific unknown value", writeFails("DeviceSpecific", WRITEAREA_VARIABLE_VALUE_UNKNOWN),
         {QStringLiteral("DeviceSpecific : At least one variable value is unknown"),
          QStringLiteral("Unable to write DeviceSpecific area")}, true, 0},
        {"DeviceSpecific silent when checking", writeFails("DeviceSpecific", WRITEAREA_COMM_ERROR_WHEN_CHECKING),
         {QStringLiteral("DeviceSpecific : Communication error while reading"),
          QStringLiteral("Unable to write DeviceSpecific area")}, true, 0},
        {"DeviceSpecific not writable", writeFails("DeviceSpecific", WRITEAREA_AREA_NOT_WRITABLE),
         {QStringLiteral("DeviceSpecific : area not writable"), QStringLiteral("Unable to write DeviceSpecific area")}, true, 0},
        {"Settable silent meter", writeFails("Settable", WRITEAREA_COMM_ERROR_WHEN_WRITING),
         {QStringLiteral("Unable to write Settable area")}, true, 0},
        {"Variable silent meter", writeFails("Variable", WRITEAREA_COMM_ERROR_WHEN_WRITING),
         {QStringLiteral("Unable to write Variable area")}, true, 0},
        {"restart not answered", [](FormRBUTest& t) { t.Control.RestartAnswer = false; },
         {QStringLiteral("Error resetting product.\nProduct was configured properly but you should restart it by hand.")}},
        {"disconnect refused", [](FormRBUTest& t) { t.Control.Script().Disconnected = false; },
         {QStringLiteral("Error while disconnecting from product")}},
        {"still unlocked with the lock box on", unlockedAfterRestart,
         {QStringLiteral("Product is not in normal state.\nThere has been a problem with the configuration.")}},
        {"locked with the lock box off",
         [](FormRBUTest& t) { t.Child<QCheckBox>("chkLockProduct")->setChecked(false); },
         {QStringLiteral("Product is not in normal state.\nThere has been a problem with the configuration.")}},
        {"state not read after the restart",
         [](FormRBUTest& t) { t.Control.Script().ReadStatus[QStringLiteral("DeviceSpecific")] = READSTATUS_COMM_ERROR; },
         {QStringLiteral("Communication error")}},
    };
    // Control and Script live across iterations, so each case first puts back every setting
    // another case may have changed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Exec(MySQL, "DELETE FROM IUConfigs"));
        Control.Script().ResetDone = true;
        Control.Script().SetResult = SETVALUE_OK;
        Control.Script().Disconnected = true;
        Control.Script().ReadStatus.clear();
        Control.Script().Values[QStringLiteral("State_LockedState")] = OleVariant::I4(LOCKED);
        Control.AreaWrites.clear();
        Control.RestartAnswer = true;
        // Frame keeps a reference to Script, so the assignment reaches the next case's frame too.
        Script = TFrameScript();
        Closed = 0;
        Open();
        // Applied after Open because some faults change the form's check boxes or the frame, which
        // only exist once the form is built.
        c.fault(*this);
        Ui.Events.clear();
        Form->btWriteClick();
        QStringList expected;
        for (const QString& error : c.errors) expected.append(QStringLiteral("Error|") + Error(error));
        EXPECT_EQ(Messages(), expected);
        EXPECT_EQ(Closed, c.closed ? 1 : 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM IUConfigsWrite JOIN IUConfigs ON CONFIGWRITE_Config=IUCONFIG_ConfigID"),
                  c.writtenRows);
        // The wait form is gone before the first message.
        qsizetype firstMessage = 0;
        // firstMessage ends at Ui.Events.size() when no message was shown. value() then gives an
        // empty string for an index outside the list.
        while (firstMessage < Ui.Events.size() && !Ui.Events[firstMessage].startsWith(QStringLiteral("Message ")))
            ++firstMessage;
        // Only checked when the wait form was shown. The two refusals before writing never show
        // it.
        if (Ui.Events.contains(QStringLiteral("ShowWait Configuring product ...|"))) {
            EXPECT_EQ(Ui.Events.value(firstMessage - 1), QStringLiteral("HideWait"));
        }
        Form.reset();
    }
}

TEST_F(FormRBUTest, TheInterfaceGoesFromTheFrameWriteToSuccessWithoutTouchingTheProduct) {
    SetProduct(PRODUCTTYPE_INTERFACE, QStringLiteral("20001"));
    Open();
    ASSERT_TRUE(Form->ProductLoaded);
    EXPECT_TRUE(Form->CheckTemplate());
    // Values are cleared and the call count compared, so any read or write of the product during
    // Configure would show up as a changed count.
    Control.Script().Values.clear();
    const qsizetype before = ControlCalls().size();
    Form->btWriteClick();
    EXPECT_EQ(ControlCalls().size(), before);
    EXPECT_TRUE(Control.Restarts.isEmpty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM IUConfigsWrite"), 0);
    EXPECT_EQ(Messages().first(), QStringLiteral("Information|") + Info(QStringLiteral("Configuration successful")));
}

// ---- Fast product switching

TEST_F(FormRBUTest, FastSwitchingAsksAgainAfterEachFailureAndLoadsTheNextProduct) {
    Open();
    Child<QCheckBox>("chkLockProduct")->setChecked(false);
    Child<QLabel>("lblActiveTemplate")->setText(QStringLiteral("Night"));
    Frame->SetColors(true);
    Child<QCheckBox>("chkAutoApply")->setChecked(true);
    // After the restart: unlocked as chosen. Then a port that does not open,
    // a locked product, a product that cannot be read, and the next product.
    Control.DirectConnections = {DIRECTCONNECTION_PORT_NOT_OPEN, DIRECTCONNECTION_OK, DIRECTCONNECTION_OK,
                                 DIRECTCONNECTION_OK};
    // In order: the state check after the restart finds the product unlocked, as the cleared lock
    // box asks for. The second connection finds a locked product, the third an unlocked one that
    // fails to read, and the fourth the next product.
    Control.LockedStates = {UNLOCKED, LOCKED, UNLOCKED, UNLOCKED};
    Script.Reads = {false, true};
    // One Yes for each "configure another product" question. Each failed reconnection asks again,
    // so four questions are asked in all.
    Ui.Questions = {mrYes, mrYes, mrYes, mrYes};
    // Padded to "00000777" wherever the entries and the known product are checked.
    Control.Script().FabricationNumber = QStringLiteral("777");
    Control.Script().MetrologicalVersion = QStringLiteral("1A");  // not decimal
    Ui.Events.clear();
    Form->btWriteClick();

    EXPECT_EQ(Closed, 0);
    EXPECT_TRUE(Form->ProductLoaded);
    EXPECT_TRUE(Child("btWrite")->isEnabled());
    const QStringList messages = Messages();
    EXPECT_EQ(messages.filter(QStringLiteral("Do you want to configure another product ?")).size(), 4);
    EXPECT_EQ(messages.filter(QStringLiteral("Please connect the next product and click OK")).size(), 4);
    EXPECT_EQ(messages.filter(QStringLiteral("The product must be in production mode (programmed and unlocked)\n"
                                             "Please disconnect from product and reconnect when product is in correct state"))
                  .size(),
              1);
    EXPECT_EQ(ControlCalls().filter(QStringLiteral("TerminateDirectConnection")).size() >= 1, true);
    EXPECT_EQ(Rows(MySQL, "SELECT KNOWNPROD_MetrologicalVersion FROM KnownProducts WHERE "
                          "KNOWNPROD_ManufacturerNumber='00000777'"),
              (TRows{{"26"}}));
    // The configured product's entry, the unread one (status 0, no read row), the loaded one.
    EXPECT_EQ(Rows(MySQL, "SELECT IUCONFIG_ManufacturerNumber, IUCONFIG_Status, (SELECT COUNT(*) FROM IUConfigsRead "
                          "WHERE CONFIGREAD_Config=IUCONFIG_ConfigID) FROM IUConfigs ORDER BY IUCONFIG_ConfigID"),
              (TRows{{"00001234", "1", "1"}, {"00000777", "0", "0"}, {"00000777", "1", "1"}}));
    // With auto-apply on, the active template is applied to the newly loaded product, which colors
    // its values again.
    EXPECT_TRUE(Script.Calls.last().startsWith(QStringLiteral("GetConfigFromTemplate")));
    EXPECT_TRUE(Frame->IsTemplateColored());
}

// ---- Stickers

// Label template files in a temporary folder; "missing" ones are never written.
class StickerTest : public FormRBUTest {
public:
    // Writes an empty file unless exists is false, and returns the path in either case.
    QString File(const char* name, bool exists = true) {
        const QString path = Folder.filePath(QString::fromLatin1(name));
        if (exists) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        return path;
    }
    void ApplyTemplate(const QStringList& files) {
        // The list is stored newline-joined in UserConfigs, and applying the template rebuilds the
        // form's sticker list from it.
        Variables->Database->UserConfigs->StickerTemplates = files.join(QLatin1Char('\n')).toStdString();
        Form->btApplyTemplateClick();
    }
    QTemporaryDir Folder;
    std::shared_ptr<RecordingLabelApplication> Labels = std::make_shared<RecordingLabelApplication>();
};

TEST_F(StickerTest, ApplyingATemplateRebuildsTheListWithoutItsMissingFiles) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, bool>> files;  // name, exists
        bool printBefore;
        QString shown;
        int removed;
        bool printAfter;
    };
    // Missing files are dropped with one error each and the print box cleared only if nothing is
    // left. When the list is empty from the start, the box is cleared without messages. The
    // Windows path never exists in the folder, so it is removed too.
    const Case cases[] = {
        {"second missing", {{"a.lab", true}, {"b.lab", false}}, true, QStringLiteral("a.lab / "), 1, true},
        {"none listed", {}, true, QStringLiteral("-"), 0, false},
        {"all missing", {{"c.lab", false}, {"d.lab", false}}, true, QStringLiteral("-"), 2, true},
        {"Windows paths of the old database", {{"C:\\Labels\\e.lab", false}}, false, QStringLiteral("-"), 1, false},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList files;
        // Paths starting with "C:" are used as they stand; every other name becomes a file in the
        // temporary folder.
        for (const auto& [name, exists] : c.files)
            files.append(QString::fromLatin1(name).startsWith(QLatin1String("C:")) ? QString::fromLatin1(name)
                                                                                    : File(name, exists));
        Child<QCheckBox>("chkPrint")->setChecked(c.printBefore);
        Ui.Events.clear();
        ApplyTemplate(files);
        EXPECT_EQ(Text("lblStickerTemplates"), c.shown);
        EXPECT_EQ(Child<QCheckBox>("chkPrint")->isChecked(), c.printAfter);
        const QStringList messages = Messages();
        // ASSERT here, because the loop below indexes the messages by the expected count.
        ASSERT_EQ(messages.size(), c.removed);
        // From the last to the first.
        for (int i = 0; i < c.removed; ++i)
            EXPECT_EQ(messages[i], QStringLiteral("Error|") +
                                       Error(files[files.size() - 1 - i] +
                                             QStringLiteral("\nThis sticker template file does not exist. Removed")));
    }
    // Every file missing and printing on: Configure refuses.
    ApplyTemplate({File("f.lab", false)});
    Child<QCheckBox>("chkPrint")->setChecked(true);
    Ui.Events.clear();
    Form->btWriteClick();
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("Error|") + Error(QStringLiteral("Please choose at least one sticker template"))}));
}

TEST_F(StickerTest, PrintingFillsTheFormsVariablesAndAsksUntilPrinted) {
    Open();
    Form->SetLabelApplication(Labels);
    Child<QLabel>("lblActiveTemplate")->setText(QStringLiteral("Zoë Ω"));
    const QString first = File("first.lab"), second = File("second.lab");
    // The lowercase duplicate and OTHER are declared to check that only the form's exact
    // upper-case names get values.
    RecordingLabelApplication::Document& one =
        Labels->Declare(first, {QStringLiteral("OVIS_SERIAL_NUMBER"), QStringLiteral("OVIS_METROLOGICAL_VERSION"),
                                QStringLiteral("OVIS_APPLICATIVE_VERSION"), QStringLiteral("OVIS_TEMPLATE_NAME"),
                                QStringLiteral("ovis_serial_number"), QStringLiteral("OTHER")});
    // The extra argument makes this document's print fail. The test expects the printing error for
    // it, and two.printed stays 0.
    RecordingLabelApplication::Document& two = Labels->Declare(second, {QStringLiteral("OVIS_TEMPLATE_NAME")}, 77);
    ApplyTemplate({first, second});
    EXPECT_EQ(Text("lblStickerTemplates"), QStringLiteral("first.lab / second.lab / "));
    EXPECT_EQ(Child<QLabel>("lblStickerTemplates")->toolTip(), QStringLiteral("first.lab / second.lab / "));

    // Retry prints the first again; the second's print error is told and asked about.
    Ui.Questions = {mrRetry, mrYes, mrCancel};
    Ui.Events.clear();
    // Retry opens the first file again and prints it twice, Yes moves on to the second, whose
    // print fails with an error, and Cancel answers its question. Three opens and three CloseAll
    // calls in all.
    EXPECT_TRUE(Form->PrintStickers());
    EXPECT_TRUE(Form->CodeSoftUsed);
    EXPECT_EQ(one.printed, 2);
    EXPECT_EQ(two.printed, 0);
    EXPECT_EQ(Labels->opened, (QStringList{first, first, second}));
    EXPECT_EQ(Labels->closeAlls, 3);
    EXPECT_EQ(one.Value(QStringLiteral("OVIS_SERIAL_NUMBER")), QStringLiteral("00001234"));
    EXPECT_EQ(one.Value(QStringLiteral("OVIS_METROLOGICAL_VERSION")), QStringLiteral("19"));
    EXPECT_EQ(one.Value(QStringLiteral("OVIS_APPLICATIVE_VERSION")), QStringLiteral("45"));
    EXPECT_EQ(one.Value(QStringLiteral("OVIS_TEMPLATE_NAME")), QStringLiteral("Zoë Ω"));
    EXPECT_FALSE(one.variables[4]->set);  // a name in another case
    EXPECT_FALSE(one.variables[5]->set);
    EXPECT_EQ(Script.Calls.filter(QStringLiteral("ReplaceCodeSoftVariables")).size(), 3);
    const QString question = QStringLiteral("Sticker printing|Was the sticker printed correctly ?");
    EXPECT_EQ(Messages(), (QStringList{question, question,
                                       QStringLiteral("Error|") + Error(QStringLiteral("Error while printing label")),
                                       question}));
    EXPECT_EQ(Ui.Events.first(), QStringLiteral("ShowWait Configuring product ...|Printing sticker"));
    EXPECT_EQ(Ui.Events.last(), QStringLiteral("Message ") + question);

    // No template name: an empty text.
    Child<QLabel>("lblActiveTemplate")->setText(QStringLiteral("-"));
    Ui.Questions = {mrYes};
    // A single file printed directly. With the label reading "-", the template name variable is
    // set to an empty text.
    EXPECT_TRUE(Form->PrintSticker(first));
    EXPECT_EQ(one.Value(QStringLiteral("OVIS_TEMPLATE_NAME")), QString());
    Form.reset();
    // The form printed, so destroying it quits the label application once.
    EXPECT_EQ(Labels->quits, 1);
}

TEST_F(StickerTest, AnUnreadableFirstFileStopsThePrintingWithTheApplicationsCode) {
    Open();
    Form->SetLabelApplication(Labels);
    // The first file is never declared to the recording application, so opening it fails. The code
    // (1) in the message comes from that failure, and the two files after it are never opened.
    const QString first = File("unreadable.lab"), second = File("b.lab"), third = File("c.lab");
    Labels->Declare(second, {});
    Labels->Declare(third, {});
    ApplyTemplate({first, second, third});
    Ui.Events.clear();
    EXPECT_FALSE(Form->PrintStickers());
    EXPECT_EQ(Labels->opened, (QStringList{first}));
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("Error|") + Error(QStringLiteral("Error while opening sticker template (1)"))}));
    // The wait form is hidden just before the error, which is the last event.
    EXPECT_EQ(Ui.Events.value(Ui.Events.size() - 2), QStringLiteral("HideWait"));
    Form.reset();
    EXPECT_EQ(Labels->quits, 1);
}

TEST_F(StickerTest, TheLabelApplicationQuitsOnlyWhenTheFormPrinted) {
    Open();
    Form->SetLabelApplication(Labels);
    Form.reset();
    // Nothing was printed, so the label application is left running.
    EXPECT_EQ(Labels->quits, 0);
}

TEST_F(StickerTest, ConfigureWithStickersPrintsBeforeSuccess) {
    Open();
    Form->SetLabelApplication(Labels);
    const QString file = File("s.lab");
    Labels->Declare(file, {QStringLiteral("OVIS_SERIAL_NUMBER")});
    ApplyTemplate({file});
    Child<QCheckBox>("chkPrint")->setChecked(true);
    // Yes to the sticker question, No to the fast-switching question, so the form closes after the
    // success message.
    Ui.Questions = {mrYes, mrNo};
    Form->btWriteClick();
    EXPECT_EQ(Labels->documents[file]->printed, 1);
    const QStringList messages = Messages();
    // Sticker question, success, then the fast-switching question.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0], QStringLiteral("Sticker printing|Was the sticker printed correctly ?"));
    EXPECT_EQ(messages[1], QStringLiteral("Information|") + Info(QStringLiteral("Configuration successful")));
    EXPECT_EQ(Closed, 1);
}

// ---- Templates

class TemplateTest : public FormRBUTest {
public:
    void SaveAs(const QString& name) {
        WhenModal([name](QWidget* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("editTemplateName"))->setText(name);
            ClickChild(dialog, QStringLiteral("btApply"));
        });
        Form->btSaveAsTemplateClick();
    }
    void Replace(const QString& name) {
        WhenModal([name](QWidget* dialog) {
            // Picks replace mode and selects the stored template by its listed name before
            // confirming.
            ClickChild(dialog, QStringLiteral("rbReplace"));
            auto* list = dialog->findChild<QComboBox*>(QStringLiteral("cboTemplateList"));
            list->setCurrentIndex(list->findText(name));
            ClickChild(dialog, QStringLiteral("btApply"));
        });
        Form->btSaveAsTemplateClick();
    }
    // Chooses the template in the load dialog; the names it listed.
    QStringList Load(const QString& name) {
        QStringList listed;
        WhenModal([name, &listed](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("lbTemplates"));
            for (int i = 0; i < list->count(); ++i) listed.append(list->item(i)->text());
            // indexOf returns -1 when the name is not listed, which clears the current row.
            list->setCurrentRow(static_cast<int>(listed.indexOf(name)));
            ClickChild(dialog, QStringLiteral("btApply"));
        });
        Form->btLoadTemplateClick();
        return listed;
    }
    // Ordered by ID, so a replaced template keeps its row place, as Plain does in the first
    // template test.
    TRows Stored() const { return Rows(MySQL, "SELECT USERCONFIG_Name, USERCONFIG_WM1PulseWeight FROM UserConfigs ORDER BY USERCONFIG_ID"); }
};

TEST_F(TemplateTest, TemplatesAreCreatedReplacedWithoutQuestionListedByNameAndLoadedBack) {
    Open();
    // Quotes and a backslash, then non-Latin-1 letters, to check that names survive storage and
    // come back unchanged.
    const QString odd = QStringLiteral("It's \"odd\" \\ name");
    const QString zoe = QStringLiteral("Zoë Ω");
    Script.WM1 = 1;
    SaveAs(QStringLiteral("Plain"));
    Script.WM1 = 2;
    SaveAs(odd);
    Script.WM1 = 3;
    SaveAs(zoe);
    EXPECT_EQ(Text("lblActiveTemplate"), zoe);
    Script.WM1 = 4;
    Ui.Events.clear();
    // Replacing asks no question and reports "Template created", like a new one.
    Replace(QStringLiteral("Plain"));
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("Information|") + Info(QStringLiteral("Template created"))}));
    EXPECT_EQ(Stored(), (TRows{{"Plain", "4"}, {odd.toStdString(), "2"}, {zoe.toStdString(), "3"}}));

    // Listed by name, not by ID: "It's…" sorts before "Plain", which sorts before "Zoë Ω".
    EXPECT_EQ(Load(odd), (QStringList{odd, QStringLiteral("Plain"), zoe}));
    EXPECT_EQ(Text("lblActiveTemplate"), odd);
    Form->btApplyTemplateClick();
    EXPECT_EQ(Script.Calls.last(), QStringLiteral("GetConfigFromTemplate WM1=2"));
}

TEST_F(TemplateTest, SaveRefusesCustomAndAnsweredNoLeavesTheStoredTemplateInForce) {
    Open();
    Script.WM1 = 3;
    SaveAs(QStringLiteral("Night"));
    auto* display = Frame->findChild<QLineEdit*>(QStringLiteral("editDisplayConfig"));
    display->setText(QStringLiteral("Custom"));
    Ui.Events.clear();
    // A custom display configuration is refused before any question or write.
    Form->btSaveClick();
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("Error|") +
                                       Error(QStringLiteral("You cannot save a template with a custom display configuration."))}));

    display->setText(QStringLiteral("kWh - 3d|m3 - 3d"));
    Script.WM1 = 5;
    // No keeps the stored weight of 3, and applying the template still loads 3.
    Ui.Questions = {mrNo};
    Ui.Events.clear();
    Form->btSaveClick();
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("Warning|You are about to overwrite your existing template.\n"
                                                      "Do you want to proceed anyway ?")}));
    EXPECT_EQ(Stored(), (TRows{{"Night", "3"}}));
    Form->btApplyTemplateClick();
    EXPECT_EQ(Script.Calls.last(), QStringLiteral("GetConfigFromTemplate WM1=3"));

    Ui.Questions = {mrYes};
    // Yes overwrites the stored template, now with weight 5.
    Form->btSaveClick();
    EXPECT_EQ(Stored(), (TRows{{"Night", "5"}}));
}

TEST_F(TemplateTest, SaveWithNoTemplateChosenAsksForANameInstead) {
    Open();
    // ID 0 means no template is chosen, so Save has nothing to overwrite.
    ASSERT_EQ(Variables->Database->UserConfigs->ID, 0);
    QString shown;
    WhenModal([&shown](QWidget* dialog) {
        shown = dialog->objectName();
        // Cancelling the name dialog stores nothing.
        ClickChild(dialog, QStringLiteral("btCancel"));
    });
    Form->btSaveClick();
    EXPECT_EQ(shown, QStringLiteral("TFormTemplateName"));
    EXPECT_EQ(Stored(), TRows{});
}

}  // namespace
