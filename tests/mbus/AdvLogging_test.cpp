/*
 * Tests TAdvLogging. Init reads folder, name, AutomaticHorodate and Debug from a registry key and
 * creates the key with defaults when it is missing. Log and its variants write time-stamped lines,
 * batches hold lines back, and Stop writes a closing line. Every test runs under one fixed
 * ManualClock instant, in UTC, with fixed date and time formats and a private TMPDIR, so each file
 * name and line can be spelled out exactly. The fixture undoes all of this in TearDown and deletes
 * the key at both ends, so no test sees another's settings.
 */
#include "mbus/AdvLogging.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "mbus/ConversionTools.h"
#include "platform/Clock.h"
#include "tests/common/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::RegistryRoot;

const std::string kKey = "Software\\Belvion\\LogTest";
// 05/03/2024 14:30:05 is the clock's instant in the formats SetUp installs. The end line opens
// with two HTML breaks even in text output.
const std::string kStartLine = "Recording started on 05/03/2024 14:30:05\r\n\r\n";
const std::string kEndLine = "\r\n<BR><BR>Recording ended on 05/03/2024 14:30:05\r\n\r\n";

// Returns the whole file as raw bytes; a missing file gives an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fixed local time (UTC, 2024-03-05 14:30:05.123), a private TMPDIR and a
// fresh settings key for every test.
class AdvLoggingTest : public testing::Test {
protected:
    void SetUp() override {
        // getenv gives null for an unset variable, which is saved as empty so that restore unsets
        // it again.
        savedTz_ = std::getenv("TZ") != nullptr ? std::getenv("TZ") : "";
        savedTmp_ = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
        setenv("TZ", "UTC", 1);
        // tzset makes the C library take up the new TZ right away; without it, local time could
        // still follow the old zone.
        tzset();
        fs::create_directory(root_ / "tmp");
        // The tests expect GetTempDirectory to follow TMPDIR, and so to start empty inside this
        // test's own folder.
        setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        savedFormats_ = GetFormatSettings();
        SetFormatSettings(TFormatSettings{'.', "dd/mm/yyyy", "hh:nn:ss"});
        clock_.setSystemNow(std::chrono::system_clock::from_time_t(1709649005) +
                            std::chrono::milliseconds(123));
        platform::setClock(&clock_);
        // Each test starts without the key, so Init finds it missing unless the test writes it
        // first.
        platform::Registry(RegistryRoot::CurrentUser).deleteKey(kKey);
    }

    void TearDown() override {
        platform::setClock(nullptr);
        SetFormatSettings(savedFormats_);
        restore("TZ", savedTz_);
        tzset();
        restore("TMPDIR", savedTmp_);
        platform::Registry(RegistryRoot::CurrentUser).deleteKey(kKey);
    }

    static void restore(const char* name, const std::string& value) {
        if (value.empty()) unsetenv(name); else setenv(name, value.c_str(), 1);
    }

    // Writes settings; a value left empty is not written.
    void writeSettings(const std::string& folder, const std::string& name, int horodate, int debug) {
        platform::Registry registry(RegistryRoot::CurrentUser);
        // ASSERT_TRUE in this void helper leaves only the helper on failure; the calling test
        // carries on.
        ASSERT_TRUE(registry.openKey(kKey, true));
        if (!folder.empty()) registry.writeString("OutputDirectory", folder);
        if (!name.empty()) registry.writeString("Filename", name);
        registry.writeInteger("AutomaticHorodate", horodate);
        registry.writeInteger("Debug", debug);
    }

    // The folder comes with a trailing slash and is not created here. A test that finds it
    // existing therefore knows Init made it.
    std::string folder() const { return (root_ / "logs").string() + "/"; }

    // Removed with all it holds when the fixture goes, taking logs and TMPDIR contents along.
    ovtest::TempFolder root_{"ovis-logtest-"};
    platform::ManualClock clock_;
    std::string savedTz_, savedTmp_;
    TFormatSettings savedFormats_;
};

