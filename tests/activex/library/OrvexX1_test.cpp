// The control library as a host uses it: the built file loaded with dlopen,
// the control created through DllGetClassObject, no control library linked
// in, against the simulated product meter on a pseudo-terminal.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "activex/IOrvexX.h"
#include "platform/Registry.h"
#include "tests/activex/library/LibraryRig.h"
#include "tests/common/TempFolder.h"

namespace fs = std::filesystem;
using namespace ovtest;

namespace {

// The class key under the classes root, written by registerServer and removed by unregisterServer.
// The same CLSID appears in the ProgID's CLSID entry below.
const std::string kClassKey = "CLSID\\{F7C78FAC-DFF0-4710-B082-2071C7FA664A}";

// Each thread of this process has one entry under /proc/self/task. Comparing counts before loading
// and after Close shows whether every thread the control started has ended.
size_t ThreadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// Returns "<missing>" when the key can't be opened or the read isn't Ok. A missing entry therefore
// compares unequal to any expected text, including the empty data of the Control and Verb keys.
// The empty name reads the key's default value.
std::string RegistryText(const std::string& key, const std::string& name = "") {
    platform::Registry registry(platform::RegistryRoot::ClassesRoot);
    std::string value;
    if (!registry.openKey(key, false) || registry.readString(name, value) != platform::RegistryRead::Ok)
        return "<missing>";
    return value;
}

// Starts from the sample "COMPACT_19-45" product and overrides three things the end-to-end test
// checks. The state 3 comes back from get_Connect_ProductState. The identification comes back as
// "87654321" from both get_Connect_CustomerNumber and get_HEADER_DeviceID. Telegram 20 is replaced
// by two records ending in the byte 0x05.
sim::ProductMeterConfig Compact() {
    sim::ProductMeterConfig config = sim::sampleProduct(kSamples, "COMPACT_19-45");
    config.state = 3;
    config.identification = 0x87654321;
    config.telegrams[20] = {0x04, 0x6D, 0x00, 0x0C, 0x8C, 0x3C,  // date and time
                            0x01, 0xFD, 0x17, 0x05};            // error flags
    return config;
}

}  // namespace

