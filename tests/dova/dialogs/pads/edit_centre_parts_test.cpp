// The pad editor settings through the settings file and the edit centre's
// field texts, and the objects being edited drawn on a recording overlay
// through the recording boardcore's view.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dialogs/pads/edit_object_drawing.h"
#include "dialogs/pads/pad_editor_settings.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "services/main_settings.h"
#include "test_support.h"
#include "tools/tool_manager.h"

namespace {

using dova::test::fake_boardcore;
using dova::tools::device_point;
using dova::tools::overlay_pen;
using dova::tools::raster_mode;

// --- Settings ---

std::string text_of(const PadEditorSettings& s, double unit_factor, int page, int control) {
    for (const pad_field_text& f : PadEditorSettingsTexts(s, unit_factor))
        if (f.page == page && f.control == control) return f.text;
    return "<none>";
}

TEST(PadEditorSettings, FieldTextsFollowTheDisplayUnit) {
    PadEditorSettings s;
    struct row {
        double unit;
        int page;
        int control;
        const char* text;
    };
    // Lengths are stored in thousandths of an inch, and the unit factor is display units per inch:
    // 10 / 1000 * 25.4 gives 0.2540. The number of decimals follows the unit too: four in mm, two
    // in mil, five in inches. Counts and ratios skip the conversion.
    const row rows[] = {
        {25.4, pad_page_single, 1013, "0.2540"},       // "pedt_xa" 10 in mm
        {1000, pad_page_centre, 1015, "1.00"},         // "pedt_findspc" 1 in mil
        {1, pad_page_chamfer, 1015, "0.00100"},        // "pedt_angle_line" 1 in inches
        {25.4, pad_page_multiple, 1028, "4"},          // a count
        {25.4, pad_page_multiple, 1237, "60.0"},       // the ratio as stored
    };
    for (const row& r : rows) EXPECT_EQ(text_of(s, r.unit, r.page, r.control), r.text) << r.control;
    // Neither the two-pad spacing (the measured size goes there) nor the
    // hidden values are written.
    EXPECT_EQ(text_of(s, 1, pad_page_two_pads, 1013), "<none>");
    EXPECT_EQ(text_of(s, 1, pad_page_multiple, 1171), "<none>");
}

TEST(PadEditorSettings, FieldsReadBackAsTypedAndTheFileIsWrittenOnce) {
    const dova::platform::temp_folder folder = dova::test::make_test_folder();
    const auto file = folder.path() / "env.ini";
    // Just two keys are present, so every other setting checked after loading has to come from its
    // initial value.
    std::ofstream(file) << "[pedt_edit]\npedt_2padspc2=35\npedt_2padspc=7\n";
    CIni ini;
    ini.Load(file);
    int writes = 0;
    // Counts the writes in place of writing the file, so the test can tell one combined write from
    // one write per key.
    ini.SetWriter([&writes](const std::filesystem::path&, std::string_view) {
        ++writes;
        return true;
    });
    PadEditorSettings s;
    LoadPadEditorSettings(s, ini);
    EXPECT_EQ(s.value("pedt_2padspc2"), 35);
    EXPECT_EQ(s.value("pedt_2padspc"), 7);
    EXPECT_EQ(s.value("pedt_xa"), 10);   // missing: the initial value,
    EXPECT_EQ(writes, 1);                // stored in one write

    // In mil: typed texts, a count with decimals, a field with no number.
    const std::map<std::pair<int, int>, std::string> typed = {
        {{pad_page_centre, 1015}, "2.5"},  {{pad_page_multiple, 1028}, "3.7"},
        {{pad_page_single, 1013}, "abc"},  {{pad_page_multiple, 1237}, " 60.0"},
        {{pad_page_two_pads, 1013}, "12"}, {{pad_page_multiple, 1171}, "auto"},
    };
    // An empty optional means the page has no such field to offer, which is different from a text
    // without a number: the first keeps the setting, the second sets it to 0.
    ReadPadEditorSettings(s, 1000, [&typed](int page, int control) -> std::optional<std::string> {
        const auto it = typed.find({page, control});
        if (it == typed.end()) return std::nullopt;
        return it->second;
    });
    // In mil the conversion cancels out: 2.5 / 1000 * 1000. The count "3.7" is cut to 3, not
    // rounded to 4, and the leading blank in " 60.0" does no harm.
    EXPECT_DOUBLE_EQ(s.value("pedt_findspc"), 2.5);
    EXPECT_EQ(s.value("pedt_bragexnum"), 3);
    EXPECT_EQ(s.value("pedt_xa"), 0);
    EXPECT_EQ(s.value("pedt_bragebili"), 60);
    // The two-pad field 1013 feeds pedt_2padspc2, while pedt_2padspc keeps the 7 from the file.
    EXPECT_EQ(s.value("pedt_2padspc2"), 12);
    EXPECT_EQ(s.value("pedt_2padspc"), 7);  // never read back
    EXPECT_EQ(s.value("gg_m_brageAngle22"), 0);
    EXPECT_EQ(s.value("pedt_xb"), 10);      // not answered: kept

    // Loading has already counted one write for the missing keys, so the counter starts again to
    // measure the save alone.
    writes = 0;
    SavePadEditorSettings(s, ini);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(ini.Lookup(pad_settings_section, "pedt_findspc").value_or(""), "2.5");
    EXPECT_EQ(ini.Lookup(pad_settings_section, "pedt_bragexnum").value_or(""), "3");
}

// --- Drawing ---

// The figures an overlay received, each with the pen it was drawn with.
class pen_overlay final : public dova::tools::overlay_surface {
public:
    // The pen is copied at the moment of drawing; a later set_pen therefore cannot change what was
    // recorded for earlier figures.
    struct figure {
        std::string what;
        overlay_pen pen;
    };
    overlay_pen pen() const override { return pen_; }
    void set_pen(const overlay_pen& p) override { pen_ = p; }
    void DrawRubberLine(device_point a, device_point b) override {
        figures.push_back({"line " + text(a) + " " + text(b), pen_});
    }
    // Angles are cut to whole degrees for the text, so expectations can only tell whole degrees
    // apart.
    void DrawRubberArc(device_point c, int32_t r, double start, double sweep) override {
        figures.push_back({"arc " + text(c) + " r" + std::to_string(r) + " " + std::to_string(static_cast<int>(start)) +
                               "+" + std::to_string(static_cast<int>(sweep)),
                           pen_});
    }
    // Records the number of entries and the pixel positions only; the unnamed board point is
    // ignored.
    void DrawEditPreviewShapes(device_point cursor, std::span<const host_primitive> entries, geo_point,
                               device_point offset) override {
        figures.push_back({"preview " + text(cursor) + " n" + std::to_string(entries.size()) + " " + text(offset), pen_});
    }
    std::vector<std::string> whats() const {
        std::vector<std::string> out;
        for (const figure& f : figures) out.push_back(f.what);
        return out;
    }
    static std::string text(device_point p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }
    std::vector<figure> figures;

private:
    overlay_pen pen_;
};

class board_host final : public dova::tools::tool_host {
public:
    // The address of the int serves as the work handle. The fake boardcore keeps its view under
    // this same address, so view() must pass &host.work as well. The const_cast is needed because
    // this method is const but hands out a plain void*.
    void* Work() const override { return const_cast<int*>(&work); }
    int work = 0;
};

class EditObjectDrawing : public ::testing::Test {
protected:
    // The fake is one instance shared by all tests, so it is reset before each one. The table is
    // filled before the manager is attached.
    void SetUp() override {
        fake.reset();
        dova::test::fill_boardcore_table(table);
        manager.attach(host, overlay);
    }
    // pixel = board / scale + offset.
    void view(double scale, double offset) {
        fake_boardcore::instance().work(&host.work).view = {1000, 1000, scale, offset, offset};
    }
    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    main_settings settings;
    board_host host;
    pen_overlay overlay;
    // Built from table and settings, which must stay declared above it because members are
    // initialised in declaration order.
    dova::tools::tool_manager manager{table, settings};
    TmpEditObjSet set;
    const edit_centre_colours colours{0x00AA00, 0x0000BB};
};

TEST_F(EditObjectDrawing, TheEditCentreSetIsDrawnAsThePartsSay) {
    view(0.01, 500);
    TmpEditEntry r{};
    r.kind = host_kind_rect;
    r.x2 = 2;
    r.y2 = 1;
    // Working entries without sources: nothing.
    set.results = {r};
    set.working = working_list::results;
    DrawEditCentreObjects(set, manager, overlay, colours);
    EXPECT_TRUE(overlay.figures.empty());

    // The rectangle turned by 90 degrees: (0,0), (0,2), (-1,2), (-1,0) on
    // the board, 100 pixels an inch from (500, 500).
    set.Load(&r, 1);
    set.angle = 90;
    DrawEditCentreObjects(set, manager, overlay, colours);
    // The corner (2,0) turns to (0,2) and lands on (500,700); (0,1) turns to (-1,0) and lands on
    // (400,500).
    EXPECT_EQ(overlay.whats(), (std::vector<std::string>{"line (500,500) (400,500)", "line (500,500) (500,700)",
                                                         "line (500,700) (400,700)", "line (400,700) (400,500)"}));
    for (const auto& f : overlay.figures) EXPECT_EQ(f.pen, (overlay_pen{0x00AA00, raster_mode::copy, 2}));
    EXPECT_EQ(overlay.pen(), overlay_pen{});  // white, inverting, one pixel again

    // The size markers: point pairs in their own colour, not moved by the place.
    overlay.figures.clear();
    set.angle = 0;
    set.position = {1, 0};
    set.showMarkers = true;
    set.markers[0] = {0, 0};
    set.markers[1] = {1, 0};
    DrawEditCentreObjects(set, manager, overlay, colours);
    // Four outline lines come first, then 26 marker lines, one for each pair of points.
    ASSERT_EQ(overlay.figures.size(), 4u + 26u);
    EXPECT_EQ(overlay.figures[0].what, "line (600,500) (600,600)");  // moved by the place
    EXPECT_EQ(overlay.figures[4].what, "line (500,500) (600,500)");
    EXPECT_EQ(overlay.figures[4].pen, (overlay_pen{0x0000BB, raster_mode::copy, 2}));
    EXPECT_EQ(overlay.pen(), overlay_pen{});

    // The corner preview runs over the sources and counts anew.
    overlay.figures.clear();
    set.showMarkers = false;
    set.cornerPreview = true;
    // A stale count on purpose: the hook adds 4, so a final 4 rather than 13 shows that counting
    // restarts at zero.
    set.cornerCount = 9;
    set.cornerSize = 0.01;
    std::vector<double> sizes;
    DrawEditCentreObjects(set, manager, overlay, colours, [&](const TmpEditEntry&, int32_t& corners, double size) {
        corners += 4;
        sizes.push_back(size);
        EXPECT_EQ(overlay.pen(), (overlay_pen{0x00AA00, raster_mode::copy, 2}));
    });
    EXPECT_EQ(set.cornerCount, 4);
    // One element means the hook ran once for the single source, and it received cornerSize
    // unchanged.
    EXPECT_EQ(sizes, std::vector<double>{0.01});
    EXPECT_EQ(overlay.pen(), overlay_pen{});
}

TEST_F(EditObjectDrawing, TheCornerPreviewDrawsTheChamferPagesCutsInPixels) {
    view(0.01, 500);
    TmpEditEntry r{};
    r.kind = host_kind_rect, r.x2 = 1, r.y2 = 1;
    set.Load(&r, 1);
    set.cornerPreview = true;
    set.cornerSize = 0.2;
    // A factory rather than a finished walk: each call returns a new corner_walk with rows 0 and 2
    // checked.
    const auto walk = [] {
        corner_walk w;
        w.checked = [](int32_t row) { return row == 0 || row == 2; };
        w.straight = true;
        return w;
    };
    DrawEditCentreObjects(set, manager, overlay, colours, CornerPreviewHook(walk, manager, overlay));
    // Unchecked corners are counted as well, though only two of the four are cut.
    EXPECT_EQ(set.cornerCount, 4);
    ASSERT_EQ(overlay.figures.size(), 4u + 2u) << "the outline, then the two checked cuts";
    // 0.2 inch is 20 pixels here, so the cut at corner (500,500) joins the points 20 pixels along
    // its two sides; the second does the same at (600,600).
    EXPECT_EQ(overlay.figures[4].what, "line (500,520) (520,500)");
    EXPECT_EQ(overlay.figures[5].what, "line (600,580) (580,600)");
    EXPECT_EQ(overlay.figures[5].pen, (overlay_pen{0x00AA00, raster_mode::copy, 2}));
}

TEST_F(EditObjectDrawing, EntriesByKind) {
    view(0.001, 0);  // 1000 pixels an inch
    // The entries below hold bare pointers into this vector, so it must outlive them and must not
    // grow.
    std::vector<geo_point> points = {{0.1, 0.1}, {0.2, 0.1}, {0.3, 0.1}};
    TmpEditEntry round{}, two{}, three{};
    round.kind = host_kind_round;
    round.x1 = round.y1 = 0.1;
    round.size = 0.01;
    two.kind = three.kind = host_kind_point_list;
    two.points = three.points = points.data();
    two.count = 2;
    three.count = 3;
    struct row {
        const char* what;
        TmpEditEntry entry;
        std::vector<std::string> figures;
    };
    // A round is drawn as two half circles, with radius 0.01 / 2 * 1000 = 5 pixels. A list of two
    // points yields no figure, while three points yield the two lines between neighbours.
    const row rows[] = {
        {"round 0.01 inch", round, {"arc (100,100) r5 0+180", "arc (100,100) r5 180+180"}},
        {"two-point list", two, {}},
        {"three dots of size 0", three, {"line (100,100) (200,100)", "line (200,100) (300,100)"}},
    };
    for (const row& r : rows) {
        overlay.figures.clear();
        DrawAt(r.entry, {0, 0}, 0.0, manager, overlay);
        EXPECT_EQ(overlay.whats(), r.figures) << r.what;
    }
}

TEST_F(EditObjectDrawing, CursorOutlineAndPreview) {
    view(0.001, 0);
    TmpEditEntry round{};
    round.kind = host_kind_round;
    round.size = 0.01;
    DrawAtCursor(set, manager, overlay);  // no sources
    DrawPreview(set, {5, 5}, manager, overlay);
    EXPECT_TRUE(overlay.figures.empty());
    set.Load(&round, 1);
    set.position = {0.1, 0.2};
    // A pen unlike the default and the cursor pen. DrawAtCursor must replace it and leaves
    // cursor_outline_pen set afterwards, whereas DrawEditCentreObjects ends on the default pen.
    overlay.set_pen({0x123456, raster_mode::copy, 3});
    DrawAtCursor(set, manager, overlay);
    EXPECT_EQ(overlay.whats(), (std::vector<std::string>{"arc (100,200) r5 0+180", "arc (100,200) r5 180+180"}));
    EXPECT_EQ(overlay.pen(), cursor_outline_pen);
    overlay.figures.clear();
    DrawPreview(set, {5, 6}, manager, overlay);
    // The cursor passes through in pixels, while the set's position (0.1, 0.2) is converted to the
    // pixel offset (100,200).
    EXPECT_EQ(overlay.whats(), std::vector<std::string>{"preview (5,6) n1 (100,200)"});
}

}  // namespace
