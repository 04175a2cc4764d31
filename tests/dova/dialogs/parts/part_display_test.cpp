// The part display settings: what an empty settings file gets and boardcore
// receives, the dialog's swatch hits, a colour picked then dropped by Esc
// or kept by the close box, and the angle flag reaching boardcore.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QTest>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/layers/layer_color_box.h"
#include "dialogs/parts/part_display.h"
#include "test_support.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using dlg = CDialog_Part_View_setting;
using dova::test::click;

const text_lookup defaults = [](std::u16string_view, std::u16string_view, std::u16string_view d) {
    return std::u16string(d);
};

// One _all_funs_type call as boardcore would read it.
struct sent_call {
    int32_t operation;
    std::vector<int32_t> ints;  // six flags, then the five colours
    double height_mm = 0.0;
    bool operator==(const sent_call&) const = default;
};

class PartDisplay : public ::testing::Test {
protected:
    PartDisplay() {
        settings.Load(folder.path() / "env_dova.ini");
        links.settings = &settings;
        links.send = [this](int32_t op, int32_t* ints, double* doubles) {
            sent_call c{op, {}, 0.0};
            if (op == part_view_operation) {
                c.ints.assign(ints, ints + 6);
                std::array<int32_t, 5> colours{};
                std::memcpy(colours.data(), doubles, sizeof colours);
                c.ints.insert(c.ints.end(), colours.begin(), colours.end());
            } else {
                EXPECT_EQ(ints, nullptr);
                c.height_mm = *doubles;
            }
            sent.push_back(c);
        };
        links.xy_text_height_mm = [] { return 0.7; };
    }

    std::unique_ptr<dlg> open() {
        auto d = std::make_unique<dlg>(dlg::links{&set, &settings, nullptr, defaults});
        d->show();
        QCoreApplication::processEvents();
        return d;
    }
    // The viewport point of a row's swatch centre.
    static QPoint swatch(dlg& d, int row) {
        const QRect r = d.list().item_rect(row);
        return {r.left() + 14 + r.height() / 2, r.center().y()};
    }
    // Clicks the point of the list; the picker, when it opens, answers the colour.
    void pick(dlg& d, QPoint at, QColor answer) {
        runner.expect([answer](QDialog& picker) {
            static_cast<QColorDialog&>(picker).setCurrentColor(answer);
            picker.done(ui::id_ok);
        });
        QTest::mouseClick(d.list().viewport(), Qt::LeftButton, {}, at);
    }
    std::optional<std::string> stored(const char* section, const char* key) const {
        return settings.Lookup(section, key);
    }

    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni settings;
    part_display_settings set;
    part_display_links links;
    std::vector<sent_call> sent;
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
};

TEST_F(PartDisplay, AnEmptySettingsFileGetsTheElevenKeysAndBoardcoreTheSetThenTheHeight) {
    LoadPartDisplaySettings(set, links);
    const char* keys[] = {"PinColor", "FirstPinColor", "OutLine", "PartName", "PinID"};
    const char* colours[] = {"8388863", "143001", "255", "8388863", "65280"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(stored("DOVA_ENV_PIN_show", keys[i]), "1");
        EXPECT_EQ(stored("DOVA_ENV_PIN_color", keys[i]), colours[i]);
    }
    EXPECT_EQ(stored("DOVA_ENV_PIN_show", "showangle"), "1");
    EXPECT_EQ(settings.Sections().at("DOVA_ENV_PIN_show").size() + settings.Sections().at("DOVA_ENV_PIN_color").size(),
              11u);
    const std::vector<sent_call> expected{
        {60001, {1, 1, 1, 1, 1, 1, 8388863, 143001, 255, 8388863, 65280}, 0.0},
        {60002, {}, 0.7},
    };
    EXPECT_EQ(sent, expected);

    // The file, not memory, decides once it holds the keys.
    settings.WriteInt("DOVA_ENV_PIN_color", "OutLine", 0x123456);
    settings.WriteInt("DOVA_ENV_PIN_show", "PinID", 0);
    set = part_display_settings{};
    sent.clear();
    LoadPartDisplaySettings(set, links);
    EXPECT_EQ(set.colours[2], 0x123456);
    EXPECT_EQ(set.show_flags[4], 0);
}

