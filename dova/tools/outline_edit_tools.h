#pragma once

#include <cstdint>
#include <string_view>

#include "common/online_edit_record.h"
#include "tools/dova_doing_now.h"
#include "tools/overlay_surface.h"

// The tools that repair outlines and traces on the board with the mouse:
// delete, move or add a vertex, move a segment, bend a segment into an arc.
// The main program does no geometry on the board here: each click becomes a
// request to boardcore's online edit with an operation code, boardcore finds
// what lies near the click, reports it through the record and makes the
// edit as one undo step. The tools draw the rubber bands between the clicks
// from stored board points, so the bands follow zooms and the mirrored view.
namespace dova::tools {

// The section of a tool's prompts and their English defaults; an empty
// second prompt: the tool has no second click.
struct outline_edit_tips {
    std::u16string_view section;
    std::u16string_view first_default;   // key "first"
    std::u16string_view second_default;  // key "second"
};

// The state and events the five tools share: idle until a first click finds
// its vertex or segment (has-first), then armed until the second click.
class outline_edit_tool : public dova_doing_now {
public:
    void Activate() override;
    void DrawOverlay() override;
    void OnViewChanged() override;
    void SetCursorPoint(device_point device, geo_point board) override;
    void OnMouseMove(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

    bool has_first() const { return has_first_; }

protected:
    outline_edit_tool(tool_manager& manager, std::string_view class_name, outline_edit_tips tips)
        : dova_doing_now(manager, class_name), tips_(tips) {}

    // The figure between the clicks, drawn only while armed.
    virtual void draw_figure(overlay_surface&) {}
    // The stored board points' device points, after a zoom or a scroll.
    virtual void recompute_device_points() {}

    // The click becomes the current point the way a move makes it one, so
    // the figure on the screen keeps matching the stored points.
    void take_click(device_point device, geo_point board);
    // Half the snap square around a click, as a board length [inches].
    double pick_tolerance() const;
    // A fresh record with the click point in pair 1 and the tolerance in
    // both doubles of pair 2.
    online_edit_record pick_request(geo_point click) const;
    int32_t send(int32_t code, online_edit_record& record) const;
    // The first click found its target: armed, with the second prompt.
    void arm();
    // After an edit: idle again, the undo items, the view and the layer list.
    void after_edit();
    // A board point to the view's pixels, mirror included.
    device_point device_of(geo_point board) const;

    bool has_first_ = false;
    device_point current_device_;
    geo_point current_board_{};

private:
    outline_edit_tips tips_;
    // What the last draw pass drew, and on which screen paint: a repaint
    // since took it off the screen.
    bool shown_ = false;
    uint64_t shown_paint_ = 0;
    bool figure_drawn_ = false;
};

// Deletes the vertex near the click, in one click.
class dova_doing_ol_delvex final : public outline_edit_tool {
public:
    explicit dova_doing_ol_delvex(tool_manager& m);
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
};

// The two tools that pick a point's two neighbours, then place a vertex at
// the second click: rubber lines run from both neighbours to the cursor.
class neighbour_lines_tool : public outline_edit_tool {
public:
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

protected:
    neighbour_lines_tool(tool_manager& m, std::string_view class_name, outline_edit_tips tips, int32_t pick_code,
                         int32_t place_code)
        : outline_edit_tool(m, class_name, tips), pick_code_(pick_code), place_code_(place_code) {}
    // Where the cursor snaps after the pick, from boardcore's report.
    virtual geo_point snap_after_pick(const online_edit_record& reported) const = 0;

private:
    void draw_figure(overlay_surface& o) override;
    void recompute_device_points() override;
    int32_t pick_code_;
    int32_t place_code_;
    geo_point neighbour_[2]{};
    device_point neighbour_device_[2];
};

// Picks a vertex, then moves it to the second click.
class dova_doing_ol_movevec final : public neighbour_lines_tool {
public:
    explicit dova_doing_ol_movevec(tool_manager& m);

private:
    geo_point snap_after_pick(const online_edit_record& reported) const override { return reported.pair(5); }
};

// Picks a segment, then inserts a vertex at the second click.
class dova_doing_ol_addvex final : public neighbour_lines_tool {
public:
    explicit dova_doing_ol_addvex(tool_manager& m);

private:
    geo_point snap_after_pick(const online_edit_record& reported) const override;
};

// Picks a segment, then moves it parallel to itself so that its midpoint
// lies on the second click; its links to the neighbours follow.
class dova_doing_ol_moveline final : public outline_edit_tool {
public:
    explicit dova_doing_ol_moveline(tool_manager& m);
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

    // 0 the segment alone, 1 with the previous vertex, 2 with the next, 3 both.
    int32_t neighbour_mode() const { return mode_; }

private:
    void draw_figure(overlay_surface& o) override;
    void recompute_device_points() override;
    bool has_previous() const;
    bool has_next() const;

    online_edit_record record_;  // pairs 1 and 2: start and end less the midpoint
    int32_t mode_ = 0;
    geo_point middle_{};
    device_point previous_device_;
    device_point next_device_;
};

// Picks a segment, then makes it the arc through the second click.
class dova_doing_ol_linetoarc final : public outline_edit_tool {
public:
    explicit dova_doing_ol_linetoarc(tool_manager& m);
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;

private:
    void draw_figure(overlay_surface& o) override;
    void recompute_device_points() override;
    geo_point start_{};
    geo_point end_{};
    device_point start_device_;
    device_point end_device_;
};

// The arc record of code 52 for the segment s-e bent through c: centre in
// pair 1, start and end angle in pair 2, the diameter as pair 3's second
// double. Without a circle (coincident or collinear points) the angles and
// the diameter are 0 and the centre is the segment's midpoint.
online_edit_record ArcThroughPointRecord(geo_point c, geo_point s, geo_point e);

}  // namespace dova::tools
