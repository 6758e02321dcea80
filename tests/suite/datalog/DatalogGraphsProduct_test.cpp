// The graphs of the download window end to end: a 12-record ring of the
// test's values on the paced simulated KT25 (built control, pseudo-terminal),
// downloaded by the window, columns selected in its grid and drawn.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLineSeries>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QValueAxis>
#include <map>

#include "configuration_suite/datalog/FormDatalogDownload.h"
#include "configuration_suite/datalog/FormDatalogGraph.h"
#include "configuration_suite/shell/StringTable.h"
#include "tests/suite/common/CapturedLog.h"
#include "tests/suite/datalog/DatalogProductRig.h"

namespace {

// The simulated product's baud rate and the number of records in the ring.
constexpr int kBaudrate = 19200;
constexpr int kRecords = 12;
// Power (column 1), flow (2), supply (3) and return temperature (4), heating
// energy (5), power peak time (6); errors column 7.
constexpr int64_t kMask = 1 << 0 | 1 << 1 | 1 << 2 | 1 << 3 | 1 << 5 | 1 << 18;
// Grid column numbers of the values in kMask, matching the comment above it.
enum { kPower = 1, kFlow, kSupply, kReturn, kEnergy, kPeakTime, kErrors };

float Power(size_t i) { return 10.0f + static_cast<float>(i); }
float Flow(size_t i) { return 1.5f + 0.25f * static_cast<float>(i); }
// Supply and return temperatures lie between 50 and 70.
float Supply(size_t i) { return i == 3 ? 70.0f : 55.0f + static_cast<float>(i); }
// Supply reaches 70 at record 3 and Return falls to 50 at record 5, which puts both temperature
// curves inside 50 to 70.
float Return(size_t i) { return i == 5 ? 50.0f : 60.0f - 0.5f * static_cast<float>(i); }
// Every fault bit in some record, bit 10 in every third.
int16_t Word(size_t i) { return static_cast<int16_t>((1 << i) | (i % 3 == 0 ? 0x400 : 0)); }

// One ring record with four floats, a counter and a date, followed by record i's error word.
sim::Bytes Record(size_t i) {
    return sim::datalogRecordOf({sim::datalogFloat(Power(i)), sim::datalogFloat(Flow(i)),
                                 sim::datalogFloat(Supply(i)), sim::datalogFloat(Return(i)),
                                 sim::datalogCounter("00001234"), sim::datalogDate({2026, 1, 2, 3, 4})},
                                Word(i));
}

// Counts the point signals of every line series made while it lives.
class TSeriesSignals : public QObject {
public:
    // The filter is installed on the application, so it sees the ChildAdded of every object. The
    // Replaced.count check keeps a series from being connected twice if it is added again. The
    // test uses both counters to require that each curve is set by one pointsReplaced and never
    // point by point.
    TSeriesSignals() { qApp->installEventFilter(this); }
    ~TSeriesSignals() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded)
            if (auto* series = qobject_cast<QLineSeries*>(static_cast<QChildEvent*>(event)->child());
                series != nullptr && Replaced.count(series) == 0) {
                Replaced[series] = 0;
                Added[series] = 0;
                connect(series, &QXYSeries::pointsReplaced, this, [this, series] { ++Replaced[series]; });
                connect(series, &QXYSeries::pointAdded, this, [this, series] { ++Added[series]; });
            }
        return QObject::eventFilter(watched, event);
    }
    std::map<QLineSeries*, int> Replaced;
    std::map<QLineSeries*, int> Added;
};

