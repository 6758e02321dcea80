/*
 * Runs the product configuration dialog. It reads the connected product into a frame chosen for
 * its type, records the read in the database, and writes the edited configuration back before
 * offering the next product. LoadProduct inserts an entry with status 0, builds the frame, reads
 * the product, stores the read row, then sets status 1 and enables the commands; any failure
 * leaves ProductLoaded false and the commands disabled. btWriteClick stores the written row,
 * writes the areas, restarts and reconnects, prints stickers if asked, then SwitchProduct loops
 * until another product is loaded or the user declines.
 */
#include "configuration_suite/configuration/FormRBU.h"

#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QVBoxLayout>

#include "configuration_suite/configuration/FormLoadTemplate.h"
#include "configuration_suite/configuration/FormRBUStickerTemplates.h"
#include "configuration_suite/configuration/FormTemplateName.h"
#include "configuration_suite/configuration/FrameRBU_Common.h"
#include "configuration_suite/configuration/FrameRBU_KT21.h"
#include "configuration_suite/configuration/FrameRBU_KT25.h"
#include "configuration_suite/configuration/FrameRBU_KTWave.h"
#include "configuration_suite/configuration/FrameRBU_Ultrax.h"
#include "configuration_suite/database/IUConfigsTable.h"
#include "configuration_suite/database/OVISDatabase.h"
#include "configuration_suite/database/ProductConfigTables.h"
#include "configuration_suite/labels/LabelApplication.h"
#include "configuration_suite/labels/LabelVariables.h"
#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/ConnectSequence.h"
#include "configuration_suite/shell/StringTable.h"
#include "mbus/ConversionTools.h"
#include "ui_FormRBU.h"

namespace {

// Names the area used both for the lock variable and for the first area written.
const QString DeviceSpecific = QStringLiteral("DeviceSpecific");
// The dash shown when no template or sticker template is active. ActiveTemplate compares the label
// with it, so the label text itself holds that state.
const QString NoTemplate = QStringLiteral("-");
// The speed passed both to the reconnect after the restart and to the connection with the next
// product.
constexpr int kReconnectSpeed = 19200;

void Trace(const std::string& category, const std::string& text) { Log(AdvLog, category, text); }

// Two string-table entries joined by a newline, for two-line messages.
QString LineFeed(int first, int second) { return LoadStr(first) + QLatin1Char('\n') + LoadStr(second); }

// The first error of a failed DeviceSpecific write; empty for a result without its own text.
QString DeviceSpecificWriteError(TWriteArea result) {
    // Read only when WriteAreaOrFail is called with namedResults true, as it is for the
    // DeviceSpecific area.
    switch (result) {
        case WRITEAREA_AREA_NOT_FOUND: return QStringLiteral("DeviceSpecific : Area not found");
        case WRITEAREA_COMM_ERROR_WHEN_WRITING: return QStringLiteral("DeviceSpecific : Communication error while writing");
        case WRITEAREA_CHECK_ERROR: return QStringLiteral("DeviceSpecific : Checking error");
        case WRITEAREA_VARIABLE_VALUE_UNKNOWN:
            return QStringLiteral("DeviceSpecific : At least one variable value is unknown");
        case WRITEAREA_COMM_ERROR_WHEN_CHECKING: return QStringLiteral("DeviceSpecific : Communication error while reading");
        case WRITEAREA_AREA_NOT_WRITABLE: return QStringLiteral("DeviceSpecific : area not writable");
        default: return QString();
    }
}

// The trace of the frame made for a product type; empty for a type the form refuses.
const char* FrameTrace(TProductType type) {
    // An empty trace is how LoadProduct detects an unsupported type before it calls MakeFrame.
    switch (type) {
        case PRODUCTTYPE_COMPACT_REMOVABLE: return "Creating a compact frame";
        case PRODUCTTYPE_STANDARD: return "Creating a standard frame";
        case PRODUCTTYPE_ADVANCED:
        case PRODUCTTYPE_KT310: return "Creating a KT25 frame";
        case PRODUCTTYPE_INTERFACE: return "Creating a Ultrax frame";
        case PRODUCTTYPE_WATERMETER: return "Creating a compact frame for Fenwira";
        default: return "";
    }
}

}  // namespace

