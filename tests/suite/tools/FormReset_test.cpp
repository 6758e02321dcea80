// The reset window end to end on a simulated product: the resets and the
// lock heard by the meter, the messages recorded.
#include "configuration_suite/tools/FormReset.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QThread>

#include "platform/Clock.h"

#include "configuration_suite/shell/MainFrameTools.h"
#include "tests/suite/tools/MeterToolRig.h"

namespace {

using Reset = TMeterTool<TFormReset>;

// Question before resetting values: the warning kind, a bar, then two strings on separate lines.
QString ResetQuestion() {
    return QStringLiteral("Message Warning|") + LoadStr(15355) + QStringLiteral("\n") + LoadStr(1201);
}
// The lock question is built the same way from other strings.
QString LockQuestion() {
    return QStringLiteral("Message Warning|") + LoadStr(14185) + QStringLiteral("\n") + LoadStr(1200);
}

TEST(ResetWindow, TheCheckedValuesAreResetThenTheLockIsAsked) {
    // Each case lists the boxes to tick, the answers given in order, and the messages and commands
    // expected.
    const struct {
        std::vector<const char*> Checked;  // besides these, all off (chkLock too)
        std::deque<int> Answers;
        QStringList Events;
        std::vector<sim::Bytes> Commands;
    } cases[] = {
        {{}, {}, {}, {}},
        {{"chkAll"}, {mrYes}, {ResetQuestion(), InfoEvent(LoadStr(1204))}, {{0xA5, 0x00, 0x01, 0x00, 0x00}}},
        {{"chkPeaks", "chkTariff"}, {mrYes}, {ResetQuestion(), InfoEvent(LoadStr(1204))}, {{0x51, 0x0F, 0x07, 0x12}}},
        {{"chkFDR", "chkLog", "chkTime", "chkBonus", "chkDatalog"}, {mrYes},
         {ResetQuestion(), InfoEvent(LoadStr(1204))}, {{0x51, 0x0F, 0x07, 0x6D}}},
        {{"chkPeaks", "chkAll"}, {mrNo}, {ResetQuestion()}, {}},
        // No to the reset question still asks for the lock.
        {{"chkPeaks", "chkLock"}, {mrNo, mrNo}, {ResetQuestion(), LockQuestion()}, {}},
        // Only the lock (the default), answered No.
        {{"chkLock"}, {mrNo}, {LockQuestion()}, {}},
    };
    // chkAll alone sends its own 0xA5 command; the other boxes share one 0x51 0x0F 0x07 command
    // whose last byte is their mask, so peaks with tariff give 0x12 and the other five together
    // give 0x6D.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Events.join(" / ").toStdString());
        Reset reset("ADVANCED_10-16");
        ASSERT_TRUE(reset.Connected);
        reset.Open();
        // The lock box opens checked, which is why the lock is asked when nothing else is changed.
        EXPECT_TRUE(reset.Child<QCheckBox>("chkLock")->isChecked());
        // Every box, chkLock included, is cleared before the case's own are ticked.
        for (QCheckBox* box : reset.Form->findChildren<QCheckBox*>()) box->setChecked(false);
        for (const char* name : c.Checked) reset.Child<QCheckBox>(name)->setChecked(true);
        // With nothing checked no question comes and nothing is sent.
        EXPECT_EQ(reset.Click("btApply", c.Answers), c.Events);
        EXPECT_EQ(reset.Commands(), c.Commands);
    }
}

// The real clock, with the time the window thread slept counted; its time
// moves only by those sleeps, so that the event loop's runs between them,
// however long on a loaded machine, take none of the pause.
class TSleepCountingClock : public platform::Clock {
public:
    // Real is the clock in force at construction; Start fixes the origin of the counted time.
    TSleepCountingClock() : Real(platform::clock()), Start(Real.steadyNow()) {}
    std::chrono::steady_clock::time_point steadyNow() override {
        const std::lock_guard lock(Mutex);
        // Time seen by the code is Start plus the counted sleeps: after sleeps of 400 and 600 ms
        // it reads Start + 1000 ms, whatever the wall clock did.
        return Start + WindowThreadSlept;
    }
    std::chrono::system_clock::time_point systemNow() override { return Real.systemNow(); }
    void sleepFor(std::chrono::milliseconds duration) override {
        // Only sleeps on the application's main thread, where the window runs, are counted; other
        // threads just sleep.
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            const std::lock_guard lock(Mutex);
            WindowThreadSlept += duration;
        }
        // Every caller still really sleeps, so the timing between threads is unchanged.
        Real.sleepFor(duration);
    }
    bool waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                 std::chrono::milliseconds duration, const std::function<bool()>& ready) override {
        // Waits are passed through and add nothing to the counted time.
        return Real.waitFor(condition, lock, duration, ready);
    }

    platform::Clock& Real;
    const std::chrono::steady_clock::time_point Start;
    // Guards WindowThreadSlept, which steadyNow may read from any thread.
    std::mutex Mutex;
    std::chrono::milliseconds WindowThreadSlept{0};
};

