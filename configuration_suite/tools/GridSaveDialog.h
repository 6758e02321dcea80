#pragma once
// The grids' save dialog for one file kind: the kind's filter entry first and
// "All files" second, the kind's default suffix.
#include "configuration_suite/tools/SaveFileDialog.h"

enum class TGridFileKind { Csv, Xls, Html };

class TGridSaveDialog : public TSaveFileDialog {
    Q_OBJECT
public:
    TGridSaveDialog(QWidget* owner, TGridFileKind kind);
};
