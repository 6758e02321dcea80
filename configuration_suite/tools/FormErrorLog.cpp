/*
 * Shows the meter's error log as a grid with one row per entry: its date and time as the row
 * header, and one coloured cell for each of the 16 error-mask bits under rotated bit titles.
 * LoadErrorLog reads the log through the control and rebuilds the model; the constructor and
 * Refresh both call it. Printing and saving go through ExportTable, which raises Exporting while
 * the grid becomes a table, so that grilleGetDisplText writes X into red cells. Reset clears the
 * log in the meter after a yes/no question.
 */
#include "configuration_suite/tools/FormErrorLog.h"

#include <QMenu>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <cmath>

#include "configuration_suite/shell/ApplicationVariables.h"
#include "configuration_suite/shell/OrvexCalls.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/tools/GridPrint.h"
#include "configuration_suite/tools/GridSaveCommands.h"
#include "configuration_suite/tools/RotatedHeaderView.h"
#include "ui_FormErrorLog.h"

namespace {

constexpr int kBits = 16;
constexpr int kDateColumnWidth = 128;
constexpr int kBitColumnWidth = 24;
constexpr int kHeaderHeight = 160;
constexpr int kRowHeight = 21;

// kClear marks a bit that is not set, kGoesOn a set bit the next entry also has, and kSet a set
// bit the next entry lacks; grilleGetDisplText compares against kSet exactly.
const QColor kClear(193, 255, 207);
const QColor kGoesOn(0, 0, 255);
const QColor kSet(255, 0, 0);
const QColor kFixedText(255, 51, 0);

// The names of the bits 0 to 15 in the string table.
constexpr int kFirstErrorName = 15101;

// The entry's mask as the interface carries it (a DATE), truncated towards
// zero; the bits above 15 are not shown.
int MaskOf(DATE value) {
    const double truncated = std::trunc(value);
    // A value that is not finite or lies outside int range gives 0 before the cast, which would
    // otherwise be undefined.
    if (!std::isfinite(truncated) || std::fabs(truncated) > 2147483647.0) return 0;
    // For example, 5.9 gives 5, which sets bits 0 and 2; -1.0 gives -1, whose low 16 bits set
    // every column.
    return static_cast<int>(truncated) & 0xFFFF;
}

}  // namespace

TFormErrorLog::TFormErrorLog(QWidget* owner, TApplicationVariables* variables)
    : QDialog(owner), Variables(variables), ui_(std::make_unique<Ui::TFormErrorLog>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    for (TBLVAdvToolButton* button : {ui_->btPrint, ui_->btSave, ui_->btReset, ui_->btRefresh, ui_->btCancel}) {
        button->SetBLVTheme(btWhiteTheme);
        button->SetRounded(true);
    }
    auto* popSave = new QMenu(this);
    popSave->setObjectName(QStringLiteral("popSave"));
    popSave->addActions({ui_->SaveasCSV1, ui_->SaveasXLS1, ui_->SaveasHTML1});
    ui_->btSave->setMenu(popSave);
    ui_->btSave->setPopupMode(QToolButton::InstantPopup);

    // The model starts with no rows and 16 fixed columns; LoadErrorLog adds the rows.
    Model = new QStandardItemModel(0, kBits, this);
    // The rotated header is installed before the model and before the sizing calls, so those calls
    // apply to the header in use.
    auto* header = new TRotatedHeaderView(ui_->grille);
    ui_->grille->setHorizontalHeader(header);
    ui_->grille->setModel(Model);
    // The fixed cells in the grid's font.
    header->setFont(ui_->grille->font());
    ui_->grille->verticalHeader()->setFont(ui_->grille->font());
    header->setFixedHeight(kHeaderHeight);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(kBitColumnWidth);
    header->setDefaultSectionSize(kBitColumnWidth);
    ui_->grille->verticalHeader()->setFixedWidth(kDateColumnWidth);
    ui_->grille->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    ui_->grille->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui_->grille->verticalHeader()->setMinimumSectionSize(kRowHeight);
    ui_->grille->verticalHeader()->setDefaultSectionSize(kRowHeight);
    for (int bit = 0; bit < kBits; ++bit) {
        // Each title gets a leading space and has the bare name as its tooltip.
        auto* title = new QStandardItem(QStringLiteral(" ") + ErrorName(bit));
        title->setForeground(kFixedText);
        title->setToolTip(ErrorName(bit));
        Model->setHorizontalHeaderItem(bit, title);
    }

    connect(ui_->btPrint, &QToolButton::clicked, this, &TFormErrorLog::btPrintClick);
    connect(ui_->SaveasCSV1, &QAction::triggered, this, &TFormErrorLog::SaveasCSV1Click);
    connect(ui_->SaveasXLS1, &QAction::triggered, this, &TFormErrorLog::SaveasXLS1Click);
    connect(ui_->SaveasHTML1, &QAction::triggered, this, &TFormErrorLog::SaveasHTML1Click);
    connect(ui_->btReset, &QToolButton::clicked, this, &TFormErrorLog::btResetClick);
    connect(ui_->btRefresh, &QToolButton::clicked, this, &TFormErrorLog::btRefreshClick);
    connect(ui_->btCancel, &QToolButton::clicked, this, &TFormErrorLog::btCancelClick);

    // An empty log still counts as read; only a failed read makes this false.
    LogRead = LoadErrorLog();
}

