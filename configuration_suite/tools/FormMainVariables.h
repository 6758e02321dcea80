#pragma once
// The seven main measurements of the connected product read at a period the
// user chooses: energy, volume, power, flow, inlet and outlet temperatures
// and their difference, each in a display unit picked from a pop-up menu,
// with a mark of its variation since the previous reading. A quantity the
// product reports in error shows "-" and a blinking picture, and the system
// sound plays once at the reading where one enters the error state.
#include <QDialog>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace Ui { class TFormMainVariables; }

class QAction;
class QLabel;
class QMenu;
class QMovie;
class QTimer;
class TApplicationVariables;

class TFormMainVariables : public QDialog {
    Q_OBJECT
public:
    TFormMainVariables(QWidget* owner, TApplicationVariables* variables);
    ~TFormMainVariables() override;

    // One reading; true when the product answered with the records read.
    bool ReadVariables();
    // Fills the window from the last answer (no meter traffic).
    void UpdateForm();
    // Sets the label's mark from the two values.
    void SetVariation(int64_t previous, int64_t value, QLabel* label);

    // Plays the system's exclamation sound; tests put a counter in its place.
    std::function<void()> PlaySystemSound;

public slots:
    void btStartStopClick();
    void NextReadingTimerTimer();
    void btCancelClick();
    void lblEnergyUnitContextPopup(const QPoint& position);
    void lblVolumeUnitContextPopup(const QPoint& position);
    void lblPowerUnitContextPopup(const QPoint& position);
    void lblFlowUnitContextPopup(const QPoint& position);
    // Shared by the inlet and outlet temperature unit labels.
    void lblTinUnitContextPopup(QLabel* label, const QPoint& position);
    void lblTDiffUnitContextPopup(const QPoint& position);
    void unitGWhClick();
    void UnitMWhClick();
    void unitkWhClick();
    void unitWhClick();
    void unitGJClick();
    void unitMJClick();
    void unitkJClick();
    void unitJClick();
    void unitMWClick();
    void unitkWClick();
    void unitWClick();
    void unitm3Click();
    void unitLClick();
    void unitLhClick();
    void unitm3hClick();
    void unitmCClick();
    void unitCClick();
    void unitKClick();
    void unitmKClick();

private:
    // One of the seven quantities, in record order.
    enum TQuantity { qEnergy, qVolume, qPower, qFlow, qTin, qTout, qTDiff, qCount };
    struct TQuantityState {
        uint8_t Received = 0;  // display-unit code the product sends
        uint8_t Display = 0;   // display-unit code shown
        int64_t Previous = 0;  // value of the last reading, as a whole number
        QLabel* Value = nullptr;
        QLabel* Unit = nullptr;
        QLabel* Variation = nullptr;
        QLabel* Picture = nullptr;  // null for energy and volume
        QMovie* Movie = nullptr;
    };

    // Reads the units' span and sets the codes; false (and "Comm error")
    // when the span could not be read.
    bool ReadUnits();
    // Selects the frame that every later REQ_UD2 gets.
    void ChooseFrame();
    void RefreshUnitCaptions();
    void SetAllValues(const QString& text);
    // Shows the menu with the family of the quantity, its unit checked.
    void PopupUnits(TQuantity quantity, QLabel* label, const QPoint& position);
    // The quantity of a unit code, both temperatures as the inlet's.
    static TQuantity FamilyOf(int code);
    // The quantity a unit code of the menu applies to.
    TQuantity QuantityOfUnit(int code) const;
    void SetDisplayUnit(int code);

    TApplicationVariables* const Variables;
    std::unique_ptr<Ui::TFormMainVariables> ui_;
    QMenu* popupUnit = nullptr;
    QTimer* NextReadingTimer = nullptr;
    std::array<TQuantityState, qCount> quantities_;
    bool JouleFamily = false;
    bool Running = false;
    // The temperature unit label whose menu was opened last.
    QLabel* PopupLabel = nullptr;
    // When the next reading is due, on the monotonic clock; the epoch at
    // creation, so the first Start reads at once.
    std::chrono::steady_clock::time_point NextReadingTime{};
};
