// The font configuration read ahead on its own thread while Qt, on this
// one, measures text at the same time: both ways of reading it meet in one
// configuration, and Qt's fonts are those it finds without the read-ahead.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include <gtest/gtest.h>

#include "ui/font_config.h"

namespace {

TEST(FontConfigPreload, QtMeasuresTextWhileTheConfigurationIsReadAhead) {
    int width = 0;
    {
        const ui::font_config_preload fonts;
        width = QFontMetrics(QFont(QStringLiteral("DejaVu Sans"), 12)).horizontalAdvance(QStringLiteral("DOVA"));
    }
    EXPECT_GT(width, 0);
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")));
    // Made and dropped again after Qt has its fonts, it changes nothing.
    { const ui::font_config_preload again; }
    EXPECT_EQ(QFontMetrics(QFont(QStringLiteral("DejaVu Sans"), 12)).horizontalAdvance(QStringLiteral("DOVA")), width);
}

}  // namespace