TFormErrorLog::~TFormErrorLog() = default;

QString TFormErrorLog::ErrorName(int bit) {
    // Bit 3 reads string 15104; any number outside 0 to 15 falls back to one fixed entry.
    return bit >= 0 && bit < kBits ? LoadStr(kFirstErrorName + bit) : LoadStr(1021);
}

bool TFormErrorLog::LoadErrorLog() {
    const TOrvexCalls control(Variables);
    // On failure the model and the visibility of the controls are left untouched.
    if (!control.ERRORLOG_Get()) {
        Variables->ErrorMessage(LoadStr(1075));
        return false;
    }
    const int count = control.ERRORLOG_Count();
    // An empty log hides the grid, disables print and save, and shows the empty-log label instead.
    ui_->lblErrorlogEmpty->setVisible(count == 0);
    ui_->grille->setVisible(count != 0);
    ui_->btPrint->setEnabled(count != 0);
    ui_->btSave->setEnabled(count != 0);

    QList<int> masks;
    // Shrinking to 0 rows first drops every old cell and row header before the new count is set.
    Model->setRowCount(0);
    Model->setRowCount(count);
    for (int entry = 0; entry < count; ++entry) {
        auto* date = new QStandardItem(DateTimeText(control.ERRORLOG_DateTime(entry)));
        date->setForeground(kFixedText);
        date->setToolTip(LoadStr(15117));
        Model->setVerticalHeaderItem(entry, date);
        masks.append(MaskOf(control.ERRORLOG_ErrorMask(entry)));
    }
    // A set bit is blue when the next entry has it too, else red.
    for (int entry = 0; entry < count; ++entry)
        for (int bit = 0; bit < kBits; ++bit) {
            // For example, masks 1, 1, 0 make bit 0 blue in row 0, red in row 1 and clear in row
            // 2; the last row can never be blue.
            const int flag = 1 << bit;
            const bool set = (masks.at(entry) & flag) != 0;
            const bool goesOn = entry + 1 < count && (masks.at(entry + 1) & flag) != 0;
            auto* cell = new QStandardItem;
            cell->setBackground(!set ? kClear : goesOn ? kGoesOn : kSet);
            cell->setTextAlignment(Qt::AlignCenter);
            cell->setToolTip(ErrorName(bit));
            Model->setItem(entry, bit, cell);
        }
    return true;
}

QString TFormErrorLog::grilleGetDisplText(int row, int column, const QString& shown) const {
    // Outside export, and for header cells, the shown text passes through unchanged.
    if (!Exporting || row < 0 || column < 0) return shown;
    return ColorOf(Model->index(row, column).data(Qt::BackgroundRole)) == kSet ? QStringLiteral("X") : shown;
}

TExportTable TFormErrorLog::ExportTable() {
    // The rollback restores Exporting when the function returns, and also if building the table
    // throws.
    const QScopedValueRollback exporting(Exporting, true);
    TExportTable table = TableFromView(*ui_->grille, [this](int row, int column, const QString& shown) {
        return grilleGetDisplText(row, column, shown);
    });
    table.HeaderRotated = true;
    return table;
}

void TFormErrorLog::btRefreshClick() { LoadErrorLog(); }

void TFormErrorLog::btResetClick() {
    const int answer = Variables->HTMLMessageEx(LoadStr(15100) + QLatin1Char('\n') + LoadStr(1201),
                                                {mbYes, mbNo}, LoadStr(1020), gtWarning, 0);
    // Any answer other than yes leaves the log untouched.
    if (answer != mrYes) return;
    // The grid is not reloaded here; it keeps showing the old entries until Refresh.
    if (TOrvexCalls(Variables).ResetValues(RESET_ERRORLOG))
        Variables->InfoMessage(LoadStr(1204));
    else
        Variables->ErrorMessage(LoadStr(1205));
}

void TFormErrorLog::btCancelClick() { close(); }

void TFormErrorLog::btPrintClick() { PrintGrid(this, *Variables, [this] { return ExportTable(); }); }

void TFormErrorLog::SaveasCSV1Click() { SaveGrid(this, *Variables, TGridFileKind::Csv, [this] { return ExportTable(); }); }

void TFormErrorLog::SaveasXLS1Click() { SaveGrid(this, *Variables, TGridFileKind::Xls, [this] { return ExportTable(); }); }

void TFormErrorLog::SaveasHTML1Click() {
    SaveGrid(this, *Variables, TGridFileKind::Html, [this] { return ExportTable(); });
}
