// The members of the commands, tests, grids, data log, modem settings and radio
// module through the loaded library, on the simulated product meter: the
// members that narrow or widen a value, and the suite's road through them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "activex/IOrvexX.h"
#include "tests/activex/library/LibraryRig.h"
#include "tests/sim/SimDatalog.h"
#include "tests/sim/SimErrorLog.h"

using namespace ovtest;

namespace {

constexpr const char* kCompact = "COMPACT_19-45";
constexpr const char* kInterface = "INTERFACE_20-10";
constexpr const char* kKt310 = "KT310_10-18";

sim::ProductMeterConfig Sample(const char* stem) { return sim::sampleProduct(kSamples, stem); }

sim::ProductMeterConfig RadioModule() {
    sim::ProductMeterConfig config;
    config.productType = sim::kRadioModuleType;
    return config;
}

// A control of the loaded library on the meter, the direct link open, and the
// product connected unless it is the radio module.
class Session {
public:
    // Members are built in declaration order, not the order written here: meter_ first, so COM
    // port 7 already names the pseudo-terminal, then library_, then control, whose Create call
    // needs the loaded library. Construction uses EXPECT rather than ASSERT, so a failed step is
    // reported and the session is still built.
    explicit Session(const sim::ProductMeterConfig& config) : meter_(config), control(library_.Create()) {
        EXPECT_EQ(control->put_MapFolder(U16(kSamples)), S_OK);
        TDirectConnection direct{};
        // Port kPort is the one Meter pointed at the pseudo-terminal's slave path; every later
        // exchange with the simulated meter goes over this link.
        EXPECT_EQ(control->CreateDirectConnection(2400, kPort, &direct), S_OK);
        EXPECT_EQ(direct, DIRECTCONNECTION_OK);
        // The radio module is left unconnected here; its cases connect through WRX_Connect
        // themselves.
        if (config.productType == sim::kRadioModuleType) return;
        TConnectStatus status{};
        EXPECT_EQ(control->Connect(254, &status), S_OK);
        EXPECT_EQ(status, CONNECT_OK);
    }
    // The body runs before any member is destroyed: the link is closed and the control released
    // while library_ still holds the code loaded, and only then is the library closed and the
    // meter stopped. The done flag is not checked.
    ~Session() {
        VARIANT_BOOL done = 0;
        control->TerminateDirectConnection(&done);
        // A count of 0 shows the session held the only reference, the one Create returned.
        EXPECT_EQ(control->Release(), 0u);
    }