// Checks that the loaded file exposes SetErrorInfo but hides internal C++ symbols and LockModule.
// It also checks that an unknown CLSID is refused with the out pointer left null.
TEST(OrvexX1LibraryTest, ExportsOnlyItsEntryPoints) {
    Library library;
    // RTLD_NOLOAD only returns a handle for a file that is already loaded, here by the Library
    // rig. The dlclose below balances the reference this call adds.
    void* handle = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(dlsym(handle, "SetErrorInfo"), nullptr);
    for (const char* hidden : {"_ZN6TOrvexC1Ev", "_ZN8platform8RegistryC1ENS_12RegistryRootE", "LockModule"})
        EXPECT_EQ(dlsym(handle, hidden), nullptr) << hidden;
    dlclose(handle);
    void* control = nullptr;
    // Any GUID other than the control's class; only the class ID differs from a valid request.
    const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(library.getClassObject(&other, &IID_IOrvexX, &control), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(control, nullptr);
}

// Runs one control through the calling order a host uses: settings, link, connection, identity,
// memory writes, frames, disconnection and unload. Each step relies on the state left by the
// previous one.
TEST(OrvexX1LibraryTest, TheSuitesCallingOrderEndToEnd) {
    Meter meter(Compact());
    // The non-ASCII folder and file names check that UTF-8 paths reach the file system intact
    // through the BSTR conversions.
    ovtest::TempFolder work("ovis-activex-é-");
    const std::string logFolder = work.slashed() + "journal-é/";
    fs::create_directories(logFolder);
    // Language files are Windows-1252 texts.
    const std::string languageFile = work.write("langue-é.ini", "[PrimaryVIF]\n6=\xC9nergie [kWh]\n");
    {
        // Written before the control is created. The same key is what LOG_StartLog is given below.
        platform::Registry debugKey(platform::RegistryRoot::LocalMachine);
        ASSERT_TRUE(debugKey.openKey("\\Software\\Belvion\\OrvexX", true));
        debugKey.writeInteger("Debug", 1);
    }
    // Taken before the library is loaded, so the comparison at the end counts only threads the
    // control started and failed to stop.
    const size_t threadsBefore = ThreadCount();
    Library library;
    IOrvexX* control = library.Create();
    ASSERT_NE(control, nullptr);
    // S_FALSE while a control object is alive. After its last Release the same call returns S_OK.
    EXPECT_EQ(library.canUnloadNow(), S_FALSE);

    // 1. Settings.
    EXPECT_EQ(control->put_MBUS_VIFMainUnits(0), S_OK);
    // kSamples is also the folder the simulator's sample product comes from. This way the
    // control's maps describe the same areas ("Settable", "DS") the simulated meter has.
    EXPECT_EQ(control->put_MapFolder(U16(kSamples)), S_OK);
    VARIANT_BOOL started = 0;
    // The arguments are the root and key to read log settings from, the log folder, and the file
    // name the log-folder check below looks for.
    EXPECT_EQ(control->LOG_StartLog(ROOTKEY_HKEY_LOCAL_MACHINE, u"\\Software\\Belvion\\OrvexX", U16(logFolder),
                                    u"activex", &started),
              S_OK);
    EXPECT_EQ(started, 1);
    // get_LanguageFile must return this same UTF-8 path, including the é, after the round trip
    // through a BSTR.
    EXPECT_EQ(control->put_LanguageFile(U16(languageFile)), S_OK);
    EXPECT_EQ(control->put_COM_DTROption(1), S_OK);
    EXPECT_EQ(control->put_COM_RTSOption(0), S_OK);
    EXPECT_EQ(control->put_Optical(0), S_OK);
    EXPECT_EQ(control->put_USB(0), S_OK);
    BSTR text;
    EXPECT_EQ(control->get_LanguageFile(&text), S_OK);
    EXPECT_EQ(Utf8(text), languageFile);

    // 2. Link and connection.
    TDirectConnection direct{};
    // A 2400 baud link on the pseudo-terminal. get_Connect_Speed reports the same speed, and later
    // get_COM_Speed does too.
    ASSERT_EQ(control->CreateDirectConnection(2400, kPort, &direct), S_OK);
    ASSERT_EQ(direct, DIRECTCONNECTION_OK);
    TConnectStatus connected{};
    ASSERT_EQ(control->Connect(254, &connected), S_OK);
    ASSERT_EQ(connected, CONNECT_OK);

    // 3. Identity.
    const auto identity = [&] {
        int32_t number = -1;
        TProductType type{};
        EXPECT_EQ(control->get_Connect_Speed(&number), S_OK);
        EXPECT_EQ(number, 2400);
        EXPECT_EQ(control->get_Connect_ProductType(&type), S_OK);
        EXPECT_EQ(type, PRODUCTTYPE_COMPACT_REMOVABLE);
        EXPECT_EQ(control->get_Connect_ProductState(&number), S_OK);
        EXPECT_EQ(number, 3);
        // Pairs each text getter, as a member-function pointer, with the text it must return, so
        // one loop checks all six.
        const std::pair<HRESULT (IOrvexX::*)(BSTR*), const char16_t*> texts[] = {
            {&IOrvexX::get_Connect_MetrologicalVersion, u"19"}, {&IOrvexX::get_Connect_ApplicativeVersion, u"45"},
            {&IOrvexX::get_Connect_TestVersion, u"00"},        {&IOrvexX::get_Connect_FabricationNumber, u"12345678"},
            {&IOrvexX::get_Connect_CustomerNumber, u"87654321"}, {&IOrvexX::get_Connect_Generation, u"1"},
        };
        for (const auto& [reader, expected] : texts) {
            BSTR value;
            EXPECT_EQ((control->*reader)(&value), S_OK);
            EXPECT_EQ(value.text(), expected);
        }
    };
    identity();

    // 4. A value carried into the meter's memory, and a span refreshed.
    const auto settable = *meter.meter.ramArea("SETTABLE");
    TReadStatus read{};
    ASSERT_EQ(control->ReadArea(MEM_RAM, u"Settable", &read), S_OK);
    ASSERT_EQ(read, READSTATUS_OK);
    VARIANT value;
    ASSERT_EQ(control->GetVariableValue(MEM_RAM, u"Settable", u"Mbus_PrimaryAddr", &value), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, meter.meter.ram(settable.address, 1)[0]);
    TSetVariableValue set{};
    // Passed as a VT_I2 although the read above returns VT_I4. The write is checked in the
    // simulated RAM after WriteArea.
    ASSERT_EQ(control->SetVariableValue(MEM_RAM, u"Settable", u"Mbus_PrimaryAddr", VARIANT::I2(42), &set), S_OK);
    EXPECT_EQ(set, SETVALUE_OK);
    TWriteArea written{};
    ASSERT_EQ(control->WriteArea(MEM_RAM, u"Settable", &written), S_OK);
    EXPECT_EQ(written, WRITEAREA_OK);
    EXPECT_EQ(meter.meter.ram(settable.address, 1), sim::Bytes{42});

    const auto ds = *meter.meter.ramArea("DS");
    VARIANT_BOOL done = 0;
    // Writes the bytes 3C then 2B two bytes into the DS area. After ReadContiguousRAM refreshes
    // Display_ConfigL1, the value is 0x2B3C, so the low byte is stored first: 0x3C low and 0x2B
    // high.
    ASSERT_EQ(control->RAMAnywhereWriting(ds.address + 2, u"3C2B", &done), S_OK);
    EXPECT_EQ(done, 1);
    TReadContiguousRAM span{};
    ASSERT_EQ(control->ReadContiguousRAM(u"DeviceSpecific", u"Display_ConfigL1", u"Display_ConfigL1", &span), S_OK);
    EXPECT_EQ(span, READCONTIGUOUS_SUCCESS);
    ASSERT_EQ(control->GetVariableValue(MEM_RAM, u"DeviceSpecific", u"Display_ConfigL1", &value), S_OK);
    EXPECT_EQ(value.lVal, 0x2B3C);

    // 5. A selected frame, then the default telegram.
    TOrvexReceiveError received{};
    // Selecting a frame takes effect on the next MBUS_REQUD2. The two records and the "05" data
    // come from the replaced telegram in Compact.
    ASSERT_EQ(control->MBUS_SelectFrame(ERRORLOG_1, &received), S_OK);
    EXPECT_EQ(received, ERR_NOERROR);
    ASSERT_EQ(control->MBUS_REQUD2(&received), S_OK);
    EXPECT_EQ(received, ERR_NOERROR);
    int32_t records = -1;
    EXPECT_EQ(control->get_DR_DataRecordNumber(&records), S_OK);
    EXPECT_EQ(records, 2);
    EXPECT_EQ(control->DR_DataHex(1, &text), S_OK);
    EXPECT_EQ(text.text(), u"05");

    // Switching back to DEFAULT_FRAME makes the next request return the four-record default
    // telegram.
    ASSERT_EQ(control->MBUS_SelectFrame(DEFAULT_FRAME, &received), S_OK);
    EXPECT_EQ(received, ERR_NOERROR);
    ASSERT_EQ(control->MBUS_REQUD2(&received), S_OK);
    EXPECT_EQ(received, ERR_NOERROR);
    EXPECT_EQ(control->get_DR_DataRecordNumber(&records), S_OK);
    EXPECT_EQ(records, 4);
    int32_t number = -1;
    EXPECT_EQ(control->get_HEADER_A_Field(&number), S_OK);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(control->get_HEADER_DeviceID(&text), S_OK);
    EXPECT_EQ(text.text(), u"87654321");
    EXPECT_EQ(control->get_HEADER_Generation(&number), S_OK);
    EXPECT_EQ(number, 1);
    const char16_t* values[] = {u"12345", u"123456", u"12/12/2026", u"7034"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(control->DR_DataValue(i, &text), S_OK);
        EXPECT_EQ(text.text(), values[i]) << "record " << i;
    }
    EXPECT_EQ(control->DR_VIFStr(0, &text), S_OK);
    // The byte 0xC9 in the Windows-1252 language file must arrive as U+00C9. This shows the file
    // is converted, not passed through as UTF-8.
    EXPECT_EQ(text.text(), u"\u00C9nergie [kWh]");  // from the language file

    // 6. Disconnection; the identity stays.
    ASSERT_EQ(control->Disconnect(&done), S_OK);
    EXPECT_EQ(done, 1);
    identity();
    // Closes the link after Disconnect; both report done.
    ASSERT_EQ(control->TerminateDirectConnection(&done), S_OK);
    EXPECT_EQ(done, 1);

    // The log went to the folder and file name given.
    bool logged = false;
    // u8path reads the é folder name as UTF-8. rfind with position 0 tests whether a file name
    // begins with "activex".
    for (const auto& entry : fs::directory_iterator(fs::u8path(logFolder)))
        logged = logged || entry.path().filename().string().rfind("activex", 0) == 0;
    EXPECT_TRUE(logged);

    // 7. Unload.
    EXPECT_EQ(control->Release(), 0u);
    EXPECT_EQ(library.canUnloadNow(), S_OK);
    // Unloads the file; the thread count must be back to what it was before loading.
    library.Close();
    EXPECT_EQ(ThreadCount(), threadsBefore);
}

// Two information bytes make identification fail during Connect. The error must come back as
// DISP_E_EXCEPTION with error info whose description shows the bytes as "0019". The source is the
// ProgID while the server is registered and empty once it is not. Both passes use one control, so
// the source follows the registration at the time of the failing call.
TEST(OrvexX1LibraryTest, AMalformedIdentificationIsReportedWithTheRegisteredSource) {
    sim::ProductMeterConfig config = Compact();
    config.information = sim::Bytes{0x00, 0x19};  // 4 digits instead of 16 or 18
    Meter meter(config);
    Library library;
    IOrvexX* control = library.Create();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->put_MapFolder(U16(kSamples)), S_OK);
    TDirectConnection direct{};
    ASSERT_EQ(control->CreateDirectConnection(2400, kPort, &direct), S_OK);
    ASSERT_EQ(direct, DIRECTCONNECTION_OK);

    struct Case {
        bool registered;
        const char16_t* source;
    };
    for (const Case c : {Case{true, u"OrvexX1.OrvexX"}, Case{false, u""}}) {
        SCOPED_TRACE(c.registered ? "registered" : "not registered");
        // Registers on the first pass and unregisters on the second, changing only the registry
        // between the two failing calls.
        ASSERT_EQ(c.registered ? library.registerServer() : library.unregisterServer(), S_OK);
        // 77 is outside the status values the test expects, so any write to the out value on
        // failure would show.
        auto status = static_cast<TConnectStatus>(77);
        EXPECT_EQ(control->Connect(254, &status), DISP_E_EXCEPTION);
        EXPECT_EQ(status, 77);  // the out value as it was
        IErrorInfo* info = nullptr;
        ASSERT_EQ(library.getErrorInfo(0, &info), S_OK);
        ASSERT_NE(info, nullptr);
        GUID iid{};
        BSTR source, description;
        EXPECT_EQ(info->GetGUID(&iid), S_OK);
        EXPECT_TRUE(iid == IID_IOrvexX);
        EXPECT_EQ(info->GetSource(&source), S_OK);
        EXPECT_EQ(source.text(), c.source);
        EXPECT_EQ(info->GetDescription(&description), S_OK);
        EXPECT_NE(description.text().find(u"0019"), std::u16string::npos) << Utf8(description);
        EXPECT_EQ(info->Release(), 0u);
        // The error info is handed over once: a second request finds none and returns S_FALSE.
        EXPECT_EQ(library.getErrorInfo(0, &info), S_FALSE);  // handed over once

        // The next call works.
        int32_t speed = 0;
        // A failed Connect leaves the control usable, with the link still at 2400 baud.
        EXPECT_EQ(control->get_COM_Speed(&speed), S_OK);
        EXPECT_EQ(speed, 2400);
    }
    VARIANT_BOOL done = 0;
    EXPECT_EQ(control->TerminateDirectConnection(&done), S_OK);
    EXPECT_EQ(control->Release(), 0u);
    EXPECT_EQ(library.canUnloadNow(), S_OK);
}