// The default frame factory. Two pairs of product types share a frame class, and any other type
// gives null, which LoadProduct reports as not managed. The caller owns the returned frame.
TFrameRBU_Common* CreateModelFrame(TProductType type, QWidget* owner) {
    switch (type) {
        case PRODUCTTYPE_COMPACT_REMOVABLE:
        case PRODUCTTYPE_WATERMETER: return new TFrameRBU_KTWave(owner);
        case PRODUCTTYPE_STANDARD: return new TFrameRBU_KT21(owner);
        case PRODUCTTYPE_ADVANCED:
        case PRODUCTTYPE_KT310: return new TFrameRBU_KT25(owner);
        case PRODUCTTYPE_INTERFACE: return new TFrameRBU_Ultrax(owner);
        default: return nullptr;
    }
}

// An empty makeFrame falls back to CreateModelFrame. The constructor loads the product at once, so
// the dialog opens either filled or with its commands disabled.
TFormRBU::TFormRBU(QWidget* owner, TApplicationVariables* variables, TModelFrameFactory makeFrame)
    : QDialog(owner),
      ui(std::make_unique<Ui::TFormRBU>()),
      AppVariables(variables),
      MakeFrame(makeFrame ? std::move(makeFrame) : TModelFrameFactory(CreateModelFrame)) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // This layout later hosts the model frame; zero margins let the frame fill the panel.
    auto* host = new QVBoxLayout(ui->panelFrame);
    host->setContentsMargins(0, 0, 0, 0);
    // The two labels become click targets for their checkboxes through eventFilter.
    ui->Label2->installEventFilter(this);
    ui->Label7->installEventFilter(this);
    connect(ui->btWrite, &QAbstractButton::clicked, this, &TFormRBU::btWriteClick);
    connect(ui->btUndo, &QAbstractButton::clicked, this, &TFormRBU::btUndoClick);
    connect(ui->btApplyTemplate, &QAbstractButton::clicked, this, &TFormRBU::btApplyTemplateClick);
    connect(ui->btSaveAsTemplate, &QAbstractButton::clicked, this, &TFormRBU::btSaveAsTemplateClick);
    connect(ui->btSave, &QAbstractButton::clicked, this, &TFormRBU::btSaveClick);
    connect(ui->btLoadTemplate, &QAbstractButton::clicked, this, &TFormRBU::btLoadTemplateClick);
    connect(ui->btStickerTemplates, &QAbstractButton::clicked, this, &TFormRBU::btStickerTemplatesClick);
    Trace(LogCategory::Functions, "TFormRBU constructor");
    LoadProduct();
}

TFormRBU::~TFormRBU() {
    Trace(LogCategory::Functions, "TFormRBU destructor");
    // The label application is quit only when PrintSticker ran, which sets CodeSoftUsed. Otherwise
    // CodeSoftApp may never have created one, and calling it here would.
    StickerTemplateFiles.reset();
    delete ProductFrame;
    if (CodeSoftUsed) CodeSoftApp().Quit();
}

void TFormRBU::SetLabelApplication(std::shared_ptr<ILabelApplication> application) {
    LabelApplication = std::move(application);
}

ILabelApplication& TFormRBU::CodeSoftApp() {
    // Created on first use unless one was set through SetLabelApplication.
    if (!LabelApplication) LabelApplication = CreateLabelApplication();
    return *LabelApplication;
}

bool TFormRBU::IsInterface() const {
    return AppVariables->ConnectedProduct->ProductType() == PRODUCTTYPE_INTERFACE;
}

QString TFormRBU::ActiveTemplate() const { return ui->lblActiveTemplate->text(); }

bool TFormRBU::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ui->Label2) Label2Click();
        if (watched == ui->Label7) Label7Click();
    }
    // The event is still passed on after the click is handled, so the labels keep their normal
    // processing.
    return QDialog::eventFilter(watched, event);
}

void TFormRBU::Label2Click() { ui->chkPrint->toggle(); }

void TFormRBU::Label7Click() { ui->chkLockProduct->toggle(); }

// The panel is the unavailability notice, hence the inversion. LoadProduct passes !IsInterface(),
// so the panel shows for interface products only.
void TFormRBU::ShowTemplatesUnavailable(bool available) { ui->pnlTemplate->setVisible(!available); }