TEST_F(PartDisplay, OnlyAClickOnTheCurrentRowsSwatchOpensThePicker) {
    // A row 18 px high at the list's left edge.
    const QRect row(0, 36, 200, 18);
    struct hit {
        const char* name;
        QPoint at;
        bool on_swatch;
    };
    const hit rows[] = {
        {"check area", {5, 44}, false},       {"last pixel of the check area", {14, 44}, false},
        {"swatch left edge", {15, 44}, true}, {"swatch right edge", {30, 44}, true},
        {"text", {31, 44}, false},            {"text further right", {120, 44}, false},
        {"swatch top", {20, 37}, true},       {"row's top line", {20, 36}, false},
        {"swatch bottom", {20, 52}, true},    {"row's bottom line", {20, 53}, false},
    };
    for (const hit& h : rows) {
        SCOPED_TRACE(h.name);
        EXPECT_EQ(PartSwatchHit(row, h.at), h.on_swatch);
    }

    // In the dialog: a release with no current row, or over a row's text or
    // check box, opens nothing (an unscripted picker would fail the test).
    auto d = open();
    d->list().setCurrentRow(-1);
    d->PickItemColor(swatch(*d, 1));
    QTest::mouseClick(d->list().viewport(), Qt::LeftButton, {}, d->list().item_rect(1).center() + QPoint(60, 0));
    QTest::mouseClick(d->list().viewport(), Qt::LeftButton, {}, d->list().item_rect(2).topLeft() + QPoint(5, 8));
    EXPECT_TRUE(runner.done());
    EXPECT_EQ(set.colours, part_display_settings{}.colours);
    dova::test::save_screenshot(*d, "part_display_dialog");
}

TEST_F(PartDisplay, APickedColourIsDroppedByEscAndKeptByTheCloseBox) {
    LoadPartDisplaySettings(set, links);
    auto d = open();
    pick(*d, swatch(*d, 2), QColor(0x12, 0x34, 0x56));
    ASSERT_TRUE(runner.done());
    EXPECT_EQ(d->list().currentRow(), 2);
    EXPECT_EQ(set.colours[2], 0x563412);
    // The swatch shows it while the dialog is open.
    const QImage shown = d->list().viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(swatch(*d, 2)), QColor(0x12, 0x34, 0x56));

    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_EQ(d->result(), ui::id_cancel);
    EXPECT_EQ(stored("DOVA_ENV_PIN_color", "OutLine"), "255");
    // The command's reload after the dialog restores the stored colour.
    LoadPartDisplaySettings(set, links);
    EXPECT_EQ(set.colours[2], 255);

    d = open();
    pick(*d, swatch(*d, 4), QColor(0, 0, 255));
    d->close();
    EXPECT_EQ(d->result(), ui::id_ok);
    EXPECT_EQ(stored("DOVA_ENV_PIN_color", "PinID"), std::to_string(0xFF0000));
}

TEST_F(PartDisplay, OkWritesTheChecksAndAnUncheckedAngleReachesBoardcoreAsFlagFive) {
    LoadPartDisplaySettings(set, links);
    auto d = open();
    EXPECT_TRUE(d->checked(dlg::id_show_angle));
    EXPECT_TRUE(d->list().is_checked(1));
    // A click in the check area flips the row.
    QTest::mouseClick(d->list().viewport(), Qt::LeftButton, {}, d->list().item_rect(1).topLeft() + QPoint(5, 8));
    d->set_checked(dlg::id_show_angle, false);
    click(*d, 1);
    EXPECT_EQ(d->result(), ui::id_ok);
    EXPECT_EQ(stored("DOVA_ENV_PIN_show", "showangle"), "0");
    EXPECT_EQ(stored("DOVA_ENV_PIN_show", "FirstPinColor"), "0");

    set = part_display_settings{};
    sent.clear();
    LoadPartDisplaySettings(set, links);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].ints[1], 0);
    EXPECT_EQ(sent[0].ints[5], 0);
    EXPECT_EQ(sent[0].ints[0], 1);
}

}  // namespace
