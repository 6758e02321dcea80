// The wait form as a real X server shows it, once under a window manager
// (openbox) and once without: the suite's main window on the built control
// and a simulated product, the tools opened from the tools frame, every
// operation's wait form compared on the screen with its own rendering, and
// the titles the X server holds for it, for the message boxes and for the
// after-connect form; no window shown up to that form is titled with a
// class's name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <functional>

#include "configuration_suite/configuration/FormRBU.h"
#include "configuration_suite/shell/FormAfterConnect.h"
#include "configuration_suite/shell/FormMain.h"
#include "configuration_suite/shell/FormWait.h"
#include "configuration_suite/shell/MainFrameTools.h"
#include "configuration_suite/shell/components/CheckListEdit.h"
#include "configuration_suite/shell/components/FormHTMLMessageDlg.h"
#include "configuration_suite/tools/FormMBusFramesTool.h"
#include "tests/common/RecordingClock.h"
#include "tests/suite/common/ProductRig.h"
#include "tests/suite/common/WaitFormScreenWatch.h"
#include "tests/suite/common/XServerRig.h"

namespace {

// Pauses of seconds pass at once; the line runs in real time.
ovtest::RecordingClock& SteppedClock() {
    static ovtest::RecordingClock clock(ovtest::RecordingClock::Time::Stepped);
    return clock;
}

// One tool that shows the wait form: the tools frame's button that starts it,
// the class of the window it opens (none: it works from the main window) and
// what the user does in that window; the texts whose wait form is checked at
// least, and the message that says the tool ended well (none: it shows none).
struct TOpener {
    const char* Name;
    const char* Button;
    const char* Window;
    std::function<void(QWidget* window)> Use;
    QStringList Texts;
    const char* Success;
};

void Click(QWidget* window, const char* name) {
    auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

// Answers the windows that come while a tool runs: the after-connect summary
// is looked at (its title and every shown window's) and ends, each message
// box is looked at on the screen (with its title) and takes its first
// button, but "No" to another product; the tool's own window is used once it is active (or after a
// while), from a queued call, so that this watch goes on answering while it
// runs.
class TWindowAnswers : public QObject {
public:
    explicit TWindowAnswers(const TOpener* opener = nullptr) : opener_(opener) {
        connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
        timer_.start(10);
    }

    QStringList Boxes;
    // The boxes that the screen did not show whole.
    QStringList Covered;
    // The boxes whose title on the screen is not the text of their title bar,
    // and the after-connect form whose title is not its text.
    QStringList Mistitled;
    // The windows shown, once the after-connect form shows, whose title on the
    // screen is a class's name or none.
    QStringList ClassTitles;
    bool TitlesLooked = false;
    bool Used = false;

private:
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<TFormHTMLMessageDlg*>(modal)) {
            const QString text = box->findChild<QLabel*>(QStringLiteral("HTMLabel1"))->text();
            Boxes.append(text);
            LetWindowManagerAct();
            if (QString why; !ShownOnScreen(*box, why)) Covered.append(text + QStringLiteral(": ") + why);
            const QString title = box->findChild<QLabel*>(QStringLiteral("lblTitle"))->text();
            if (const QString onScreen = TitleOnScreen(*box); onScreen != title)
                Mistitled.append(text + QStringLiteral(": titled \"") + onScreen + QStringLiteral("\", not ") + title);
            Click(box, text.contains(QStringLiteral("configure another product")) ? "bt2" : "bt1");
        } else if (auto* after = qobject_cast<TFormAfterConnect*>(modal)) {
            if (after->Closed) return;
            LetWindowManagerAct();
            const QString text =
                QTextDocumentFragment::fromHtml(after->findChild<QLabel*>(QStringLiteral("lblMainMessage"))->text())
                    .toPlainText();
            if (const QString onScreen = TitleOnScreen(*after); onScreen != text)
                Mistitled.append(text + QStringLiteral(": titled \"") + onScreen + QLatin1Char('"'));
            LookAtTitles();
            QTest::mouseClick(after->findChild<QLabel*>(QStringLiteral("Image1")), Qt::LeftButton);
        } else if (QWidget* window = ToolWindow(); window != nullptr && !Used) {
            if (!sinceShown_.isValid()) sinceShown_.start();
            if (!window->isActiveWindow() && sinceShown_.elapsed() < kActiveBoundMs) return;
            Used = true;
            QTimer::singleShot(0, window, [this, window] { opener_->Use(window); });
        }
    }
    // Every window the suite has shown so far, titled on the screen with a
    // class's name or with none: its own class or object name, or a form's or
    // dialog's ("FormSplash").
    void LookAtTitles() {
        TitlesLooked = true;
        static const QRegularExpression className(QStringLiteral("^T?(Form|Dialog)\\w*$"));
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowHandle() == nullptr) continue;
            const QString title = TitleOnScreen(*window);
            if (title.isEmpty() || title == window->objectName() ||
                title == QLatin1String(window->metaObject()->className()) || className.match(title).hasMatch())
                ClassTitles.append(QLatin1String(window->metaObject()->className()) + QStringLiteral(": titled \"") +
                                   title + QLatin1Char('"'));
        }
    }
    // The tool's window, once shown.
    QWidget* ToolWindow() const {
        if (opener_ == nullptr || opener_->Window == nullptr) return nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && QLatin1String(window->metaObject()->className()) == QLatin1String(opener_->Window))
                return window;
        return nullptr;
    }

    // Without a window manager a window is not always made active.
    static constexpr int kActiveBoundMs = 2000;
    const TOpener* opener_;
    QTimer timer_;
    QElapsedTimer sinceShown_;
};

