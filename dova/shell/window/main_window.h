#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "common/boardcore_api.h"
#include "shell/window/floating_panels.h"
#include "shell/layers/layer_panel.h"
#include "shell/layers/line_width_panel.h"
#include "shell/window/main_layout.h"
#include "shell/window/window_commands.h"
#include "services/dialog_texts.h"
#include "shell/window/main_keys.h"
#include "shell/window/main_menus.h"
#include "shell/view/view_overlays.h"
#include "tools/tool_host.h"
#include "ui/clock.h"
#include "ui/pre_translate_filter.h"
#include "ui/vk_map.h"

class CImageView;
struct print_frame_drag;
class CLayerListViewBox;
class CViewToolBar_adbmp;
struct main_settings;
class QCheckBox;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class QLabel;
class QMenuBar;
class QPushButton;
class QScrollBar;
class QTimer;
namespace dova::tools {
class tool_manager;
}
namespace dova::games {
struct board_games;
}

// The picture the window shows as its icon.
inline constexpr char window_icon_picture[] = "dova_icon.png";

// What the main window needs from the rest of the program, so that tests can
// build it over the recording boardcore without a start-up.
struct main_window_env {
    const BoardcoreExportTable* core = nullptr;
    int32_t panel_width = 230;
    // The layer panel's colour memory (section "LS_COLOR_TYPE") and the
    // layer-type table; both outlive the window. Without a picker the
    // stand-in colour dialog answers.
    CIni* colours = nullptr;
    const layer_type_table* layer_types = nullptr;
    layer_colour_picker pick_colour = {};
};

// DOVA's one top-level window: the menu bar, the two toolbars, the layer
// panel on the right, the board view with its scroll bars and the status row.
// Every area is placed by the pixel rules of main_layout, not by Qt layouts,
// and every control is named "id_N" by its control id.
class CdovaDlg : public QWidget, public dova::tools::tool_host, public ui::pre_translating {
    Q_OBJECT
public:
    explicit CdovaDlg(main_window_env env, QWidget* parent = nullptr);
    ~CdovaDlg() override;

    // The client area below the menu bar, in which the layout rules work.
    QWidget* client() const { return client_; }
    QMenuBar* menu_bar() const { return menu_bar_; }

    // The board work object that boardcore calls take first.
    void SetWork(void* work) { work_ = work; }
    void* Work() const override { return work_; }

    void SetLayerCount(int32_t n) { layer_count_ = n; }
    void SetToolbarHasButtons(dova::tools::toolbar_side side, bool has) {
        (side == dova::tools::toolbar_side::left ? left_buttons_ : top_buttons_) = has;
    }
    // The full layout does nothing until the view is set up.
    void SetWindowReady(bool ready) { ready_ = ready; }
    bool WindowReady() const { return ready_; }

    // The caption, the buttons and the static texts from section "CdovaDlg"
    // of the language file, numbered in the window's template order.
    void TranslateDialogTexts(const text_lookup& lookup);
    void LoadWindowIcon(const picture_loader& picture);

    // Builds the menu bar and both toolbars from the definition records, and
    // translates the button labels first (the built-in records' too). The
    // records must outlive the window: the toggle rules change their states.
    void BuildMenusAndToolbars(definition_records& records, language_table& texts, recent_project_list& recent,
                               const picture_loader& picture);
    // A built-in record (status or panel button) by its command, or null.
    dova_instance_item* BuiltInButton(int32_t command_id);
    // Menu items, toolbar buttons and panel buttons whose command nothing
    // handles yet are shown greyed. The rule is kept: Undo and Redo follow
    // it and the edit history.
    void GreyCommandsWithoutHandler(std::function<bool(int32_t)> handled);
    const menu_bar_places& MenuPlaces() const { return menu_places_; }
    CViewToolBar_adbmp* toolbar(dova::tools::toolbar_side side) const {
        return side == dova::tools::toolbar_side::left ? left_bar_ : top_bar_;
    }

    void LayoutAll();
    void LayoutPanels();
    const panel_layout& LastPanels() const { return panels_; }

    // A button or menu item was chosen (main_window_commands.cpp): the
    // toggle rules on its linked button decide which command the handler
    // (the dispatcher) runs. Dropped while a long command paints its
    // progress.
    void OnCommand(int32_t id);
    void SetCommandHandler(window_command_handler h) { command_handler_ = std::move(h); }
    // Undo and Redo enabled as the edit history allows.
    void UpdateUndoRedoItems() override;
    // The display unit the unit button shows and cycles (both outlive the
    // window), and how a unit chosen through the toggle rules is saved.
    void SetUnitSetting(main_settings* settings, std::function<void()> save) {
        unit_settings_ = settings;
        save_settings_ = std::move(save);
    }
    // The unit button's text from the unit setting.
    void UpdateUnitButton();
    // Control 1002: the next display unit, not saved.
    void OnUnitButton();
    // The close box: the close question decides; false keeps the window.
    bool OnCancel();