class DatalogGraphsProductTest : public ::testing::Test {
protected:
    // The ring is set with kRecords records and write index kRecords before the form exists. The
    // grid and the graph action are found by their object names.
    void SetUp() override {
        ASSERT_TRUE(Product.Connected) << Product.Ui.Events.join(QLatin1Char('\n')).toStdString();
        Product.SetRing(kRecords, kRecords, kMask);
        Form = std::make_unique<TFormDatalogDownload>(nullptr, Product.Variables.get());
        Grid = Form->findChild<QTableView*>(QStringLiteral("gridRecords"));
        Graph = Form->findChild<QAction*>(QStringLiteral("mnuGraph"));
        ASSERT_TRUE(Grid != nullptr && Graph != nullptr);
    }
    // The UI events are cleared after the fetch, so later checks see only what drawing adds.
    void Fetch(bool all) {
        Form->findChild<QRadioButton*>(all ? QStringLiteral("rbFetchAll") : QStringLiteral("rbFetchNewest"))->click();
        Form->findChild<QToolButton*>(QStringLiteral("btFetch"))->click();
        Product.Ui.Events.clear();
    }
    // Selects the whole columns and draws them; the graph windows made.
    QList<TFormDatalogGraph*> Draw(std::initializer_list<int> columns) {
        // The windows made are those present after the trigger but not before it. Selecting cell
        // (0, column) with the Columns flag selects the whole column.
        const QList<TFormDatalogGraph*> before = Windows();
        Grid->clearSelection();
        const QAbstractItemModel& model = *Grid->model();
        for (int column : columns)
            Grid->selectionModel()->select(model.index(0, column),
                                           QItemSelectionModel::Select | QItemSelectionModel::Columns);
        Graph->trigger();
        QList<TFormDatalogGraph*> made;
        for (TFormDatalogGraph* window : Windows())
            if (!before.contains(window)) made.append(window);
        return made;
    }
    QList<TFormDatalogGraph*> Windows() const { return Form->findChildren<TFormDatalogGraph*>(); }
    // The expected points use the grid row's time in milliseconds as x and the test's value for
    // that record as y.
    QList<QPointF> Line(float (*value)(size_t)) const {
        QList<QPointF> points;
        for (int r = 0; r < kRecords; ++r)
            points.append(QPointF(double(Form->Grid.RowTime(r).toMSecsSinceEpoch()),
                                  double(value(static_cast<size_t>(r)))));
        return points;
    }
    // The stair of the bit over the records' words at its base level.
    QList<QPointF> Stair(int bit) const {
        // Each bit draws at base level 2 × bit, one higher when the bit is set. Before each later
        // point a point at the new x and the previous level makes the vertical step. Bit 0: record
        // 0 is set, giving (x0, 1); record 1 is clear, adding (x1, 1) then (x1, 0).
        QList<QPointF> points;
        for (int r = 0; r < kRecords; ++r) {
            const double x = double(Form->Grid.RowTime(r).toMSecsSinceEpoch());
            const double level = 2 * bit + ((Word(static_cast<size_t>(r)) >> bit) & 1);
            if (r > 0) points.append(QPointF(x, points.back().y()));
            points.append(QPointF(x, level));
        }
        return points;
    }

    // The product serves records built by Record at kBaudrate.
    TDatalogProduct Product{kBaudrate, Record};
    std::unique_ptr<TFormDatalogDownload> Form;
    QTableView* Grid = nullptr;
    QAction* Graph = nullptr;
};

// Supply and return share the unit °C, so the log shows FindGraph returning NULL for the first
// column and the existing graph for the second, and only one window is created. Power and flow
// have different units and open one window each. Four curves in all get exactly one pointsReplaced
// and no pointAdded.
TEST_F(DatalogGraphsProductTest, ColumnsOfOneUnitShareAWindowAndEachCurveIsSetInOneGo) {
    EXPECT_FALSE(Graph->isEnabled());
    Fetch(true);
    ASSERT_EQ(Form->Grid.Model()->rowCount(), kRecords);
    EXPECT_TRUE(Graph->isEnabled());

    TCapturedLog log;
    TSeriesSignals signalsOf;
    const QList<TFormDatalogGraph*> temperatures = Draw({kSupply, kReturn});
    ASSERT_EQ(temperatures.size(), 1);
    TFormDatalogGraph& both = *temperatures.front();
    EXPECT_TRUE(both.isVisible());
    EXPECT_EQ(both.windowFlags() & Qt::Window, Qt::Window);
    const QList<QLineSeries*> curves = both.Series();
    ASSERT_EQ(curves.size(), 2);
    EXPECT_EQ(curves[0]->points(), Line(Supply));
    EXPECT_EQ(curves[1]->points(), Line(Return));
    EXPECT_EQ(both.Chart()->title(), QStringLiteral("Supply temperature [°C]<br>Return temperature [°C]"));
    EXPECT_EQ(std::make_pair(both.LeftAxis()->min(), both.LeftAxis()->max()), std::make_pair(-7.0, 77.0));
    EXPECT_EQ(both.BottomAxis()->min(), Form->Grid.RowTime(0));
    EXPECT_EQ(both.BottomAxis()->max(), Form->Grid.RowTime(kRecords - 1));
    EXPECT_EQ(log.Text(QStringLiteral("TFormDatalogDownload::")),
              "Functions - TFormDatalogDownload::mnuGraphClick\n"
              "Functions - TFormDatalogDownload::DrawGraph ColumnIndex=3\n"
              "Functions - TFormDatalogDownload::GetUnit, ColumnIndex=3\n"
              "Functions - TFormDatalogDownload::GetUnit returns °C\n"
              "Functions - TFormDatalogDownload::FindGraph, VariableUnit=°C\n"
              "Processing - TFormDatalogDownload::FindGraph returns NULL\n"
              "Functions - TFormDatalogDownload::DrawGraph ColumnIndex=4\n"
              "Functions - TFormDatalogDownload::GetUnit, ColumnIndex=4\n"
              "Functions - TFormDatalogDownload::GetUnit returns °C\n"
              "Functions - TFormDatalogDownload::FindGraph, VariableUnit=°C\n"
              "Processing - TFormDatalogDownload::FindGraph returns a pointer to a graph");
    EXPECT_EQ(log.Text(QStringLiteral("Creating new graph")), "Processing - Creating new graph");

    const QList<TFormDatalogGraph*> apart = Draw({kPower, kFlow});
    ASSERT_EQ(apart.size(), 2);
    EXPECT_EQ(apart[0]->Series().front()->points(), Line(Power));
    EXPECT_EQ(apart[1]->Series().front()->points(), Line(Flow));
    EXPECT_EQ(apart[1]->Chart()->title(), QStringLiteral("Flow [m3/h]"));
    ASSERT_EQ(signalsOf.Replaced.size(), 4u);
    for (const auto& [series, count] : signalsOf.Replaced) {
        EXPECT_EQ(count, 1) << series->name().toStdString();
        EXPECT_EQ(signalsOf.Added[series], 0) << series->name().toStdString();
    }
}

