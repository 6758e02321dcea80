// The wait form as a real X server shows it, once under a window manager
// (openbox) and once without: the suite's main window on the built control
// and a simulated product, the tools opened from the tools frame, every
// operation's wait form compared on the screen with its own rendering.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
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

// One tool that shows the wait form: the tools frame's button that opens it,
// the class of the window it opens (empty: it opens none) and what the user
// does in that window; the texts whose wait form is checked at least.
struct TOpener {
    const char* Name;
    const char* Button;
    const char* Window;
    std::function<void(QWidget* window)> Use;
    QStringList Texts;
};

void Click(QWidget* window, const char* name) {
    auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

// Answers the windows that come while a tool runs: the after-connect summary
// ends, each message box takes its first button, but "No" to another
// product; the tool's own window is used once it is active (or after a
// while), from a queued call, so that this watch goes on answering while it
// runs.
class TWindowAnswers : public QObject {
public:
    explicit TWindowAnswers(const TOpener* opener = nullptr) : opener_(opener) {
        connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
        timer_.start(10);
    }

    QStringList Boxes;
    bool Used = false;

private:
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<TFormHTMLMessageDlg*>(modal)) {
            const QString text = box->findChild<QLabel*>(QStringLiteral("HTMLabel1"))->text();
            Boxes.append(text);
            Click(box, text.contains(QStringLiteral("configure another product")) ? "bt2" : "bt1");
        } else if (auto* after = qobject_cast<TFormAfterConnect*>(modal)) {
            if (!after->Closed) QTest::mouseClick(after->findChild<QLabel*>(QStringLiteral("Image1")), Qt::LeftButton);
        } else if (QWidget* window = ToolWindow(); window != nullptr && !Used) {
            if (!sinceShown_.isValid()) sinceShown_.start();
            if (!window->isActiveWindow() && sinceShown_.elapsed() < kActiveBoundMs) return;
            Used = true;
            QTimer::singleShot(0, window, [this, window] { opener_->Use(window); });
        }
    }
    // The tool's window, once shown.
    QWidget* ToolWindow() const {
        if (opener_ == nullptr) return nullptr;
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

const std::vector<TOpener>& Openers() {
    static const std::vector<TOpener> openers = {
        {"frames read", "btFrames", "TFormMBusFramesTool",
         [](QWidget* window) {
             window->findChild<TCheckListEdit*>(QStringLiteral("clFrame"))->SetChecked(0, true);
             Click(window, "btRead");
             qobject_cast<QDialog*>(window)->reject();
         },
         {QStringLiteral("Reading in progress|")}},
        {"configure", "btRBU", "TFormRBU", [](QWidget* window) { Click(window, "btWrite"); },
         {QStringLiteral("Configuring product ...|"), QStringLiteral("Configuring product ...|Restarting product")}},
    };
    return openers;
}

}  // namespace

TEST(WaitFormOnScreen, EveryToolShowsItAboveItsWindowAndGivesTheFocusBack) {
    if (!OnOwnXServer()) {
        for (bool windowManager : {true, false}) RunCurrentTestOnOwnXServer(windowManager);
        return;
    }
    static ovtest::RecordingClock clock(ovtest::RecordingClock::Time::Stepped);
    platform::ScopedClock clockInForce(clock);
    TSimulatedProduct product("COMPACT_19-45");
    product.Meter->setVariable("State_LockedState", {UNLOCKED});
    TFormMain form;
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
    }
    ASSERT_TRUE(form.Variables->Connected);
    ASSERT_NE(qobject_cast<TMainFrameTools*>(panel->currentWidget()), nullptr);

    for (const TOpener& opener : Openers()) {
        SCOPED_TRACE(opener.Name);
        watch.Shown.clear();
        watch.Faults.clear();
        TWindowAnswers answers(&opener);
        Click(panel->currentWidget(), opener.Button);
        EXPECT_TRUE(answers.Used);
        for (const QString& text : opener.Texts) EXPECT_TRUE(watch.Shown.contains(text)) << text.toStdString();
        EXPECT_TRUE(watch.Faults.isEmpty()) << watch.Faults.join('\n').toStdString();
        EXPECT_FALSE(form.FormWait()->isVisible());
    }
    form.Variables->SetShellUi(&form);
}