    void SetUnitText(const QString& text);
    // Runs once, at the first show of the window (later shows never).
    void SetFirstShowHandler(std::function<void()> h) { first_show_ = std::move(h); }
    // Run once, at the loop's turn after the board view's first paint.
    void SetFirstPaintHandler(std::function<void()> h) { first_paint_ = std::move(h); }

    // The close box asks this first (with the work of leaving); false keeps
    // the window open.
    void SetCloseQuestion(std::function<bool()> ask) { close_question_ = std::move(ask); }

    void SetInfoText(std::u16string_view text) override;
    void SetCoordinateText(std::u16string_view text) override;
    dova::tools::view_size ViewSize() const override { return view_size_; }
    void CheckToolbarButton(dova::tools::toolbar_side side, int32_t command_id, bool checked) override;
    std::vector<dova::tools::toolbar_button_view> ToolbarButtons(dova::tools::toolbar_side side) override;

    // The layer panel (control 1000) and its records.
    layer_panel& LayerPanel() { return *layer_panel_; }
    CLayerListViewBox* layer_list() const { return layer_list_; }
    void SyncLayerList() override;
    void RegisterNewLayers() override;
    void RefillLayerList() override;
    int32_t SelectedLayerRow() const override;
    std::vector<int32_t> LayerKinds() const override;
    void SelectLayerRow(int32_t row) override;
    // The layer list reloaded, the board picture made again, the window repainted.
    void RedrawAll() override;
    void RegisterNewLayersKeepingView() override;
    void RefreshAfterLayerChange();
    void FitViewToBoard();
    // Keyboard focus to the hidden control 1001, so keys reach the view.
    void FocusBoardView();
    // The board seen from below (shown mirrored) and the view's quarter
    // turns, which the part display commands set.
    bool BottomSideView() const override { return bottom_side_; }
    void SetBottomSideView(bool on) { bottom_side_ = on; }
    int32_t ViewRotation() const { return view_rotation_; }
    void SetViewRotation(int32_t turns) { view_rotation_ = turns; }

    // The board view and its redraw (main_window_view.cpp).
    CImageView* board_view() const { return view_; }
    // The print dialog's page frames, which the view draws and drags.
    print_frame_drag& PrintFrameStore() { return *print_frames_; }
    std::vector<dova::tools::print_frame_point> PrintFrames() const override;
    void AttachTools(dova::tools::tool_manager* tools);
    // The user's key bindings, read at every key-up.
    void SetShortcutSource(std::function<std::span<const ShortcutKey>()> source);
    main_keys& Keys() { return keys_; }
    // The input routing of the main window (main_window_input.cpp): keys
    // to the key handlers, mouse buttons over the view to the current tool.
    bool pre_translate(QEvent* event) override;
    // The cursor the view events read, in view client coordinates.
    dova::tools::device_point LogicalCursor() const { return cursor_; }
    void MoveCursorToViewPoint(dova::tools::device_point p) override;
    bool SnapToObjectPoint(dova::tools::device_point device, geo_point& board) override;
    bool AddSnapPoint(geo_point board) override;
    // How long a key-up waits for a press that shows it was an unmarked
    // auto-repeat [ms]; 0 handles key-ups at once.
    void SetKeyUpWait(int ms) { key_up_wait_ms_ = ms; }
    // The tool tip of a toolbar command: the first non-empty text of its
    // buttons, the top toolbar's list first.
    bool OnToolTipText(int32_t command_id, std::u16string& text) const;
    // The layer panel width a border drag chose, to be stored.
    void SetPanelWidthStore(std::function<void(int32_t)> store) { store_panel_width_ = std::move(store); }
    int32_t PanelWidth() const { return env_.panel_width; }
    // The figures the tools draw over the board view.
    view_overlays& Overlays() { return *overlays_; }
    // The scroll bars (main_window_scroll.cpp): ranges from the board's
    // extents about the view centre; a scroll moves the view.
    void UpdateScrollBars() override;
    void OnHScroll(int action);
    void OnVScroll(int action);
    floating_panels& FloatingPanels() { return floating_; }
    // The line-width panel the tools take their width and angle from
    // (main_window_panels.cpp).
    add_line_width_panel& LineWidthPanel();
    bool ToolOptionPanelExists() const override;
    void ShowToolOptionPanel(bool show) override;
    double ReadToolOptionWidth() override;
    void SetToolOptionPanel(std::u16string_view label, std::u16string_view value) override;
    double ReadToolOptionAngle() override;
    void ShowAddTextOptions(bool show) override;
    bool RepaintEnabled() const override;
    void PaintBoardView() override;
    void ResetSeeThroughCounter() override;
    boardcore_layer_callback SeeThroughCallback() const override;
    // Each snap onto an object point hands its board point here (the array
    // copy dialog takes it as its base point).
    void SetSnapListener(std::function<void(geo_point)> listener) { snap_listener_ = std::move(listener); }
    // Two selected objects or a measure hand their x and y steps here (the
    // array copy dialog takes them as its pitches).
    void SetArrayStepsListener(std::function<void(double, double)> listener) {
        array_steps_listener_ = std::move(listener);
    }
    void SetArrayCopySteps(double dx, double dy) override {
        if (array_steps_listener_) array_steps_listener_(dx, dy);
    }
    // The edit objects' measured size pair (long side, short side) [inches]
    // that Ctrl with a digit over two or more objects set last, for the edit
    // centre to show; none before.
    std::optional<std::pair<double, double>> MeasuredEditSize() const { return measured_edit_size_; }
    // Dropped local files, in the drop's order (main_window_drop.cpp);
    // drops are ignored while the edit centre is open.
    void SetDropHandler(std::function<void(const std::vector<std::u16string>&)> h) { drop_handler_ = std::move(h); }