// The errors column opens a separate error-mode window with one stair per named bit. The 11 stairs
// at 2 per bit account for the left axis reaching 22. The names of bits 0 to 9 come from
// consecutive string ids.
TEST_F(DatalogGraphsProductTest, TheErrorsColumnOpensTheErrorGraphAndASecondCommandASecondSet) {
    Fetch(true);
    const QList<TFormDatalogGraph*> first = Draw({kSupply, kErrors});
    ASSERT_EQ(first.size(), 2);
    TFormDatalogGraph& line = *first[0];
    TFormDatalogGraph& errors = *first[1];
    EXPECT_FALSE(line.ErrorMode);
    EXPECT_EQ(line.Series().size(), 1);
    ASSERT_TRUE(errors.ErrorMode);
    const QList<QLineSeries*> stairs = errors.Series();
    ASSERT_EQ(stairs.size(), 11);
    for (int bit = 0; bit < 11; ++bit) {
        SCOPED_TRACE(bit);
        EXPECT_EQ(stairs[bit]->points(), Stair(bit));
        EXPECT_EQ(stairs[bit]->name(), bit == 10 ? QStringLiteral("Flow pulses acq") : LoadStr(15530 + bit));
    }
    EXPECT_EQ(errors.Chart()->title(), QStringLiteral("Specific errors"));
    EXPECT_EQ(std::make_pair(errors.LeftAxis()->min(), errors.LeftAxis()->max()), std::make_pair(-1.0, 22.0));
    EXPECT_FALSE(errors.Chart()->plotAreaBackgroundBrush().textureImage().isNull());
    EXPECT_FALSE(errors.Chart()->legend()->isVisible());
    EXPECT_TRUE(errors.findChild<QCheckBox*>(QStringLiteral("chkShowLegend"))->isHidden());
    EXPECT_FALSE(errors.grab().isNull());

    // Again: a second set; the first keeps its curves.
    const QList<TFormDatalogGraph*> second = Draw({kSupply, kErrors});
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second[0]->Series().size(), 1);
    EXPECT_EQ(line.Series().size(), 1);
    EXPECT_EQ(errors.Series().size(), 11);
    EXPECT_EQ(Windows().size(), 4);
    EXPECT_EQ(Form->Graphs.GraphWindows, QList<TFormDatalogGraph*>{second[0]});
    // Closing one only hides it.
    line.close();
    EXPECT_EQ(Windows().size(), 4);
    EXPECT_TRUE(Product.Messages().isEmpty()) << Product.Messages().join(QLatin1Char('\n')).toStdString();
}

// The peak time column draws as all zeros, and the left axis collapses to 0 to 0.
TEST_F(DatalogGraphsProductTest, APeakTimeColumnIsAFlatCurveAtZero) {
    Fetch(true);
    const QList<TFormDatalogGraph*> made = Draw({kPeakTime});
    ASSERT_EQ(made.size(), 1);
    const QList<QPointF> points = made.front()->Series().front()->points();
    ASSERT_EQ(points.size(), kRecords);
    for (const QPointF& point : points) EXPECT_EQ(point.y(), 0.0);
    EXPECT_EQ(std::make_pair(made.front()->LeftAxis()->min(), made.front()->LeftAxis()->max()),
              std::make_pair(0.0, 0.0));
}

// Fetching only the newest gives one row. The action is enabled, but drawing opens no window and
// shows the not-enough-values error.
TEST_F(DatalogGraphsProductTest, OneRecordIsNotEnoughToDraw) {
    Fetch(false);
    ASSERT_EQ(Form->Grid.Model()->rowCount(), 1);
    EXPECT_TRUE(Graph->isEnabled());
    EXPECT_TRUE(Draw({kSupply}).isEmpty());
    EXPECT_EQ(Product.Messages(),
              QStringList{QStringLiteral("Error|<FONT color=\"clRed\"><B>Not enough values to draw a graph</B></FONT>")});
}

}  // namespace

// Across two commands each new window lies to the right of and below the one made before it.
TEST_F(DatalogGraphsProductTest, EachNewWindowOpensDownAndRightOfTheLastOne) {
    Fetch(true);
    QList<TFormDatalogGraph*> windows = Draw({kPower, kFlow, kSupply});
    windows += Draw({kReturn});
    ASSERT_EQ(windows.size(), 4);
    for (int i = 1; i < windows.size(); ++i) {
        EXPECT_GT(windows[i]->x(), windows[i - 1]->x()) << i;
        EXPECT_GT(windows[i]->y(), windows[i - 1]->y()) << i;
    }
}