void TFormRBU::EnableCommands(bool enabled) {
    for (QWidget* command : {static_cast<QWidget*>(ui->btWrite), static_cast<QWidget*>(ui->btSaveAsTemplate),
                             static_cast<QWidget*>(ui->btSave), static_cast<QWidget*>(ui->btLoadTemplate),
                             static_cast<QWidget*>(ui->btUndo), static_cast<QWidget*>(ui->btApplyTemplate)})
        command->setEnabled(enabled);
}

void TFormRBU::LoadProduct() {
    Trace(LogCategory::Functions, "TFormRBU::LoadProduct");
    // Set true at the start and cleared by failed(), so that SwitchProduct can tell after the call
    // whether this load succeeded.
    ProductLoaded = true;
    EnableCommands(false);
    ShowTemplatesUnavailable(!IsInterface());
    AppVariables->ShowWait(LoadStr(14009), QString());
    // Each failure path hides the wait box, shows its message if it has one, and leaves the
    // commands disabled.
    const auto failed = [this](const std::function<void()>& message) {
        AppVariables->HideWait();
        if (message) message();
        ProductLoaded = false;
    };

    TOVISDatabase& database = *AppVariables->Database;
    Trace(LogCategory::Processing, "Creating config entry into database");
    // KnownProducts holds the number padded to 8: the entry's key must match it.
    database.IUConfigs->ManufacturerNumber =
        PadLeft(AppVariables->ConnectedProduct->FabricationNumber().toStdString(), "0", 8);
    // Status 0 marks an entry that exists but has not been read; it becomes 1 only after the read
    // row is stored.
    database.IUConfigs->Status = 0;
    if (!database.IUConfigs->Insert(database.MySQL)) {
        failed([this] { AppVariables->DatabaseErrorMessage(LoadStr(14032)); });
        return;
    }

    Trace(LogCategory::Processing, "Deleting existing product frame if necessary");
    // The frame of a previous product is deleted first, and the pointer is nulled so that a
    // failure before the new frame exists leaves nothing for the destructor to delete twice.
    delete ProductFrame;
    ProductFrame = nullptr;
    Trace(LogCategory::Processing, "creating product frame");
    const TProductType type = AppVariables->ConnectedProduct->ProductType();
    const std::string frameTrace = FrameTrace(type);
    if (frameTrace.empty()) {
        failed([this] { AppVariables->ErrorMessage(QStringLiteral("This type of product is not managed")); });
        return;
    }
    Trace(LogCategory::Processing, frameTrace);
    ProductFrame = MakeFrame(type, this);
    // Checked again because an injected factory can still return null for a type that has a trace.
    if (ProductFrame == nullptr) {
        failed([this] { AppVariables->ErrorMessage(QStringLiteral("This type of product is not managed")); });
        return;
    }
    // The water-meter type shares the compact frame class and is told apart by this flag.
    if (type == PRODUCTTYPE_WATERMETER) ProductFrame->FenwiraFlag = true;
    ProductFrame->SetApplicationVariables(AppVariables);
    ProductFrame->setParent(ui->panelFrame);
    ui->panelFrame->layout()->addWidget(ProductFrame);
    // The frame covers the panel's "Not available".
    ui->panelFrame->setText(QString());
    ProductFrame->show();

    // A product that could not be read gets no read row and stays "not read".
    if (!FillForm()) {
        failed({});
        return;
    }
    if (!StoreReadConfig()) {
        failed([this] { AppVariables->DatabaseErrorMessage(LoadStr(14033)); });
        return;
    }
    Trace(LogCategory::Processing, "Updating config, setting to read not written");
    database.IUConfigs->Status = 1;
    if (!database.IUConfigs->Update(database.MySQL)) {
        failed([this] { AppVariables->DatabaseErrorMessage(LoadStr(14034)); });
        return;
    }
    AppVariables->HideWait();
    EnableCommands(true);
}

