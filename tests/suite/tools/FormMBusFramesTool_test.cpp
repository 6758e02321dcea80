// The M-Bus frames tool end to end: the built control and the simulated
// KT Wave 2 on a pseudo-terminal, the window opened by the tools frame's
// button and driven by objectName; then the frame-mode switch.
#include "configuration_suite/tools/FormMBusFramesTool.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include "configuration_suite/shell/HTMLBaseClass.h"
#include "configuration_suite/shell/MainFrameTools.h"
#include "configuration_suite/shell/OrvexClass.h"
#include "configuration_suite/shell/components/CheckListEdit.h"
#include "configuration_suite/shell/components/CppWebBrowser.h"
#include "configuration_suite/tools/Reading.h"
#include "tests/sim/SimProductTelegrams.h"
#include "tests/suite/common/BrowserDriver.h"
#include "tests/suite/common/CapturedLog.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/ProductRig.h"

namespace {

// Builds the exact event string the rig records for an error message: the "Message Error|" prefix,
// then the text in red bold font tags, so expectations compare whole strings.
QString Error(const QString& text) {
    return "Message Error|<FONT color=\"clRed\"><B>" + text + "</B></FONT>";
}

// The simulated product with its telegrams of every frame, connected, and the tools frame over it.
class FramesTool : public testing::Test {
protected:
    // Telegrams are set before connecting so both the connection and the window see the simulated
    // product's frames; the tools frame is made only once the connection succeeds, because the
    // failed ASSERT returns from SetUp.
    void SetUp() override {
        Rig.Meter->setTelegrams(sim::productTelegrams());
        ASSERT_TRUE(Rig.Variables->OrvexClass->CreateDirectConnection(2400, true));
        Frame = std::make_unique<TMainFrameTools>(nullptr, Rig.Variables.get());
    }
    // The tools frame is released here, before the fixture's destructor takes down the rig it was
    // made over.
    void TearDown() override { Frame.reset(); }

    // Opens the window with the frame's button and runs the steps on it; the
    // window is closed afterwards unless the steps closed it.
    void WithWindow(const std::function<void(TFormMBusFramesTool&)>& steps) {
        // The flag stays false if no window of the expected type ever appeared, so the check after
        // the click catches a button that opened nothing.
        bool ran = false;
        // The handler is registered before the click because the click is what opens the window.
        WhenModal([&](QWidget* modal) {
            // Another modal type gives null, and the ASSERT then leaves only this lambda, without
            // running the steps.
            auto* window = qobject_cast<TFormMBusFramesTool*>(modal);
            ASSERT_NE(window, nullptr);
            ran = true;
            steps(*window);
            // Closing a window the steps left open lets the click return; the change-mode tests
            // expect the window to be hidden already.
            if (window->isVisible()) window->close();
        }, 20000);
        Frame->findChild<QAbstractButton*>("btFrames")->click();
        EXPECT_TRUE(ran);
    }
    // Reads the one byte of Mbus_KT20 from the simulated meter's EEPROM or RAM; the lookups are
    // dereferenced, so the sample product must hold the variable. In these tests 0 shows as
    // standard mode and 1 as KT20 / KT315 mode.
    uint8_t Kt20(bool eeprom) const {
        return eeprom ? Rig.Meter->eeprom(*Rig.Meter->eepromVariable("Mbus_KT20"), 1)[0]
                      : Rig.Meter->ram(*Rig.Meter->ramVariable("Mbus_KT20"), 1)[0];
    }