    sim::SimProductMeter& meter() { return meter_.meter; }
    // The maker commands heard since the last call, as hexadecimal text.
    std::vector<std::string> NewCommands() {
        // NewCommands counts on this list only growing. If it ever held fewer than seen_ entries,
        // the loop would add nothing and seen_ would drop back to the shorter size.
        const std::vector<sim::Bytes> all = meter().makerCommands();
        std::vector<std::string> heard;
        for (size_t i = seen_; i < all.size(); ++i) heard.push_back(sim::toHex(all[i]));
        // Advancing seen_ makes each call return only what was sent since the previous call. For
        // example, with seen_ at 1 and three commands logged, entries 1 and 2 are returned and
        // seen_ becomes 3; an immediate second call returns an empty list.
        seen_ = all.size();
        return heard;
    }

private:
    // Declared before library_, so it is destroyed after it: the meter keeps running until the
    // library is unloaded.
    Meter meter_;
    Library library_;
    size_t seen_ = 0;

public:
    // Declared after library_ so that library_ is already constructed when the initializer calls
    // library_.Create().
    IOrvexX* control;
};

// The result is read after the call: it is taken by reference.
bool Ok(HRESULT hr, const VARIANT_BOOL& result) { return hr == S_OK && result == 1; }

// The I/O board configuration with the display flag given, as the command sent.
std::vector<std::string> ComIOConfiguration(Session& s, int32_t bDisplayProtocolFF) {
    IOrvexX& c = *s.control;
    // The first half's result is only checked for S_OK. The second call is the one that reports
    // sent, and callers expect exactly one command from the pair.
    EXPECT_EQ(c.KT400_Set_ComIO_Config1(RELAYTYPE_TIN, RELAYTYPEMODE_NORMALLY_OPEN, RELAYTYPE_ALARM,
                                        RELAYTYPEMODE_NORMALLY_CLOSE, ANALOGTYPE_TIN, ANALOGTYPEMODE_4_20,
                                        ANALOGTYPE_TOUT, ANALOGTYPEMODE_0_20, ANALOGTYPE_FLOW, ANALOGTYPEMODE_4_20,
                                        ANALOGTYPE_POWER, ANALOGTYPEMODE_0_20, PROTOCOL_MBUS_NORMAL, WMCONFIG_BOTH,
                                        u"12", CHARLENGTH_8BITS, STOPBITS_1, KT310_PARITY_EVEN, PARITYEN_ENABLED,
                                        bDisplayProtocolFF),
              S_OK);
    VARIANT_BOOL sent = 0;
    EXPECT_TRUE(Ok(c.KT400_Set_ComIO_Config2(10.5f, 20.25f, 0, 100, 0, 150, -10, 10, 0, 1000, WM_10L, WM_250L,
                                             u"1234", u"56789", BAUDRATE_2400, 3, &sent),
                   sent));
    // These are all commands heard since the caller's last NewCommands, so a caller that sent
    // something earlier without collecting it would see that command here as well.
    return s.NewCommands();
}

// The compact product whose first error-log entry has the flags 3 and the mask
// 5, with the sample entries of the second frame after it.
sim::ProductMeterConfig ErrorLogOfMaskFive() {
    sim::ProductMeterConfig config = Sample(kCompact);
    // Starts from the full error-log telegrams so every later frame keeps its sample entries; only
    // the first frame is replaced below.
    config.telegrams = sim::errorLogTelegrams();
    config.telegrams[sim::kFirstErrorLogFrame] = {0x0C, 0x78, 0x78, 0x56, 0x34, 0x12,  // fabrication number
                                                  0x02, 0xFD, 0x17, 0x03, 0x00,        // error flags
                                                  0x42, 0xFD, 0x17, 0x05, 0x00,        // error mask
                                                  0x04, 0x6D, 0x1E, 0x0A, 0x4C, 0x3C};  // 2026-12-12 10:30
    return config;
}

// One narrowing or widening check: what labels failures through SCOPED_TRACE, config builds the
// fresh Session the check runs on.
struct NarrowingCase {
    const char* what;
    sim::ProductMeterConfig config;
    std::function<void(Session&)> check;
};

// The function-local static builds the list once, on the first call from inside the test, so
// Sample and ErrorLogOfMaskFive run only then.
const std::vector<NarrowingCase>& NarrowingCases() {
    static const std::vector<NarrowingCase> cases = {
        {"ManufacturerCommands refuses a pulse count beyond 16 bits", Sample(kCompact),
         [](Session& s) {
             // done starts at 1, so EXPECT_FALSE shows that the member itself wrote false.
             VARIANT_BOOL done = 1;
             // 65537 is two past 65535, the largest 16-bit value. The refusal still returns S_OK
             // and is reported only through done.
             EXPECT_EQ(s.control->ManufacturerCommands(MANUF_ENTER_TEST_MODE, 65537, &done), S_OK);
             EXPECT_FALSE(done);
             // A refused count sends nothing to the meter.
             EXPECT_TRUE(s.NewCommands().empty());
             // 65535 still fits in 16 bits and is sent as exactly one command.
             EXPECT_TRUE(Ok(s.control->ManufacturerCommands(MANUF_ENTER_TEST_MODE, 65535, &done), done));
             EXPECT_EQ(s.NewCommands(), std::vector<std::string>{"A50100FFFF"});
         }},
        {"MBUS_DataloggingConfig refuses a period beyond 16 bits", Sample(kCompact),
         [](Session& s) {
             VARIANT_BOOL done = 1;
             // 65536 is the first value past 16 bits; both values must be refused without a
             // command.
             for (int32_t minutes : {65536, 65596}) {
                 EXPECT_EQ(s.control->MBUS_DataloggingConfig(0x23, minutes, &done), S_OK);
                 EXPECT_FALSE(done) << minutes;
                 EXPECT_TRUE(s.NewCommands().empty()) << minutes;
             }
             EXPECT_TRUE(Ok(s.control->MBUS_DataloggingConfig(0x23, 65535, &done), done));
             EXPECT_EQ(s.NewCommands(), std::vector<std::string>{"510F0823000000FFFF"});
         }},
        {"CORR_SA_SetTempValues changes the stand-alone grid only", Sample(kInterface),
         [](Session& s) {
             IOrvexX& c = *s.control;
             TReadStatus read{};
             // Both grids are read into the control first: the stand-alone one from RAM, the main
             // one from EEPROM. Each begins with the sample grid's first temperature.
             ASSERT_EQ(c.ReadArea(MEM_RAM, u"StandAlone_Correction", &read), S_OK);
             ASSERT_EQ(read, READSTATUS_OK);
             ASSERT_EQ(c.ReadArea(MEM_EEPROM, u"DeviceSpecificCorrection", &read), S_OK);
             ASSERT_EQ(read, READSTATUS_OK);
             int32_t main = -1, standAlone = -1;
             ASSERT_EQ(c.CORR_GetTempValues(0, &main), S_OK);
             ASSERT_EQ(c.CORR_SA_GetTempValues(0, &standAlone), S_OK);
             EXPECT_EQ(main, sim::sampleGrid().temps[0]);
             EXPECT_EQ(standAlone, sim::sampleGrid().temps[0]);
             VARIANT_BOOL set = 0;
             // Only the stand-alone grid's entry 0 is set to 55; the main grid's entry must keep
             // the sample value.
             EXPECT_TRUE(Ok(c.CORR_SA_SetTempValues(0, 55, &set), set));
             ASSERT_EQ(c.CORR_SA_GetTempValues(0, &standAlone), S_OK);
             ASSERT_EQ(c.CORR_GetTempValues(0, &main), S_OK);
             EXPECT_EQ(standAlone, 55);
             EXPECT_EQ(main, sim::sampleGrid().temps[0]);
             // Both grids were read with a valid checksum.
             for (auto reader : {&IOrvexX::get_CORR_ChecksumState, &IOrvexX::get_CORR_SA_ChecksumState}) {
                 int32_t state = -1;
                 ASSERT_EQ((c.*reader)(&state), S_OK);
                 EXPECT_EQ(state, 1);
             }
         }},
        {"TEST_StoreManufacturerData stores byte software versions and refuses wider ones", Sample(kCompact),
         [](Session& s) {
             IOrvexX& c = *s.control;
             const DATE date = 46095.0;  // 2026-03-14
             BSTR image;
             VARIANT_BOOL stored = 1;
             // 0x123 is 291, too wide for one byte, so no image is created and image holds empty
             // text.
             ASSERT_EQ(c.TEST_CreateManufacturerFlashBData(u"12345678", date, 0x123, 0x45, u"HW1", u"B2",
                                                           CARDTYPE_COMPACT_PT500, u"SUB-7", &image),
                       S_OK);
             EXPECT_TRUE(Utf8(image).empty());
             // Here the second version 0x145 is too wide. stored starts at 1, so false proves the
             // member refused.
             ASSERT_EQ(c.TEST_StoreManufacturerData(u"12345678", date, 0x23, 0x145, u"HW1", u"B2",
                                                    CARDTYPE_COMPACT_PT500, u"SUB-7", &stored),
                       S_OK);
             EXPECT_FALSE(stored);
             // Byte-wide versions 0x23 and 0x45; the image text kept here is compared with EEPROM
             // after the store.
             ASSERT_EQ(c.TEST_CreateManufacturerFlashBData(u"12345678", date, 0x23, 0x45, u"HW1", u"B2",
                                                           CARDTYPE_COMPACT_PT500, u"SUB-7", &image),
                       S_OK);
             ASSERT_TRUE(Ok(c.TEST_StoreManufacturerData(u"12345678", date, 0x23, 0x45, u"HW1", u"B2",
                                                         CARDTYPE_COMPACT_PT500, u"SUB-7", &stored),
                            stored));
             sim::SimProductMeter& meter = s.meter();
             // Each version takes a single EEPROM byte, read at the address the meter gives for
             // the variable's name.
             EXPECT_EQ(meter.eeprom(*meter.eepromVariable("MetroSoftwareVersion"), 1), sim::Bytes{0x23});
             EXPECT_EQ(meter.eeprom(*meter.eepromVariable("AppliSoftwareVersion"), 1), sim::Bytes{0x45});
             // The image created is the one stored, arguments in the member's order.
             const auto place = *meter.eepromArea("MANUFACTURING");
             const std::string created = Utf8(image);
             // The image is hexadecimal text, two characters per byte, so created.size() / 2 bytes
             // are read from the start of the MANUFACTURING area. For example, 40 characters
             // compare 20 bytes.
             EXPECT_EQ(created, sim::toHex(meter.eeprom(place.address, created.size() / 2)));
             VARIANT card;
             ASSERT_EQ(c.GetVariableValue(MEM_EEPROM, u"Manufacturing", u"CardType", &card), S_OK);
             EXPECT_EQ(card.lVal, CARDTYPE_COMPACT_PT500);
         }},
        {"TESTBENCH_TriggerAndReadTemp writes the caller's three floats", Sample(kCompact),
         [](Session& s) {
             // Starting at -1 shows that each float was written.
             float tin = -1, tout = -1, tdiff = -1;
             VARIANT_BOOL read = 0;
             ASSERT_TRUE(Ok(s.control->TESTBENCH_TriggerAndReadTemp(&tin, &tout, &tdiff, &read), read));
             EXPECT_EQ(tin, 60.5f);
             EXPECT_EQ(tout, 40.25f);
             // The difference equals inlet minus outlet: 60.5 - 40.25 = 20.25.
             EXPECT_EQ(tdiff, 20.25f);
             // 7 is not a value the member writes on success, so finding 7 afterwards proves the
             // flag was left untouched when a null pointer was given.
             read = 7;
             EXPECT_EQ(s.control->TESTBENCH_TriggerAndReadTemp(&tin, nullptr, &tdiff, &read), E_POINTER);
             EXPECT_EQ(read, 7);
         }},
        {"ERRORLOG_ErrorMask of an entry whose mask is 5 gives the DATE 5.0", ErrorLogOfMaskFive(),
         [](Session& s) {
             IOrvexX& c = *s.control;
             VARIANT_BOOL read = 0;
             ASSERT_TRUE(Ok(c.ERRORLOG_Get(&read), read));
             int32_t count = 0;
             ASSERT_EQ(c.get_ERRORLOG_Count(&count), S_OK);
             // The replaced first frame holds one entry, followed by the sample entries that
             // errorLogEntries(21) lists.
             EXPECT_EQ(count, 1 + static_cast<int32_t>(sim::errorLogEntries(21).size()));
             DATE value = -1;
             ASSERT_EQ(c.ERRORLOG_ErrorMask(0, &value), S_OK);
             // The mask comes back through a DATE out-parameter, so mask 5 reads as 5.0 and flags
             // 3 as 3.0.
             EXPECT_EQ(value, 5.0);
             ASSERT_EQ(c.ERRORLOG_ErrorFlag(0, &value), S_OK);
             EXPECT_EQ(value, 3.0);
             ASSERT_EQ(c.ERRORLOG_ErrorMask(1, &value), S_OK);
             EXPECT_EQ(value, sim::errorLogEntries(21)[0].mask);
             ASSERT_EQ(c.ERRORLOG_DateTime(0, &value), S_OK);
             // In a DATE the fraction of the day gives the time: 10.5 / 24 is 10:30. The tolerance
             // covers floating-point rounding.
             EXPECT_NEAR(value, 46368.0 + 10.5 / 24, 1e-6);  // 2026-12-12 10:30
             // count is one past the last entry; it still returns S_OK and gives 0.0.
             ASSERT_EQ(c.ERRORLOG_ErrorMask(count, &value), S_OK);
             EXPECT_EQ(value, 0.0);
         }},
        {"WRX_Connect with Port 7 and with Port 1 behave alike", RadioModule(),
         [](Session& s) {
             // Both port numbers must end up using kPort: the argument does not change which port
             // the link uses.
             for (int32_t port : {7, 1}) {
                 SCOPED_TRACE(port);
                 TConnectStatus status{};
                 ASSERT_EQ(s.control->WRX_Connect(port, &status), S_OK);
                 EXPECT_EQ(status, CONNECT_OK);
                 int32_t used = 0;
                 EXPECT_EQ(s.control->get_COM_Port(&used), S_OK);
                 EXPECT_EQ(used, kPort);
                 TProductType type{};
                 EXPECT_EQ(s.control->get_Connect_ProductType(&type), S_OK);
                 EXPECT_EQ(type, PRODUCTTYPE_RFBOARD);
                 VARIANT_BOOL done = 0;
                 // Disconnecting at the end of each pass lets the second WRX_Connect start
                 // unconnected.
                 EXPECT_TRUE(Ok(s.control->Disconnect(&done), done));
             }
         }},
        {"a radio property put of -1 reads back -1", RadioModule(),
         [](Session& s) {
             using Get = HRESULT (IOrvexX::*)(int32_t*);
             using Put = HRESULT (IOrvexX::*)(int32_t);
             // Nine getter and setter pairs for radio properties, each called through
             // member-function pointers.
             const std::pair<Get, Put> properties[] = {
                 {&IOrvexX::get_WRX_CustomerConfig, &IOrvexX::put_WRX_CustomerConfig},
                 {&IOrvexX::get_WRX_WeekDays1, &IOrvexX::put_WRX_WeekDays1},
                 {&IOrvexX::get_WRX_WeekDays2, &IOrvexX::put_WRX_WeekDays2},
                 {&IOrvexX::get_WRX_OpenHour1, &IOrvexX::put_WRX_OpenHour1},
                 {&IOrvexX::get_WRX_OpenHour2, &IOrvexX::put_WRX_OpenHour2},
                 {&IOrvexX::get_WRX_CloseHour1, &IOrvexX::put_WRX_CloseHour1},
                 {&IOrvexX::get_WRX_CloseHour2, &IOrvexX::put_WRX_CloseHour2},
                 {&IOrvexX::get_WRX_WakeUpLength1, &IOrvexX::put_WRX_WakeUpLength1},
                 {&IOrvexX::get_WRX_WakeUpLength2, &IOrvexX::put_WRX_WakeUpLength2},
             };
             int index = 0;
             for (const auto& [get, put] : properties) {
                 // The index labels a failure with the position of the pair in the table.
                 SCOPED_TRACE(index++);
                 int32_t value = 0;
                 ASSERT_EQ((s.control->*put)(-1), S_OK);
                 ASSERT_EQ((s.control->*get)(&value), S_OK);
                 EXPECT_EQ(value, -1);
             }
             // The settings go to the module as they were put.
             TConnectStatus status{};
             // The properties are put before any connection; WRX_Write then sends the values held
             // for all of them.
             ASSERT_EQ(s.control->WRX_Connect(kPort, &status), S_OK);
             ASSERT_EQ(status, CONNECT_OK);
             VARIANT_BOOL written = 0;
             EXPECT_TRUE(Ok(s.control->WRX_Write(&written), written));
             EXPECT_EQ(sim::toHex(s.meter().radioSettings()), "FFFFFFFFFFFFFFFFFF00");
         }},
        {"bDisplayProtocolFF 2 behaves as 1", Sample(kKt310),
         [](Session& s) {
             // Each ComIOConfiguration call returns only the commands sent by its own pair of
             // calls, because NewCommands advances past earlier ones.
             const std::vector<std::string> one = ComIOConfiguration(s, 1);
             ASSERT_EQ(one.size(), 1u);
             // A flag of 2 must yield the same command as 1, while 0 must yield a different one.
             EXPECT_EQ(ComIOConfiguration(s, 2), one);
             EXPECT_NE(ComIOConfiguration(s, 0), one);
         }},
    };
    return cases;
}

}  // namespace

