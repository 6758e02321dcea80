// The two template dialogs over the embedded server: names with quotes,
// backslashes and non-Latin letters listed and chosen, the load list sorted,
// the name list in the server's order, OK, Enter, Escape and double click.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <string>
#include <vector>

#include "configuration_suite/configuration/FormLoadTemplate.h"
#include "configuration_suite/configuration/FormTemplateName.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "configuration_suite/shell/StringTable.h"
#include "tests/suite/common/ModalDriver.h"
#include "tests/suite/common/SuiteRig.h"

namespace {

// Names with non-Latin letters, quotes and backslashes check that inserting, listing and returning
// a name all keep it exactly as typed.
const QString kZoe = QStringLiteral("Zoë Ω");
const QString kQuoted = QStringLiteral("O'Brien \"quoted\"");
const QString kBackslash = QStringLiteral("back\\slash\\");

class TemplateDialogs : public testing::Test {
protected:
    // Inserts five templates in an order that matches no name sort, so the name dialog's server
    // order and the load dialog's sorted order can be told apart. Each insert reuses the
    // database's UserConfigs row, and the ID it got is recorded next to the name.
    void SetUp() override {
        ASSERT_TRUE(Suite.Variables->Database->ConnectMySQL());
        // Stored out of name order.
        for (const QString& name : {kZoe, kQuoted, QStringLiteral("Beta"), kBackslash, QStringLiteral("alpha")}) {
            TUserConfigsTable& row = *Suite.Variables->Database->UserConfigs;
            row.Name = name.toStdString();
            ASSERT_TRUE(row.Insert(Suite.Variables->Database->MySQL)) << row.Name;
            Stored.push_back({row.ID, name});
        }
    }
    void TearDown() override { Suite.Variables->Database->DisconnectMySQL(); }

    // Returns -1 for a name that was never inserted, so a wrong name cannot match a real ID.
    int IdOf(const QString& name) const {
        for (const auto& [id, stored] : Stored)
            if (stored == name) return id;
        return -1;
    }

    TScriptedSuite Suite;
    std::vector<std::pair<int, QString>> Stored;  // in the order inserted
};

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items.append(box->itemText(i));
    return items;
}

QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items.append(list->item(i)->text());
    return items;
}

// The combo and TemplateIDs follow Stored, that is, the order of insertion. The radio buttons
// switch between the name edit for creating and the list for replacing, enabling one and disabling
// the other, and the dialog starts on creating.
TEST_F(TemplateDialogs, NameDialogListsInTheServersOrderAndStartsOnCreate) {
    TFormTemplateName dialog(nullptr, Suite.Variables.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Template name"));
    EXPECT_EQ(dialog.size(), QSize(490, 186));
    auto* combo = dialog.findChild<QComboBox*>("cboTemplateList");
    auto* edit = dialog.findChild<QLineEdit*>("editTemplateName");
    QStringList names;
    std::vector<int> ids;
    for (const auto& [id, name] : Stored) {
        names.append(name);
        ids.push_back(id);
    }
    EXPECT_EQ(Items(combo), names);
    EXPECT_EQ(dialog.TemplateIDs, ids);
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("rbCreate")->isChecked());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(edit->maxLength(), 60);
    dialog.findChild<QRadioButton*>("rbReplace")->click();
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(combo->isEnabled());
    dialog.findChild<QRadioButton*>("rbCreate")->click();
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
}