TEST(ResetWindow, TheProductGetsASecondAfterAResetOfValuesOnly) {
    const struct {
        const char* Checked;
        bool Pause;
    } cases[] = {{"chkPeaks", true}, {"chkAll", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Checked);
        Reset reset("ADVANCED_10-16");
        ASSERT_TRUE(reset.Connected);
        reset.Open();
        reset.Child<QCheckBox>("chkLock")->setChecked(false);
        reset.Child<QCheckBox>(c.Checked)->setChecked(true);
        TSleepCountingClock clock;
        {
            // The counting clock is in force only inside this block.
            const platform::ScopedClock inForce(clock);
            EXPECT_EQ(reset.Click("btApply", {mrYes}).last(), InfoEvent(LoadStr(1204)));
        }
        // The pause sleeps in slices between runs of the event loop.
        if (c.Pause)
            EXPECT_EQ(clock.WindowThreadSlept.count(), 1000);
        else
            EXPECT_EQ(clock.WindowThreadSlept.count(), 0);
    }
}

TEST(ResetWindow, ARefusedResetSendsNoAllIndexesCommand) {
    Reset reset("ADVANCED_10-16");
    ASSERT_TRUE(reset.Connected);
    reset.Open();
    reset.Child<QCheckBox>("chkLock")->setChecked(false);
    reset.Child<QCheckBox>("chkBonus")->setChecked(true);
    reset.Child<QCheckBox>("chkAll")->setChecked(true);
    // Bonus and All are ticked, and command 0x07 goes unanswered.
    reset.Rig.Meter->setFaults({.unansweredCommand = 0x07});
    // The failure error ends the run, with no success message.
    EXPECT_EQ(reset.Click("btApply", {mrYes}), (QStringList{ResetQuestion(), ErrorEvent(LoadStr(1205))}));
    // The control's attempts at the reset, and no all-indexes command.
    const std::vector<sim::Bytes> commands = reset.Commands();
    ASSERT_FALSE(commands.empty());
    // Each attempt carries only the bonus bit, 0x20, and none of them is the all-indexes command.
    for (const sim::Bytes& command : commands) EXPECT_EQ(command, (sim::Bytes{0x51, 0x0F, 0x07, 0x20}));
}

TEST(ResetWindow, AnUnlockedKTWave2IsLockedAndRestartedALockedOneIsNotWritten) {
    // A product of another family, stored as unlocked.
    Reset reset("COMPACT_19-45");
    ASSERT_TRUE(reset.Connected);
    ASSERT_TRUE(reset.Rig.Meter->setVariable("State_LockedState", {UNLOCKED}));
    reset.Open();
    // Only the lock box, checked by default, applies here.
    const QStringList events = reset.Click("btApply", {mrYes});
    EXPECT_EQ(events.first(), LockQuestion());
    // A wait message is shown while the lock is written.
    EXPECT_TRUE(events.contains("ShowWait " + LoadStr(14011) + "|" + LoadStr(14019)));
    EXPECT_EQ(events.last(), InfoEvent(LoadStr(14186))) << events.join('\n').toStdString();
    // The EEPROM lock byte now reads LOCKED.
    EXPECT_EQ(reset.Rig.Meter->eeprom(*reset.Rig.Meter->eepromVariable("State_LockedState"), 1)[0], LOCKED);
    ASSERT_EQ(reset.Commands().size(), 1u);
    EXPECT_EQ(reset.Commands()[0][0], 0xA5);  // the restart

    // Snapshot of the DS EEPROM area, to show that the second apply writes nothing there.
    const auto area = *reset.Rig.Meter->eepromArea("DS");
    const sim::Bytes before = reset.Rig.Meter->eeprom(area.address, area.size);
    // Already locked: the same question and success message come, with no write and no restart.
    EXPECT_EQ(reset.Click("btApply", {mrYes}), (QStringList{LockQuestion(), InfoEvent(LoadStr(14186))}));
    EXPECT_EQ(reset.Rig.Meter->eeprom(area.address, area.size), before);
    EXPECT_TRUE(reset.Commands().empty());
}

}  // namespace
