/*
 * Builds one TFrameProductModemConfig per tab of AdvPageControl1 and loads it from
 * ModemPreferences at the same index. Apply writes every frame back and saves once; Cancel rejects
 * without writing anything.
 */
#include "configuration_suite/modem/FormModemModuleConfig.h"

#include <QVBoxLayout>

#include "configuration_suite/modem/FrameProductModemConfig.h"
#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/StringTable.h"
#include "ui_FormModemModuleConfig.h"

namespace {

// Frame object names, indexed by tab.
constexpr const char* kFrameNames[] = {"KTWave2Config", "KT21Config", "KT25Config", "WMConfig", "KT400Config"};
// Only this tab's frame gets the rename flag for the label of item 18.
constexpr int kKT400Tab = 4;

}  // namespace

TFormModemModuleConfig::TFormModemModuleConfig(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), Variables(variables), ui_(std::make_unique<Ui::TFormModemModuleConfig>()) {
    ui_->setupUi(this);
    // A fixed border with the system menu only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    for (int tab = 0; tab < static_cast<int>(Frames.size()); ++tab) {
        QWidget* page = ui_->AdvPageControl1->widget(tab);
        auto* layout = new QVBoxLayout(page);
        // Zero margins, so the frame fills its whole page.
        layout->setContentsMargins(0, 0, 0, 0);
        Frames[tab] = new TFrameProductModemConfig(page);
        Frames[tab]->setObjectName(QLatin1String(kFrameNames[tab]));
        layout->addWidget(Frames[tab]);
        Frames[tab]->LoadPreferences(Variables->UserPreferences->ModemPreferences[tab].get(), tab == kKT400Tab);
    }
    connect(ui_->btApply, &QToolButton::clicked, this, &TFormModemModuleConfig::btApplyClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormModemModuleConfig::btCancelClick);
}

TFormModemModuleConfig::~TFormModemModuleConfig() = default;

void TFormModemModuleConfig::btApplyClick() {
    // All five frames are stored before a single Save. If Save fails, the in-memory preferences
    // have already been changed.
    for (int tab = 0; tab < static_cast<int>(Frames.size()); ++tab)
        Frames[tab]->StorePreferences(Variables->UserPreferences->ModemPreferences[tab].get());
    if (Variables->UserPreferences->Save())
        Variables->InfoMessage(LoadStr(13001));
    else
        Variables->ErrorMessage(LoadStr(13002));
}

void TFormModemModuleConfig::btCancelClick() { reject(); }
