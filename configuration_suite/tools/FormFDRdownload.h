#pragma once
// The meter's thirteen FDR frames as one table: a row per frame, a column per
// data record after record 0, the titles from the first frame that holds
// records. Read once, when the window is made; shown only when a frame held
// records (HasRecords). Saved and printed as shown.
#include <QDialog>
#include <memory>

namespace Ui { class TFormFDRdownload; }

class QStandardItem;
class QStandardItemModel;
class TApplicationVariables;
class TOrvexCalls;

class TFormFDRdownload : public QDialog {
    Q_OBJECT
public:
    TFormFDRdownload(QWidget* owner, TApplicationVariables* variables);
    ~TFormFDRdownload() override;

    // Frames whose records went into the grid in the last read (at most 14).
    int FramesShown = 0;
    // Set by the constructor: a frame held records.
    bool HasRecords = false;

public slots:
    // Reads the frames FDR_1 to FDR_13 into the grid.
    void btReadClick();
    void btSaveCSVClick();
    void btSaveXLSClick();
    void btSaveHTMLClick();
    void btPrintClick();
    void btCancelClick();

private:
    // The records of the frame just read into the row of frame `frame`;
    // the cells past the frame's own records stay empty.
    void ShowRecords(const TOrvexCalls& control, int frame);
    // The titles and the column count from the frame just read.
    void GridHeaderLine(const TOrvexCalls& control);
    // A cell of the grid; the fixed column's in bold, as the titles.
    QStandardItem* Cell(const QString& text, int column) const;
    // The Abort/Ignore question of a failed frame; true for Abort.
    bool AskAbort(int textNumber);

    TApplicationVariables* const Variables;
    std::unique_ptr<Ui::TFormFDRdownload> ui_;
    QStandardItemModel* Model;
};
