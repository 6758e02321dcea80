// The sticker template list dialog: files chosen through its file dialog,
// duplicates added once, a missing file refused, a typed path taken with
// Enter, removal, OK and Cancel.
#include "configuration_suite/configuration/FormRBUStickerTemplates.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "configuration_suite/shell/SuiteHelpers.h"
#include "tests/suite/common/ModalDriver.h"

namespace {

class StickerTemplates : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        for (const char* name : {"first.lab", "second.lab", "third.lab"}) {
            QFile file(Folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    QString Path(const char* name) const { return QDir(Folder.path()).absoluteFilePath(QString::fromLatin1(name)); }

    // Clicks "Add" and answers the file dialog with the typed names (quoted,
    // several at once); `refused` gets whether the dialog stayed open.
    void Add(TFormRBUStickerTemplates& dialog, const QString& typed, bool* refused = nullptr) {
        WhenModal([&](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(files, nullptr);
            files->setDirectory(Folder.path());
            files->findChild<QLineEdit*>("fileNameEdit")->setText(typed);
            if (refused != nullptr)
                WhenModal([](QWidget* box) {
                    EXPECT_NE(qobject_cast<QMessageBox*>(box), nullptr);
                    qobject_cast<QDialog*>(box)->reject();
                });
            static_cast<QDialog*>(files)->accept();  // the file dialog's own check
            if (refused != nullptr) *refused = files->isVisible();
            if (files->isVisible()) files->reject();
        });
        ClickChild(&dialog, "btAdd");
    }

    QStringList Listed(const TFormRBUStickerTemplates& dialog) const {
        QStringList items;
        const auto* list = dialog.findChild<QListWidget*>("lbTemplates");
        for (int i = 0; i < list->count(); ++i) items.append(list->item(i)->text());
        return items;
    }

    QTemporaryDir Folder;
};

TEST_F(StickerTemplates, StartsEmptyWithItsFileDialog) {
    TFormRBUStickerTemplates dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sticker templates to print"));
    EXPECT_EQ(dialog.size(), QSize(582, 185));
    EXPECT_TRUE(dialog.GetTemplateFiles().isEmpty());
    EXPECT_EQ(dialog.OpenDlg->windowTitle(), QStringLiteral("Choose templates"));
    EXPECT_EQ(dialog.OpenDlg->nameFilters(),
              (QStringList{QStringLiteral("Codesoft labels (*.lab)"), QStringLiteral("All files (*)")}));
    EXPECT_EQ(dialog.OpenDlg->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog.OpenDlg->defaultSuffix(), QStringLiteral("lab"));
    // Opened where the delivered templates lie.
    EXPECT_EQ(QDir(dialog.OpenDlg->directory()).canonicalPath(), QDir(GetProgramFolder()).canonicalPath());
}

TEST_F(StickerTemplates, AddsEachFileOnceInTheChosenOrder) {
    TFormRBUStickerTemplates dialog(nullptr);
    Add(dialog, QStringLiteral("\"second.lab\" \"first.lab\""));
    EXPECT_EQ(Listed(dialog), (QStringList{Path("second.lab"), Path("first.lab")}));
    Add(dialog, QStringLiteral("\"first.lab\" \"third.lab\""));
    EXPECT_EQ(Listed(dialog), (QStringList{Path("second.lab"), Path("first.lab"), Path("third.lab")}));
}

TEST_F(StickerTemplates, AMissingFileIsNeverAdded) {
    TFormRBUStickerTemplates dialog(nullptr);
    bool refused = false;
    Add(dialog, QStringLiteral("\"missing.lab\""), &refused);
    EXPECT_TRUE(refused) << "the file dialog says so and stays open";
    EXPECT_TRUE(Listed(dialog).isEmpty());
    Add(dialog, QStringLiteral("\"first.lab\" \"missing.lab\""));
    EXPECT_EQ(Listed(dialog), QStringList{Path("first.lab")});
}

TEST_F(StickerTemplates, RemovesTheSelectedEntryOnly) {
    TFormRBUStickerTemplates dialog(nullptr);
    Add(dialog, QStringLiteral("\"first.lab\" \"second.lab\" \"third.lab\""));
    auto* list = dialog.findChild<QListWidget*>("lbTemplates");
    ClickChild(&dialog, "btRemove");  // nothing selected
    EXPECT_EQ(list->count(), 3);
    list->item(1)->setSelected(true);
    ClickChild(&dialog, "btRemove");
    EXPECT_EQ(dialog.GetTemplateFiles(), (QStringList{Path("first.lab"), Path("third.lab")}));
}

// Typing a whole path opens the file dialog's name completion; Enter takes
// the file, and no completion is left over the list to swallow the click on OK.
TEST_F(StickerTemplates, EnterOnATypedPathLeavesNoPopupBeforeOK) {
    TFormRBUStickerTemplates dialog(nullptr);
    WhenModal([&](QWidget* list) {
        WhenModal([&](QWidget* files) {
            // The folder read first, so that the completion opens as the path is typed.
            qobject_cast<QFileDialog*>(files)->setDirectory(Folder.path());
            const auto* model = files->findChild<QFileSystemModel*>();
            EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(model->index(Folder.path())) == 3; }, 30000));
            QTest::keyClicks(files->findChild<QLineEdit*>("fileNameEdit"), Path("second.lab"));
            QWidget* completion = QApplication::activePopupWidget();
            EXPECT_NE(completion, nullptr);
            // Enter where the user's key goes: the open completion (else the dialog, which ends either way).
            QTest::keyClick(completion != nullptr ? completion : files, Qt::Key_Return);
        });
        ClickChild(list, "btAdd");
        EXPECT_FALSE(dialog.OpenDlg->isVisible());
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // A click through the window system, which an open popup would take.
        auto* ok = list->findChild<QWidget*>("btApply");
        QTest::mouseClick(list->windowHandle(), Qt::LeftButton, {}, ok->mapTo(list, ok->rect().center()));
        if (list->isVisible()) static_cast<QDialog*>(list)->reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetTemplateFiles(), QStringList{Path("second.lab")});
}

TEST_F(StickerTemplates, OkAndCancelEndTheDialog) {
    for (const char* button : {"btApply", "btCancel"}) {
        SCOPED_TRACE(button);
        TFormRBUStickerTemplates dialog(nullptr);
        WhenModal([&](QWidget* modal) { ClickChild(modal, QString::fromLatin1(button)); });
        EXPECT_EQ(dialog.exec(), QString::fromLatin1(button) == "btApply" ? QDialog::Accepted : QDialog::Rejected);
    }
}

}  // namespace