    // The launched windows the tools reach: the part list, the pad-align
    // dialog and the edit centre. Each empty hook does nothing.
    struct launcher_hooks {
        std::function<void(int32_t)> select_part_list_row;
        std::function<void()> update_pad_align_centres;
        std::function<void(double)> show_size_in_edit_centre;
        // The edit centre's objects: copied from boardcore's records,
        // measured and shown; drawn among the marks.
        std::function<void(std::span<const host_primitive>)> load_edit_centre_objects;
        std::function<void()> draw_edit_centre_objects;
        std::function<void(double, double)> set_char_template_size;
    };
    void SetLauncherHooks(launcher_hooks hooks) { launcher_hooks_ = std::move(hooks); }
    // The pads-from-picture window's answers to the tools (the view is in
    // image mode while it is shown). Each empty hook answers "not shown",
    // no markers, or does nothing.
    struct picture_window_hooks {
        std::function<bool()> shown;
        std::function<void(geo_point, bool white)> pick_at;
        std::function<void(const double* box, bool white)> pick_in;
        std::function<void()> reload_and_clear;
        std::function<dova::tools::image_markers()> markers;
        std::function<void(geo_point, geo_point)> line_angle;
    };
    void SetPictureWindowHooks(picture_window_hooks hooks) { picture_hooks_ = std::move(hooks); }
    bool ImageModeShown() const override;
    void PickColorsInRect(const double* box, bool white) override;
    void PickColorsAtPoint(geo_point p, bool white) override;
    void ReloadPadImageAndClearColors() override;
    dova::tools::image_markers ImageMarkers() const override;
    void ShowLineAngle(geo_point a, geo_point b) override;
    void SelectPartListRow(int32_t part) override;
    // The component list, when shown, lists every part again.
    void RefreshPartList() override;
    void UpdatePadAlignCentres() override;
    void SetCharTemplateSize(double width, double height) override;
    void ShowSizeInEditCentre(double value) override;
    void LoadEditCentreObjects(std::span<const host_primitive> records) override;
    void DrawEditCentreObjects() override;

    // The games the board view draws and the game tools drive; they
    // outlive the window (main_window_games.cpp).
    void AttachGames(dova::games::board_games* games) { games_ = games; }
    std::vector<dova::tools::game_stone> GobangStones() const override;
    void DrawTetrisBoard() override;
    void ToggleLifeCell(geo_point board) override;
    void FallingBlocksKeyDown(uint32_t virtual_key, bool ctrl, bool shift) override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void CreateBoardView();
    void CreateLayerPanel();
    layout_input Input() const;
    void ApplyPanels(const panel_layout& p);
    void PlaceToolbars(int status_top);
    void TellViewSize(pixel_size s);
    // Whether any layer of the current board holds an item.
    bool BoardHasItems() const;
    bool CommandLive(int32_t id) const;

