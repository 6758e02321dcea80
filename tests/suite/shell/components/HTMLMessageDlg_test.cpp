/*
 * Tests the HTML message dialog by answering its modal form from a callback, which copies the
 * form's widgets into a Seen record and then clicks or types. The dialog fills up to three button
 * positions in a fixed order, whatever order the set names them. It hides unused positions,
 * narrows and centres the panel, and maps the clicked caption back to a modal result through a
 * caption table that translation can change. Message text has line feeds turned into breaks and
 * colour names rewritten, and the form is sized from its lines and its button panel.
 */
#include "configuration_suite/shell/components/HTMLMessageDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QTest>

#include "configuration_suite/shell/components/AdvToolButton.h"
#include "configuration_suite/shell/components/FormHTMLMessageDlg.h"
#include "tests/suite/common/ModalDriver.h"

namespace {

// What a shown message form looked like.
struct Seen {
    // Captions are kept in position order, whether or not each button is visible.
    QStringList captions;  // bt1, bt2, bt3
    bool bt2Visible = false;
    bool bt3Visible = false;
    int panelWidth = 0;
    int panelLeft = 0;
    int formWidth = 0;
    int formHeight = 0;
    QString title;
    QString windowTitle;  // what a taskbar shows
    QString label;
};

// Fails the test when the modal is not the message form. A name with no matching label is read as
// a button.
Seen Look(QWidget* modal) {
    EXPECT_NE(qobject_cast<TFormHTMLMessageDlg*>(modal), nullptr);
    auto child = [modal](const char* name) { return modal->findChild<QWidget*>(name); };
    auto text = [modal](const char* name) {
        if (auto* label = modal->findChild<QLabel*>(name)) return label->text();
        return modal->findChild<QAbstractButton*>(name)->text();
    };
    return {{text("bt1"), text("bt2"), text("bt3")},
            child("bt2")->isVisible(), child("bt3")->isVisible(), child("panelBtn")->width(),
            child("panelBtn")->x(), modal->width(), modal->height(), text("lblTitle"), modal->windowTitle(),
            text("HTMLabel1")};
}

// Shows a message, looks at its form and clicks the button at `position`.
int Answer(THTMLMessageDlg& dialog, TMsgDlgButtons buttons, int position, Seen* seen = nullptr,
           const QString& message = QStringLiteral("Message")) {
    // The callback is armed before MessageDlgEx, which returns only after the form is answered.
    WhenModal([=](QWidget* modal) {
        if (seen != nullptr) *seen = Look(modal);
        ClickChild(modal, QStringLiteral("bt%1").arg(position));
    });
    return dialog.MessageDlgEx(message, buttons, QStringLiteral("Title"), 2, 0);
}

// Presses the keys on the shown form.
int Keys(THTMLMessageDlg& dialog, TMsgDlgButtons buttons, QList<Qt::Key> keys) {
    WhenModal([=](QWidget* modal) {
        for (Qt::Key key : keys) QTest::keyClick(modal, key);
    });
    return dialog.MessageDlgEx(QStringLiteral("Question"), buttons, QStringLiteral("Title"), 3, 0);
}

// Each hidden position takes 113 pixels off the panel width, as the panel check below uses.
constexpr int kButtonStep = 102 + 11;

}  // namespace

