// The rubber bands of the drawing tools under random use: after every move,
// click, Space and right click the inverting screen holds exactly what the
// current tool's next erase pass takes away, that is its cursor mark and its
// current figure, and nothing of a drawing tool once it is left (the select
// tool's erase pass then matches the screen). A stray figure would stay
// inverted on the view.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "drawing_tool_fixture.h"

namespace dova::test {
namespace {

class drawing_tools_property : public drawing_tool_fixture {
protected:
    drawing_tools_property() {
        // Copying the board picture over the view wipes every figure.
        host.on_call = [this](const std::string& line) {
            if (line == "PaintBoardView()") overlay.wipe();
        };
    }

    // The figures the current tool's erase pass draws, on a scratch screen.
    std::vector<std::string> erase_pass() { return ErasePassFigures(manager, host, overlay); }
};

std::string joined(const std::vector<std::string>& v) {
    std::ostringstream out;
    for (const std::string& s : v) out << s << " ";
    return out.str();
}

TEST_F(drawing_tools_property, TheScreenHoldsOnlyTheCursorAndTheCurrentFigure) {
    const struct tool_command {
        const char* name;
        int32_t command;
    } tools_under_test[] = {
        {"addround2p", 60010},  {"addroundww", 60011},  {"addround3p", 60012},     {"addrect2p", 60013},
        {"recthome", 20030},    {"addoblong2p", 60014}, {"addrect2pRound", 60021}, {"addpolygon", 60020},
        {"addRoundLine", 60015}, {"addRectLine", 60017}, {"addarc3p", 60018},      {"addarccenterangle", 60019},
    };
    host.tool_option_width = 0.1;
    for (int tips : {0, 1}) {
        settings.g_show_dotip = tips;
        for (const tool_command& tc : tools_under_test) {
            std::mt19937 random(7 + static_cast<unsigned>(tc.command) + static_cast<unsigned>(tips));
            std::uniform_int_distribution<int32_t> x_of(0, 399), y_of(0, 299), what(0, 99);
            // Each start from a repainted view: what other tools left on it
            // is not the drawing tools' to erase.
            const auto start = [&] {
                manager.activate_tool_for(tc.command);
                manager.Redraw();
            };
            start();
            device_point cursor{200, 150};
            for (int step = 0; step < 200; ++step) {
                std::string event;
                const int32_t w = what(random);
                if (w < 55) {
                    cursor = {x_of(random), y_of(random)};
                    move(cursor.x, cursor.y);
                    event = "move" + point_text(cursor);
                } else if (w < 85) {
                    // The button goes up where the mouse is.
                    manager.current().OnLButtonUp(cursor, board_of(cursor.x, cursor.y), false, false);
                    event = "click" + point_text(cursor);
                } else if (w < 93) {
                    key_up(tools::vk_space);
                    event = "space";
                } else {
                    right_click(cursor.x, cursor.y);
                    event = "right click";
                }
                const std::vector<std::string> screen = overlay.live();
                const std::vector<std::string> current = erase_pass();
                ASSERT_EQ(screen, current) << tc.name << " tips " << tips << " step " << step << " after " << event
                                           << "\n screen: " << joined(screen) << "\n figure: " << joined(current);
                // Left, with nothing of it on the screen: back to the tool.
                if (manager.is_current(tools::tool_id::select)) start();
            }
            right_click(cursor.x, cursor.y);
        }
    }
}

}  // namespace
}  // namespace dova::test
