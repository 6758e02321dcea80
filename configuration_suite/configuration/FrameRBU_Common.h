#pragma once
// The base of the per-model configuration frames: the settings every
// calculator shares, each shown in a setting edit whose "..." button opens a
// menu of allowed values, read from and put into the control's images of the
// product's areas. The configuration form drives the model frames through
// the virtual operations.
#include <QColor>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "activex/OleTypes.h"
#include "configuration_suite/configuration/DisplayConfigurations.h"
#include "configuration_suite/labels/LabelVariables.h"
#include "mbus/FormatSettings.h"

namespace Ui { class TFrameRBU_Common; }
class ILabelDocument;
class QAction;
class TIUConfigsEntryTable;
class TProductConfigTable;
class QMenu;
class TApplicationVariables;
class TSettingEdit;

class TFrameRBU_Common : public QWidget {
    Q_OBJECT
public:
    explicit TFrameRBU_Common(QWidget* owner);
    // Backgrounds of the setting edits: as read, and as taken from a template.
    static const QColor NormalColour;
    static const QColor TemplateColour;
    ~TFrameRBU_Common() override;

    virtual void SetColors(bool templateColor);
    // Each model fills DisplayConfigs for the connected product.
    virtual void FindDisplayConfigurations() = 0;
    virtual bool SetConfigIntoActiveX(bool lockChoice);
    virtual bool GetConfigFromActiveX();
    // Copies between the frame and the database row objects, and the sticker fill.
    virtual bool SetWrittenConfigIntoDatabase();
    virtual bool SetTemplateConfigIntoDatabase();
    virtual bool GetConfigFromTemplate();
    virtual bool SetReadConfigIntoDatabase();
    virtual bool ReplaceCodeSoftVariables(ILabelDocument* document);
    virtual bool HasAlarms();
    // Nominal flow in L/h, 0 when the product has none.
    virtual int GetQp() = 0;
    virtual QString GetSerialNumber();

    // "9600 bds" and so on; a code beyond the known speeds shows "300 bds".
    static QString BaudrateText(int baudrateCode);

    void SetApplicationVariables(TApplicationVariables* variables);
    // The control's image only (memory EEPROM); true when the control accepts.
    bool SetVariableValue(const QString& areaName, const QString& variableName, const VARIANT& value);
    void ShowPopupAtButton(QMenu* menu, TSettingEdit* edit);
    // A negative index, or one beyond the catalogue, selects the read values ("Custom").
    void SetDisplayConfiguration(int configIndex);
    bool DisplayConfigurationChanged();
    bool IsTemplateColored();
    void ShowDisplayAlarm(bool show);
    void CreateDisplayConfigurations();
    void DisplayConfigurationsPopupCreation();

    void SetApplication(int value);
    void SetPosition(int value);
    void SetCoolingTh(int value);
    void SetWM1(int value);
    void SetWM2(int value);
    void SetPeak(int value);
    void SetKT20(int value);
    void SetDTConfig(int value);
    void SetDisplayON(int value);
    void SetBonus(bool value);
    void SetDateTime(TDateTime value);

    TApplicationVariables* AppVariables = nullptr;
    std::unique_ptr<TDisplayConfigurations> DisplayConfigs;
    int DisplayConfigIndex = 0;
    int ApplicationCode = 0;
    int PositionCode = 0;
    int CoolingThCode = 0;
    int WM1Code = 0;
    int WM2Code = 0;
    int PeakIntegTime = 0;
    bool BonusActive = false;
    int KT20Emulation = 0;
    int DTConfig = 0;
    TDateTime DateTime = 0;
    int EnergyUnit = 0;
    int EnergyDecimals = 0;
    int VolumeDecimals = 0;
    int FDiv = 0;
    int ReadEnergyUnit = 0;
    int ReadEnergyDecimals = 0;
    int ReadVolumeDecimals = 0;
    int ReadFDiv = 0;
    int DisplayON = 0;
    bool FenwiraFlag = false;
    TSettingEdit* ActiveWMEdit = nullptr;

public slots:
    void editApplicationClickBtn();
    void editPositionClickBtn();
    void editCoolingThClickBtn();
    void editDisplayConfigClickBtn();
    void editWM1ClickBtn();
    void editWM2ClickBtn();
    void editPeakClickBtn();
    void editBonusClickBtn();
    void editKT20ClickBtn();
    void editDTConfigClickBtn();
    void editDisplayONClickBtn();
    void popDisplayConfigsPopup();
    void DisplayConfigurationItemClick(QAction* item);

protected:
    std::unique_ptr<Ui::TFrameRBU_Common> ui;
    QMenu* popApplication;
    QMenu* popPosition;
    QMenu* popCoolingTh;
    QMenu* popWM;
    QMenu* popPeak;
    QMenu* popBonus;
    QMenu* popKT20;
    QMenu* popDateTime;
    QMenu* popDisplayON;
    QMenu* popDisplayConfigs;

private:
    QMenu* NewMenu(const char* name);
    // Adds the item; its handler calls the row's setter with the value.
    void AddItem(QMenu* menu, const char* name, const QString& caption, const std::function<void()>& handler);
    void ClickBtn(TSettingEdit* edit, QMenu* menu, bool focus = true);
    // The configuration's caption in the menu, or in the edit (short form).
    QString ConfigurationCaption(const TDisplayConfiguration& configuration, bool shortForm) const;
    void ShowErrorAndHideWait(int areaText);
    // A new catalogue filled by the model, its menu not yet built.
    void NewDisplayCatalogue();
    // The read or written copy: logs under name, false on a failure.
    bool SetConfigIntoEntryRow(TIUConfigsEntryTable& row, const std::string& name);
    // The members from the primary address on; the addresses and the date
    // only into an entry row.
    void CopyFromPrimaryAddress(TProductConfigTable& row, TIUConfigsEntryTable* entry);
    // The common sticker variables and their texts, in the order they are compared.
    TLabelValues CodeSoftVariables() const;
};