    TProductRig Rig{"COMPACT_19-45"};
    std::unique_ptr<TMainFrameTools> Frame;
};

// Finds a child by objectName and records a non-fatal failure naming it when missing, but still
// returns null; a caller that dereferences must ASSERT first, as the browsers are checked together
// below.
template <class T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Until the browser shows a page of its own (a first load shows "about:blank" first).
bool PageShown(TCppWebBrowser& browser, QSignalSpy& complete) {
    // The spy keeps every completion's arguments; the wait ends at the first one whose URL is not
    // about:blank, so the spy must exist before the load starts or that completion is lost.
    return QTest::qWaitFor([&] {
        for (const QList<QVariant>& loaded : complete)
            if (loaded.at(0).toString() != "about:blank") return true;
        return false;
    }, 20000);
}

// Answers the save dialog with that path and checks its settings.
void SaveAs(TFormMBusFramesTool& window, const QString& path) {
    // Besides answering, the handler checks the save dialog's settings: save mode, the single HTML
    // filter, no default suffix and overwrite confirmation left on.
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), "saveReading");
        EXPECT_EQ(dialog->windowTitle(), "Please choose file and format");
        EXPECT_EQ(dialog->nameFilters(), QStringList{"HTML files (*.html *.htm)"});
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(dialog->defaultSuffix().isEmpty());
        EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // Triggering the menu action is what opens the dialog answered above.
    Child<QAction>(window, "MnuSave")->trigger();
}