bool TFormRBU::FillForm() {
    Trace(LogCategory::Functions, "TFormRBU::FillForm");
    const bool read = ProductFrame->GetConfigFromActiveX();
    // The header labels are filled even when the read fails, from whatever the frame holds; the
    // return value is the read result alone. For example, Qp 0 shows "- L/h".
    ui->lblSerialNumber->setText(QString::fromStdString(PadLeft(ProductFrame->GetSerialNumber().toStdString(), "0", 8)));
    const int qp = ProductFrame->GetQp();
    ui->lblQp->setText((qp == 0 ? NoTemplate : QString::number(qp)) + QStringLiteral(" L/h"));
    const TConnectedProduct& product = *AppVariables->ConnectedProduct;
    ui->lblProductType->setText(product.GetProductTypeName());
    ui->lblMetroVersion->setText(product.MetrologicalVersion());
    ui->lblAppliVersion->setText(product.ApplicativeVersion());
    return read;
}

bool TFormRBU::StoreReadConfig() {
    return StoreEntry("TFormRBU::StoreReadConfig", *AppVariables->Database->IUConfigsRead,
                      &TFrameRBU_Common::SetReadConfigIntoDatabase);
}

bool TFormRBU::StoreWriteConfig() {
    return StoreEntry("TFormRBU::StoreWriteConfig", *AppVariables->Database->IUConfigsWrite,
                      &TFrameRBU_Common::SetWrittenConfigIntoDatabase);
}

bool TFormRBU::StoreEntry(const char* trace, TIUConfigsEntryTable& row, bool (TFrameRBU_Common::*copy)()) {
    // Interface products keep no read or written rows, so both stores succeed without touching the
    // database.
    if (IsInterface()) return true;
    Trace(LogCategory::Functions, trace);
    TOVISDatabase& database = *AppVariables->Database;
    // Links the row to the entry that LoadProduct inserted, and stamps it with the current time.
    row.Config = static_cast<uint32_t>(database.IUConfigs->ConfigID);
    row.Date = CurrentDateTime();
    // The frame copies its values into the row object through the given member. If that fails,
    // nothing is inserted.
    if (!(ProductFrame->*copy)()) return false;
    return row.Insert(database.MySQL);
}

bool TFormRBU::CheckTemplate() {
    Trace(LogCategory::Functions, "TFormRBU::CheckTemplate");
    // No question is asked when the product is an interface, when no template is active, or when
    // IsTemplateColored returns true. Otherwise writing goes on only if the user answers Yes.
    if (IsInterface() || ActiveTemplate() == NoTemplate || ProductFrame->IsTemplateColored()) return true;
    return AppVariables->HTMLMessageEx(LineFeed(14049, 1201), {mbYes, mbNo}, LoadStr(1020), gtConfirmation, 0) ==
           mrYes;
}

// Closes the dialog after the optional message; an empty message only hides the wait box and
// closes.
void TFormRBU::Fail(const QString& message) {
    AppVariables->HideWait();
    if (!message.isEmpty()) AppVariables->ErrorMessage(message);
    reject();
}

void TFormRBU::btWriteClick() {
    Trace(LogCategory::Functions, "TFormRBU::btWriteClick");
    if (ProductFrame->HasAlarms()) {
        AppVariables->ErrorMessage(LoadStr(14105));
        return;
    }
    if (!CheckTemplate()) return;
    // Printing is asked for but there is no sticker list or it is empty: stop before anything is
    // stored or written.
    if (ui->chkPrint->isChecked() && (!StickerTemplateFiles || StickerTemplateFiles->isEmpty())) {
        AppVariables->ErrorMessage(LoadStr(14142));
        return;
    }
    // The moment configured into the product, taken once: the written row,
    // the product's clock and the stickers carry it.
    ProductFrame->SetDateTime(CurrentDateTime());
    // The written row is stored before the product is touched, and WriteProduct removes it if the
    // configuration does not reach the product.
    if (!StoreWriteConfig()) {
        AppVariables->DatabaseErrorMessage(LoadStr(14035));
        return;
    }
    AppVariables->ShowWait(LoadStr(14011), QString());
    // On failure WriteProduct has already shown its errors and closed the dialog.
    if (!WriteProduct()) return;
    // The result of printing is not checked: the success message and the switch to the next
    // product follow either way.
    if (ui->chkPrint->isChecked()) PrintStickers();
    AppVariables->HideWait();
    AppVariables->InfoMessage(LoadStr(14016));
    SwitchProduct();
}

