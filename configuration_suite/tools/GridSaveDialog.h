#pragma once
// The grids' save dialog for one file kind: the kind's filter entry first and
// "All files" second, the kind's default suffix, the overwrite prompt; a name
// in a folder that does not exist is refused and the dialog stays open.
#include <QFileDialog>

enum class TGridFileKind { Csv, Xls, Html };

class TGridSaveDialog : public QFileDialog {
    Q_OBJECT
public:
    TGridSaveDialog(QWidget* owner, TGridFileKind kind);

    // The chosen file's path; empty before the dialog was accepted.
    QString FilePath() const;

public slots:
    void accept() override;
};
