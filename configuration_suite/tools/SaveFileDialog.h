#pragma once
// The suite's save dialog: Qt's own on every platform (the same behaviour
// everywhere, and tests can drive it), asking before it overwrites a file; a
// name in a folder that does not exist is refused and the dialog stays open.
#include <QFileDialog>

class TSaveFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TSaveFileDialog(QWidget* owner);

    // The chosen file's path; empty before the dialog was accepted.
    QString FilePath() const;

public slots:
    void accept() override;
};
