#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "services/ini_store.h"
#include "common/geo_types.h"
#include "tools/dova_doing_now.h"
#include "tools/image_pad_state.h"
#include "tools/measure_flag.h"
#include "tools/overlay_surface.h"
#include "tools/selection_info.h"
#include "tools/tool_host.h"
#include "tools/tool_roster.h"
#include "ui/clock.h"

struct main_settings;
class language_table;

// The owner of the interaction tools: the one current tool, the command last
// run, the snap and measure point lists and the view flags, and the view
// services every tool uses (snapping, repaint, marks, zoom). One per program,
// made before the main window; it reads no setting and calls nothing until
// the main window attaches itself.
namespace dova::tools {

class tool_manager {
public:
    // The table and the settings are the program's; both outlive the manager.
    tool_manager(const BoardcoreExportTable& boardcore, const main_settings& settings);
    ~tool_manager();
    tool_manager(const tool_manager&) = delete;
    tool_manager& operator=(const tool_manager&) = delete;

    // The main window (or a test) takes over the host and the overlay.
    void attach(tool_host& host, overlay_surface& overlay);
    void set_clock(const ui::clock& clock) { clock_ = &clock; }
    // The settings file and the language table the tools read and write.
    // Until they are attached every text is its default, every setting
    // read is its default and nothing is stored.
    void attach_settings(CIni& env, language_table& texts);

    tool_host& host() const { return *host_; }
    overlay_surface& overlay() const { return *overlay_; }
    const BoardcoreExportTable& boardcore() const { return boardcore_; }
    const main_settings& settings() const { return settings_; }
    const ui::clock& clock() const { return *clock_; }
    void* work() const { return host_->Work(); }

    // The language text of (section, key); stored with its default when missing.
    std::u16string Text(std::u16string_view section, std::u16string_view key, std::u16string_view default_text) const;
    // The text when tool prompts are on ("g_show_dotip"), else empty.
    std::u16string TipText(std::u16string_view section, std::u16string_view key,
                           std::u16string_view default_text) const;
    bool tips_on() const;
    // Settings of the settings file outside the main options.
    int ReadSettingInt(std::string_view section, std::string_view key, int default_value) const;
    double ReadSettingDouble(std::string_view section, std::string_view key, double default_value) const;
    void WriteSetting(std::string_view section, std::string_view key, std::string_view value) const;

    // --- Tools ---
    dova_doing_now& tool(tool_id id) const { return *tools_[static_cast<std::size_t>(id)]; }
    dova_doing_now& current() const { return *current_; }
    bool is_current(tool_id id) const { return current_ == &tool(id); }
    // Puts in a tool's own class, at start-up only (tests put in recorders).
    void replace_tool(tool_id id, std::unique_ptr<dova_doing_now> tool);
    // Makes the tool current and activates it.
    void MakeCurrent(tool_id id);

    // Makes current the tool a command selects, with the command's extra
    // steps; false (nothing done) for a command that selects no tool.
    bool activate_tool_for(int32_t command_id);
    // A command whose tool needs steps of its own: `before` may refuse (false:
    // nothing more happens, the result is still true); `after` follows the
    // activation.
    void add_tool_command(int32_t command_id, tool_id id, std::function<bool()> before = {},
                          std::function<void()> after = {});

    // --- Events the main window passes on ---
    void OnMouseMove(device_point device, geo_point board, bool ctrl, bool shift);
    void OnRButtonDown(device_point device, geo_point board, bool ctrl, bool shift);
    void OnRButtonUp(device_point device, geo_point board, bool ctrl, bool shift);

    // --- Services ---
    // Leaves every game, hides the panels, releases the tool buttons and
    // makes the select tool current under command 1.
    void SelectDefaultTool();
    void ClearSelection();
    // Adds one drawn shape for the edit centre through _EDIT_bmp_gbr_add; on
    // a board without layers (layer_flag 0) first makes the pad layers.
    void AddShapeToTempLayer(int32_t layer_flag, const geo_point* shape, int32_t count, int32_t value,
                             int32_t polarity);
    // On a board without layers: makes the two pad layers, the first one
    // editable, and tells the layer list. Nothing on a board with layers.
    void MakeLayersOfEmptyBoard();
    // Reloads the edit centre's objects from the selection while it is open.
    void ReloadEditCentreObjects();

    // --- View services ---
    // A view client point to the snapped device point (screen pixels) and
    // board point.
    void SnapMousePoint(int32_t x, int32_t y, device_point& device, geo_point& board) const;
    // Board and screen, both ways, with the bottom-side flag's mirror.
    device_point to_device(geo_point board) const;
    std::vector<device_point> to_device(std::span<const geo_point> board) const;
    geo_point to_board(device_point device) const;
    // The board length of one pixel [inches].
    double pixel_length() const;
    // The settings the view services read, each kept in its working range.
    int32_t snap_pixels() const;
    int32_t image_dpi() const;

