#pragma once
// What the calibration workflow changes on its window. The window implements
// it; tests put a recorder in its place.
#include <QString>
#include <QStringList>

class TCalibrationView {
public:
    virtual ~TCalibrationView() = default;

    // The status line: red with the preparation controls disabled; the text
    // only; in the active caption's colour with the preparation controls enabled.
    virtual void ShowBusy(const QString& text) = 0;
    virtual void ShowStatus(const QString& text) = 0;
    virtual void ShowReady(const QString& text) = 0;
    // The unlock button with that caption; hidden for an empty caption.
    virtual void ShowUnlock(const QString& caption) = 0;
    // The preparation controls, with the product's Qp text.
    virtual void ShowUpper() = 0;
    virtual void ShowQp(const QString& text) = 0;
    // The references of the Qp in table order, none selected.
    virtual void SetReferences(const QStringList& references) = 0;
    virtual void EnableCalibration(bool enabled) = 0;
    // The test controls under the title.
    virtual void ShowCompute(const QString& title) = 0;
    virtual void ClearCounts() = 0;
    // Gives the keyboard focus to the control of that name.
    virtual void Focus(const QString& objectName) = 0;
    // The hourglass, or the default cursor.
    virtual void SetBusyCursor(bool busy) = 0;
    virtual void CloseWindow() = 0;
};