// Without a key, Init succeeds and writes the defaults. Because Debug is 0, no file appears in the
// temp folder.
TEST_F(AdvLoggingTest, MissingKeyIsCreatedWithDefaultsAndLoggingOff) {
    TAdvLogging log;
    EXPECT_TRUE(log.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    EXPECT_FALSE(log.Started());

    platform::Registry registry(RegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.openKey(kKey, false));
    std::string text;
    int32_t number = -1;
    EXPECT_EQ(registry.readString("OutputDirectory", text), platform::RegistryRead::Ok);
    EXPECT_EQ(text, GetTempDirectory());
    EXPECT_EQ(registry.readString("Filename", text), platform::RegistryRead::Ok);
    EXPECT_EQ(text, "log");
    EXPECT_EQ(registry.readInteger("AutomaticHorodate", number), platform::RegistryRead::Ok);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(registry.readInteger("Debug", number), platform::RegistryRead::Ok);
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(fs::is_empty(GetTempDirectory()));
}

TEST_F(AdvLoggingTest, ExistingKeyKeepsItsValues) {
    writeSettings(folder(), "mine", 0, 0);
    TAdvLogging log;
    EXPECT_TRUE(log.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    platform::Registry registry(RegistryRoot::CurrentUser);
    ASSERT_TRUE(registry.openKey(kKey, false));
    std::string text;
    registry.readString("Filename", text);
    EXPECT_EQ(text, "mine");
}

// The first Init only creates the key with its defaults. Switching AutomaticHorodate and Debug on
// then makes the second Init start a file in the temp folder named log@ followed by the clock's
// date and time.
TEST_F(AdvLoggingTest, DebugOnWritesToTheTempFolderWithATimeStamp) {
    TAdvLogging first;
    ASSERT_TRUE(first.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    writeSettings("", "", 1, 1);

    TAdvLogging log;
    ASSERT_TRUE(log.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    EXPECT_TRUE(log.Started());
    const fs::path file = GetTempDirectory() + "log@2024-03-05_14.30.05.log";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(readFile(file), kStartLine);
}

// With AutomaticHorodate 0 the name carries no stamp. The second Init therefore appends a second
// start and end pair to trace.log instead of replacing it, and the folder holds one entry.
TEST_F(AdvLoggingTest, WithoutTimeStampEveryRunAppendsToOneFile) {
    writeSettings(folder(), "trace", 0, 1);
    TAdvLogging log;
    ASSERT_TRUE(log.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    log.Log("Functions", "first run");
    log.Stop();
    EXPECT_FALSE(log.Started());
    ASSERT_TRUE(log.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    log.Log("Functions", "second run");
    log.Stop();

    EXPECT_EQ(readFile(folder() + "trace.log"),
              kStartLine + "14.30.05.123 - Functions - first run\r\n" + kEndLine +
              kStartLine + "14.30.05.123 - Functions - second run\r\n" + kEndLine);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
}

// Folder and name passed to Init override the key's, so the key's folder is never made. Debug
// still comes from the key: at 0, nothing is created even under the given name.
TEST_F(AdvLoggingTest, FolderAndNameArgumentsWinButDebugComesFromTheKey) {
    const std::string other = (root_ / "given").string() + "/";
    writeSettings(folder(), "fromkey", 0, 1);
    TAdvLogging log;
    ASSERT_TRUE(log.Init(RegistryRoot::CurrentUser, kKey, other, "given"));
    log.Stop();
    EXPECT_TRUE(fs::exists(other + "given.log"));
    EXPECT_FALSE(fs::exists(folder()));

    writeSettings(folder(), "fromkey", 0, 0);
    TAdvLogging off;
    ASSERT_TRUE(off.Init(RegistryRoot::CurrentUser, kKey, other, "second"));
    EXPECT_FALSE(off.Started());
    EXPECT_FALSE(fs::exists(other + "second.log"));
}

// A second Init while logging runs returns true but keeps the first file. Lines still go to
// one.log, and two.log never appears.
TEST_F(AdvLoggingTest, SecondInitWhileStartedChangesNothing) {
    writeSettings(folder(), "one", 0, 1);
    TAdvLogging log;
    ASSERT_TRUE(log.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    writeSettings(folder(), "two", 0, 1);
    EXPECT_TRUE(log.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    log.Log("Processing", "still here");
    log.Stop();
    EXPECT_FALSE(fs::exists(folder() + "two.log"));
    EXPECT_NE(readFile(folder() + "one.log").find("still here"), std::string::npos);
}

// LogInt wraps the number as >216<, while LogValue joins with " = " without brackets. Text is
// written as is, even when it looks like HTML. The free Log function writes through the pointer
// just like the member.
TEST_F(AdvLoggingTest, TextLinesCarryTimeCategoryAndText) {
    writeSettings(folder(), "text", 0, 1);
    TAdvLogging log;
    ASSERT_TRUE(log.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    log.LogInt("Functions", "Programmed timeout", 216);
    log.LogValue("Processing", "Received frame", "E5");
    log.Log("Errors", "<b>as is</b>");
    Log(&log, "SendReceive", "through the pointer");
    log.Stop();
    EXPECT_EQ(readFile(folder() + "text.log"),
              kStartLine +
              "14.30.05.123 - Functions - Programmed timeout = >216<\r\n"
              "14.30.05.123 - Processing - Received frame = E5\r\n"
              "14.30.05.123 - Errors - <b>as is</b>\r\n"
              "14.30.05.123 - SendReceive - through the pointer\r\n" + kEndLine);
}

// Lines logged inside a batch, nested or not, reach the file only when the outermost batch ends.
TEST_F(AdvLoggingTest, ABatchsLinesGoOutTogetherAtItsEndOrWhenTheLogStops) {
    writeSettings(folder(), "batch", 0, 1);
    TAdvLogging log;
    ASSERT_TRUE(log.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    const std::string line = "14.30.05.123 - Processing - a\r\n";
    {
        const TAdvLogBatch outer(&log);
        log.Log("Processing", "a");
        {
            const TAdvLogBatch inner(&log);
            log.Log("Processing", "a");
        }
        // Still inside the outer batch: the inner batch has ended, but only the start line is in
        // the file.
        EXPECT_EQ(readFile(folder() + "batch.log"), kStartLine);
    }
    EXPECT_EQ(readFile(folder() + "batch.log"), kStartLine + line + line);
    log.BeginBatch();
    log.Log("Processing", "a");
    // Stop writes out the pending batch line before the end line, and the EndBatch that follows
    // adds nothing.
    log.Stop();
    log.EndBatch();
    EXPECT_EQ(readFile(folder() + "batch.log"), kStartLine + line + line + line + kEndLine);
    // A batch on a null logger must construct and destroy without effect.
    const TAdvLogBatch none(nullptr);
}

// In HTML mode, each line is wrapped in a FONT tag of its category's colour and ends with <BR>.
// "errors" in lower case gets 000000, not the colour of Errors.
TEST_F(AdvLoggingTest, HtmlLinesAreColouredByCategory) {
    const struct {
        const char* category;
        const char* colour;
    } cases[] = {
        {"Functions", "0000FF"}, {"ConsDest", "00FF00"}, {"Warnings", "ff8420"},
        {"Errors", "FF0000"},    {"Processing", "000000"}, {"errors", "000000"},
    };
    writeSettings(folder(), "page", 0, 1);
    TAdvLogging log;
    log.SetHtmlOutput(true);
    ASSERT_TRUE(log.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    std::string lines;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        EXPECT_EQ(TAdvLogging::GetCategoryColor(c.category), c.colour);
        log.Log(c.category, "a <i>line</i>");
        lines += std::string("<FONT COLOR=#") + c.colour + ">14.30.05.123 - " + c.category +
                 " - a <i>line</i></FONT><BR>\r\n";
    }
    log.Stop();
    // HTML output goes to a .htm file instead of .log. The start line, the lines and the end line
    // sit inside the HTML, BODY and FONT tags.
    EXPECT_FALSE(fs::exists(folder() + "page.log"));
    EXPECT_EQ(readFile(folder() + "page.htm"),
              "<HTML><BODY><FONT FACE=Arial>\r\n" + kStartLine + "<BR><BR>\r\n" + lines + kEndLine +
              "</BODY></HTML>");
}

TEST_F(AdvLoggingTest, NothingIsWrittenBeforeInitAfterStopOrWithoutALogger) {
    writeSettings(folder(), "quiet", 0, 1);
    TAdvLogging log;
    log.Log("Functions", "before");
    // A Stop before any Init must neither start logging nor create a file.
    log.Stop();
    ASSERT_TRUE(log.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    log.Stop();
    log.Log("Functions", "after");
    log.LogInt("Functions", "after", 1);
    log.LogValue("Functions", "after", "x");
    log.Stop();
    EXPECT_EQ(readFile(folder() + "quiet.log"), kStartLine + kEndLine);

    TAdvLogging* none = nullptr;
    // The free functions accept a null logger and do nothing.
    Log(none, "Functions", "nowhere");
    LogValue(none, "Functions", "nowhere", "x");
    LogInt(none, "Functions", "nowhere", 1);
}

TEST_F(AdvLoggingTest, BadSettingsValues) {
    // Flags of the wrong type count as missing: time stamp on, logging off.
    {
        platform::Registry registry(RegistryRoot::CurrentUser);
        ASSERT_TRUE(registry.openKey(kKey, true));
        registry.writeString("OutputDirectory", folder());
        registry.writeString("Filename", "typed");
        registry.writeString("AutomaticHorodate", "0");
        registry.writeString("Debug", "1");
    }
    TAdvLogging off;
    EXPECT_TRUE(off.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    EXPECT_FALSE(off.Started());

    {
        platform::Registry registry(RegistryRoot::CurrentUser);
        ASSERT_TRUE(registry.openKey(kKey, false));
        // Once Debug is an integer 1, the AutomaticHorodate string still counts as missing, so the
        // stamp is on and the file name carries it.
        registry.writeInteger("Debug", 1);
    }
    TAdvLogging stamped;
    ASSERT_TRUE(stamped.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    stamped.Stop();
    EXPECT_TRUE(fs::exists(folder() + "typed@2024-03-05_14.30.05.log"));

    // A folder value that is not text is the registry's read error.
    {
        platform::Registry registry(RegistryRoot::CurrentUser);
        ASSERT_TRUE(registry.openKey(kKey, false));
        registry.writeInteger("OutputDirectory", 5);
    }
    TAdvLogging broken;
    // Unlike the flags, this case throws instead of falling back to a default.
    EXPECT_THROW(broken.Init(RegistryRoot::CurrentUser, kKey, "", ""), std::runtime_error);
    EXPECT_FALSE(broken.Started());
}

TEST_F(AdvLoggingTest, UnusableFolderOrRegistryFailsInit) {
    // A plain file where a folder is needed makes the log folder impossible to create.
    std::ofstream(root_ / "blocker") << "a file";
    writeSettings((root_ / "blocker" / "logs").string() + "/", "x", 0, 1);
    TAdvLogging log;
    EXPECT_FALSE(log.Init(RegistryRoot::CurrentUser, kKey, "", ""));
    EXPECT_FALSE(log.Started());

    // TestMain sets OVIS_REGISTRY_DIR before any test, so getenv is not null here. The value is
    // put back right after Init, before any check.
    const std::string savedRegistry = std::getenv("OVIS_REGISTRY_DIR");
    setenv("OVIS_REGISTRY_DIR", (root_ / "blocker" / "registry").c_str(), 1);
    TAdvLogging noKey;
    const bool started = noKey.Init(RegistryRoot::CurrentUser, kKey, "", "");
    setenv("OVIS_REGISTRY_DIR", savedRegistry.c_str(), 1);
    EXPECT_FALSE(started);
    EXPECT_FALSE(noKey.Started());
}

}  // namespace
