// The data-log configuration window end to end: the built control and a
// simulated KT25 on a pseudo-terminal; the window driven by objectName.
#include "configuration_suite/datalog/FormDataLogConfig.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>

#include "configuration_suite/shell/MainFrameExploitation.h"
#include "configuration_suite/shell/StringTable.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/ProductRig.h"

namespace {

// Checked captions are wrapped in kPrefix and kSuffix; unchecked ones show the plain string.
const QString kPrefix = QStringLiteral("<B><FONT COLOR=\"#FF3300\">");
const QString kSuffix = QStringLiteral("</FONT></B>");

// Full recorded events, with the "Message " prefix that TDatalogSuite::Messages strips.
QString Error(const QString& text) {
    return QStringLiteral("Message Error|<FONT color=\"clRed\"><B>") + text + QStringLiteral("</B></FONT>");
}
QString Info(const QString& text) {
    return QStringLiteral("Message Information|<FONT color=\"clGreen\">") + text + QStringLiteral("</FONT>");
}

// Low byte first; 120 in 2 bytes gives 78 00.
sim::Bytes LittleEndian(int64_t value, int size) {
    sim::Bytes bytes;
    for (int k = 0; k < size; ++k) bytes.push_back(static_cast<uint8_t>(value >> (8 * k)));
    return bytes;
}

class DataLogConfigWindow : public testing::Test {
protected:
    void SetUp() override {
        // The events recorded while connecting are cleared, so each test sees only its own.
        ASSERT_TRUE(Rig.Variables->OrvexClass->CreateDirectConnection(2400, true));
        Rig.Ui.Events.clear();
    }
    // The meter's stored configuration; the window made over it.
    void Open(int64_t mask, int period) {
        Rig.Meter->setVariable("Datalog_Selection", LittleEndian(mask, 4));
        Rig.Meter->setVariable("Datalog_Period", LittleEndian(period, 2));
        Form = std::make_unique<TFormDataLogConfig>(nullptr, Rig.Variables.get());
        List = Form->findChild<QListWidget*>(QStringLiteral("listVariables"));
        Spin = Form->findChild<QSpinBox*>(QStringLiteral("spinPeriod"));
        Unit = Form->findChild<QComboBox*>(QStringLiteral("cboPeriod"));
        ASSERT_TRUE(List != nullptr && Spin != nullptr && Unit != nullptr);
    }
    // Item i gives bit i.
    int64_t Checked() const {
        int64_t mask = 0;
        for (int i = 0; i < List->count(); ++i)
            if (List->item(i)->checkState() == Qt::Checked) mask |= int64_t{1} << i;
        return mask;
    }
    // Setting the check state fires the window's own click handling, so refusals and caption
    // wrapping show up at once.
    void Check(int item, bool on) { List->item(item)->setCheckState(on ? Qt::Checked : Qt::Unchecked); }
    void Click(const char* name) { Form->findChild<QToolButton*>(QLatin1String(name))->click(); }
    // The data-log commands heard (51 0F 08 ...).
    std::vector<sim::Bytes> Commands() const {
        // Keeps only the commands that start 51 0F 08, out of everything the meter has heard since
        // the rig started.
        std::vector<sim::Bytes> heard;
        for (const sim::Bytes& command : Rig.Meter->makerCommands())
            if (command.size() >= 3 && command[0] == 0x51 && command[1] == 0x0F && command[2] == 0x08)
                heard.push_back(command);
        return heard;
    }

