#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/xy_text_record.h"
#include "tools/select_tools.h"
#include "tools/tool_roster.h"

// Tools that edit the selection as a whole. Each first selects like the
// select tool (behind its prompt); a right click with a selection starts
// placing from a base point, and every left click then moves, copies,
// rotates or mirrors the selection, or pastes the clipboard or a group of
// texts, through boardcore. A right click while placing goes back to
// selecting.
namespace dova::tools {

class dova_doing_move : public dova_doing_select {
public:
    explicit dova_doing_move(tool_manager& manager) : dova_doing_move(manager, "dova_doing_move") {}

    void Activate() override;
    void DrawOverlay() override;
    void SetCursorPoint(device_point device, geo_point board) override;
    void OnLButtonDown(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnLButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnMouseMove(device_point device, geo_point board, bool ctrl, bool shift) override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    bool OnKeyUp(uint32_t virtual_key, bool ctrl, bool shift) override;

    bool placing() const { return placing_; }
    geo_point base_point() const { return base_; }
    // The selection box, relative to the base point or absolute (rotate,
    // mirror) [inches].
    geo_point box_min() const { return box_min_; }
    geo_point box_max() const { return box_max_; }
    // Move, copy and the pastes: the axis lock (1 on). Mirror: the axis (1
    // about a horizontal line, else a vertical one).
    int32_t axis() const { return axis_; }

protected:
    struct prompt_texts {
        std::u16string_view section;
        std::u16string_view first;
        std::u16string_view second;
    };

    dova_doing_move(tool_manager& manager, std::string_view class_name) : dova_doing_select(manager, class_name) {}

    virtual prompt_texts prompts() const;
    // Whether the mouse follows the axis lock while placing (move, copy and
    // the pastes; rotate and mirror move freely).
    virtual bool follows_lock() const { return true; }
    // The edit of one left click while placing.
    virtual void place(geo_point board);
    // The figure while placing.
    virtual void draw_placing();

    void move_activate();
    std::u16string prompt_text(std::u16string_view key, std::u16string_view default_text) const;
    // With the lock on: along the larger offset from the base point only.
    geo_point locked(geo_point p) const;
    geo_point lock_if_on(geo_point p) const { return axis_ == 1 ? locked(p) : p; }
    void draw_relative_box();
    // After a clipboard or text read: the pasting tool becomes current and
    // places the box, given in board coordinates, from the base point.
    void begin_paste(tool_id id, geo_point base, const double* box);
    // Move and copy: a click moves the selection, or a copy of it, by the
    // offset from the base point, which follows.
    void move_or_copy(geo_point board, int32_t op);

    bool relative_box_ = true;
    bool placing_ = false;
    geo_point box_min_;
    geo_point box_max_;
    geo_point base_;
    device_point box_device_min_;
    device_point box_device_max_;
    int32_t axis_ = 0;
    bool base_always_snaps_ = true;

private:
    void start_placing(geo_point board, bool shift);
    void end_placing();
};

class dova_doing_copy final : public dova_doing_move {
public:
    explicit dova_doing_copy(tool_manager& manager) : dova_doing_move(manager, "dova_doing_copy") {
        base_always_snaps_ = false;
    }

protected:
    prompt_texts prompts() const override;
    void place(geo_point board) override;
};

class dova_doing_rotate final : public dova_doing_move {
public:
    explicit dova_doing_rotate(tool_manager& manager) : dova_doing_move(manager, "dova_doing_rotate") {
        base_always_snaps_ = false;
    }
    void Activate() override;

protected:
    prompt_texts prompts() const override;
    bool follows_lock() const override { return false; }
    void place(geo_point board) override;
    void draw_placing() override;
};

class dova_doing_mirror final : public dova_doing_move {
public:
    explicit dova_doing_mirror(tool_manager& manager) : dova_doing_move(manager, "dova_doing_mirror") {
        base_always_snaps_ = false;
    }
    void Activate() override;
    bool OnKeyUp(uint32_t virtual_key, bool ctrl, bool shift) override;

protected:
    prompt_texts prompts() const override;
    bool follows_lock() const override { return false; }
    void place(geo_point board) override;
    void draw_placing() override;
};

// Places the clipboard file's contents read by the paste command. Every
// click pastes relative to the same base point; the edit history starts
// anew after each, since whole layers may have been added.
class dova_doing_clip_paste final : public dova_doing_move {
public:
    explicit dova_doing_clip_paste(tool_manager& manager) : dova_doing_move(manager, "dova_doing_clip_paste") {}
    void Activate() override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    // After the clipboard file was read: its box (min x, min y, max x,
    // max y) and base point.
    void begin_placing(geo_point base, const double* box);

protected:
    prompt_texts prompts() const override;
    void place(geo_point board) override;
};

// Moves a group of selected texts over the parts; a click names each part
// under a text after it, when every text lies on a part.
class dova_doing_xy_paste final : public dova_doing_move {
public:
    explicit dova_doing_xy_paste(tool_manager& manager) : dova_doing_move(manager, "dova_doing_xy_paste") {}
    void Activate() override;
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift) override;
    // The texts' records (kept as given) and their common box; the group
    // centre is the box centre. Without texts nothing happens.
    void begin_placing(const xy_text_record* texts, int32_t count, const double* box);

protected:
    prompt_texts prompts() const override;
    void place(geo_point board) override;
    void draw_placing() override;

private:
    std::vector<xy_text_record> texts_;
    std::vector<device_point> text_devices_;  // where each text's mark was drawn
};

}  // namespace dova::tools
