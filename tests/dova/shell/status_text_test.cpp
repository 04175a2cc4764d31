// The status row's info text: wrapped onto the lines its box holds, a cut
// marked with an ellipsis, the label's text always whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <filesystem>
#include <string>
#include <string_view>

#include "fake_boardcore.h"
#include "services/definition_files.h"
#include "services/ini_store.h"
#include "services/language_table.h"
#include "shell/window/main_window.h"
#include "shell/files/recent_projects.h"
#include "shell/window/status_text.h"
#include "ui_test_support.h"

namespace {

const QChar ellipsis(0x2026);

// Text without its spaces: lines break at spaces and after some marks.
QString unspaced(QString s) {
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// The box's text without the cut mark and the breaks, to compare with the whole.
QString joined(const status_text_lines& s) {
    QString out = s.lines.join(QString());
    if (s.cut) out.chop(1);
    return unspaced(out);
}

TEST(StatusTextLinesTest, WrapsOntoTheLinesTheBoxHoldsAndMarksACut) {
    // The info box of the status row: 230 x 28 pixels.
    constexpr int width = 230;
    constexpr int height = 28;
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const int room = std::max(1, height / metrics.lineSpacing());
    ASSERT_GE(room, 2) << "the tests' 11-pixel font gives the box two lines";

    struct row {
        const char* name;
        QString text;
        int box_height;
        int lines;
        bool cut;
    };
    const QString measurement = QStringLiteral("Distance:12.7000 angle:0.000 dx:-12.7000 dy:0.0000  right press end");
    const QString selection = QStringLiteral(
        "Num::6490  Area:(0.0000)   (dx:67.8150,dy:58.3210)   (LayerArea:[12.3456:7.8900  1.56:1]) "
        "Select: Point / RECT(-->) / RECT_bound(<--)  / W( two points rect )/shift");
    const row rows[] = {
        {"short", QStringLiteral("r:1.000"), height, 1, false},
        {"a measurement fills two lines", measurement, height, 2, false},
        {"a selection line is cut on the second", selection, height, 2, true},
        {"one word wider than the box breaks inside", QString(60, QLatin1Char('8')), height, 2, false},
        {"a box lower than a line still shows one", measurement, 5, 1, true},
        {"a line break starts a line", QStringLiteral("first\nsecond"), height, 2, false},
        {"empty", QString(), height, 0, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const status_text_lines s = StatusTextLines(r.text, font, width, r.box_height);
        EXPECT_EQ(s.lines.size(), r.lines);
        EXPECT_EQ(s.cut, r.cut);
        for (const QString& line : s.lines) EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
        if (s.lines.isEmpty()) continue;
        EXPECT_EQ(s.lines.back().endsWith(ellipsis), r.cut);
        // Nothing is lost but what the ellipsis stands for, and no text is made up.
        const QString whole = unspaced(r.text);
        if (r.cut) EXPECT_TRUE(whole.startsWith(joined(s))) << joined(s).toStdString();
        else EXPECT_EQ(joined(s), whole);
    }
}

TEST(StatusTextLinesTest, TheInfoTextOfTheMainWindowKeepsItsWholeTextBesideTheUnitButton) {
    BoardcoreExportTable table;
    dova::test::fill_boardcore_table(table);
    dova::test::fake_boardcore::instance().reset();
    int work = 0;
    CdovaDlg dlg({&table, 230});
    dlg.SetWork(&work);
    // The shipped toolbars: the left one overflows a window this low.
    CIni settings;
    settings.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
    language_table texts;
    recent_project_list recent(settings);
    definition_records records = LoadToolbarAndMenuDefinitions(DOVA_RESOURCES_DIR);
    dlg.BuildMenusAndToolbars(records, texts, recent, {});
    dlg.resize(790, 740);
    dlg.SetWindowReady(true);
    dlg.show();
    QApplication::processEvents();
    const auto* info = dlg.findChild<QLabel*>(QStringLiteral("id_1072"));
    const auto* unit = dlg.findChild<QPushButton*>(QStringLiteral("id_1002"));
    ASSERT_TRUE(info && unit);
    // Nothing covers the info text: not the unit button beside it, not the
    // left toolbar's column above it.
    EXPECT_FALSE(info->geometry().intersects(unit->geometry()));
    const auto* left_bar = dlg.findChild<QWidget*>(QStringLiteral("left_toolbar"));
    ASSERT_NE(left_bar, nullptr);
    EXPECT_FALSE(info->geometry().intersects(left_bar->geometry()));

    const std::u16string text = u"Distance:12.7000 angle:0.000 dx:-12.7000 dy:0.0000  right press end";
    dlg.SetInfoText(text);
    EXPECT_EQ(info->text().toStdU16String(), text);
    // The label draws the wrapped lines, and in its box they hold it all.
    EXPECT_NE(dynamic_cast<const status_text_label*>(info), nullptr);
    const QRect box = info->contentsRect();
    EXPECT_FALSE(StatusTextLines(info->text(), info->font(), box.width(), box.height()).cut);
    dova::test::save_screenshot(dlg, "status_row_measurement");
}

}  // namespace
