// Qt's font database made ahead on its own thread, after the font
// configuration read ahead on another, while this one measures text at the
// same time: the measures are those made without them.
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include <gtest/gtest.h>

#include "ui/font_config.h"
#include "ui/font_database_preload.h"

namespace {

TEST(FontDatabasePreload, TextMeasuredWhileTheDatabaseIsMadeAheadKeepsItsWidths) {
    const QFont font(QStringLiteral("DejaVu Sans"), 12);
    int during = 0;
    {
        const ui::font_config_preload configuration;
        const ui::font_database_preload fonts(configuration.ready());
        during = QFontMetrics(font).horizontalAdvance(QStringLiteral("DOVA"));
    }
    EXPECT_GT(during, 0);
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")));
    // Made again once Qt has its fonts, it changes nothing.
    { const ui::font_database_preload again({}); }
    EXPECT_EQ(QFontMetrics(font).horizontalAdvance(QStringLiteral("DOVA")), during);
}

}  // namespace