std::vector<TOpener> Openers(sim::SimProductMeter& meter) {
    return {
        {"frames read", "btFrames", "TFormMBusFramesTool",
         [](QWidget* window) {
             window->findChild<TCheckListEdit*>(QStringLiteral("clFrame"))->SetChecked(0, true);
             Click(window, "btRead");
             qobject_cast<QDialog*>(window)->reject();
         },
         {QStringLiteral("Reading in progress|")}, nullptr},
        // The error box comes while the wait form shows.
        {"frames read, the product silent", "btFrames", "TFormMBusFramesTool",
         [&meter](QWidget* window) {
             meter.setFaults({.silent = true});
             window->findChild<TCheckListEdit*>(QStringLiteral("clFrame"))->SetChecked(0, true);
             Click(window, "btRead");
             meter.setFaults({});
             qobject_cast<QDialog*>(window)->reject();
         },
         {QStringLiteral("Reading in progress|KT20 Frame")}, "Communication error"},
        {"calibration step", "btCalibration", "TFormCalibration",
         [](QWidget* window) {
             window->findChild<QComboBox*>(QStringLiteral("cboRef"))->setCurrentIndex(0);
             window->findChild<QRadioButton*>(QStringLiteral("radio21"))->setChecked(true);
             Click(window, "btCalibration");
             // The bench's test at Qp, its counts typed, Enter in the product's edit.
             SteppedClock().sleepFor(std::chrono::seconds(60));
             window->findChild<QLineEdit*>(QStringLiteral("editBench"))->setText(QStringLiteral("1000"));
             auto* product = window->findChild<QLineEdit*>(QStringLiteral("editProduct"));
             product->setText(QStringLiteral("1010"));
             QTest::keyClick(product, Qt::Key_Return);
             qobject_cast<QDialog*>(window)->reject();
         },
         {QStringLiteral("Configuring product ...|")}, "You can now perform the test at Qi"},
        {"configure", "btRBU", "TFormRBU",
         [](QWidget* window) {
             // Left unlocked for the lock sequence.
             window->findChild<QCheckBox*>(QStringLiteral("chkLockProduct"))->setChecked(false);
             Click(window, "btWrite");
         },
         {QStringLiteral("Configuring product ...|"), QStringLiteral("Configuring product ...|Restarting product")},
         "Configuration successful"},
        {"lock sequence", "btLock", nullptr, {}, {QStringLiteral("Configuring product ...|Restarting product")},
         "Product locked"},
    };
}

}  // namespace

TEST(WaitFormOnScreen, EveryToolShowsItAboveItsWindowAndGivesTheFocusBack) {
    if (!OnOwnXServer()) {
        for (bool windowManager : {true, false}) RunCurrentTestOnOwnXServer(windowManager);
        return;
    }
    platform::ScopedClock clockInForce(SteppedClock());
    // Unlocked, with the flow coefficients that calibration reads.
    TSimulatedProduct product("COMPACT_19-45");
    sim::SimProductMeter& meter = *product.Meter;
    meter.setVariable("State_LockedState", {UNLOCKED});
    meter.setVariable("Flow_LockedState", {UNLOCKED});
    meter.setVariable("Flow_Qp_Calculator", {0xDC, 0x05});
    meter.setVariable("Flow_K", {0x3D, 0x0A, 0x83, 0x3F});
    TFormMain form;
    form.Variables->UserPreferences->Calib = true;
    form.show();
    LetWindowManagerAct();
    TWaitFormScreenWatch watch(form, *form.FormWait());
    form.Variables->SetShellUi(&watch);

    // Connected as the user does it: Tools, then Connect in the connection frame.
    auto* panel = form.findChild<QStackedWidget*>(QStringLiteral("panelMain"));
    Click(&form, "btTools");
    {
        TWindowAnswers answers;
        Click(panel->currentWidget(), "btConnect");
        EXPECT_TRUE(answers.Boxes.isEmpty()) << answers.Boxes.join('\n').toStdString();
        EXPECT_TRUE(answers.Mistitled.isEmpty()) << answers.Mistitled.join('\n').toStdString();
        EXPECT_TRUE(answers.TitlesLooked);
        EXPECT_TRUE(answers.ClassTitles.isEmpty()) << answers.ClassTitles.join('\n').toStdString();
    }
    ASSERT_TRUE(form.Variables->Connected);
    ASSERT_NE(qobject_cast<TMainFrameTools*>(panel->currentWidget()), nullptr);

    for (const TOpener& opener : Openers(meter)) {
        SCOPED_TRACE(opener.Name);
        watch.Shown.clear();
        watch.Faults.clear();
        TWindowAnswers answers(&opener);
        Click(panel->currentWidget(), opener.Button);
        EXPECT_EQ(answers.Used, opener.Window != nullptr);
        if (opener.Success != nullptr) {
            EXPECT_TRUE(answers.Boxes.join('\n').contains(QLatin1String(opener.Success)))
                << answers.Boxes.join('\n').toStdString();
        }
        for (const QString& text : opener.Texts) EXPECT_TRUE(watch.Shown.contains(text)) << text.toStdString();
        EXPECT_TRUE(watch.Faults.isEmpty()) << watch.Faults.join('\n').toStdString();
        EXPECT_TRUE(answers.Covered.isEmpty()) << answers.Covered.join('\n').toStdString();
        EXPECT_TRUE(answers.Mistitled.isEmpty()) << answers.Mistitled.join('\n').toStdString();
        EXPECT_FALSE(form.FormWait()->isVisible());
    }
    form.Variables->SetShellUi(&form);
}