    TProductRig Rig{"ADVANCED_10-16"};
    std::unique_ptr<TFormDataLogConfig> Form;
    QListWidget* List = nullptr;
    QSpinBox* Spin = nullptr;
    QComboBox* Unit = nullptr;
};

TEST_F(DataLogConfigWindow, ShowsTheStoredSelectionAndPeriod) {
    const struct {
        int64_t mask;
        int period;
        int64_t checked;
        int value;
        const char* unit;
        int maximum;
    } cases[] = {
        {0x5, 1440, 0x5, 1, "days", 45},
        {0x3, 120, 0x3, 2, "hours", 1092},
        {0x0, 90, 0x0, 90, "minutes", 10080},
        // A period of 0 shows the spin box's least value, 1.
        {0x400001, 0, 0x400001, 1, "days", 45},
        {0xFF800002, 15, 0x2, 15, "minutes", 10080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        Open(c.mask, c.period);
        EXPECT_TRUE(Rig.Ui.Events.isEmpty()) << Rig.Ui.Events.join(u'\n').toStdString();
        EXPECT_EQ(Checked(), c.checked);
        EXPECT_EQ(Spin->value(), c.value);
        EXPECT_EQ(Unit->currentText(), QLatin1String(c.unit));
        EXPECT_EQ(Spin->maximum(), c.maximum);
        ASSERT_EQ(List->count(), 23);
        for (int i = 0; i < 23; ++i) {
            const QString title = LoadStr(15500 + i);
            EXPECT_EQ(List->item(i)->text(), (c.checked >> i & 1) != 0 ? kPrefix + title + kSuffix : title);
        }
    }
    // The last of the 23 captions.
    EXPECT_EQ(List->item(22)->text(), QStringLiteral("Supply temperature peak date and time"));
    // Opening the window only reads; it sends no data-log command.
    EXPECT_TRUE(Commands().empty());
}

TEST_F(DataLogConfigWindow, OKSendsTheSelectionAndTheMinutes) {
    const struct {
        int value;
        int unit;
        uint16_t minutes;
    } cases[] = {{2, 1, 120}, {3, 2, 4320}, {45, 2, 64800}, {7, 0, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        Open(0x0, 60);
        Check(2, true);
        Check(3, true);
        Check(22, true);
        Unit->setCurrentIndex(c.unit);
        Spin->setValue(c.value);
        // Commands accumulate over the cases, so only the one new command is checked.
        const size_t before = Commands().size();
        Rig.Ui.Events.clear();
        Click("btApply");
        EXPECT_EQ(Rig.Ui.Events, QStringList{Info(LoadStr(14016))});
        EXPECT_EQ(Form->result(), QDialog::Accepted);
        ASSERT_EQ(Commands().size(), before + 1);
        // Items 2, 3 and 22 give 0x40000C, sent low byte first as 0C 00 40 00. The minutes follow
        // in two bytes, low byte first.
        EXPECT_EQ(Commands().back(), (sim::Bytes{0x51, 0x0F, 0x08, 0x0C, 0x00, 0x40, 0x00,
                                                 static_cast<uint8_t>(c.minutes), static_cast<uint8_t>(c.minutes >> 8)}));
    }
}

TEST_F(DataLogConfigWindow, ASeventhVariableIsRefusedAtTheClickAndAtOK) {
    // Mask 0x3F checks items 0 to 5, six in all.
    Open(0x3F, 60);
    EXPECT_EQ(Form->CountSelectedVariables(), 6);
    Check(10, true);
    EXPECT_EQ(Rig.Ui.Events, QStringList{Error(LoadStr(15900))});
    // The click stays.
    EXPECT_EQ(Form->CountSelectedVariables(), 7);
    EXPECT_TRUE(List->item(10)->text().startsWith(kPrefix));
    Rig.Ui.Events.clear();
    const size_t heard = Rig.Meter->receivedFrames().size();
    Click("btApply");
    EXPECT_EQ(Rig.Ui.Events, QStringList{Error(LoadStr(15900))});
    // A refused OK sends no frame at all, not only no data-log command.
    EXPECT_EQ(Rig.Meter->receivedFrames().size(), heard);
    EXPECT_TRUE(Commands().empty());
    // Six again: OK sends them.
    Check(0, false);
    Rig.Ui.Events.clear();
    Click("btApply");
    EXPECT_EQ(Rig.Ui.Events, QStringList{Info(LoadStr(14016))});
    ASSERT_EQ(Commands().size(), 1u);
    // Items 1 to 5 and 10 give 0x43E, sent as 3E 04 00 00; the stored 60 minutes are sent as 3C
    // 00.
    EXPECT_EQ(Commands().back(), (sim::Bytes{0x51, 0x0F, 0x08, 0x3E, 0x04, 0x00, 0x00, 0x3C, 0x00}));
}

TEST_F(DataLogConfigWindow, ACaptionIsWrappedOnceAndUnselectAllRestoresThePlainTexts) {
    Open(0x0, 60);
    Check(5, true);
    Check(5, false);
    EXPECT_EQ(List->item(5)->text(), LoadStr(15505));
    Check(5, true);
    // Checking an already checked item must not wrap its caption a second time.
    Check(5, true);
    EXPECT_EQ(List->item(5)->text(), kPrefix + LoadStr(15505) + kSuffix);
    Check(7, true);
    Click("btUnselect");
    EXPECT_EQ(Checked(), 0);
    for (int i = 0; i < 23; ++i) EXPECT_EQ(List->item(i)->text(), LoadStr(15500 + i));
    // No item checked: OK sends the mask 0.
    Click("btApply");
    ASSERT_EQ(Commands().size(), 1u);
    // The period is still the stored 60 minutes, 3C 00.
    EXPECT_EQ(Commands().back(), (sim::Bytes{0x51, 0x0F, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3C, 0x00}));
    EXPECT_TRUE(Rig.Ui.Events.filter(QStringLiteral("Error")).isEmpty());
}

TEST_F(DataLogConfigWindow, ARefusedCommandKeepsTheWindowAndAFailedReadOpensItEmpty) {
    Open(0x3, 120);
    sim::ProductMeterFaults refused;
    // The meter leaves command 0x08 unanswered: OK reports message 1075 and the dialog is neither
    // accepted nor closed.
    refused.unansweredCommand = 0x08;
    Rig.Meter->setFaults(refused);
    Rig.Ui.Events.clear();
    Click("btApply");
    EXPECT_EQ(Rig.Ui.Events, QStringList{Error(LoadStr(1075))});
    EXPECT_EQ(Form->result(), 0);

    sim::ProductMeterFaults silent;
    silent.silent = true;
    // A silent meter fails the read at opening: the wait is hidden, 1075 and 1077 are joined by a
    // newline, and the window opens with nothing checked, no unit chosen and the spin box at its
    // least value.
    Rig.Meter->setFaults(silent);
    Rig.Ui.Events.clear();
    Open(0x3, 120);
    EXPECT_EQ(Rig.Ui.Events, (QStringList{QStringLiteral("HideWait"), Error(LoadStr(1075) + "\n" + LoadStr(1077))}));
    EXPECT_EQ(Checked(), 0);
    EXPECT_EQ(Unit->currentIndex(), -1);
    EXPECT_EQ(Spin->value(), 1);
}

TEST_F(DataLogConfigWindow, TheExploitationFrameOpensIt) {
    Rig.Meter->setVariable("Datalog_Period", LittleEndian(120, 2));
    Rig.Meter->setVariable("Mbus_FrameConfig", {0, 0, 0, 0});
    TMainFrameExploitation frame(nullptr, Rig.Variables.get());
    bool opened = false;
    // The handler runs when the frame's modal window appears. It checks that the window is the
    // configuration window and that 120 minutes show as 2, then cancels it.
    WhenModal([&](QWidget* modal) {
        opened = qobject_cast<TFormDataLogConfig*>(modal) != nullptr;
        EXPECT_EQ(modal->findChild<QSpinBox*>(QStringLiteral("spinPeriod"))->value(), 2);
        ClickChild(modal, QStringLiteral("btCancel"));
    });
    frame.findChild<QAbstractButton*>(QStringLiteral("btDataLogConfig"))->click();
    EXPECT_TRUE(opened);
    // Cancel sends no data-log command.
    EXPECT_TRUE(Commands().empty());
}

}  // namespace