// An unreadable or missing file gives an empty array, which never equals a non-empty page.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(FramesTool, ReadsTheTickedFramesShowsPrintsAndSavesThem) {
    // Mode 0 is standard mode, so item 0 is the Default Frame.
    Rig.Meter->setVariable("Mbus_KT20", {0});
    sim::ProductMeterFaults faults;
    faults.unansweredResets = {1};  // the time-in-error frame
    Rig.Meter->setFaults(faults);
    QTemporaryDir folder;
    WithWindow([&](TFormMBusFramesTool& window) {
        EXPECT_EQ(window.windowTitle(), "MBus Frames");
        EXPECT_EQ(window.size(), QSize(806, 667));
        EXPECT_EQ(window.minimumWidth(), 535);
        auto* frames = Child<TCheckListEdit>(window, "clFrame");
        auto* browser = Child<TCppWebBrowser>(window, "wbReading");
        auto* hidden = Child<TCppWebBrowser>(window, "wbHiddenPrint");
        ASSERT_TRUE(frames && browser && hidden);
        // Every frame is listed, the first being the default one in this mode.
        EXPECT_EQ(frames->count(), 24);
        EXPECT_EQ(frames->itemText(0), "Default Frame");
        EXPECT_EQ(Child<QLabel>(window, "lbModeKT20")->text(), "Standard mode");
        EXPECT_FALSE(hidden->isVisible());
        // Before the first read the browser's own menu shows.
        EXPECT_EQ(browser->View()->contextMenuPolicy(), Qt::DefaultContextMenu);

        // Default, tariff and the silent time-in-error frame: Ignore goes on.
        for (int item : {0, 1, 15}) frames->SetChecked(item, true);
        // The text lists the ticked items in item order, so item 1 is the time-in-error frame and
        // item 15 the tariff frame: three frames are asked for.
        EXPECT_EQ(frames->Text(), "[Default Frame,Time in error Frame,Tariff Frame]");
        // The single queued answer is spent on the error at the silent frame; Ignore lets the read
        // carry on to the tariff frame.
        Rig.Ui.Answers = {mrIgnore};
        Rig.Ui.Events.clear();
        // Both spies start before the click so the loads the read triggers are recorded.
        QSignalSpy shown(browser, &TCppWebBrowser::DocumentComplete);
        QSignalSpy printed(hidden, &TCppWebBrowser::DocumentComplete);
        TCapturedLog log;
        Child<QAbstractButton>(window, "btRead")->click();
        // One wait with no frame name first, then one per frame in item order, the error message
        // between the silent frame and the next, and HideWait last.
        EXPECT_EQ(Rig.Ui.Events,
                  QStringList({"ShowWait Reading in progress|", "ShowWait Reading in progress|Default Frame",
                               "ShowWait Reading in progress|Time in error Frame",
                               Error("Communication error : An error occured while selecting frame to read."),
                               "ShowWait Reading in progress|Tariff Frame", "HideWait"}));
        EXPECT_EQ(Rig.Ui.LastButtons, TMsgDlgButtons({mbAbort, mbIgnore}));
        EXPECT_EQ(Rig.Ui.LastGlyph, gtError);
        // The log shows item 23, the last of the 24, was checked during the read.
        EXPECT_EQ(log.Text("Checking frame 23"), "Processing - Checking frame 23");
        EXPECT_EQ(log.Text("btReadClick"), "Functions - TFormMBusFramesTool::btReadClick\n"
                                           "Functions - *** TFormMBusFramesTool::btReadClick end");
        // A single read renders both the display page and the printer page.
        EXPECT_EQ(log.Text("TReading::To"), "Functions - TReading::ToDisplay\nFunctions - TReading::ToPrinter");
        // Two frames: the silent one is left out of the reading.
        ASSERT_EQ(window.Reading->Frames.size(), 2u);

        // The page: the two frames' divs, none for the silent one; a fold hides the rows.
        ASSERT_TRUE(PageShown(*browser, shown));
        // Div ids carry frame numbers; 0 and 15 were read, 1 (the silent frame) has none, and the
        // result keeps the order of the array.
        EXPECT_EQ(Evaluate(*browser, "[0, 15, 1].map(n => document.getElementById('div_frame_' + n) != null).join()")
                      .toString(),
                  "true,true,false");
        // The first image is the fold triangle; it must have loaded with a nonzero width.
        EXPECT_EQ(Evaluate(*browser, "document.images[0].complete && document.images[0].naturalWidth > 0").toBool(),
                  true);
        ClickElement(*browser, "img");  // frame 0's triangle
        // The click is handled inside the page, so the test waits for the div to hide.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return Evaluate(*browser, "document.getElementById('div_frame_0').style.display").toString() == "none";
        }, 20000));
        EXPECT_TRUE(Evaluate(*browser, "document.images[0].src").toString().endsWith("/triangle_plus.bmp"));
        // Folding frame 0 leaves frame 15's inline display empty.
        EXPECT_EQ(Evaluate(*browser, "document.getElementById('div_frame_15').style.display").toString(), "");

        // After a read the window's menu replaces the browser's.
        EXPECT_EQ(browser->View()->contextMenuPolicy(), Qt::CustomContextMenu);
        auto* popup = Child<QMenu>(window, "ReadingPopup");
        // Emitting the view's signal opens the window's popup without a real right click.
        emit browser->View()->customContextMenuRequested(QPoint(5, 5));
        EXPECT_TRUE(popup->isVisible());
        QStringList items;
        for (QAction* action : popup->actions()) items << action->objectName() + " " + action->text();
        EXPECT_EQ(items, QStringList({"MnuPrint Print", "MnuSave Save"}));
        popup->hide();

        // Save writes the file page whole: no script.
        TOVISHTMLBaseClass filePage(Rig.Variables.get());
        window.Reading->GenerateHTML(rmFile, filePage);
        const QString saved = folder.filePath("reading.htm");
        SaveAs(window, saved);
        EXPECT_EQ(FileBytes(saved), filePage.Stream.data());
        EXPECT_FALSE(FileBytes(saved).contains("<SCRIPT"));

        // Print asks for the printer first; the printer page holds the frame names.
        bool asked = false;
        // The print dialog is only checked for, then closed.
        WhenModal([&](QWidget* modal) {
            asked = qobject_cast<QPrintDialog*>(modal) != nullptr;
            modal->close();
        });
        Child<QAction>(window, "MnuPrint")->trigger();
        EXPECT_TRUE(asked);
        // The printer spy has recorded since before the first read, and the log shows ToPrinter
        // ran then, so that load can satisfy this wait.
        ASSERT_TRUE(PageShown(*hidden, printed));
        EXPECT_EQ(Evaluate(*hidden, "document.body.innerText.includes('Default Frame') &&"
                                    " document.body.innerText.includes('Tariff Frame') &&"
                                    " document.scripts.length == 0")
                      .toBool(),
                  true);
        // The printed PDF must finish as exactly one page that carries ink.
        const TPrintedPdf pdf = PrintToPdf(*hidden, folder.filePath("reading.pdf"));
        EXPECT_TRUE(pdf.Finished);
        EXPECT_EQ(pdf.Pages, 1);
        EXPECT_TRUE(pdf.Inked);

        // Abort at the silent frame keeps the frames read before it.
        Rig.Ui.Answers = {mrAbort};
        Child<QAbstractButton>(window, "btRead")->click();
        ASSERT_EQ(window.Reading->Frames.size(), 1u);
        EXPECT_EQ(window.Reading->Frames[0].FrameNumber, 0);
        // The aborted reading's file page is kept to show that a refused read leaves the reading
        // unchanged.
        const QByteArray before = [&] {
            TOVISHTMLBaseClass abortedPage(Rig.Variables.get());
            window.Reading->GenerateHTML(rmFile, abortedPage);
            return abortedPage.Stream.data();
        }();

        // Nothing ticked: the message, and the reading stays.
        QTest::mouseClick(Child<QLabel>(window, "lblSelectNone"), Qt::LeftButton);
        EXPECT_EQ(frames->Text(), "[]");
        Rig.Ui.Events.clear();
        Child<QAbstractButton>(window, "btRead")->click();
        // Only the message is recorded: no wait is shown, so no read starts.
        EXPECT_EQ(Rig.Ui.Events, QStringList{Error("Please select a frame")});
        const QString again = folder.filePath("again.htm");
        SaveAs(window, again);
        // Saving after the refused read still writes the reading from the aborted read.
        EXPECT_EQ(FileBytes(again), before);

        QTest::mouseClick(Child<QLabel>(window, "lblSelectAll"), Qt::LeftButton);
        for (int i = 0; i < frames->count(); ++i) EXPECT_TRUE(frames->Checked(i)) << i;

        // A failed save names the file and leaves none.
        Rig.Ui.Events.clear();
        // A regular file cannot be created under /proc, so this save fails.
        const QString refused = "/proc/reading.htm";
        SaveAs(window, refused);
        // The message ends with the path after a line break.
        EXPECT_EQ(Rig.Ui.Events, QStringList{Error("The reading could not be saved :\n" + refused)});
        EXPECT_FALSE(QFile::exists(refused));
    });
}

