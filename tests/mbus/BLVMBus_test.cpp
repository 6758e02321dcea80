// The facade without a line: defaults, settings, data-record accessors,
// description texts, the logger it owns or borrows, the trace monitor.
#include "mbus/BLVMBus.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "mbus/AdvLogging.h"
#include "mbus/MBusTexts.h"
#include "mbus/Variables.h"
#include "tests/common/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using ovtest::TempFolder;

// Reads every getter of a freshly built facade as text and compares it with its default;
// SCOPED_TRACE names the failing row.
TEST(BLVMBusTest, FreshFacadeDefaults) {
    TBLVMBus bus;
    const TVariables& v = bus.Variables();
    struct Case {
        const char* name;
        std::string value;
        std::string expected;
    };
    // Numbers and bools go through std::to_string so that one table holds every row; a pointer
    // test such as s_PortHandle != nullptr becomes "0" or "1".
    const Case cases[] = {
        {"GetAnswerStatus", std::to_string(bus.GetAnswerStatus()), std::to_string(ANSWER_NONE)},
        {"GetReceiveError", std::to_string(bus.GetReceiveError()), "0"},
        {"GetRetries", std::to_string(bus.GetRetries()), "3"},
        {"GetCOM_Port", std::to_string(bus.GetCOM_Port()), "1"},
        {"GetCOM_Speed", std::to_string(bus.GetCOM_Speed()), "9600"},
        {"GetCOM_DTROption", std::to_string(bus.GetCOM_DTROption()), "0"},
        {"GetCOM_RTSOption", std::to_string(bus.GetCOM_RTSOption()), "0"},
        {"GetVIFMainUnits", std::to_string(bus.GetVIFMainUnits()), "0"},
        {"GetOpticalHead", std::to_string(bus.GetOpticalHead()), "0"},
        {"GetLanguageFile", bus.GetLanguageFile(), ""},
        {"GetMODEM_DialCommand", bus.GetMODEM_DialCommand(), "ATD"},
        {"GetMODEM_HangupCommand", bus.GetMODEM_HangupCommand(), "ATH"},
        {"GetMODEM_InitString", bus.GetMODEM_InitString(), ""},
        {"GetMODEM_ConnectTimeout", std::to_string(bus.GetMODEM_ConnectTimeout()), "60"},
        {"IsModemListenConnected", std::to_string(bus.IsModemListenConnected()), "0"},
        {"GetDR_DataRecordNumber", std::to_string(bus.GetDR_DataRecordNumber()), "0"},
        {"GetHEADER_DeviceID", bus.GetHEADER_DeviceID(), ""},
        {"GetHEADER_ManufacturerName", bus.GetHEADER_ManufacturerName(), ""},
        {"MonitorPort", std::to_string(bus.MonitorPort()), "0"},
        {"s_PrimaryAddress", std::to_string(v.s_PrimaryAddress), "254"},
        {"s_MinimumTimeout", std::to_string(v.s_MinimumTimeout), "20"},
        {"s_Parity", std::to_string(v.s_Parity), "2"},
        {"s_DataBits", std::to_string(v.s_DataBits), "8"},
        {"s_StopBits", std::to_string(v.s_StopBits), "0"},
        {"s_Decimals", std::to_string(v.s_Decimals), "3"},
        {"s_CommandModeCommand", v.s_CommandModeCommand, "+++"},
        {"s_ConnectionKind", std::to_string(v.s_ConnectionKind), std::to_string(CONNECTION_NONE)},
        {"port open", std::to_string(v.s_PortHandle != nullptr), "0"},
        {"texts loaded", std::to_string(v.s_MBusTexts != nullptr), "1"},
        {"logger", std::to_string(v.s_Logger != nullptr), "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, c.expected);
    }
    // The texts object starts on the built-in table rather than on a loaded language file.
    EXPECT_EQ(v.s_MBusTexts->Current(), TMBusTextTable::BuiltIn());
}

// Each case applies its steps in order to a fresh facade, so a refused value reads back as
// whatever the previous step left. For example, with SetCOM_Port, 5 is kept, and then 0, 256 and
// -3 leave 5, while 255 is accepted; accepted ports therefore run from 1 to 255. SetRetries
// refuses 0 while the default 3 is still in place, and SetCOM_Speed stores any value, including 0
// and -1.
TEST(BLVMBusTest, NumberSettersKeepOrRefuse) {
    struct Step {
        int value;
        int expected;  // read back after the call
    };
    struct Case {
        const char* name;
        // A pointer to a member setter converts to this std::function, which is called as set(bus,
        // value).
        std::function<void(TBLVMBus&, int)> set;
        std::function<int(TBLVMBus&)> get;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"SetCOM_Port", &TBLVMBus::SetCOM_Port, [](TBLVMBus& b) { return b.GetCOM_Port(); },
         {{5, 5}, {0, 5}, {256, 5}, {-3, 5}, {255, 255}, {1, 1}}},
        {"SetCOM_Speed", &TBLVMBus::SetCOM_Speed, [](TBLVMBus& b) { return b.GetCOM_Speed(); },
         {{2400, 2400}, {12345, 12345}, {0, 0}, {-1, -1}}},
        {"SetFrameAddress", &TBLVMBus::SetFrameAddress,
         [](TBLVMBus& b) { return b.Variables().s_PrimaryAddress; },
         {{0, 0}, {255, 255}, {-1, 255}, {256, 255}, {5, 5}}},
        {"SetRetries", &TBLVMBus::SetRetries, [](TBLVMBus& b) { return b.GetRetries(); },
         {{0, 3}, {5, 5}, {2, 2}, {-1, 2}, {300, 300}}},
        {"SetCOM_DTROption: option", &TBLVMBus::SetCOM_DTROption,
         [](TBLVMBus& b) { return b.GetCOM_DTROption(); }, {{1, 1}, {2, 2}, {0, 0}}},
        {"SetCOM_DTROption: state", &TBLVMBus::SetCOM_DTROption,
         [](TBLVMBus& b) { return b.Variables().s_DTRState; }, {{1, 1}, {0, 0}}},
        {"SetCOM_RTSOption: option", &TBLVMBus::SetCOM_RTSOption,
         [](TBLVMBus& b) { return b.GetCOM_RTSOption(); }, {{1, 1}, {2, 2}, {0, 0}}},
        {"SetCOM_RTSOption: state", &TBLVMBus::SetCOM_RTSOption,
         [](TBLVMBus& b) { return b.Variables().s_RTSState; }, {{1, 1}, {0, 0}}},
        {"SetVIFMainUnits", &TBLVMBus::SetVIFMainUnits, [](TBLVMBus& b) { return b.GetVIFMainUnits(); },
         {{1, 1}, {0, 0}}},
        {"SetRemoveMultiplier", &TBLVMBus::SetRemoveMultiplier,
         [](TBLVMBus& b) { return b.Variables().s_RemoveMultiplier; }, {{1, 1}, {0, 0}}},
        {"SetMinimumTimeout", &TBLVMBus::SetMinimumTimeout,
         [](TBLVMBus& b) { return b.Variables().s_MinimumTimeout; }, {{550, 550}, {0, 0}}},
        {"SetMODEM_ConnectTimeout", &TBLVMBus::SetMODEM_ConnectTimeout,
         [](TBLVMBus& b) { return b.GetMODEM_ConnectTimeout(); }, {{30, 30}, {0, 0}}},
        {"SetOpticalHead", [](TBLVMBus& b, int on) { b.SetOpticalHead(on != 0); },
         [](TBLVMBus& b) { return b.GetOpticalHead() ? 1 : 0; }, {{1, 1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new facade for each case makes its first step start from the defaults checked in
        // FreshFacadeDefaults.
        TBLVMBus bus;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.value);
            c.set(bus, step.value);
            EXPECT_EQ(c.get(bus), step.expected);
        }
    }
}

// Each text setter must store its argument unchanged, including a byte above 0x7F and the empty
// string, which comes last and so must replace a non-empty value.
TEST(BLVMBusTest, TextSettersStoreAnyText) {
    struct Case {
        const char* name;
        std::function<void(TBLVMBus&, const std::string&)> set;
        std::function<std::string(TBLVMBus&)> get;
    };
    const Case cases[] = {
        {"SetMODEM_DialCommand", &TBLVMBus::SetMODEM_DialCommand,
         [](TBLVMBus& b) { return b.GetMODEM_DialCommand(); }},
        {"SetMODEM_HangupCommand", &TBLVMBus::SetMODEM_HangupCommand,
         [](TBLVMBus& b) { return b.GetMODEM_HangupCommand(); }},
        {"SetMODEM_InitString", &TBLVMBus::SetMODEM_InitString,
         [](TBLVMBus& b) { return b.GetMODEM_InitString(); }},
        {"SetMODEM_CommandModeCommand", &TBLVMBus::SetMODEM_CommandModeCommand,
         [](TBLVMBus& b) { return b.Variables().s_CommandModeCommand; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBLVMBus bus;
        for (const std::string text : {"ATDT0W", "AT&F E0 \xE9", ""}) {
            c.set(bus, text);
            EXPECT_EQ(c.get(bus), text);
        }
    }
}

// Reads every accessor of record n as one line.
std::string RecordLine(const TBLVMBus& bus, int n) {
    // Joins all fourteen record accessors with "|", so one string comparison covers a whole
    // record.
    return bus.GetDR_DIFHex(n) + "|" + std::to_string(bus.GetDR_Function(n)) + "|" + bus.GetDR_FunctionStr(n) + "|" +
           std::to_string(bus.GetDR_DataField(n)) + "|" + bus.GetDR_DataFieldStr(n) + "|" + bus.GetDR_VIFHex(n) +
           "|" + bus.GetDR_DataHex(n) + "|" + bus.GetDR_SecondaryVIFHex(n) + "|" + bus.GetDR_VIFStr(n) + "|" +
           bus.GetDR_StorageNumber(n) + "|" + std::to_string(bus.GetDR_Subunit(n)) + "|" +
           std::to_string(bus.GetDR_Tariff(n)) + "|" + bus.GetDR_UnitStr(n) + "|" + bus.GetDR_DataValue(n);
}

// The line every accessor gives for a record that does not exist: Function 0, DataField -1,
// StorageNumber "0", Subunit and Tariff -1, and empty text for every other field.
const std::string kNoRecord = "|0||-1||||||0|-1|-1||";

// Indices -1, 0 and 1 on a fresh facade give the defaults; then two records are placed straight
// into Variables and read back at valid and invalid indices.
TEST(BLVMBusTest, RecordAccessorsReadTheRecordOrTheDefaults) {
    TBLVMBus bus;
    for (int n : {-1, 0, 1}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(RecordLine(bus, n), kNoRecord);
    }

    TVariables& v = bus.Variables();
    const auto record = [](std::string dif, uint8_t function, uint8_t dataField, std::string storage, int subunit,
                           int tariff, std::string value) {
        // The records are built as unique_ptr and pushed into s_DataRecords, which holds them from
        // then on.
        auto r = std::make_unique<TDataRecord>();
        r->DIFHex = dif;
        r->Function = function;
        r->FunctionStr = "F" + std::to_string(function);
        r->DataField = dataField;
        r->DataFieldStr = "D" + std::to_string(dataField);
        r->VIFHex = "13";
        r->DataHex = "78563412";
        r->SecondaryVIFHex = "FD17";
        r->VIFStr = "Volume";
        r->StorageNumber = storage;
        r->Subunit = subunit;
        r->Tariff = tariff;
        r->UnitStr = "m3";
        r->DataValue = value;
        return r;
    };
    v.s_DataRecords.push_back(record("0C", 0, 12, "0", 0, 0, "12345.678"));
    v.s_DataRecords.push_back(record("C4", 3, 4, "1", 2, 1, "-1"));
    // The count is set by hand next to the list; the cases at index 2 and at 3 check that the
    // accessors treat it as an exclusive upper bound.
    v.s_DataRecordNumber = 2;
    EXPECT_EQ(bus.GetDR_DataRecordNumber(), 2);

    struct Case {
        int n;
        std::string line;
    };
    const Case cases[] = {
        {0, "0C|0|F0|12|D12|13|78563412|FD17|Volume|0|0|0|m3|12345.678"},
        {1, "C4|3|F3|4|D4|13|78563412|FD17|Volume|1|2|1|m3|-1"},
        {-1, kNoRecord},
        {2, kNoRecord},  // at the count
        {3, kNoRecord},  // past it
        {1 << 30, kNoRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(RecordLine(bus, c.n), c.line);
    }
}

// Without an open port, these requests return false. s_ActionResult is preset to 0 so that an
// unchanged value shows that no worker started on the request.
TEST(BLVMBusTest, RequestsThatNeedALinkSendNothingWithoutOne) {
    TBLVMBus bus;
    bus.Variables().s_ActionResult = 0;
    EXPECT_FALSE(bus.SetMeterDateTime(46000.5));
    EXPECT_FALSE(bus.MASTER_SendLongFrame("73", "51046D00000000"));
    // No worker took a request: the status fields are as they were.
    EXPECT_EQ(bus.GetActionResult(), 0);
    EXPECT_EQ(bus.GetAnswerStatus(), ANSWER_NONE);
    EXPECT_EQ(bus.Variables().s_C_Field, "");
}

// The cases run in order on one facade, and each one starts from the state the previous one left.
// A missing file is accepted with the built-in texts. A readable file loads medium 4 as "Chaleur".
// An unreadable path is refused and keeps both the previous path and the previous texts. An empty
// path returns to the built-in texts.
TEST(BLVMBusTest, LanguageFile) {
    TempFolder folder;
    const fs::path french = folder.write("francais.ini", "[Medium]\n4=Chaleur\n");
    const fs::path directory = folder / "dossier.ini";
    // A directory with an .ini name gives a path that exists but cannot be read as a file.
    fs::create_directory(directory);

    TBLVMBus bus;
    const auto medium = [&bus] { return bus.Variables().s_MBusTexts->GetMediumName(4); };
    const std::string builtInHeat = TMBusTextTable::BuiltIn()->GetMediumName(4);
    // If the built-in name were already "Chaleur", the readable-file case could not show that the
    // file's table is in use.
    ASSERT_NE(builtInHeat, "Chaleur");

    struct Case {
        const char* name;
        std::string path;
        bool accepted;
        std::string languageFile;  // read back afterwards
        std::string heat;          // medium 4 afterwards
    };
    const Case cases[] = {
        {"missing file: built-in texts", (folder / "absent.ini").string(), true, (folder / "absent.ini").string(),
         builtInHeat},
        {"readable file", french.string(), true, french.string(), "Chaleur"},
        {"unreadable file keeps path and texts", directory.string(), false, french.string(), "Chaleur"},
        {"empty path: built-in texts", "", true, "", builtInHeat},
        {"unreadable file after built-in", directory.string(), false, "", builtInHeat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bus.SetLanguageFile(c.path), c.accepted);
        EXPECT_EQ(bus.GetLanguageFile(), c.languageFile);
        ASSERT_NE(bus.Variables().s_MBusTexts, nullptr);
        EXPECT_EQ(medium(), c.heat);
    }
}

// Registry settings that switch the log on, under a key of its own.
void EnableLog(const std::string& key) {
    // ASSERT_TRUE in this void helper returns only from the helper, so a failed openKey is
    // reported but the calling test goes on.
    platform::Registry registry(platform::RegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.openKey(key, true));
    registry.writeInteger("Debug", 1);
    registry.writeInteger("AutomaticHorodate", 0);
}

TEST(BLVMBusTest, OwnLoggerIsStartedByStartLogAndStoppedAtTeardown) {
    TempFolder folder;
    const std::string key = "Software\\Ovis\\FacadeOwnLog";
    EnableLog(key);
    {
        TBLVMBus bus;
        TAdvLogging* logger = bus.Variables().s_Logger;
        EXPECT_FALSE(logger->Started());
        EXPECT_EQ(logger->HtmlOutput(), fs::exists(kHtmlLogMarkerFile));
        ASSERT_TRUE(bus.StartLog(platform::RegistryRoot::CurrentUser, key, folder.slashed(), "facade"));
        EXPECT_TRUE(logger->Started());
    }
    const std::string extension = fs::exists(kHtmlLogMarkerFile) ? ".html" : ".log";
    const std::string log = folder.read("facade" + extension);
    EXPECT_NE(log.find("TBLVMBus destructor"), std::string::npos) << log;
}

// A logger passed in becomes s_Logger and is still started after the facade is gone. A line logged
// afterwards must appear after the facade's destructor line.
TEST(BLVMBusTest, HostLoggerIsUsedAndOutlivesTheFacade) {
    TempFolder folder;
    const std::string key = "Software\\Ovis\\FacadeHostLog";
    EnableLog(key);
    TAdvLogging logger;
    {
        TBLVMBus bus(&logger);
        EXPECT_EQ(bus.Variables().s_Logger, &logger);
        ASSERT_TRUE(bus.StartLog(platform::RegistryRoot::CurrentUser, key, folder.slashed(), "host"));
    }
    EXPECT_TRUE(logger.Started());
    logger.Log("Functions", "after the facade");
    logger.Stop();
    const std::string log = folder.read("host.log");
    const size_t destructor = log.find("TBLVMBus destructor");
    ASSERT_NE(destructor, std::string::npos) << log;
    EXPECT_NE(log.find("after the facade", destructor), std::string::npos) << log;
}

// ----------------------------------------------------------------- monitor

// A client of the trace monitor.
class TMonitorClient {
public:
    // Connects over TCP to the loopback address at the given port, and throws runtime_error if the
    // socket or the connect fails.
    explicit TMonitorClient(int port) {
        _Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (_Fd < 0 || connect(_Fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("no monitor at port " + std::to_string(port));
    }
    ~TMonitorClient() { Close(); }
    // Setting _Fd to -1 makes a second Close, or the destructor after an explicit Close, do
    // nothing.
    void Close() {
        if (_Fd >= 0) close(_Fd);
        _Fd = -1;
    }
    // What came until `count` traces ("|") are in, or 5 s passed without a byte.
    std::string Read(size_t count) {
        std::string text;
        // Counts every "|" received so far, since each trace ends with one; Read(2) after the
        // traces "3" and "2;E5" returns "3|2;E5|".
        while (static_cast<size_t>(std::count(text.begin(), text.end(), '|')) < count) {
            pollfd fd{_Fd, POLLIN, 0};
            // A 5 s poll time-out, a recv error or a closed peer (recv returning 0) all end the
            // loop with whatever text has come, possibly "".
            if (poll(&fd, 1, 5000) <= 0) break;
            char buffer[256];
            // Up to 256 bytes are taken at once, so more than count traces can be returned if they
            // arrived together.
            const ssize_t n = recv(_Fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

private:
    int _Fd = -1;
};

TEST(BLVMBusTest, MonitorOffUnlessAsked) {
    // A second argument of false leaves the monitor off, and MonitorPort reads 0. The test only
    // requires SendMonitorTrace to return.
    TBLVMBus bus(nullptr, false);
    EXPECT_EQ(bus.MonitorPort(), 0);
    bus.SendMonitorTrace("1;107BFE7916");  // nowhere to go
}

// Two live facades get different monitor ports, both inside the range, and each client receives
// only its own facade's trace with "|" appended.
TEST(BLVMBusTest, EachFacadeHasItsOwnMonitor) {
    auto first = std::make_unique<TBLVMBus>(nullptr, true);
    auto second = std::make_unique<TBLVMBus>(nullptr, true);
    const int firstPort = first->MonitorPort();
    const int secondPort = second->MonitorPort();
    for (int port : {firstPort, secondPort}) {
        EXPECT_GE(port, kMonitorFirstPort);
        EXPECT_LE(port, kMonitorLastPort);
    }
    EXPECT_NE(firstPort, secondPort);

    TMonitorClient firstClient(firstPort);
    TMonitorClient secondClient(secondPort);
    first->SendMonitorTrace("0;1");
    second->SendMonitorTrace("0;2");
    EXPECT_EQ(firstClient.Read(1), "0;1|");
    EXPECT_EQ(secondClient.Read(1), "0;2|");

    // Tearing one facade down leaves the other's monitor working.
    second.reset();
    first->SendMonitorTrace("1;107BFE7916");
    EXPECT_EQ(firstClient.Read(1), "1;107BFE7916|");
    // Destroying the second facade closes its connection, so Read ends on recv returning 0 and
    // gives "".
    EXPECT_EQ(secondClient.Read(1), "");  // closed
}

// Both clients are connected, but traces go only to the first one; once the first closes, the next
// trace goes to the second, which therefore never receives "3" or "2;E5".
TEST(BLVMBusTest, MonitorSendsToTheFirstClientStillConnected) {
    TBLVMBus bus(nullptr, true);
    ASSERT_NE(bus.MonitorPort(), 0);
    TMonitorClient first(bus.MonitorPort());
    TMonitorClient second(bus.MonitorPort());
    bus.SendMonitorTrace("3");
    bus.SendMonitorTrace("2;E5");
    EXPECT_EQ(first.Read(2), "3|2;E5|");
    first.Close();
    bus.SendMonitorTrace("0;2");
    // The second client's first bytes are the trace sent after the first left.
    EXPECT_EQ(second.Read(1), "0;2|");
}

TEST(BLVMBusTest, MonitorSkipsPortsInUse) {
    // Holds the first free port of the range, as another program would.
    const int held = TBLVMBus(nullptr, true).MonitorPort();
    ASSERT_NE(held, 0);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(held));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int on = 1;
    // SO_REUSEADDR lets the bind succeed even though connections from the destroyed facade's
    // listener may still hold the port.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    // With the port held by the test's listening socket, the new facade must choose another port
    // inside the range.
    TBLVMBus bus(nullptr, true);
    EXPECT_NE(bus.MonitorPort(), held);
    EXPECT_GE(bus.MonitorPort(), kMonitorFirstPort);
    EXPECT_LE(bus.MonitorPort(), kMonitorLastPort);
    close(fd);
}

}  // namespace