TEST(HTMLMessageDlg, PlacesTheChosenButtonsInTheFixedOrder) {
    struct Case {
        TMsgDlgButtons buttons;
        QStringList shown;
        int hidden;
        int clicked;
        int result;
    };
    // Cancel comes before Yes and No, and OK before Cancel. The clicked position is mapped through
    // its caption, so position 1 of Yes/No/Cancel answers mrCancel.
    const Case cases[] = {
        {{mbYes, mbNo}, {"Yes", "No"}, 1, 1, mrYes},
        {{mbNo, mbYes}, {"Yes", "No"}, 1, 2, mrNo},
        {{mbYes, mbNo, mbCancel}, {"Cancel", "Yes", "No"}, 0, 1, mrCancel},
        {{mbYes, mbNo, mbCancel}, {"Cancel", "Yes", "No"}, 0, 3, mrNo},
        {{mbOK, mbCancel}, {"OK", "Cancel"}, 1, 2, mrCancel},
        {{mbOK}, {"OK"}, 2, 1, mrOk},
        {{mbAbort, mbRetry, mbIgnore}, {"Abort", "Retry", "Ignore"}, 0, 2, mrRetry},
        {{mbHelp}, {"Help"}, 2, 1, mrYesToAll},
    };
    for (const Case& c : cases) {
        THTMLMessageDlg dialog;
        Seen seen;
        EXPECT_EQ(Answer(dialog, c.buttons, c.clicked, &seen), c.result) << c.shown.join(",").toStdString();
        // ButtonCount is the number of buttons asked for.
        EXPECT_EQ(dialog.ButtonCount, c.shown.size());
        EXPECT_EQ(seen.captions.mid(0, c.shown.size()), c.shown);
        EXPECT_EQ(seen.bt2Visible, c.shown.size() >= 2);
        EXPECT_EQ(seen.bt3Visible, c.shown.size() >= 3);
        // With two buttons one position is hidden, so the panel is kDesignedPanelWidth minus 113.
        EXPECT_EQ(seen.panelWidth, THTMLMessageDlg::kDesignedPanelWidth - c.hidden * kButtonStep);
        // The panel is centred in the form, using integer division.
        EXPECT_EQ(seen.panelLeft, (seen.formWidth - seen.panelWidth) / 2);
        EXPECT_EQ(seen.title, "Title");
    }
}