TEST_F(TemplateDialogs, NameDialogNeedsANameOrAChoice) {
    struct Case {
        const char* name;
        bool replace;
        QString typed;   // creating
        QString chosen;  // replacing; empty: no choice
        const char* key;  // "OK", "Enter" or "Escape"
        // A result of -1 means the dialog refused the key and must still be visible afterwards.
        int result;       // -1: still open after the key
        bool create;
        int id;
    };
    // The id is 0 when creating. When replacing it is the stored ID of the chosen name, looked up
    // here after SetUp has filled Stored.
    const Case cases[] = {
        {"empty name", false, {}, {}, "OK", -1, true, 0},
        {"Enter on an empty name", false, {}, {}, "Enter", -1, true, 0},
        {"new name", false, kZoe, {}, "OK", QDialog::Accepted, true, 0},
        {"Enter in the name", false, kBackslash, {}, "Enter", QDialog::Accepted, true, 0},
        {"Escape", false, kZoe, {}, "Escape", QDialog::Rejected, true, 0},
        {"replace without a choice", true, {}, {}, "OK", -1, false, 0},
        {"replace quoted", true, {}, kQuoted, "OK", QDialog::Accepted, false, IdOf(kQuoted)},
        {"replace Zoë", true, {}, kZoe, "Enter", QDialog::Accepted, false, IdOf(kZoe)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormTemplateName dialog(nullptr, Suite.Variables.get());
        bool open = false;
        // The callback runs while exec shows the dialog. It drives the dialog and closes it if the
        // key left it open; otherwise exec would never return.
        WhenModal([&](QWidget* modal) {
            if (c.replace) modal->findChild<QRadioButton*>("rbReplace")->click();
            auto* combo = modal->findChild<QComboBox*>("cboTemplateList");
            auto* edit = modal->findChild<QLineEdit*>("editTemplateName");
            if (!c.chosen.isEmpty()) combo->setCurrentIndex(combo->findText(c.chosen));
            edit->setText(c.typed);
            // Keys go to the widget of the chosen mode, the list when replacing and the edit when
            // creating, so Enter is pressed where the choice or the name is.
            QWidget* focus = c.replace ? static_cast<QWidget*>(combo) : edit;
            const QString key = QString::fromLatin1(c.key);
            if (key == "OK") ClickChild(modal, "btApply");
            else QTest::keyClick(focus, key == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
            open = modal->isVisible();
            if (open) modal->close();
        });
        const int result = dialog.exec();
        EXPECT_EQ(open, c.result == -1);
        if (c.result == -1) continue;
        EXPECT_EQ(result, c.result);
        if (result != QDialog::Accepted) continue;
        EXPECT_EQ(dialog.IsCreate(), c.create);
        // A created template returns the typed name and a replaced one the chosen name, with the
        // matching ID from the table.
        EXPECT_EQ(dialog.GetTemplateName(), c.create ? c.typed : c.chosen);
        EXPECT_EQ(dialog.GetTemplateID(), c.id);
    }
}

// The order alpha, back\slash, Beta, O'Brien, Zoë matches a sort that ignores case. TemplateIDs
// follow that sorted order, and before any choice the dialog gives ID 0 and an empty name.
TEST_F(TemplateDialogs, LoadDialogListsByName) {
    TFormLoadTemplate dialog(nullptr, Suite.Variables.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Load template"));
    EXPECT_EQ(dialog.size(), QSize(579, 268));
    const QStringList sorted{QStringLiteral("alpha"), kBackslash, QStringLiteral("Beta"), kQuoted, kZoe};
    EXPECT_EQ(Items(dialog.findChild<QListWidget*>("lbTemplates")), sorted);
    std::vector<int> ids;
    for (const QString& name : sorted) ids.push_back(IdOf(name));
    EXPECT_EQ(dialog.TemplateIDs, ids);
    EXPECT_EQ(dialog.GetTemplateID(), 0);
    EXPECT_TRUE(dialog.GetTemplateName().isEmpty());
}

TEST_F(TemplateDialogs, LoadDialogTakesTheSelectedEntry) {
    struct Case {
        const char* name;
        QString selected;  // empty: none
        // Escape never needs a selection, and a double click needs a selected name because it
        // clicks on that item's rectangle.
        const char* action;  // "OK", "Enter", "Escape" or "double click"
        int result;          // -1: still open after the action
    };
    const Case cases[] = {
        {"OK without selection", {}, "OK", -1},
        {"Enter without selection", {}, "Enter", -1},
        {"OK", kQuoted, "OK", QDialog::Accepted},
        {"Enter", kBackslash, "Enter", QDialog::Accepted},
        {"double click", kZoe, "double click", QDialog::Accepted},
        {"Escape", kZoe, "Escape", QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The events are cleared for each case, so the single message checked below belongs to
        // this case alone.
        Suite.Ui.Events.clear();
        TFormLoadTemplate dialog(nullptr, Suite.Variables.get());
        bool open = false;
        WhenModal([&](QWidget* modal) {
            auto* list = modal->findChild<QListWidget*>("lbTemplates");
            QListWidgetItem* item = nullptr;
            if (!c.selected.isEmpty()) {
                item = list->findItems(c.selected, Qt::MatchExactly).value(0);
                ASSERT_NE(item, nullptr);
            }
            const QString action = QString::fromLatin1(c.action);
            if (action == "double click") {
                // The item is clicked at the centre of its rectangle in viewport coordinates, once
                // and then twice.
                const QPoint centre = list->visualItemRect(item).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
            } else {
                if (item != nullptr) item->setSelected(true);
                if (action == "OK") ClickChild(modal, "btApply");
                else QTest::keyClick(list, action == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
            }
            open = modal->isVisible();
            if (open) modal->close();
        });
        const int result = dialog.exec();
        EXPECT_EQ(open, c.result == -1);
        // Confirming with nothing selected keeps the dialog open and shows exactly one error
        // message asking for a template.
        if (c.result == -1) {
            ASSERT_EQ(Suite.Ui.Events.size(), 1);
            EXPECT_TRUE(Suite.Ui.Events[0].startsWith("Message Error|")) << Suite.Ui.Events[0].toStdString();
            EXPECT_TRUE(Suite.Ui.Events[0].contains(QStringLiteral("Please select a template")));
            continue;
        }
        // Every action that closes the dialog shows no message. An accepted one returns the
        // selected name and its stored ID.
        EXPECT_TRUE(Suite.Ui.Events.isEmpty());
        EXPECT_EQ(result, c.result);
        if (result != QDialog::Accepted) continue;
        EXPECT_EQ(dialog.GetTemplateName(), c.selected);
        EXPECT_EQ(dialog.GetTemplateID(), IdOf(c.selected));
    }
}

}  // namespace
