#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/online_edit_record.h"
#include "tool_fixture.h"

// The outline edit tools over the recording boardcore: the online edit
// entry is wrapped so that each request is kept whole and answered from a
// script, which also writes what boardcore reports into the record.
namespace dova::test {

struct online_answer {
    int32_t result = 0;
    std::vector<std::pair<int, geo_point>> reported;  // pair number, value
};

struct online_request {
    int32_t code = 0;
    online_edit_record record;
};

inline int count_of(const call_journal& journal, const std::string& line) {
    return static_cast<int>(std::count(journal.begin(), journal.end(), line));
}

class outline_edit_fixture : public tool_fixture {
protected:
    outline_edit_fixture();
    ~outline_edit_fixture() override;

    // The command, then a repaint: what other tools left on the view is
    // gone and the new tool's draw pass has run.
    void command(int32_t id) {
        manager.activate_tool_for(id);
        manager.Redraw();
    }
    void move(int32_t x, int32_t y) { manager.OnMouseMove({x, y}, board_at(x, y), false, false); }
    // The mouse goes there, then the button goes down and up.
    void click(int32_t x, int32_t y) {
        move(x, y);
        manager.current().OnLButtonDown({x, y}, board_at(x, y), false, false);
        manager.current().OnLButtonUp({x, y}, board_at(x, y), false, false);
    }
    void right_click(int32_t x, int32_t y) {
        manager.OnRButtonDown({x, y}, board_at(x, y), false, false);
        manager.OnRButtonUp({x, y}, board_at(x, y), false, false);
    }
public:
    fake_view& view() { return fake.work(&work_token).view; }
    // The board point of a pixel and back, as the fake view converts them
    // now (the fixture's board_of holds for the starting view only).
    geo_point board_at(int32_t x, int32_t y) {
        const fake_view& v = view();
        return {(x - v.offset_x) * v.scale, (y - v.offset_y) * v.scale};
    }
    device_point pixel_of(geo_point b) {
        const fake_view& v = view();
        return {static_cast<int32_t>(b.x / v.scale + v.offset_x), static_cast<int32_t>(b.y / v.scale + v.offset_y)};
    }

protected:
    std::deque<online_answer> answers;  // an empty script answers 0
    std::vector<online_request> requests;
};

}  // namespace dova::test