TEST(HTMLMessageDlg, RefusesNoButtonAndMoreThanThree) {
    THTMLMessageDlg dialog;
    // Four buttons, or none, give -1 without showing a form, though ButtonCount still records the
    // number asked for.
    EXPECT_EQ(dialog.MessageDlgEx("m", {mbYes, mbNo, mbCancel, mbHelp}, "t", 0, 0), -1);
    EXPECT_EQ(dialog.ButtonCount, 4);
    EXPECT_EQ(dialog.MessageDlgEx("m", {}, "t", 0, 0), -1);
    EXPECT_EQ(dialog.ButtonCount, 0);
    EXPECT_EQ(dialog.FormHTMLMessageDlg(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(HTMLMessageDlg, EnterAndArrowsChooseAmongTheShownButtons) {
    struct Case {
        TMsgDlgButtons buttons;
        QList<Qt::Key> keys;
        int result;
    };
    // Return chooses the first shown button unless the arrows moved the selection. Right stops at
    // the last shown button and Left goes back.
    const Case cases[] = {
        {{mbYes, mbNo}, {Qt::Key_Return}, mrYes},
        {{mbYes, mbNo}, {Qt::Key_Right, Qt::Key_Enter}, mrNo},
        {{mbYes, mbNo}, {Qt::Key_Left, Qt::Key_Return}, mrYes},
        // The selection never reaches the hidden third position.
        {{mbYes, mbNo}, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}, mrNo},
        {{mbOK}, {Qt::Key_Right, Qt::Key_Return}, mrOk},
        {{mbYes, mbNo, mbCancel}, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Return}, mrYes},
        // Escape does not close the form.
        {{mbYes, mbNo}, {Qt::Key_Escape, Qt::Key_Right, Qt::Key_Return}, mrNo},
    };
    for (const Case& c : cases) {
        THTMLMessageDlg dialog;
        EXPECT_EQ(Keys(dialog, c.buttons, c.keys), c.result);
    }
}

TEST(HTMLMessageDlg, OnlyTheSelectedButtonIsBold) {
    THTMLMessageDlg dialog;
    QList<bool> bold;
    WhenModal([&](QWidget* modal) {
        QTest::keyClick(modal, Qt::Key_Right);
        auto* form = qobject_cast<TFormHTMLMessageDlg*>(modal);
        // After one Right, only the second button is bold.
        for (int i = 1; i <= 3; ++i) bold.append(form->Button(i)->font().bold());
        ClickChild(modal, "bt1");
    });
    dialog.MessageDlgEx("m", {mbYes, mbNo, mbCancel}, "t", 0, 0);
    EXPECT_EQ(bold, (QList<bool>{false, true, false}));
}

TEST(HTMLMessageDlg, FindsResultsAfterTheCaptionsAreTranslated) {
    THTMLMessageDlg dialog;
    const QStringList french = {"D'accord", "Annuler", "Oui", "Non", "Abandonner", "Réessayer",
                                "Ignorer", "Tout", "Non à tout", "Oui à tout", "Aide"};
    // Results are found through the translated captions, so clicking Non still answers mrNo.
    for (int i = 0; i < THTMLMessageDlg::kButtonCaptions; ++i) dialog.SetStandardButtonCaption(i, french[i]);
    Seen seen;
    EXPECT_EQ(Answer(dialog, {mbYes, mbNo}, 2, &seen), mrNo);
    EXPECT_EQ(seen.captions.mid(0, 2), (QStringList{"Oui", "Non"}));
    EXPECT_EQ(Answer(dialog, {mbOK, mbCancel}, 1), mrOk);
    // The old English captions are no longer standard ones.
    EXPECT_EQ(dialog.Caption2ModalResult("Yes"), mrYesToAll);
    // The translated Oui takes the Yes picture, index 0.
    EXPECT_EQ(dialog.Caption2ImageIndex("Oui"), 0);
}

TEST(HTMLMessageDlg, MapsCaptionsAndButtons) {
    THTMLMessageDlg dialog;
    struct Case {
        TMsgDlgBtn button;
        QString caption;
        int result;
        int picture;
    };
    // Help comes back as mrYesToAll with picture 10, the same result and picture as a caption
    // outside the table.
    const Case cases[] = {
        {mbYes, "Yes", mrYes, 0},         {mbNo, "No", mrNo, 1},
        {mbOK, "OK", mrOk, 2},            {mbCancel, "Cancel", mrCancel, 3},
        {mbAbort, "Abort", mrAbort, 4},   {mbRetry, "Retry", mrRetry, 5},
        {mbIgnore, "Ignore", mrIgnore, 6}, {mbAll, "All", mrAll, 7},
        {mbNoToAll, "No to All", mrNoToAll, 8}, {mbYesToAll, "Yes to All", mrYesToAll, 9},
        {mbHelp, "Help", mrYesToAll, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dialog.ID2Caption(c.button), c.caption);
        EXPECT_EQ(dialog.Caption2ModalResult(c.caption), c.result) << c.caption.toStdString();
        EXPECT_EQ(dialog.Caption2ImageIndex(c.caption), c.picture) << c.caption.toStdString();
    }
    EXPECT_EQ(dialog.Caption2ModalResult("Other"), mrYesToAll);
    EXPECT_EQ(dialog.Caption2ImageIndex("Other"), 10);
}

TEST(HTMLMessageDlg, MessageDlgTakesTitleAndGlyphFromTheType) {
    THTMLMessageDlg dialog;
    // The standard title for the type appears both in the form's title label and as the window
    // title, and Title() returns it.
    dialog.SetStandardTitle(mtConfirmation, "Question");
    Seen seen;
    WhenModal([&](QWidget* modal) {
        seen = Look(modal);
        ClickChild(modal, "bt1");
    });
    EXPECT_EQ(dialog.MessageDlg("Sure?", mtConfirmation, {mbYes, mbNo}, 0), mrYes);
    EXPECT_EQ(seen.title, "Question");
    EXPECT_EQ(seen.windowTitle, "Question");
    EXPECT_EQ(dialog.Title(), "Question");
}

TEST(HTMLMessageDlg, LineFeedsBecomeBreaksAndSizeTheForm) {
    // Only the \n is replaced; a \r before it is kept.
    EXPECT_EQ(THTMLMessageDlg::ConvertMessageToHTML("one\ntwo\r\nthree"), "one<BR>two\r<BR>three");

    THTMLMessageDlg dialog;
    Seen seen;
    Answer(dialog, {mbOK}, 1, &seen, "First line\n<FONT color=\"clRed\">second</FONT>");
    EXPECT_EQ(dialog.HTMLText(), "First line<BR><FONT color=\"clRed\">second</FONT>");
    // The label gets #FF0000 for clRed, while HTMLText keeps the colour name.
    EXPECT_EQ(seen.label, "First line<BR><FONT color=\"#FF0000\">second</FONT>");
    const TFormHTMLMessageDlg probe;
    const int lineHeight = QFontMetrics(probe.findChild<QLabel*>("HTMLabel1")->font()).height();
    // Two lines of text plus 105 pixels give the form height.
    EXPECT_EQ(seen.formHeight, 2 * lineHeight + 105);
}

TEST(HTMLMessageDlg, ShowUsesTheBareForm) {
    THTMLMessageDlg dialog;
    Seen seen;
    QString caption;
    int labelHeight = 0;
    WhenModal([&](QWidget* modal) {
        seen = Look(modal);
        caption = modal->windowTitle();
        labelHeight = modal->findChild<QLabel*>("HTMLabel1")->height();
        ClickChild(modal, "bt3");
    });
    dialog.Show("Note", "One<BR>Two");
    EXPECT_EQ(caption, "Note");
    EXPECT_EQ(seen.title, "Title");
    // Show keeps the form's designed texts: all three buttons read OK and are visible, and the
    // title label keeps Title.
    EXPECT_EQ(seen.captions, (QStringList{"OK", "OK", "OK"}));
    EXPECT_TRUE(seen.bt3Visible);
    EXPECT_EQ(seen.label, "One<BR>Two");
    // The bare form is 100 pixels taller than its label, where MessageDlgEx adds 105.
    EXPECT_EQ(seen.formHeight, labelHeight + 100);
    // Show releases its form before returning.
    EXPECT_EQ(dialog.FormHTMLMessageDlg(), nullptr);
}

TEST(HTMLMessageDlg, GeometryFollowsTheWidestLineAndThePanel) {
    // Every expected size is taken from the same font metrics, so the checks hold whichever font
    // is actually found.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const int h = metrics.height();
    const QString longLine = QString(60, QLatin1Char('W'));

    const TMessageDlgGeometry narrow = MessageDlgGeometry("Short", metrics, 350);
    // The label is the widest line's advance plus 30 wide and one line high.
    EXPECT_EQ(narrow.LabelWidth, metrics.horizontalAdvance("Short") + 30);
    EXPECT_EQ(narrow.LabelHeight, h);
    EXPECT_EQ(narrow.FormHeight, h + 105);
    EXPECT_EQ(narrow.FormWidth, 355);  // the panel decides
    // A 350 panel in a 355 form leaves 2 on the left after integer halving.
    EXPECT_EQ(narrow.PanelLeft, 2);
    EXPECT_EQ(narrow.SeparatorWidth, 341);
    EXPECT_EQ(narrow.TitleWidth, 310);

    // The breaks split the text into three lines, of which the 60-W line is the widest.
    const TMessageDlgGeometry wide = MessageDlgGeometry("a<BR>" + longLine + "<BR>b", metrics, 237);
    const int labelWidth = metrics.horizontalAdvance(longLine) + 30;
    EXPECT_EQ(wide.LabelWidth, labelWidth);
    EXPECT_EQ(wide.LabelHeight, 3 * h);
    EXPECT_EQ(wide.FormHeight, 3 * h + 105);
    // Here the label plus 48 is wider than the 237 panel, so it sets the form width.
    EXPECT_EQ(wide.FormWidth, labelWidth + 48);
    EXPECT_EQ(wide.PanelLeft, (labelWidth + 48 - 237) / 2);
}