bool TFormRBU::WriteAreaOrFail(const QString& areaName, int errorText, bool namedResults) {
    // Each area is written to the EEPROM memory. On failure the DeviceSpecific reason, when there
    // is one, is shown before the general message, and the dialog closes.
    const TWriteArea result = AppVariables->OrvexClass->WriteArea(MEM_EEPROM, areaName, 1000);
    if (result == WRITEAREA_OK) return true;
    AppVariables->HideWait();
    const QString first = namedResults ? DeviceSpecificWriteError(result) : QString();
    if (!first.isEmpty()) AppVariables->ErrorMessage(first);
    AppVariables->ErrorMessage(LoadStr(errorText));
    reject();
    return false;
}

bool TFormRBU::WriteProduct() {
    if (!WriteConfiguration()) {
        // Values that never reached the product are no configuration written.
        RemoveWrittenConfig();
        return false;
    }
    // Interface products are neither restarted nor rechecked.
    if (IsInterface()) return true;
    return RestartAndCheck();
}

void TFormRBU::RemoveWrittenConfig() {
    if (IsInterface()) return;
    TOVISDatabase& database = *AppVariables->Database;
    // Deletes the written row by the row object's current ID. A failed statement, or a count other
    // than one row, is only logged.
    const std::string statement =
        "DELETE FROM IUConfigsWrite WHERE CONFIGWRITE_ID=" + std::to_string(database.IUConfigsWrite->ID);
    Trace(LogCategory::Processing, "Removing the written configuration record");
    int count = 0;
    if (!TOVISDatabase::ExecuteQueryMySQL(database.MySQL, statement, count) || count != 1)
        Trace(LogCategory::Errors, "The written configuration record could not be removed");
}

bool TFormRBU::WriteConfiguration() {
    const bool lock = ui->chkLockProduct->isChecked();
    // A refused write reaches the user too.
    if (!ProductFrame->SetConfigIntoActiveX(lock)) {
        Fail(LoadStr(14010));
        return false;
    }
    if (IsInterface()) return true;

    // Lock state is set after the frame's values and before the areas are written, so it is
    // written with DeviceSpecific.
    if (lock && !ProductFrame->SetVariableValue(DeviceSpecific, QStringLiteral("State_LockedState"),
                                                OleVariant::I4(LOCKED))) {
        Fail(LoadStr(14010));
        return false;
    }
    const std::shared_ptr<IOrvexX> control = AppVariables->GetActiveX();
    // When the display configuration changed, RESET_FDR is reset first and 2000 ms pass before any
    // area is written.
    if (ProductFrame->DisplayConfigurationChanged()) {
        VARIANT_BOOL reset = 0;
        if (FAILED(control->ResetValues(RESET_FDR, &reset)) || reset == 0) {
            Fail(LoadStr(1075));
            return false;
        }
        PumpingPause(2000);
    }
    TOrvexClass& client = *AppVariables->OrvexClass;
    // Areas go in order DeviceSpecific, Settable, Variable, and a failure stops the rest. The date
    // is set between the second and the third write.
    if (!WriteAreaOrFail(DeviceSpecific, 14012, true)) return false;
    if (!WriteAreaOrFail(QStringLiteral("Settable"), 14013, false)) return false;
    // Puts the moment taken in btWriteClick into the EEPROM value, so that the Variable write
    // below carries it to the product. Its own result is not checked.
    client.SetEEPROMVariableValue(QStringLiteral("Variable"), QStringLiteral("Calendar_DateAndTime"),
                                  OleVariant::Date(ProductFrame->DateTime));
    return WriteAreaOrFail(QStringLiteral("Variable"), 14043, false);
}