TEST(OrvexX1MembersTest, NarrowingAndWideningMembers) {
    for (const NarrowingCase& c : NarrowingCases()) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh Session: a new pseudo-terminal and meter, a fresh dlopen of the
        // library and a new control. All of it is torn down at the end of the iteration. A failing
        // ASSERT inside check leaves only that lambda, so the remaining cases still run.
        Session session(c.config);
        c.check(session);
    }
}

// The suite's control client on the interface product: the board's RAM read,
// then the manufacturing, device-specific and grid flash reads, each followed
// by the STD_Status look at its pending bit, and the areas read after them.
TEST(OrvexX1MembersTest, TheSuitesStandAloneBoardSequence) {
    Session s(Sample(kInterface));
    IOrvexX& c = *s.control;
    const auto readArea = [&](const char16_t* area) {
        TReadStatus read{};
        return c.ReadArea(MEM_RAM, area, &read) == S_OK && read == READSTATUS_OK;
    };
    // Up to three attempts, each sending the command and looking at the bit.
    const auto standAloneCommand = [&](TINTFStandAloneCommand command, int32_t pendingBit, bool reread) {
        // A send that fails or reports false moves on to the next attempt. A failed reread or
        // ReadVariable ends with false. Three attempts that all find the bit set also give false.
        for (int attempt = 0; attempt < 3; ++attempt) {
            VARIANT_BOOL sent = 0;
            if (!Ok(c.INTF_StandAlone_Command(command, INTF_SA_NO_COMMAND_CODE, 0, &sent), sent)) continue;
            // Only the RAM command rereads the status area before looking at the bit; the flash
            // commands read STD_Status directly.
            if (reread && !readArea(u"StandAlone_Status")) return false;
            VARIANT status;
            if (c.ReadVariable(MEM_RAM, u"StandAlone_Status", u"STD_Status", &status) != S_OK) return false;
            EXPECT_EQ(status.vt, VT_I4);
            // Success means the given pending bit is clear in STD_Status.
            if ((status.lVal & pendingBit) == 0) return true;
        }
        return false;
    };

    EXPECT_TRUE(standAloneCommand(INTF_SA_READRAM, 0x01, true));
    EXPECT_TRUE(readArea(u"StandAlone_Status"));
    EXPECT_TRUE(standAloneCommand(INTF_SA_READFLASH_MANUF, 0x04, false));
    EXPECT_TRUE(readArea(u"StandAlone_Asteel"));
    EXPECT_TRUE(standAloneCommand(INTF_SA_READFLASH_DS, 0x02, false));
    EXPECT_TRUE(readArea(u"StandAlone_DeviceSpecific"));
    EXPECT_TRUE(standAloneCommand(INTF_SA_READFLASH_GRID, 0x08, false));
    EXPECT_TRUE(readArea(u"StandAlone_Correction"));
    // Exactly one command per stand-alone step, in order. This shows each step succeeded on its
    // first attempt, since any retry would have sent a further command.
    EXPECT_EQ(s.NewCommands(), (std::vector<std::string>{"A8040000", "A8100000", "A8080000", "A8200000"}));

    // Nothing is pending any more, and the board's grid serves the members.
    VARIANT status;
    ASSERT_EQ(c.GetVariableValue(MEM_RAM, u"StandAlone_Status", u"STD_Status", &status), S_OK);
    EXPECT_EQ(status.lVal, 0);
    int32_t value = -1;
    ASSERT_EQ(c.get_CORR_SA_QCount(&value), S_OK);
    EXPECT_EQ(value, static_cast<int32_t>(sim::sampleGrid().flows.size()));
    ASSERT_EQ(c.CORR_SA_GetQValues(1, &value), S_OK);
    EXPECT_EQ(value, static_cast<int32_t>(sim::sampleGrid().flows[1]));
    ASSERT_EQ(c.CORR_SA_GetCorrectionValues(1, 0, &value), S_OK);
    // The pair (1, 0) reads the sample grid's flat corrections[2].
    EXPECT_EQ(value, sim::sampleGrid().corrections[2]);
}

