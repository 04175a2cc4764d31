#pragma once

#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "services/ini_store.h"
#include "services/language_table.h"
#include "test_support.h"
#include "tool_fixture.h"
#include "tools/selection_info.h"
#include "ui/clock.h"

// The selection as the fake boardcore reports it, for the tools that read
// it back: the overridden exports still log their calls in the fake, then
// answer from this script.
namespace dova::test {

struct selection_script {
    int32_t flashes = 0;
    int32_t tracks = 0;
    // The selection box; none is boardcore's empty answer.
    std::optional<std::array<double, 4>> box;
    std::vector<tools::item_measure_record> records;
    std::optional<int32_t> records_count;  // what _getObjsInfo returns, when not the record count
    // The six points of a successful gap query; none fails it.
    std::optional<std::array<geo_point, 6>> distance;
    double total_area = 0.0;
    std::vector<double> layer_areas;  // written into the caller's array
    int32_t part_hit = -1;            // the part index a pick reports
    bool xy_paste_fits = true;        // what _getxyselected2 answers

    // The picks and edits, with the values behind their pointers:
    // "rect(mode;x0,y0,x1,y1)", "point(mode;x,y)", "do(op;x,y;value)",
    // "stream(mode;x,y)", "xy(count;x,y)", "line(x0,y0;x1,y1)".
    std::vector<std::string> calls;
};

// The script the overridden exports read; emptied by install_selection_model.
selection_script& selection();
// Puts the scripted selection exports into the table.
void install_selection_model(BoardcoreExportTable& table);

// A manager as the window gives it: settings file and language table in a
// private folder (the language file fills with the defaults as they are
// asked for), a clock moved by hand, a repaint that wipes the overlay, and a
// cursor move that reaches the current tool.
class selection_fixture : public tool_fixture {
protected:
    selection_fixture() {
        install_selection_model(table);
        std::ofstream(folder.path() / "env_dova.ini").flush();
        std::ofstream(folder.path() / "english.ini").flush();
        env.Load(folder.path() / "env_dova.ini");
        texts.Load(folder.path() / "english.ini");
        manager.attach_settings(env, texts);
        manager.set_clock(clock);
        host.on_call = [this](const std::string& line) {
            if (line == "PaintBoardView()") overlay.wipe();
        };
        host.on_move_cursor = [this](device_point d) { manager.current().SetCursorPoint(d, manager.to_board(d)); };
    }

    // An event at pixel (x, y), the board point where the fake view shows it.
    static geo_point at(int32_t x, int32_t y) { return board_of(x, y); }
    void press(int32_t x, int32_t y, bool ctrl = false, bool shift = false) {
        manager.current().OnLButtonDown({x, y}, at(x, y), ctrl, shift);
    }
    void move(int32_t x, int32_t y) { manager.OnMouseMove({x, y}, at(x, y), false, false); }
    void release(int32_t x, int32_t y, bool ctrl = false, bool shift = false) {
        manager.current().OnLButtonUp({x, y}, at(x, y), ctrl, shift);
    }
    void right_click(int32_t x, int32_t y, bool shift = false) {
        manager.OnRButtonDown({x, y}, at(x, y), false, shift);
        manager.OnRButtonUp({x, y}, at(x, y), false, shift);
    }
    bool key(uint32_t vk, bool ctrl = false, bool shift = false) { return manager.current().OnKeyUp(vk, ctrl, shift); }

    platform::temp_folder folder = make_test_folder();
    CIni env;
    language_table texts;
    ui::manual_clock clock;
};

// A record of one selected object.
tools::item_measure_record measured(int32_t kind, double x, double y, double width, double height,
                                    double area = 0.0, int32_t dcode = 10, int32_t layer = 0);

}  // namespace dova::test
