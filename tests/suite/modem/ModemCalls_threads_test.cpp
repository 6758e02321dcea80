// Many calls in a row through the incoming-call window, the control made in
// this process and the simulated modem: every identified call leaves its two
// lines, a call dropped by the far end leaves its frames' error fields and
// the next call is answered, main units are off after each call, and the
// window's listening leaves no descriptor, thread or memory behind. The
// number of calls comes from OV_MODEM_SOAK_CALLS (30 when unset).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <fstream>
#include <string>

#include "configuration_suite/modem/FormModemModule.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/suite/modem/rig/ModemRig.h"

namespace {

constexpr int kDropEvery = 10;
constexpr int kDropAfterFrame = 5;  // the default frame read
constexpr int kCallWithoutFamily = 4;
#if defined(__SANITIZE_THREAD__)
// The thread sanitizer's own memory grows with the run: the resident size says nothing.
constexpr bool kMeasuresResident = false;
#else
constexpr bool kMeasuresResident = true;
#endif

int Calls() {
    const char* text = std::getenv("OV_MODEM_SOAK_CALLS");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 30;
}


// Resident size in kB.
long Resident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

}  // namespace

TEST(ModemCallsSoakTest, EveryCallIsAnsweredAndNothingIsLeftBehind) {
    const int calls = Calls();
    TModemRig rig("ADVANCED_10-21");
    std::unique_ptr<sim::SimProductMeter> interface = TModemRig::MakeProduct("INTERFACE_20-10");
    rig.Variables->UserPreferences->ModemPreferences[2]->SelectedFrames = QStringLiteral("0;15;18");
    TFormModemModule form(nullptr, rig.Variables.get());
    const int descriptors = FolderEntries("/proc/self/fd");
    const int threads = FolderEntries("/proc/self/task");
    form.findChild<QComboBox*>(QStringLiteral("cboCOMPort"))->setCurrentIndex(0);
    form.findChild<QToolButton*>(QStringLiteral("btStart"))->click();
    auto* activity = form.findChild<QListWidget*>(QStringLiteral("listActivity"));

    int dropped = 0;
    long residentAfterFive = 0;
    for (int call = 0; call < calls; ++call) {
        SCOPED_TRACE(call);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.Modem->online(); }, 60000));
        rig.Modem->setProduct(call == kCallWithoutFamily ? interface.get() : rig.Product.get());
        const bool drop = call % kDropEvery == kDropEvery - 1;
        if (drop) {
            rig.Modem->dropCallAfterFrame(kDropAfterFrame);
            ++dropped;
        }
        rig.Modem->call();
        // Each call adds three lines, the last once the modem is hung up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return activity->count() >= 1 + 3 * (call + 1); }, 60000));
        int32_t mainUnits = -1;
        rig.Variables->GetActiveX()->get_MBUS_VIFMainUnits(&mainUnits);
        EXPECT_EQ(mainUnits, 0);
        if (call == 4) residentAfterFive = Resident();
    }
    form.findChild<QToolButton*>(QStringLiteral("btStop"))->click();
    ASSERT_TRUE(form.findChild<QToolButton*>(QStringLiteral("btStart"))->isEnabled());
    EXPECT_EQ(activity->count(), 1 + 3 * calls + 1);

    // Header and data lines in pairs, one pair per identified call.
    const QStringList lines = CallFileLines(GetProgramFolder() + QStringLiteral("modem/KT25"));
    const int identified = calls > kCallWithoutFamily ? calls - 1 : calls;
    ASSERT_EQ(lines.size(), 2 * identified);
    int withErrors = 0;
    for (int pair = 0; pair < identified; ++pair) {
        const QString& header = lines[2 * pair];
        EXPECT_TRUE(header.startsWith(QStringLiteral("Call datetime;"))) << pair;
        if (!header.contains(QStringLiteral("Error reading frame"))) continue;
        ++withErrors;
        // The line fell after the default frame: the frames after it fail.
        EXPECT_TRUE(header.endsWith(QStringLiteral("Error reading frame 15 ;Error reading frame 18 ;"))) << header.toStdString();
        EXPECT_TRUE(lines[2 * pair + 1].endsWith(QStringLiteral("-;-;"))) << lines[2 * pair + 1].toStdString();
    }
    EXPECT_EQ(withErrors, dropped);
    EXPECT_EQ(QDir(GetProgramFolder()).entryList({QStringLiteral("*.csv")}, QDir::Files).size(), 0);

    EXPECT_EQ(FolderEntries("/proc/self/fd"), descriptors);
    EXPECT_EQ(FolderEntries("/proc/self/task"), threads);
    if (kMeasuresResident && calls > 5) {
        EXPECT_LT(Resident() - residentAfterFive, 2048);
    }
}
