#pragma once
// The product configuration form: the connected product's identity, the
// configuration frame of its model, the configuration templates, the write
// sequence (lock, FDR reset, area writes, restart, reconnection), the rows of
// what was read and written, sticker printing, and fast product switching.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "activex/OrvexTypes.h"

namespace Ui { class TFormRBU; }
class ILabelApplication;
class TApplicationVariables;
class TFrameRBU_Common;
class TIUConfigsEntryTable;

class TFormRBU : public QDialog {
    Q_OBJECT
public:
    // Makes the model frame of a product type (owner: the form); null for a
    // type the form does not manage.
    using TModelFrameFactory = std::function<TFrameRBU_Common*(TProductType type, QWidget* owner)>;

    // Reads the connected product (LoadProduct). makeFrame: the model frames
    // of the product types unless a test gives its own.
    TFormRBU(QWidget* owner, TApplicationVariables* variables, TModelFrameFactory makeFrame = {});
    ~TFormRBU() override;

    void LoadProduct();
    // Covers the template commands when false.
    void ShowTemplatesUnavailable(bool available);
    bool FillForm();
    bool StoreReadConfig();
    bool StoreWriteConfig();
    bool CheckTemplate();
    void ShowStickerTemplates();
    bool PrintStickers();
    bool PrintSticker(const QString& templateFile);
    // The label application of the next printings (tests); otherwise the
    // suite's own is made at the first printing.
    void SetLabelApplication(std::shared_ptr<ILabelApplication> application);

    // The model frame of the loaded product; null before the first load.
    TFrameRBU_Common* ProductFrame = nullptr;
    // The sticker template files in printing order; null until a template is
    // applied or the list is edited.
    std::unique_ptr<QStringList> StickerTemplateFiles;
    bool CodeSoftUsed = false;
    // The ready flag the opener reads.
    bool ProductLoaded = false;

public slots:
    void btWriteClick();
    void btUndoClick();
    void btSaveAsTemplateClick();
    // Saves over the current template; with none chosen yet it acts as "Save as".
    void btSaveClick();
    void btLoadTemplateClick();
    void btApplyTemplateClick();
    void btStickerTemplatesClick();
    void Label2Click();
    void Label7Click();

protected:
    // The labels beside the check boxes toggle them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A new row of the entry: its key, the date, the frame's values (copy), inserted.
    bool StoreEntry(const char* trace, TIUConfigsEntryTable& row, bool (TFrameRBU_Common::*copy)());
    // Steps 6 to 16 of the write sequence; false closes the form. A failure
    // before the product holds the values removes the written row.
    bool WriteProduct();
    // Steps 6 to 12: the values into the product, its clock set to the frame's DateTime.
    bool WriteConfiguration();
    // Steps 13 to 16: restart, reconnection and the state check.
    bool RestartAndCheck();
    void RemoveWrittenConfig();
    bool WriteAreaOrFail(const QString& areaName, int errorText, bool namedResults);
    // Fast product switching: loops until a product is loaded or the user stops.
    void SwitchProduct();
    // Configure and the template commands work only on a product that was read.
    void EnableCommands(bool enabled);
    // A failure of the write sequence: wait form hidden, message, form closed.
    void Fail(const QString& message);
    void RebuildStickerTemplates();
    // The sticker template list, one path a line.
    QString StickerTemplatesText() const;
    // Alarms refuse a template save, with a message.
    bool SaveRefusedForAlarms();
    ILabelApplication& CodeSoftApp();
    bool IsInterface() const;
    QString ActiveTemplate() const;

    std::unique_ptr<Ui::TFormRBU> ui;
    TApplicationVariables* const AppVariables;
    const TModelFrameFactory MakeFrame;
    std::shared_ptr<ILabelApplication> LabelApplication;
};

// The model frame of each managed product type; null for the others.
TFrameRBU_Common* CreateModelFrame(TProductType type, QWidget* owner);