// Checks every value registration writes under the classes root. It also checks that both path
// getters give the library's folder, and that unregistering removes the CLSID, ProgID and TypeLib
// keys.
TEST(OrvexX1LibraryTest, RegistrationWritesAndRemovesTheClassKeys) {
    Library library;
    ASSERT_EQ(library.registerServer(), S_OK);
    // canonical resolves relative parts and links, so the path compares equal to what
    // InprocServer32 and ToolboxBitmap32 hold.
    const std::string path = fs::canonical(kLibrary).string();
    // Keeps the trailing slash: "/a/b/lib.so" gives "/a/b/", the form both path getters must
    // return.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    struct Entry {
        std::string key;
        std::string name;
        std::string data;
    };
    const Entry entries[] = {
        {kClassKey, "", "OrvexX Contrôle"},
        {kClassKey + "\\InprocServer32", "", path},
        {kClassKey + "\\InprocServer32", "ThreadingModel", "Free"},
        {"OrvexX1.OrvexX", "", "OrvexX Contrôle"},
        {"OrvexX1.OrvexX\\CLSID", "", "{F7C78FAC-DFF0-4710-B082-2071C7FA664A}"},
        {kClassKey + "\\ProgID", "", "OrvexX1.OrvexX"},
        {kClassKey + "\\Version", "", "1.0"},
        {kClassKey + "\\Typelib", "", "{FAE31702-947B-48A6-8524-2380C05784FD}"},
        {kClassKey + "\\MiscStatus", "", "0"},
        {kClassKey + "\\MiscStatus\\1", "", "131473"},
        {kClassKey + "\\ToolboxBitmap32", "", path + ",1"},
        {kClassKey + "\\Control", "", ""},
        {kClassKey + "\\Verb", "", ""},
        {kClassKey + "\\Verb\\0", "", "Properties,0,2"},
        {"TypeLib\\{FAE31702-947B-48A6-8524-2380C05784FD}\\1.0", "", "OrvexX1 (bibliothèque)"},
    };
    for (const Entry& e : entries) EXPECT_EQ(RegistryText(e.key, e.name), e.data) << e.key << " " << e.name;

    IOrvexX* control = library.Create();
    ASSERT_NE(control, nullptr);
    BSTR registered, loaded;
    EXPECT_EQ(control->GetActivexPath(&registered), S_OK);
    EXPECT_EQ(control->get_ActivexPath(&loaded), S_OK);
    EXPECT_EQ(Utf8(registered), folder);
    EXPECT_EQ(Utf8(loaded), folder);
    EXPECT_EQ(control->Release(), 0u);

    ASSERT_EQ(library.unregisterServer(), S_OK);
    // keyExists checks the top keys themselves, so any subkey left behind would keep a key
    // present.
    for (const char* key : {"CLSID\\{F7C78FAC-DFF0-4710-B082-2071C7FA664A}", "OrvexX1.OrvexX",
                            "TypeLib\\{FAE31702-947B-48A6-8524-2380C05784FD}"})
        EXPECT_FALSE(platform::Registry(platform::RegistryRoot::ClassesRoot).keyExists(key)) << key;
}
