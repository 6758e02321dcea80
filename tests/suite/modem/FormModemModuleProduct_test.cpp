// The incoming-call window end to end: the control made in this process, the
// simulated modem on COM1 in front of a simulated KT25, every wait on the
// test's clock; the window driven by the names of its controls.
#include "configuration_suite/modem/FormModemModule.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/suite/modem/rig/ModemRig.h"
#include "tests/suite/common/CapturedLog.h"
#include "platform/Registry.h"

namespace {

template <class T>
T* Child(QWidget& form, const char* name) {
    T* child = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The texts of the activity lines, after "<date and time> - ".
QStringList Activity(QWidget& form) {
    QStringList lines;
    const QListWidget* list = Child<QListWidget>(form, "listActivity");
    for (int i = 0; i < list->count(); ++i) lines.append(list->item(i)->text().section(QStringLiteral(" - "), 1));
    return lines;
}

QColor StatusColour(QWidget& form) { return Child<QLabel>(form, "lblStatus")->palette().color(QPalette::WindowText); }

}  // namespace

TEST(FormModemModuleProductTest, ACallIsAnsweredWrittenAndHungUp) {
    TModemRig rig("ADVANCED_10-21");
    TCapturedLog log;
    {
        platform::Registry registry(platform::RegistryRoot::CurrentUser);
        registry.openKey("Software\\Belvion\\CtlLog", true);
        registry.writeInteger("Debug", 1);
        VARIANT_BOOL started = 0;
        rig.Variables->GetActiveX()->LOG_StartLog(ROOTKEY_HKEY_CURRENT_USER, ToBstr("\\Software\\Belvion\\CtlLog"), ToBstr("/tmp/modemctl/"), ToBstr("ctl"), &started);
    }
    TFormModemModule form(nullptr, rig.Variables.get());
    form.show();
    Child<QComboBox>(form, "cboCOMPort")->setCurrentIndex(0);
    Child<QToolButton>(form, "btStart")->click();
    ASSERT_TRUE(Child<QToolButton>(form, "btStop")->isEnabled()) << rig.Ui.Events.join(QLatin1Char('\n')).toStdString();

    rig.Modem->call();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Activity(form).size() >= 4; }, 120000)) << Activity(form).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Activity(form), (QStringList{QStringLiteral("<FONT COLOR=\"clBlue\">Waiting for incoming call ...</FONT>"),
                                           LoadStr(17504), LoadStr(17505), LoadStr(17506)}));
    Child<QToolButton>(form, "btStop")->click();
    EXPECT_EQ(Child<QLabel>(form, "lblStatus")->text(), LoadStr(17502));
    EXPECT_EQ(StatusColour(form), QColor(Qt::red));
    EXPECT_TRUE(Child<QToolButton>(form, "btStart")->isEnabled());
    const QStringList files = QDir(GetProgramFolder() + QStringLiteral("modem/KT25")).entryList(QDir::Files);
    std::cout << log.Lines().join(QLatin1Char('\n')).toStdString().substr(0, 20000) << std::endl;
    for (auto& c : rig.Modem->commands()) std::cout << "cmd " << c << "\n";
    for (auto& d : rig.Modem->dataReceived()) { for (auto b : d) std::cout << std::hex << int(b) << " "; std::cout << std::dec << "\n"; }
    ASSERT_EQ(files.size(), 1);
    QFile file(GetProgramFolder() + QStringLiteral("modem/KT25/") + files[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::cout << file.readAll().toStdString() << "\n" << rig.Ui.Events.join(QLatin1Char('\n')).toStdString() << std::endl;
}
TEST(Debug, Ident) {
    auto p = TModemRig::MakeProduct("ADVANCED_10-21");
    sim::Frame f; f.kind = sim::Frame::Kind::Long; f.c = 0x73; f.a = 0xFE; f.ci = 0xA6;
    auto a = p->answerFrame(f);
    std::cout << "answer " << (a ? a->size() : -1) << std::endl;
}
TEST(Debug, Connect) {
    TModemRig rig("ADVANCED_10-21");
    auto x = rig.Variables->GetActiveX();
    VARIANT_BOOL ok = 0;
    x->put_MODEM_InitString(ToBstr("AT&C1S0=2"));
    x->CreateModemListeningConnection(1200, 1, &ok);
    std::cout << "listen conn " << ok << std::endl;
    x->ModemListen(&ok);
    std::cout << "listen " << ok << std::endl;
    rig.Modem->call();
    int32_t est = 0;
    for (int i = 0; i < 1000 && est == 0; ++i) { x->IsModemListeningConnectionEstablished(&est); platform::sleepMs(100); }
    std::cout << "est " << est << std::endl;
    TConnectStatus st;
    HRESULT hr = x->Connect(254, &st);
    std::cout << "connect hr " << hr << " status " << st << std::endl;
}
