// Parts from selected pads on the road: the main window offscreen over the
// built boardcore.so; a Gerber of three equal three-pad groups (one turned
// by a quarter turn) copied to the pads layer with the layer copy command,
// one group selected there, the part command makes a part for it and for
// each copy and refreshes a scripted part list; the break command takes the
// parts back into pads.
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/part_list_record.h"
#include "dialogs/layers/layer_picker.h"
#include "ui/check_list.h"
#include "placement_road.h"
#include "shell/commands/edit_commands.h"
#include "shell/layers/layer_edit_commands.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

constexpr int part_list_template = 177;
constexpr int32_t make_parts = 90010, parts_to_pads = 90012;
// Rectangle selection: flashes and traces wholly inside the box.
constexpr int32_t inside_box = (1 << 16) | (1 << 17) | (1 << 18);
constexpr int32_t show_top_parts = 1;
constexpr double group_at[3][3] = {{1.0, 1.0, 0.0}, {2.0, 1.0, 90.0}, {1.0, 2.0, 0.0}};  // x, y [in], angle

// What the scripted list window was asked and saw.
struct list_calls {
    std::vector<int> modes;
    std::vector<int> counts;
};
list_calls calls;
const BoardcoreExportTable* list_core = nullptr;
void* list_work = nullptr;

// The part list of the test: it reloads from boardcore's part list.
class scripted_part_list : public QDialog {
    Q_OBJECT
public:
    explicit scripted_part_list(QWidget* parent) : QDialog(parent) { resize(240, 320); }
public slots:
    void RefreshPartList(int mode) {
        int32_t n = 0;
        list_core->_getPtocs(list_work, &n);
        calls.modes.push_back(mode);
        calls.counts.push_back(n);
    }
};

// A pad contour of w by h [in] at c of its group, the group turned by angle
// about its origin and put at (x, y); coordinates in 1e-4 in.
void region(std::ostream& out, double cx, double cy, double w, double h, const double g[3]) {
    const double corners[4][2] = {{cx - w / 2, cy - h / 2}, {cx + w / 2, cy - h / 2}, {cx + w / 2, cy + h / 2},
                                  {cx - w / 2, cy + h / 2}};
    out << "G36*\n";
    for (int k = 0; k <= 4; ++k) {
        const double* p = corners[k % 4];
        const bool quarter = g[2] == 90.0;
        const double x = (quarter ? -p[1] : p[0]) + g[0], y = (quarter ? p[0] : p[1]) + g[1];
        out << "X" << std::lround(x * 1e4) << "Y" << std::lround(y * 1e4) << (k == 0 ? "D02*\n" : "D01*\n");
    }
    out << "G37*\n";
}

std::string three_groups() {
    std::ostringstream out;
    out << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nG01*\n";
    for (const auto& g : group_at) {
        region(out, 0.0, 0.0, 0.06, 0.03, g);
        region(out, 0.2, 0.0, 0.06, 0.03, g);
        region(out, 0.1, 0.12, 0.04, 0.02, g);
    }
    out << "M02*\n";
    return out.str();
}

class PartsRoad : public dova::test::placement_road {
protected:
    void SetUp() override {
        placement_road::SetUp();
        if (HasFatalFailure()) return;
        edit_command_links edit;
        edit.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); };
        AddEditCommands(commands, std::move(edit));
        AddLayerEditCommands(commands, dlg, nullptr, {});
        list_core = &library.table;
        list_work = work;
        calls = {};
        ui::dialogs().add_modeless(part_list_template, [](QWidget* parent) { return new scripted_part_list(parent); });
    }
    void TearDown() override {
        ui::dialogs().add_modeless(part_list_template, {});
        placement_road::TearDown();
    }
    std::vector<part_list_record> parts() {
        int32_t n = 0;
        const part_list_record* r = library.table._getPtocs(work, &n);
        return r ? std::vector<part_list_record>(r, r + n) : std::vector<part_list_record>{};
    }
    void select_box(double x1, double y1, double x2, double y2) {
        const double box[4] = {x1, y1, x2, y2};
        int32_t counts[8] = {};
        int32_t code = 0;
        library.table._EDIT_sellectObjectRect(0, work, 0, box, inside_box, counts, &code);
    }
    void save(const char* name) {
        const std::filesystem::path file = std::filesystem::path(DOVA_SCREENSHOTS_DIR) / name;
        std::filesystem::create_directories(file.parent_path());
        EXPECT_TRUE(dlg.grab().save(QString::fromStdString(file.string())));
    }
    // Pixels of the board view in the colour 0x00BBGGRR.
    int pixels_of(uint32_t colour) {
        const QImage image = dlg.board_view()->screen_image();
        const QRgb want = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
        return n;
    }
};

TEST_F(PartsRoad, PartsFromOneSelectedGroupAndBackToPads) {
    const BoardcoreExportTable& core = library.table;
    // The file's pads to the pads layer, as the user copies them.
    read_pads_to_pads_layer(three_groups(), 9);
    if (HasFatalFailure()) return;

    // One group chosen on the pads layer; the part command.
    select_box(0.9, 0.9, 1.3, 1.2);
    commands.DoCommand(make_parts);
    const std::vector<part_list_record> made = parts();
    ASSERT_EQ(made.size(), 3u);
    std::set<std::string> names;
    std::vector<double> display;
    for (const part_list_record& r : made) {
        names.insert(r.package);
        display.push_back(std::round(r.display_angle));
        EXPECT_EQ(r.pin_count, 3);
    }
    EXPECT_EQ(names, std::set<std::string>{"1_p3"});
    EXPECT_EQ(display, (std::vector<double>{0, 90, 0}));
    EXPECT_EQ(core._getLayerObjN(work, 0), 0) << "every pad went into a part";
    ASSERT_FALSE(calls.modes.empty()) << "the part list was not refreshed";
    EXPECT_EQ(calls.modes.back(), -1);
    EXPECT_EQ(calls.counts.back(), 3);

    // The parts shown on the board, in the part view colours.
    core._setDrawPart(work, show_top_parts, 1);
    commands.BoardRedraw();
    EXPECT_GT(pixels_of(0xFF0000), 100) << "no pins in the part colour";
    save("parts/parts_from_selection.png");

    // Every part's pads chosen through its pins; the break command.
    select_box(0.5, 0.5, 2.5, 2.5);
    commands.DoCommand(parts_to_pads);
    EXPECT_TRUE(parts().empty());
    EXPECT_EQ(core._getLayerObjN(work, 0), 9) << "the pads are back on the pads layer";
    EXPECT_EQ(calls.modes.back(), -2);
    EXPECT_EQ(calls.counts.back(), 0);
}

}  // namespace

#include "parts_road_test.moc"
