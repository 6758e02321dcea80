// The LED indicator: lit up to position / maximum, green, yellow and red zones.
#include "configuration_suite/shell/components/VrIndicator.h"

#include <gtest/gtest.h>

#include <QImage>

TEST(VrIndicator, LitUpToThePositionInGreenYellowAndRedZones) {
    TVrIndicator indicator;
    indicator.resize(200, 10);
    indicator.SetMax(3000);
    const struct {
        int Position;
        int Kept;
        int Lit;
    } cases[] = {{0, 0, 0}, {1500, 1500, 50}, {2999, 2999, 99}, {3000, 3000, 100}, {-400, 0, 0}, {4500, 3000, 100}};
    for (const auto& c : cases) {
        indicator.SetPosition(c.Position);
        EXPECT_EQ(indicator.Position(), c.Kept) << c.Position;
        EXPECT_EQ(indicator.LitCount(), c.Lit) << c.Position;
    }
    // A smaller maximum keeps the position within it.
    indicator.SetMax(1000);
    EXPECT_EQ(indicator.Position(), 1000);

    const QColor green(0, 255, 0), yellow(255, 255, 0), red(255, 0, 0);
    const std::pair<int, QColor> zones[] = {{0, green}, {69, green}, {70, yellow}, {89, yellow}, {90, red}, {99, red}};
    for (const auto& [led, colour] : zones) EXPECT_EQ(indicator.LedColour(led, true), colour) << led;
    EXPECT_EQ(indicator.LedColour(95, false), QColor(63, 0, 0));

    // Drawn: 2 pixels a LED without spacing, lit to the 80th.
    indicator.SetPosition(800);
    const QImage image = indicator.grab().toImage();
    EXPECT_EQ(image.pixelColor(139, 5), green);
    EXPECT_EQ(image.pixelColor(141, 5), yellow);
    EXPECT_EQ(image.pixelColor(159, 5), yellow);
    EXPECT_EQ(image.pixelColor(161, 5), QColor(63, 63, 0));
    EXPECT_EQ(image.pixelColor(199, 5), QColor(63, 0, 0));
}