    void Redraw();
    void RedrawBoard();
    // RedrawBoard without the current tool's overlay (its cursor cross and
    // rubber bands): for a picture the user has not seen, in which the tool
    // has shown nothing yet.
    void RedrawBoardUnder();
    void DrawMarks();
    void DrawBackground();
    void SetMeasureSegment(geo_point a, geo_point b);
    // Equal within 1e-6 inch to the last snap point or to a stored one.
    bool IsKnownSnapPoint(geo_point p) const;

    // --- The selection information line ---
    // The summary of the selection in the info line.
    void ShowSelectionInfo();
    // The summary behind a tool's prompt; nothing without a board.
    void ShowSelectionPrompt(std::u16string_view prompt);
    // One selected object as the info line describes it; remembers its
    // D-code and layer.
    std::u16string DescribeSelectedObject(const item_measure_record& record);
    void ZoomInAt(device_point p);
    void ZoomOutAt(device_point p);

    // --- State (what the Parts call the manager's fields) ---
    int32_t current_command = 1;
    int32_t draw_mode = 0;  // 0 filled, 1 outlines, 2 centre lines
    double grid_step_x = 0.1;  // [inches]
    double grid_step_y = 0.1;
    bool grid_snap = false;
    bool grid_visible = false;
    bool object_snap = false;
    bool add_polarity = true;  // dark
    bool view_tips = false;
    bool show_packages = true;
    bool gobang_mode = false;
    bool tetris_mode = false;
    bool see_through = false;
    bool fr4_view = false;
    int32_t selected_count = 0;
    std::vector<geo_point> snap_points;  // at most max_snap_points
    std::vector<geo_point> measure_segments;  // taken in pairs
    geo_point last_snap_point{};
    bool edit_centre_open = false;
    // The shape sequence of AddShapeToTempLayer: -1 idle; a caller sets 0
    // (selected layer) or 10 (text layer) before the first shape.
    int32_t add_sequence_state = -1;
    // The rectangle tool draws outlines only (set by command 60024 after
    // activation, cleared by any other activation of that tool).
    bool rect_outline_only = false;
    // The D-code and layer of the object described last; the aperture viewer
    // opens at them. -1 before any: D-code 0 of layer 0 is a real aperture.
    int32_t last_described_dcode = -1;
    int32_t last_described_layer = -1;
    // Whether the select family's last draw phase drew a rubber rectangle
    // (1) or not (2); their erase phase reads it.
    int32_t select_rect_drawn = 2;
    // Counts the repaints that copied the board picture over the view: a
    // rubber band drawn before the last one is gone from the screen.
    uint64_t screen_paints = 0;
    // The image-pad tool's pad row and mode, written by the pads-from-picture
    // window, and that window's side of the tool (null without it).
    image_pad_state image_pad;
    image_pad_actions* image_pad_window = nullptr;
    // The one builder of measurement flags the flag tools call (a test may
    // put a recorder in its place).
    measure_flag_builder_fn measure_flag_builder = &BuildMeasureFlag;

    static constexpr std::size_t max_snap_points = 3000;

private:
    void zoom_at(device_point p, double factor);
    struct selection_facts;
    selection_facts read_selection() const;
    std::u16string distance_text();
    std::vector<item_measure_record> measure_records() const;
    void rebuild_picture();
    void paint_view(bool tool_overlay);
    void draw_image_markers();
    void draw_snap_marks();
    void draw_measure_segments();

    struct tool_command {
        tool_id id;
        std::function<bool()> before;
        std::function<void()> after;
    };

    const BoardcoreExportTable& boardcore_;
    const main_settings& settings_;
    std::unique_ptr<tool_host> bare_host_;
    std::unique_ptr<overlay_surface> bare_overlay_;
    std::unique_ptr<ui::clock> own_clock_;
    tool_host* host_;
    overlay_surface* overlay_;
    const ui::clock* clock_;
    CIni* env_ = nullptr;
    language_table* texts_ = nullptr;
    std::array<std::unique_ptr<dova_doing_now>, tool_count> tools_;
    dova_doing_now* current_ = nullptr;
    std::map<int32_t, tool_command> registered_;
};

// Turns repaints off for a scope (its caller repaints afterwards) and puts
// the previous state back.
class repaint_pause {
public:
    explicit repaint_pause(tool_host& host) : host_(host), was_(host.RepaintEnabled()) { host_.SetRepaintEnabled(false); }
    ~repaint_pause() { host_.SetRepaintEnabled(was_); }
    repaint_pause(const repaint_pause&) = delete;
    repaint_pause& operator=(const repaint_pause&) = delete;

private:
    tool_host& host_;
    bool was_;
};

// Releases every pressed exclusive (group 1) button of the left, then the
// top toolbar but `except` (a record identity, or null), unchecking it in
// both toolbars.
void ReleaseGroupButtons(tool_host& host, const void* except);

// The cursor position as the coordinate field shows it: in the display
// unit, with 3 decimals for mil, 4 for mm and 5 for inches.
std::u16string CoordinateText(geo_point board, double unit_factor);

}  // namespace dova::tools