bool TFormRBU::RestartAndCheck() {
    const bool lock = ui->chkLockProduct->isChecked();
    const std::shared_ptr<IOrvexX> control = AppVariables->GetActiveX();
    TOrvexClass& client = *AppVariables->OrvexClass;
    AppVariables->ShowWait(LoadStr(14011), LoadStr(14019));
    VARIANT_BOOL restarted = 0;
    // Restart, disconnect, wait 1500 ms, then reconnect; each failure closes the dialog with its
    // own message, and a failed reconnect closes it with none.
    if (FAILED(control->ManufacturerCommands(MANUF_RESTART_PRODUCT, 0, &restarted)) || restarted == 0) {
        Fail(LineFeed(14014, 14015));
        return false;
    }
    AppVariables->ShowWait(LoadStr(14011), LoadStr(1083));
    VARIANT_BOOL disconnected = 0;
    if (FAILED(control->Disconnect(&disconnected)) || disconnected == 0) {
        Fail(LoadStr(14017));
        return false;
    }
    PumpingPause(1500);
    AppVariables->ShowWait(LoadStr(14011), LoadStr(12021));
    if (!client.OrvexConnect(kReconnectSpeed, true)) {
        Fail(QString());
        return false;
    }
    // State 0 passes only when no lock was asked for and state 2 only when one was; the opposite
    // pairing fails with 14018. States 3 and 4 have their own messages, and any other state gets
    // the general error.
    switch (client.CheckProductConfigurable()) {
        case 0:
            if (lock) {
                Fail(LoadStr(14018));
                return false;
            }
            return true;
        case 2:
            if (!lock) {
                Fail(LoadStr(14018));
                return false;
            }
            return true;
        case 3: Fail(LoadStr(14153)); return false;
        case 4: Fail(LoadStr(14122)); return false;
        default: Fail(LoadStr(1075)); return false;
    }
}

void TFormRBU::SwitchProduct() {
    TOrvexClass& client = *AppVariables->OrvexClass;
    // Each pass asks whether to go on, where No closes the dialog. A failed disconnect ends the
    // loop without closing it. A failed connection or a product that is not configurable asks
    // again.
    for (;;) {
        if (AppVariables->HTMLMessageEx(LoadStr(14046), {mbYes, mbNo}, LoadStr(14047), gtConfirmation, 0) != mrYes) {
            reject();
            return;
        }
        if (!client.Disconnect()) {
            AppVariables->HideWait();
            AppVariables->ErrorMessage(LoadStr(14017));
            return;
        }
        AppVariables->HTMLMessageEx(LoadStr(14048), {mbOK}, LoadStr(14047), gtInformation, 0);
        AppVariables->ShowWait(LoadStr(12021), QString());
        if (!client.CreateDirectConnection(kReconnectSpeed, true)) {
            // A failed connection is torn down before the question is asked again.
            client.TerminateDirectConnection();
            continue;
        }
        const int state = client.CheckProductConfigurable();
        if (state != 0) {
            AppVariables->HideWait();
            switch (state) {
                case 2: AppVariables->ErrorMessage(LineFeed(14007, 14008)); break;
                case 3: AppVariables->ErrorMessage(LoadStr(14153)); break;
                case 4: AppVariables->ErrorMessage(LoadStr(14122)); break;
                default: AppVariables->ErrorMessage(LoadStr(1075)); break;
            }
            continue;
        }
        // A failure to record the product is reported, but the load still goes ahead.
        if (!RecordConnectedProduct(AppVariables)) AppVariables->DatabaseErrorMessage(LoadStr(1049));
        AppVariables->HideWait();
        LoadProduct();
        // A product that was not read is not offered for writing: ask for the next one.
        if (!ProductLoaded) continue;
        // With auto-apply checked, the active template is applied to the newly loaded product at
        // once.
        if (ui->chkAutoApply->isChecked()) btApplyTemplateClick();
        return;
    }
}

// Undo reads the product again into the frame, which discards edits; unlike LoadProduct it stores
// no read row.
void TFormRBU::btUndoClick() { FillForm(); }

void TFormRBU::btApplyTemplateClick() {
    Trace(LogCategory::Functions, "TFormRBU::btApplyTemplateClick");
    // Without an active template only the sticker list is refreshed from the current row object.
    if (ActiveTemplate() != NoTemplate) ProductFrame->GetConfigFromTemplate();
    RebuildStickerTemplates();
}

void TFormRBU::RebuildStickerTemplates() {
    if (!StickerTemplateFiles) StickerTemplateFiles = std::make_unique<QStringList>();
    QStringList& files = *StickerTemplateFiles;
    // The row keeps one path per line. Empty and whitespace-only lines are dropped and the paths
    // are trimmed, so "a.lab\n  \nb.lab " gives "a.lab" and "b.lab".
    files = QString::fromStdString(AppVariables->Database->UserConfigs->StickerTemplates)
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& file : files) file = file.trimmed();
    files.removeAll(QString());
    if (files.isEmpty()) {
        // No sticker templates turns printing off.
        ui->chkPrint->setChecked(false);
    } else {
        // Walks backward so that removeAt does not skip the entry after a removed one. Each
        // missing file is reported and then dropped.
        for (qsizetype i = files.size() - 1; i >= 0; --i) {
            if (QFileInfo::exists(files[i])) continue;
            AppVariables->ErrorMessage(files[i] + QLatin1Char('\n') + LoadStr(14050));
            files.removeAt(i);
        }
    }
    ShowStickerTemplates();
}