    main_window_env env_;
    void* work_ = nullptr;
    QMenuBar* menu_bar_ = nullptr;
    QWidget* client_ = nullptr;
    CLayerListViewBox* layer_list_ = nullptr;
    std::unique_ptr<layer_panel> layer_panel_;
    QCheckBox* focus_box_ = nullptr;
    QPushButton* unit_button_ = nullptr;
    std::map<int32_t, QPushButton*> panel_buttons_;  // by command id
    CImageView* view_ = nullptr;
    floating_panels floating_;
    std::unique_ptr<add_line_width_panel> line_width_;
    QScrollBar* vertical_ = nullptr;
    QScrollBar* horizontal_ = nullptr;
    QLabel* status_left_ = nullptr;
    QLabel* status_right_ = nullptr;
    CViewToolBar_adbmp* top_bar_ = nullptr;
    CViewToolBar_adbmp* left_bar_ = nullptr;
    menu_bar_places menu_places_;
    definition_records* records_ = nullptr;
    std::vector<dova_instance_item> builtin_;
    bool left_buttons_ = false;
    bool top_buttons_ = false;
    bool ready_ = false;
    int32_t layer_count_ = 0;
    bool bottom_side_ = false;
    int32_t view_rotation_ = 0;
    std::function<void(geo_point)> snap_listener_;
    std::function<void(double, double)> array_steps_listener_;
    std::optional<std::pair<double, double>> measured_edit_size_;
    panel_layout panels_;
    dova::tools::view_size view_size_;
    // A board with items was fitted to the view, which has not painted since.
    bool fit_unseen_ = false;
    window_command_handler command_handler_;
    std::function<bool(int32_t)> handled_;  // empty: no rule yet, all live
    bool can_undo_ = true;
    bool can_redo_ = true;
    main_settings* unit_settings_ = nullptr;
    std::function<void()> save_settings_;
    std::function<bool()> close_question_;
    std::function<void()> first_show_;
    std::function<void()> first_paint_;
    bool shown_before_ = false;

    // Input routing.
    void CreateKeyHandlers();
    bool RouteKeyPress(const QKeyEvent& event);
    bool RouteKeyRelease(const QKeyEvent& event);
    bool RouteMouse(const QMouseEvent& event);
    bool RouteWheel(const QWheelEvent& event);
    void PanTo(QPoint p);
    void ApplyToolTips();
    void ConnectScrollBars();
    bool OnScroll(QScrollBar& bar, int action, int axis);
    // The border between view and layer panel: the band test, a drag step,
    // the resize cursor.
    bool InSplitterBand(const QPointF& global) const;
    void DragSplitter(const QPointF& global);
    void ShowResizeCursor(bool shown);
    void RunKeyUp();
    // A view client point of an event; false when it is not inside the view.
    bool ViewPoint(const QPointF& global, QPoint& p);
    // The logical cursor to a point, with the system cursor where it can.
    void PutCursor(dova::tools::device_point p);
    // The mouse move a program-moved cursor owes the view: delivered once,
    // at the latest before the next mouse event.
    void DeliverOwedMove();
    std::int64_t Now() const;
    dova::tools::tool_manager* tools_ = nullptr;
    dova::games::board_games* games_ = nullptr;
    std::function<void(const std::vector<std::u16string>&)> drop_handler_;
    main_keys keys_{{}};
    ui::vk_tracker vk_;
    ui::steady_clock own_clock_;
    // When Ctrl and Shift were last let go; a key-down clears both.
    std::optional<std::int64_t> ctrl_release_;
    std::optional<std::int64_t> shift_release_;
    dova::tools::device_point cursor_;
    QPoint last_event_point_{-1, -1};
    std::optional<QPoint> owed_move_;
    // Right-button panning: 0 none, 1 pressed, 2 panning.
    int pan_state_ = 0;
    QPoint pan_anchor_;
    std::int64_t right_press_ms_ = 0;
    int wheel_sum_ = 0;  // rotation not yet a whole step
    struct mouse_mark {
        int type = 0;
        Qt::MouseButton button = Qt::NoButton;
        quint64 timestamp = 0;
        QPoint global;
        bool operator==(const mouse_mark&) const = default;
    };
    mouse_mark last_mouse_;
    std::unique_ptr<view_overlays> overlays_;
    std::unique_ptr<print_frame_drag> print_frames_;
    // 0 idle, 2 the border is dragged.
    int splitter_mode_ = 0;
    // The resize cursor shown over the border; never left behind the window.
    struct resize_cursor {
        bool shown = false;
        ~resize_cursor();
    } resize_cursor_;
    std::function<void(int32_t)> store_panel_width_;
    // A key-up waiting for its auto-repeat press.
    struct key_up {
        int vk = 0;
        bool ctrl = false;
        bool shift = false;
        bool alt = false;
        quint32 scan_code = 0;
        quint64 timestamp = 0;
    };
    bool HandleKeyUpNow(const key_up& k);
    std::optional<key_up> pending_up_;
    QTimer* key_up_timer_ = nullptr;
    int key_up_wait_ms_ = 5;
    launcher_hooks launcher_hooks_;
    picture_window_hooks picture_hooks_;
};
