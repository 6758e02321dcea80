#pragma once
// The meter's error log: one row per entry, its date and time in the fixed
// column and sixteen cells coloured by the entry's error flags under their
// turned titles. The log is read when the window is made (LogRead), again on
// Refresh, reset in the meter on Reset, and saved or printed with "X" in the
// red cells.
#include <QDialog>
#include <QString>
#include <memory>

#include "configuration_suite/tools/GridExport.h"

namespace Ui { class TFormErrorLog; }

class QStandardItemModel;
class TApplicationVariables;

class TFormErrorLog : public QDialog {
    Q_OBJECT
public:
    TFormErrorLog(QWidget* owner, TApplicationVariables* variables);
    ~TFormErrorLog() override;

    // Reads the log and fills the window; false (and the error box) when the
    // control could not read it, the window keeping what it showed.
    bool LoadErrorLog();
    // The name of an error-mask bit 0 to 15; "Error" for any other number.
    static QString ErrorName(int bit);
    // The grid's text of a cell for the output (model row and column, -1 a
    // header): "X" in a red cell while Exporting.
    QString grilleGetDisplText(int row, int column, const QString& shown) const;

    // True when the constructor could read the log (also an empty one).
    bool LogRead = false;
    // Raised only while the grid is saved or printed.
    bool Exporting = false;

public slots:
    void btRefreshClick();
    void btResetClick();
    void btCancelClick();
    void btPrintClick();
    void SaveasCSV1Click();
    void SaveasXLS1Click();
    void SaveasHTML1Click();

private:
    // The grid as it goes out, Exporting raised while it is built.
    TExportTable ExportTable();

    TApplicationVariables* const Variables;
    std::unique_ptr<Ui::TFormErrorLog> ui_;
    QStandardItemModel* Model;
};