TEST_F(FramesTool, KT20ModeNamesItsFramesAndChangeModeWritesStandard) {
    Rig.Meter->setVariable("Mbus_KT20", {1});
    WithWindow([&](TFormMBusFramesTool& window) {
        auto* frames = Child<TCheckListEdit>(window, "clFrame");
        EXPECT_EQ(frames->itemText(0), "KT20 Frame");
        // In KT20 mode the default frame moves to item 18.
        EXPECT_EQ(frames->itemText(18), "Default Frame");
        EXPECT_EQ(Child<QLabel>(window, "lbModeKT20")->text(), " KT20 / KT315 mode");
        // Item 0 selects frame 0, which the product answers in the KT20 layout:
        // 8 records and the alarm code.
        frames->SetChecked(0, true);
        Child<QAbstractButton>(window, "btRead")->click();
        ASSERT_EQ(window.Reading->Frames.size(), 1u);
        EXPECT_EQ(window.Reading->Frames[0].FrameName, "KT20 Frame");
        EXPECT_EQ(window.Reading->Frames[0].FrameNumber, 0);
        EXPECT_EQ(window.Reading->Frames[0].Rows.size(), 8u + 15u);
        Rig.Ui.Events.clear();
        // Change mode from KT20 writes standard mode to both RAM and EEPROM, tells so and closes
        // the window.
        Child<QAbstractButton>(window, "btChangeMode")->click();
        EXPECT_FALSE(window.isVisible());
    });
    // The filter keeps only message events, dropping the wait events.
    EXPECT_EQ(Rig.Ui.Events.filter("Message"),
              QStringList{"Message Information|<FONT color=\"clGreen\">Selection mode KT20 / KT315 changed.</FONT>"});
    EXPECT_EQ(Kt20(false), 0);
    EXPECT_EQ(Kt20(true), 0);
}