// The suite's road on the KT310 product: data-log configuration, download and
// records, error log, modem settings, I/O board, peak and tariff settings,
// reset values and the manufacturer restart, one call after the other.
TEST(OrvexX1MembersTest, TheSuitesRoadOnTheKt310) {
    sim::ProductMeterConfig config = Sample(kKt310);
    // The simulated data log is set up as a ring; the error-log telegrams feed the error-log
    // section.
    config.datalogRing = true;
    config.telegrams = sim::errorLogTelegrams();
    Session s(config);
    IOrvexX& c = *s.control;
    VARIANT_BOOL done = 0;

    // Data-log configuration: the selection and a period of 60 minutes.
    ASSERT_TRUE(Ok(c.MBUS_DataloggingConfig(sim::kDatalogSelection, 60, &done), done));
    // Adjacent literals join into one command string.
    EXPECT_EQ(s.NewCommands(), std::vector<std::string>{"510F08" "23200400" "3C00"});

    // Download of the whole ring, polled every 200 ms until the status passes 1008.
    ASSERT_TRUE(Ok(c.DATALOG_Download(0, 1007, &done), done));
    int32_t status = 0;
    // At 200 ms per poll, 600 polls bound the wait at 120 seconds; the loop ends as soon as the
    // status passes 1008.
    for (int polls = 0; status <= 1008 && polls < 600; ++polls) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(c.DATALOG_DownloadStatus(&status), S_OK);
    }
    ASSERT_EQ(status, 1923);  // done
    // The same selection as the configuration above is set before the records are read.
    EXPECT_EQ(c.DATALOG_SetConfig(sim::kDatalogSelection), S_OK);
    // Checked records: the first, the one whose sample values are negative, and the last.
    for (int32_t record : {0, static_cast<int32_t>(sim::kDatalogNegativeRecord), 1007}) {
        SCOPED_TRACE(record);
        const auto i = static_cast<size_t>(record);
        VARIANT value;
        ASSERT_EQ(c.DATALOG_GetRecordValue(record, 1, &value), S_OK);
        EXPECT_EQ(value.vt, VT_R4);
        EXPECT_EQ(value.fltVal, sim::datalogPower(i));
        ASSERT_EQ(c.DATALOG_GetRecordValue(record, 2, &value), S_OK);
        EXPECT_EQ(value.fltVal, sim::datalogFlow(i));
        ASSERT_EQ(c.DATALOG_GetRecordValue(record, 3, &value), S_OK);
        ASSERT_EQ(value.vt, VT_BSTR);
        // Column 3 comes back as hexadecimal text of the energy bytes, column 4 as the decimal
        // text of the time over threshold.
        EXPECT_EQ(Utf8(value.bstrVal), sim::toHex(sim::datalogEnergy(i)));
        ASSERT_EQ(c.DATALOG_GetRecordValue(record, 4, &value), S_OK);
        ASSERT_EQ(value.vt, VT_BSTR);
        EXPECT_EQ(Utf8(value.bstrVal), std::to_string(sim::datalogTimeOverThreshold(i)));
        ASSERT_EQ(c.DATALOG_GetRecordValue(record, 5, &value), S_OK);
        EXPECT_EQ(value.vt, VT_DATE);
        ASSERT_EQ(c.DATALOG_GetRecordValue(record, 7, &value), S_OK);
        EXPECT_EQ(value.vt, VT_I4);
        EXPECT_EQ(value.lVal, sim::datalogErrorWord(i));
    }

    // Error log.
    ASSERT_TRUE(Ok(c.ERRORLOG_Get(&done), done));
    // The control's log must list the entries of errorLogEntries(20) and then those of
    // errorLogEntries(21), in that order.
    std::vector<sim::ErrorLogEntry> entries = sim::errorLogEntries(20);
    for (const sim::ErrorLogEntry& e : sim::errorLogEntries(21)) entries.push_back(e);
    int32_t count = 0;
    ASSERT_EQ(c.get_ERRORLOG_Count(&count), S_OK);
    ASSERT_EQ(count, static_cast<int32_t>(entries.size()));
    for (int32_t i = 0; i < count; ++i) {
        DATE mask = 0;
        ASSERT_EQ(c.ERRORLOG_ErrorMask(i, &mask), S_OK);
        // The DATE mask is truncated to an integer for the comparison.
        EXPECT_EQ(static_cast<int32_t>(mask), entries[static_cast<size_t>(i)].mask) << i;
    }

    // Modem settings.
    ASSERT_TRUE(Ok(c.MODEM_SetAlertPhoneNumber(COUNTRY_FRANCE, u"0612345678", &done), done));
    ASSERT_TRUE(Ok(c.MODEM_SetPhoneNumber(COUNTRY_SUISSE, u"0041223456789", &done), done));
    ASSERT_TRUE(Ok(c.MODEM_SetCallDate(MODEM_CALL_ACTIVE, 46368.0 + 10.5 / 24, &done), done));
    // The three modem calls yield four commands. All four are checked by prefix, and the last one
    // in full.
    const std::vector<std::string> modem = s.NewCommands();
    ASSERT_EQ(modem.size(), 4u);
    const char* modemCommands[] = {"510F0B", "510F05", "510F06", "510F04"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(modem[i].substr(0, 6), modemCommands[i]) << modem[i];
    EXPECT_EQ(modem[3], "510F0401" "1E0A4C3C");

    // The I/O board's configuration, first then second half.
    const std::vector<std::string> board = ComIOConfiguration(s, 1);
    // Both halves together give one command.
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].substr(0, 6), "510F0C");

    // Peak integration time and tariff thresholds.
    ASSERT_TRUE(Ok(c.MBUS_SetPeakIntegTime(15, &done), done));
    ASSERT_TRUE(Ok(c.MBUS_SetTariffThresholds(TARIFFMODE_INLET_TEMP, 55.5f, TARIFFMODE_POWER, 10.25f, &done), done));
    // One command each for the peak time and the tariff thresholds.
    EXPECT_EQ(s.NewCommands(), (std::vector<std::string>{"510F020F00", "510F030105" "00005E42" "00002441"}));

    // Reset values, then the manufacturer restart.
    ASSERT_TRUE(Ok(c.ResetValues(RESET_PEAKS | RESET_TARIFF, &done), done));
    ASSERT_TRUE(Ok(c.ManufacturerCommands(MANUF_RESTART_PRODUCT, 0, &done), done));
    // The reset and the restart each send one command, in call order.
    EXPECT_EQ(s.NewCommands(), (std::vector<std::string>{"510F0712", "A500020000"}));
}
