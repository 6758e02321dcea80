// The meter modem settings window on the built control and a simulated
// product meter: what it reads, the maker commands it sends, the checks
// before them and the alert section by family.
#include "configuration_suite/modem/FormModemConfig.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <map>

#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/suite/common/ProductRig.h"

namespace {

// Builds the full event text the rig's recorded UI logs for an error message: the loaded string in
// bold red markup. Tests then compare whole events rather than search for a substring.
QString Error(int number) {
    return QStringLiteral("Message Error|<FONT color=\"clRed\"><B>") + LoadStr(number) + QStringLiteral("</B></FONT>");
}
// Builds the same event text for an information message, which is green and not bold.
QString Info(int number) {
    return QStringLiteral("Message Information|<FONT color=\"clGreen\">") + LoadStr(number) + QStringLiteral("</FONT>");
}

// The maker command bytes (51 0F xx) heard since the last call.
class ModemConfigOnProduct {
public:
    // Sets the meter's country code before connecting, so the form built next can read it. It then
    // clears the recorded events and notes how many maker commands were already heard, so each
    // test sees only what its own actions cause and nothing from the opening.
    explicit ModemConfigOnProduct(const std::string& stem, int country) : Rig(stem) {
        Rig.Meter->setVariable("Modem_Country_Code", sim::Bytes{static_cast<uint8_t>(country)});
        // The connection result is kept rather than asserted here, so each test decides whether to
        // stop on it.
        Connected = Rig.Variables->OrvexClass->CreateDirectConnection(2400, true);
        Form = std::make_unique<TFormModemConfig>(nullptr, Rig.Variables.get());
        Rig.Ui.Events.clear();
        Seen = Rig.Meter->makerCommands().size();
    }
    template <class T>
    T* Child(const char* name) {
        // Looks among all descendants by object name, and a missing name is reported with the name
        // in the failure.
        T* child = Form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // The command bytes of the 51 0F commands heard since the last look.
    std::vector<int> Commands() {
        const std::vector<sim::Bytes> heard = Rig.Meter->makerCommands();
        std::vector<int> commands;
        // Starts after the last command already handed out. Commands that are not 51 0F, or are
        // shorter than three bytes, are skipped but still counted in Seen, so no command is
        // returned twice. Example: 3 heard at construction and a write adding 2 gives those two
        // third bytes, and Seen becomes 5.
        for (size_t i = Seen; i < heard.size(); ++i)
            if (heard[i].size() >= 3 && heard[i][0] == 0x51 && heard[i][1] == 0x0F) commands.push_back(heard[i][2]);
        Seen = heard.size();
        return commands;
    }
    // Reads the latest maker command of any kind, unfiltered and regardless of Seen, so tests read
    // byte 3 just after a write that sent one.
    sim::Bytes LastCommand() { return Rig.Meter->makerCommands().back(); }
    void Click(const char* button) {
        // Clearing first means the expected event list holds only this click's messages.
        Rig.Ui.Events.clear();
        Child<QToolButton>(button)->click();
    }

    // Form is declared after Rig, so it is destroyed before the rig it was built on.
    TProductRig Rig;
    bool Connected = false;
    std::unique_ptr<TFormModemConfig> Form;
    // Count of maker commands already passed over by Commands.
    size_t Seen = 0;
};

}  // namespace

TEST(FormModemConfigProductTest, ReadsTheMeterAndWritesThePlannedCallAndTheAlertNumber) {
    // Country code 7 on the meter is expected to select France in the list.
    ModemConfigOnProduct product("ADVANCED_10-21", 7);
    ASSERT_TRUE(product.Connected);
    TFormModemConfig& form = *product.Form;
    EXPECT_TRUE(form.Ready);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Modem configuration"));
    EXPECT_EQ(form.size(), QSize(505, 370));
    // This product shows the alert section, while the STANDARD_11-25 test expects it hidden.
    EXPECT_FALSE(product.Child<QWidget>("pnlAlert")->isHidden());
    auto* countries = product.Child<QComboBox>("cboCountryCode");
    ASSERT_EQ(countries->count(), 24);
    EXPECT_EQ(countries->itemText(3), QStringLiteral("Chypra"));
    EXPECT_EQ(countries->currentText(), QStringLiteral("France"));
    // The time label is expected to be filled in rather than left with its placeholder text.
    EXPECT_NE(product.Child<QLabel>("lblTimePoint")->text(), QStringLiteral("date and time"));
    // The planned-call panel starts disabled because the checkbox starts unticked.
    EXPECT_FALSE(product.Child<QWidget>("panelPlanned")->isEnabled());

    // Unchecked: the planned call is switched off, with no check.
    product.Click("btWrite");
    EXPECT_EQ(product.Rig.Ui.Events, QStringList{Info(1204)});
    EXPECT_EQ(product.Commands(), std::vector<int>{0x04});
    EXPECT_EQ(product.LastCommand()[3], 0x00);

    product.Child<QCheckBox>("chkActivatePlannedCall")->click();
    EXPECT_TRUE(product.Child<QWidget>("panelPlanned")->isEnabled());
    product.Child<QLineEdit>("editPhoneNumber")->setText(QStringLiteral("0123456789"));
    product.Click("btWrite");
    EXPECT_EQ(product.Rig.Ui.Events, QStringList{Info(1204)});
    // Ticked, the write sends two further commands first and ends with the same 0x04 command, now
    // with byte 3 set to 1 where the unticked write sent 0.
    EXPECT_EQ(product.Commands(), (std::vector<int>{0x05, 0x06, 0x04}));
    EXPECT_EQ(product.LastCommand()[3], 0x01);

    product.Child<QLineEdit>("editAlertPhoneNumber")->setText(QStringLiteral("0612345678"));
    product.Click("btAlertWrite");
    EXPECT_EQ(product.Rig.Ui.Events, QStringList{Info(1204)});
    // The alert write is its own button and sends a single 0x0B command, separate from the
    // planned-call commands.
    EXPECT_EQ(product.Commands(), std::vector<int>{0x0B});
}

TEST(FormModemConfigProductTest, ChecksStopAWriteWithTheFocusOnTheFault) {
    // Code 99 is outside the list of 24 countries.
    ModemConfigOnProduct product("ADVANCED_10-21", 99);
    TFormModemConfig& form = *product.Form;
    // A code outside the list chooses no country.
    EXPECT_EQ(product.Child<QComboBox>("cboCountryCode")->currentIndex(), -1);
    // Ticking turns on the planned-call checks, and emptying the phone leaves two faults, so the
    // order of the checks shows.
    product.Child<QCheckBox>("chkActivatePlannedCall")->click();
    auto* phone = product.Child<QLineEdit>("editPhoneNumber");
    phone->clear();

    product.Click("btWrite");
    // The country is checked before the phone number, so the empty phone is not reported yet and
    // focus goes to the country list.
    EXPECT_EQ(product.Rig.Ui.Events, QStringList{Error(17530)});
    EXPECT_EQ(form.focusWidget(), product.Child<QComboBox>("cboCountryCode"));
    // The alert number is not sent without its country either.
    product.Child<QLineEdit>("editAlertPhoneNumber")->setText(QStringLiteral("0612345678"));
    product.Click("btAlertWrite");
    EXPECT_EQ(product.Rig.Ui.Events, QStringList{Error(17530)});

    // With a country chosen, the next fault, the empty phone, is the one reported and focused.
    product.Child<QComboBox>("cboCountryCode")->setCurrentIndex(0);
    product.Click("btWrite");
    EXPECT_EQ(product.Rig.Ui.Events, QStringList{Error(17531)});
    EXPECT_EQ(form.focusWidget(), phone);

    phone->setText(QStringLiteral("0123456789"));
    // One minute before the control's current time, split across the date and time editors, so the
    // planned call lies in the past.
    const QDateTime past = DateTimeToQDateTime(CurrentDateTime()).addSecs(-60);
    product.Child<QDateEdit>("plannerDate")->setDate(past.date());
    product.Child<QTimeEdit>("plannerTime")->setTime(past.time());
    product.Click("btWrite");
    EXPECT_EQ(product.Rig.Ui.Events, QStringList{Error(17532)});
    EXPECT_EQ(form.focusWidget(), product.Child<QDateEdit>("plannerDate"));
    // Seen has not moved since construction, so this covers every refused write so far, alert
    // write included: none reached the meter.
    EXPECT_TRUE(product.Commands().empty());

    // With a country chosen, an empty alert number gives the same message as the empty
    // planned-call phone.
    product.Child<QLineEdit>("editAlertPhoneNumber")->clear();
    product.Click("btAlertWrite");
    EXPECT_EQ(product.Rig.Ui.Events, QStringList{Error(17531)});
    EXPECT_TRUE(product.Commands().empty());
}

TEST(FormModemConfigProductTest, TheKT21HasNoAlertSection) {
    // Country code 0 selects the first entry, Austria.
    ModemConfigOnProduct product("STANDARD_11-25", 0);
    EXPECT_TRUE(product.Form->Ready);
    EXPECT_TRUE(product.Child<QWidget>("pnlAlert")->isHidden());
    EXPECT_EQ(product.Child<QComboBox>("cboCountryCode")->currentText(), QStringLiteral("Austria"));
}

TEST(FormModemConfigProductTest, ThePlannedCallsFieldsLookDisabledWhileItIsUnticked) {
    ModemConfigOnProduct product("ADVANCED_10-21", 7);
    ASSERT_TRUE(product.Connected);
    const std::vector<const char*> fields = {"lblPhone", "editPhoneNumber", "lblNextCall", "plannerDate", "plannerTime"};
    // The light blue background an enabled editor is expected to paint.
    const QColor enabledBackground(0xC1, 0xEB, 0xFF);
    std::map<std::string, QImage> unticked;
    for (const char* name : fields) {
        QWidget* field = product.Child<QWidget>(name);
        EXPECT_FALSE(field->isEnabled()) << name;
        // Each field's rendering while disabled is kept to compare after ticking.
        unticked[name] = field->grab().toImage();
    }
    // Pixel (3,3) lies inside the editor, on its background. Only the editors are colour-checked
    // here, and the labels are checked by image difference below.
    for (const char* name : {"editPhoneNumber", "plannerDate", "plannerTime"})
        EXPECT_NE(unticked[name].pixelColor(3, 3), enabledBackground) << name;

    product.Child<QCheckBox>("chkActivatePlannedCall")->click();
    for (const char* name : fields) {
        QWidget* field = product.Child<QWidget>(name);
        EXPECT_TRUE(field->isEnabled()) << name;
        // Every field, labels included, must render differently once enabled, not merely report
        // isEnabled.
        EXPECT_NE(field->grab().toImage(), unticked[name]) << name;
    }
    EXPECT_EQ(product.Child<QWidget>("editPhoneNumber")->grab().toImage().pixelColor(3, 3), enabledBackground);
}