void TFormRBU::ShowStickerTemplates() {
    Trace(LogCategory::Functions, "TFormRBU::ShowStickerTemplates");
    if (!StickerTemplateFiles || StickerTemplateFiles->isEmpty()) {
        ui->lblStickerTemplates->setText(NoTemplate);
        return;
    }
    QString text;
    // Each file name is followed by " / ", the last one included.
    for (const QString& file : *StickerTemplateFiles) text += QFileInfo(file).fileName() + QStringLiteral(" / ");
    ui->lblStickerTemplates->setText(text);
    ui->lblStickerTemplates->setToolTip(text);
}

bool TFormRBU::PrintStickers() {
    Trace(LogCategory::Functions, "TFormRBU::PrintStickers");
    // No list yet means there is nothing to print, which counts as success.
    if (!StickerTemplateFiles) return true;
    for (const QString& file : *StickerTemplateFiles)
        if (!PrintSticker(file)) return false;
    return true;
}

bool TFormRBU::PrintSticker(const QString& templateFile) {
    Trace(LogCategory::Functions, "TFormRBU::PrintSticker, TemplateFile=" + templateFile.toStdString());
    CodeSoftUsed = true;
    ILabelApplication& application = CodeSoftApp();
    const QString templateName = ActiveTemplate() == NoTemplate ? QString() : ActiveTemplate();
    const TLabelValues formValues = {{QStringLiteral("OVIS_SERIAL_NUMBER"), ui->lblSerialNumber->text()},
                                     {QStringLiteral("OVIS_METROLOGICAL_VERSION"), ui->lblMetroVersion->text()},
                                     {QStringLiteral("OVIS_APPLICATIVE_VERSION"), ui->lblAppliVersion->text()},
                                     {QStringLiteral("OVIS_TEMPLATE_NAME"), templateName}};
    for (;;) {
        AppVariables->ShowWait(LoadStr(14011), LoadStr(14029));
        // The last error is read right after Open. A nonzero error or a null document gives up on
        // this file and on all the files after it.
        ILabelDocument* document = application.Documents()->Open(templateFile, 0);
        const int openError = application.GetLastError();
        if (openError != 0 || document == nullptr) {
            AppVariables->HideWait();
            AppVariables->ErrorMessage(LoadStr(14026) + QStringLiteral(" (") + QString::number(openError) +
                                       QLatin1Char(')'));
            return false;
        }
        FillLabelVariables(*document, formValues);
        ProductFrame->ReplaceCodeSoftVariables(document);
        document->PrintDocument(1);
        // A print error is shown, but the documents are still closed and the question is still
        // asked.
        if (application.GetLastError() != 0) {
            AppVariables->HideWait();
            AppVariables->ErrorMessage(LoadStr(14027));
        }
        application.Documents()->CloseAll(0);
        // Only Retry prints the same template again; Yes and Cancel both return true.
        if (AppVariables->HTMLMessageEx(LoadStr(14036), {mbYes, mbRetry, mbCancel}, LoadStr(14037), gtConfirmation,
                                        0) != mrRetry)
            return true;
    }
}

// ---- Templates

QString TFormRBU::StickerTemplatesText() const {
    // The reverse of the split in RebuildStickerTemplates, so a saved list reads back the same.
    return StickerTemplateFiles ? StickerTemplateFiles->join(QLatin1Char('\n')) : QString();
}

// Returns true when the save is refused because the product has alarms.
bool TFormRBU::SaveRefusedForAlarms() {
    if (!ProductFrame->HasAlarms()) return false;
    AppVariables->ErrorMessage(LoadStr(14105));
    Trace(LogCategory::Processing, "Save template aborted, alarms");
    return true;
}

