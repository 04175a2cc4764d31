// Placement names in the installed faces: the main window offscreen over
// the built boardcore.so, a real placement list imported through the
// placement import command, drawn before and after boardcore is given the
// text outliner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWheelEvent>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "placement_road.h"
#include "road_library.h"
#include "fs/fs.h"
#include "services/bom_user_section.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/files/placement_import.h"
#include "test_support.h"
#include "tools/text_outlines.h"
#include "ui/seams.h"
#include "ui/text_path.h"

namespace {

// Parts at least this far from each other [mm], so each name has a box of
// its own around its pad.
constexpr double part_spacing_mm = 12.0;

// The placement list's rows (mm, as the file gives them), keeping only
// parts far enough from those kept before.
std::vector<PlacementRow> spaced_rows(const std::filesystem::path& csv) {
    std::vector<PlacementRow> rows;
    for (const PlacementRow& r : dova::test::placement_rows(csv)) {
        bool alone = true;
        for (const PlacementRow& k : rows) alone = alone && std::hypot(k.x - r.x, k.y - r.y) >= part_spacing_mm;
        if (alone) rows.push_back(r);
    }
    return rows;
}

// What boardcore asks of the outliner, passed on to it.
struct outliner_record {
    std::mutex mutex;
    std::multiset<std::string> texts;  // code page 936
};
outliner_record& asked() {
    static outliner_record r;
    return r;
}
const geo_point* recording_outliner(double height, const char* const* texts, int32_t count) {
    {
        std::lock_guard hold(asked().mutex);
        for (int32_t i = 0; texts != nullptr && i < count; ++i) asked().texts.insert(texts[i] ? texts[i] : "");
    }
    return dova::tools::TextOutlineCallback(height, texts, count);
}

constexpr int32_t dxf_read_type = 6;

class TextOutlinesRoad : public dova::test::placement_road {
protected:
    void TearDown() override {
        library.table._getVersio(1, 0, 0.0, nullptr);
        placement_road::TearDown();
    }
    QImage shown() { return dlg.board_view()->screen_image().copy(); }
};

TEST_F(TextOutlinesRoad, PlacementNamesAreDrawnBesideTheirPads) {
    const BoardcoreExportTable& core = library.table;
    const std::vector<PlacementRow> rows =
        spaced_rows(dova::test::fixture("xy/openrpncalc-main/main.kicad_pcb_positions.csv"));
    ASSERT_GE(rows.size(), 8u);
    // The import dialog's part: it hands the list's rows over.
    ui::dialogs().add(xy_import_template_id, [&rows](QWidget*) {
        const placement_links* links = PendingPlacementLinks();
        if (links == nullptr) return 2;
        ImportXyPlacementRows(rows, 0, {}, static_cast<int32_t>(rows.size()), *links);
        return 1;
    });

    // Without an outliner boardcore draws the pads and no name.
    core._getVersio(1, 0, 0.0, nullptr);
    commands.DoCommand(import_xy_command);
    dlg.FitViewToBoard();
    const QImage before = shown();

    static const gdi::qt_text_path_maker text_paths;
    dova::tools::RegisterTextOutlineServices(text_paths);
    core._getVersio(1, 0, 0.0, reinterpret_cast<const void*>(&dova::tools::TextOutlineCallback));
    dlg.RefreshAfterLayerChange();
    const QImage after = shown();
    ASSERT_EQ(before.size(), after.size());

    // The names are what changed, in the layer's colour (the pads' too).
    std::map<QRgb, int> added;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y)) ++added[after.pixel(x, y)];
    ASSERT_FALSE(added.empty()) << "the names drew nothing";
    auto most = std::max_element(added.begin(), added.end(), [](auto& a, auto& b) { return a.second < b.second; });
    const QRgb label = most->first;

    // Each part's box: half the spacing around its pad.
    std::vector<QRect> boxes;
    for (const PlacementRow& r : rows) {
        geo_point corners[2] = {{(r.x - part_spacing_mm / 2) / 25.4, (r.y - part_spacing_mm / 2) / 25.4},
                                {(r.x + part_spacing_mm / 2) / 25.4, (r.y + part_spacing_mm / 2) / 25.4}};
        core._LPtoDPx(work, corners, 2);
        boxes.push_back(QRect(QPoint(int(std::min(corners[0].x, corners[1].x)), int(std::min(corners[0].y, corners[1].y))),
                              QPoint(int(std::max(corners[0].x, corners[1].x)), int(std::max(corners[0].y, corners[1].y)))));
    }
    // Label-coloured pixels per box: before, the pad alone; after, the pad
    // and its name. Nothing of that colour outside the boxes.
    std::vector<int> pad(rows.size(), 0), named(rows.size(), 0);
    int outside = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const bool was = before.pixel(x, y) == label, is = after.pixel(x, y) == label;
            if (!was && !is) continue;
            bool found = false;
            for (std::size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i].contains(x, y)) pad[i] += was, named[i] += is && !was, found = true;
            outside += !found;
        }
    constexpr int pad_pixels_max = 4;  // a pad of this list is a dot at the fitted scale
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].reference);
        EXPECT_GT(pad[i], 0) << "the pad is not in its box";
        EXPECT_LE(pad[i], pad_pixels_max) << "more than a pad before the outliner was given";
        EXPECT_GT(named[i], pad_pixels_max) << "no name drawn";
    }
    EXPECT_EQ(outside, 0);

    const std::filesystem::path shots = std::filesystem::path(DOVA_SCREENSHOTS_DIR) / "text_outlines";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(dlg.grab().save(QString::fromStdString((shots / "placement_names.png").string())));
    // Closer, for a reader of the pictures: the names over a few pads.
    const QPoint at = boxes[rows.size() / 2].center();
    for (int step = 0; step < 5; ++step) {
        QWheelEvent wheel(QPointF(at), QPointF(dlg.board_view()->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        wheel.setTimestamp(1000 + step);
        QApplication::sendEvent(dlg.board_view(), &wheel);
    }
    EXPECT_TRUE(dlg.grab().save(QString::fromStdString((shots / "placement_names_closer.png").string())));
}

// The drawing's TEXT entities are text items: with the outliner boardcore
// asks it for each of them and draws what it gives in place of its own
// stroke font.
TEST_F(TextOutlinesRoad, DxfTextsAreDrawnAsOutlines) {
    const BoardcoreExportTable& core = library.table;
    core._getVersio(1, 0, 0.0, nullptr);
    const std::string path =
        dova::platform::gbk_from_path(dova::test::fixture("dxf/minnowmax-a1/MinnowMax_RevA1_FAB.dxf"));
    int32_t option = 0;
    ASSERT_NE(core._readGerbData(work, path.c_str(), nullptr, dxf_read_type, &option), 0);
    core._dxf_read_end();
    dlg.RegisterNewLayers();
    dlg.FitViewToBoard();
    const QImage before = shown();

    static const gdi::qt_text_path_maker text_paths;
    dova::tools::RegisterTextOutlineServices(text_paths);
    {
        std::lock_guard hold(asked().mutex);
        asked().texts.clear();
    }
    core._getVersio(1, 0, 0.0, reinterpret_cast<const void*>(&recording_outliner));
    dlg.RefreshAfterLayerChange();
    const QImage after = shown();
    EXPECT_NE(after, before);
    {
        // The texts of the drawing's TEXT entities, as the file holds them.
        std::lock_guard hold(asked().mutex);
        for (const char* text : {"53", "BJ", "A", "1", "+", "10"}) EXPECT_GT(asked().texts.count(text), 0u) << text;
    }
    const std::filesystem::path shots = std::filesystem::path(DOVA_SCREENSHOTS_DIR) / "text_outlines";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(dlg.grab().save(QString::fromStdString((shots / "dxf_texts.png").string())));
    before.save(QString::fromStdString((shots / "dxf_texts_stroke_font.png").string()));
}

}  // namespace