// "Change mode" takes the mode the product holds when it is pressed and
// tells "changed" only once the product holds the new one.
TEST_F(FramesTool, ChangeModeFromTheModeJustReadAndToldAsItEnded) {
    const QString changed = "Message Information|<FONT color=\"clGreen\">Selection mode KT20 / KT315 changed.</FONT>";
    // modeWhenPressed is written to the meter after the window has read its mode; ram and eeprom
    // are the bytes expected afterwards.
    struct Case {
        const char* name;
        std::function<void(sim::ProductMeterFaults&)> fault;
        uint8_t modeWhenPressed;  // the window opened in standard mode
        QString message;
        uint8_t ram;
        uint8_t eeprom;
    };
    // The variable's addresses aim each write fault at exactly the mode byte.
    const uint16_t ram = uint16_t(*Rig.Meter->ramVariable("Mbus_KT20"));
    const size_t eeprom = *Rig.Meter->eepromVariable("Mbus_KT20");
    // Standard to KT20 writes 1 to both; a mode of 1 set since opening is changed back to 0; a
    // refused RAM write stops before EEPROM; a refused EEPROM write leaves RAM at 1 and EEPROM at
    // 0; a silent meter writes nothing.
    const Case cases[] = {
        {"standard to KT20", [](sim::ProductMeterFaults&) {}, 0, changed, 1, 1},
        {"changed elsewhere since the window opened", [](sim::ProductMeterFaults&) {}, 1, changed, 0, 0},
        {"RAM write refused", [&](sim::ProductMeterFaults& f) { f.silentRamWriteAt = ram; }, 0,
         Error("Unable to write Settable area"), 0, 0},
        {"EEPROM write refused", [&](sim::ProductMeterFaults& f) { f.silentEepromWriteAt = eeprom; }, 0,
         Error("Unable to write Settable area"), 1, 0},
        {"silent meter", [](sim::ProductMeterFaults& f) { f.silent = true; }, 0,
         Error("Communication error\nUnable to read Settable area"), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults and mode are reset because the previous case changed them, and each case opens a
        // new window.
        Rig.Meter->setFaults({});
        Rig.Meter->setVariable("Mbus_KT20", {0});
        WithWindow([&](TFormMBusFramesTool& window) {
            EXPECT_EQ(Child<QLabel>(window, "lbModeKT20")->text(), "Standard mode");
            Rig.Meter->setVariable("Mbus_KT20", {c.modeWhenPressed});
            sim::ProductMeterFaults faults;
            c.fault(faults);
            Rig.Meter->setFaults(faults);
            Rig.Ui.Events.clear();
            Child<QAbstractButton>(window, "btChangeMode")->click();
            EXPECT_FALSE(window.isVisible());
        });
        EXPECT_EQ(Rig.Ui.Events.filter("Message"), QStringList{c.message});
        EXPECT_EQ(Kt20(false), c.ram);
        EXPECT_EQ(Kt20(true), c.eeprom);
    }
}

// A mode that could not be read is not taken for the standard mode, and no
// change is offered.
TEST_F(FramesTool, AnUnreadModeIsToldUnknownAndOffersNoChange) {
    // The meter holds 1, but the RAM read of the mode byte goes unanswered, so the window cannot
    // learn the mode.
    Rig.Meter->setVariable("Mbus_KT20", {1});
    sim::ProductMeterFaults faults;
    faults.silentRamReadAt = uint16_t(*Rig.Meter->ramVariable("Mbus_KT20"));
    Rig.Meter->setFaults(faults);
    WithWindow([&](TFormMBusFramesTool& window) {
        EXPECT_EQ(window.FrameMode, TOrvexClass::KT20FrameModeUnknown);
        EXPECT_EQ(Child<QLabel>(window, "lbModeKT20")->text(), " Mode unknown");
        auto* change = Child<QAbstractButton>(window, "btChangeMode");
        EXPECT_FALSE(change->isEnabled());
        Rig.Ui.Events.clear();
        // A disabled button ignores click(), so the window stays open and no message is given.
        change->click();
        EXPECT_TRUE(window.isVisible());
    });
    EXPECT_TRUE(Rig.Ui.Events.filter("Message").isEmpty());
    // Both bytes stay at 1: nothing was written.
    EXPECT_EQ(Kt20(false), 1);
    EXPECT_EQ(Kt20(true), 1);
}

}  // namespace