void TFormRBU::btSaveAsTemplateClick() {
    Trace(LogCategory::Functions, "TFormRBU::btSaveAsTemplateClick");
    if (SaveRefusedForAlarms()) return;
    TFormTemplateName dialog(this, AppVariables);
    if (dialog.exec() != QDialog::Accepted) return;
    TOVISDatabase& database = *AppVariables->Database;
    TUserConfigsTable& row = *database.UserConfigs;
    // The row object is the current template: it changes only with a stored save.
    const TUserConfigsTable kept = row;
    // The frame writes its values into the row object, which is why the row is restored on every
    // failure below.
    if (!ProductFrame->SetTemplateConfigIntoDatabase()) {
        row = kept;
        AppVariables->DatabaseErrorMessage(LoadStr(1049));
        return;
    }
    row.Name = dialog.GetTemplateName().toStdString();
    row.CreationDate = CurrentDateTime();
    // The ID comes from the dialog, and IsCreate decides between inserting a new row and updating
    // the chosen one.
    row.ID = dialog.GetTemplateID();
    row.StickerTemplates = StickerTemplatesText().toStdString();
    if (!(dialog.IsCreate() ? row.Insert(database.MySQL) : row.Update(database.MySQL))) {
        row = kept;
        AppVariables->DatabaseErrorMessage(LoadStr(1049));
        return;
    }
    AppVariables->InfoMessage(LoadStr(14044));
    ui->lblActiveTemplate->setText(dialog.GetTemplateName());
}

void TFormRBU::btSaveClick() {
    if (SaveRefusedForAlarms()) return;
    TOVISDatabase& database = *AppVariables->Database;
    TUserConfigsTable& row = *database.UserConfigs;
    // No template was chosen in this run: Save would overwrite a row the user never chose.
    if (row.ID == 0) {
        btSaveAsTemplateClick();
        return;
    }
    // When the frame has an editDisplayConfig edit that shows string 14038, the save is refused.
    const auto* displayConfig = ProductFrame->findChild<QLineEdit*>(QStringLiteral("editDisplayConfig"));
    if (displayConfig != nullptr && displayConfig->text() == LoadStr(14038)) {
        AppVariables->ErrorMessage(LoadStr(14120));
        Trace(LogCategory::Processing, "Save template aborted, custom selected for display");
        return;
    }
    const TUserConfigsTable kept = row;
    if (!ProductFrame->SetTemplateConfigIntoDatabase()) {
        row = kept;
        AppVariables->DatabaseErrorMessage(LoadStr(1049));
        return;
    }
    // The question comes after the frame has filled the row object, so No has to restore it.
    if (AppVariables->HTMLMessageEx(LineFeed(14119, 1201), {mbYes, mbNo}, LoadStr(1020), gtConfirmation, 0) != mrYes) {
        row = kept;
        return;
    }
    row.CreationDate = CurrentDateTime();
    row.StickerTemplates = StickerTemplatesText().toStdString();
    if (!row.Update(database.MySQL)) {
        row = kept;
        AppVariables->DatabaseErrorMessage(LoadStr(1049));
        return;
    }
    AppVariables->InfoMessage(LoadStr(14044));
}

void TFormRBU::btLoadTemplateClick() {
    Trace(LogCategory::Functions, "TFormRBU::btLoadTemplateClick");
    TFormLoadTemplate dialog(this, AppVariables);
    if (dialog.exec() != QDialog::Accepted) return;
    TOVISDatabase& database = *AppVariables->Database;
    TUserConfigsTable& row = *database.UserConfigs;
    const TUserConfigsTable kept = row;
    // FindPrimary loads the chosen row into the shared object by its ID; if it fails, the previous
    // template comes back.
    row.ID = dialog.GetTemplateID();
    if (!row.FindPrimary(database.MySQL)) {
        row = kept;
        AppVariables->DatabaseErrorMessage(LoadStr(1049));
        return;
    }
    // Loading only makes the template active; btApplyTemplateClick copies it into the frame.
    ui->lblActiveTemplate->setText(dialog.GetTemplateName());
}

void TFormRBU::btStickerTemplatesClick() {
    Trace(LogCategory::Functions, "TFormRBU::btStickerTemplatesClick");
    TFormRBUStickerTemplates dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    // Replaces the list with the dialog's choice. It reaches the database only with a later Save
    // or Save As.
    if (!StickerTemplateFiles) StickerTemplateFiles = std::make_unique<QStringList>();
    *StickerTemplateFiles = dialog.GetTemplateFiles();
    ShowStickerTemplates();
}
