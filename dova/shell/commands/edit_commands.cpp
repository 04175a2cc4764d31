#include "shell/commands/edit_commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include <QString>

#include "common/stepped_layer_params.h"
#include "dialogs/layers/gerber_input_edit.h"
#include "dialogs/layers/layer_picker.h"
#include "services/gbk_text.h"
#include "services/long_work.h"
#include "services/main_settings.h"
#include "shell/launch/ask_for_text.h"
#include "shell/launch/launched_windows.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/view/snap_points.h"
#include "shell/commands/typed_number.h"
#include "shell/window/unit_value.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

namespace {

using dova::tools::tool_manager;

// Codes boardcore's selection operations take.
constexpr int32_t op_delete = 101;
constexpr int32_t op_last_selection = 2;
constexpr int32_t op_all_flashes = 3;
constexpr int32_t op_rotate = 1003;
constexpr int32_t op_mirror = 1004;
constexpr int32_t op_to_layer = 1006;
constexpr int32_t op_outline_only = 1008;
constexpr int32_t op_unoutline = 1009;
constexpr int32_t op_cut_line_connect = 1010;
constexpr int32_t op_smaller_than = 5001;
constexpr int32_t op_break_shapes = 70001;
constexpr int32_t named_store = 1;  // _select_Named: store the selection under a name
constexpr int pick_counts = 7;  // ints of the selection-count record

constexpr double smallest_length = 0.000001;  // [inches]; typed lengths at or under it mean nothing
constexpr double largest_gap = 0.1;           // [inches]
constexpr double default_width = 0.02;        // [inches] of the expand and the corner arcs
constexpr int part_list_template = 177;

// The family's state: the dispatcher, its tools and the links.
struct edit_family {
    command_dispatcher& commands;
    edit_command_links links;

    tool_manager& tools() const { return commands.tools(); }
    const BoardcoreExportTable& core() const { return tools().boardcore(); }
    void* work() const { return tools().work(); }
    double unit() const { return tools().settings().DisplayUnitFactor; }
    double setting(const char* section, const char* key, double fallback) const {
        return links.settings ? links.settings->GetDouble(section, key, fallback) : fallback;
    }
    void store(const char* section, const char* key, double value) const {
        if (links.settings) links.settings->WriteDouble(section, key, value);
    }
    int setting_int(const char* section, const std::string& key, int fallback) const {
        return links.settings ? links.settings->GetInt(section, key, fallback) : fallback;
    }
    int colour(int kind, int fallback = 255) const {
        return setting_int("LS_COLOR_TYPE", "tp_" + std::to_string(kind), fallback);
    }
    std::optional<double> ask_number(std::u16string_view caption, std::u16string_view prompt,
                                     std::u16string_view initial) const {
        return AskForNumber(caption, prompt, initial, links.parent, links.lookup);
    }
    // The centre of the selection's rectangle; none when nothing is selected.
    std::optional<geo_point> selection_centre() const {
        double r[4] = {};
        if (!core()._EDIT_sellecGetRect(work(), r)) return std::nullopt;
        return geo_point{(r[0] + r[2]) / 2, (r[1] + r[3]) / 2};
    }
    void selection_do(int32_t op, geo_point p, double value) const {
        const double point[2] = {p.x, p.y};
        core()._EDIT_sellecDO(work(), op, point, value);
    }
};

using command_body = std::function<void(edit_family&)>;

std::u16string unit_text(double value, double unit) {
    return QString::fromStdString(FormatUnitValue(value, unit)).toStdU16String();
}

void select_at_point_codes(edit_family& f, int32_t first, int32_t second) {
    int32_t counts[pick_counts] = {first, 0, 0, 0, 0, 0, 0};
    int32_t code = second;
    const geo_point zero{};
    f.core()._EDIT_sellectObjectPoint(1, f.work(), 0, &zero, counts, &code);
}

void invert_selection(edit_family& f) {
    int32_t counts[pick_counts] = {};
    f.core()._EDIT_sellectObjectChg(f.work(), 0, counts);
}

void find_pads(edit_family& f, int32_t code, int32_t layer_row) {
    f.core()._get_findpads(f.work(), -1, code, layer_row, 0, 0, nullptr, nullptr, 0.0, 0.0);
}

// Objects smaller than an area: the stored area [square inches] shown and
// typed in the display unit squared. A cancelled prompt ends the command.
void select_smaller_than(edit_family& f) {
    const double unit2 = f.unit() * f.unit();
    const double stored = f.setting("DOVA_MAIN", "default_area_sel_less_than", 0.0001);
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.4f", stored * unit2);
    const std::optional<double> typed = f.ask_number(u"area", u"Less than area", QString(shown).toStdU16String());
    if (!typed) return;
    const double area = *typed / unit2;
    f.store("DOVA_MAIN", "default_area_sel_less_than", area);
    f.selection_do(op_smaller_than, {}, area);
    f.tools().ShowSelectionInfo();
    f.tools().RedrawBoard();
}

// The gap of the outline commands, clamped to what boardcore's joining takes.
void gap_command(edit_family& f, int32_t op) {
    const std::u16string fallback = u"允许误差";
    const std::optional<double> typed = f.ask_number(f.tools().Text(u"show_dialog_get_padagap", u"title", fallback),
                                                     f.tools().Text(u"show_dialog_get_padagap", u"tip", fallback),
                                                     u"0.001");
    if (!typed) return;
    f.selection_do(op, {}, std::clamp(*typed / f.unit(), smallest_length, largest_gap));
    f.tools().RedrawBoard();
}

// A width asked in the display unit and kept in the settings [inches]; none
// when cancelled, not a number or too small to mean anything.
std::optional<double> ask_width(edit_family& f, const char16_t* section, const char* ini_section,
                                std::u16string_view title, std::u16string_view tip) {
    const double stored = f.setting(ini_section, "width", default_width);
    const std::optional<double> typed = f.ask_number(f.tools().Text(section, u"title", title),
                                                     f.tools().Text(section, u"tip", tip),
                                                     unit_text(stored * f.unit(), f.unit()));
    if (!typed || std::fabs(*typed) <= smallest_length) return std::nullopt;
    const double width = *typed / f.unit();
    f.store(ini_section, "width", width);
    return width;
}

void expand_selection(edit_family& f) {
    if (!f.selection_centre()) return;
    const auto width = ask_width(f, u"show_dialog_get_double", "show_dialog_add_width", u"Expand", u"Expand width");
    if (!width) return;
    f.core()._get_select_expand(f.work(), *width);
    f.tools().RedrawBoard();
}

void corners_to_arcs(edit_family& f) {
    if (!f.selection_centre()) return;
    const auto radius =
        ask_width(f, u"show_dialog_get_angletoarc", "show_dialog_get_angletoarc", u"angle width", u"width");
    if (!radius) return;
    const int32_t unused = f.core()._get_select_angletoarc(f.work(), *radius);
    if (unused > 0) {
        const std::u16string text = f.tools().Text(u"show_dialog_get_angletoarc", u"error", u"unused %d");
        ui::current_message_box().show(nullptr, QString::fromStdU16String(ReplaceFirstCount(text, unused)),
                                       QStringLiteral("ERROR"), ui::box_buttons::ok);
    }
    f.tools().RedrawBoard();
}

void quarter_turn_or_mirror(edit_family& f, int32_t op, double value) {
    const std::optional<geo_point> centre = f.selection_centre();
    if (!centre) return;
    f.selection_do(op, *centre, value);
    f.tools().Redraw();
}

void move_to_chosen_layer(edit_family& f) {
    const std::vector<std::string> names = BoardLayerNames(f.core(), f.work());
    const std::optional<int> row = f.links.choose_layer ? f.links.choose_layer(names)
                                                        : ChooseLayerForMove(names, f.links.parent, f.links.lookup);
    if (!row || *row < 0) return;
    const int count = static_cast<int>(names.size());
    if (*row >= count) {
        f.core()._addLayer(f.work(), NewLayerName(count).c_str(), 0);
        f.tools().host().RegisterNewLayers();
    }
    f.selection_do(op_to_layer, {static_cast<double>(*row), 0.0}, 0.0);
    f.commands.FullRefresh();
}

void move_to_sub_layer(edit_family& f, int32_t op, int kind, bool full) {
    f.selection_do(op, {static_cast<double>(f.colour(kind)), 0.0}, 0.0);
    f.tools().host().RefillLayerList();
    if (full) {
        f.commands.BoardRedraw();
        f.commands.FullRefresh();
    } else {
        f.tools().RedrawBoard();
    }
}

void select_net_objects(edit_family& f, int32_t op, double a = 0.0, double b = 0.0) {
    f.core()._d_select_netobj_s(f.work(), 0, nullptr, op, nullptr, 0.0, 0.0, a, b);
}

// The selection conversions unite the selection, which for a pour of many
// thousand shapes takes seconds to minutes: they run off the window's
// thread behind the progress strip, the board's progress callback handed
// over in the record, and Cancel or Esc leaves the board as it was.
void convert_selection(edit_family& f, int32_t op) {
    const BoardcoreExportTable& core = f.core();
    void* const board = f.work();
    boardcore_progress_fn progress = LongWorkProgress;
    long_work_options options;
    options.title = u"Convert selection";
    run_long_work([&] { core._d_select_netobj_s(board, 0, &progress, op, nullptr, 0.0, 0.0, 0.0, 0.0); }, options);
}

// Part recognition: name the parts by the matching precision, convert, and
// show the part list.
void recognise_parts(edit_family& f, int32_t op, int32_t list_mode) {
    std::string prec_text = "0.05";
    if (f.links.settings) prec_text = f.links.settings->GetString("giv_partname_refresh_parts", "prec", "0.05");
    const double prec =
        ReadTypedNumber(QString::fromStdString(prec_text).toStdU16String()).value_or(0.05) / f.unit();
    f.core()._givePsName_single(f.work(), -1, &prec, 102);
    std::array<unsigned char, 80> record{};
    f.core()._s_gbr_to_cad(f.work(), op, record.data());
    f.commands.BoardRedraw();
    f.tools().Redraw();
    dova::tools::tool_host& host = f.tools().host();
    host.SyncLayerList();
    // The list reloads itself with the mode: -1 ends on the last part made,
    // -2 refills every row.
    const bool first_showing = ui::dialogs().existing(part_list_template) == nullptr;
    if (QWidget* list = ui::dialogs().modeless(part_list_template, QString(), f.links.parent)) {
        // Made once at the main window's upper right; later only shown.
        if (first_showing && f.links.parent != nullptr) PlaceAtUpperRight(*list, *f.links.parent);
        list->show();
        // Every part again comes through the host, as after a paste.
        if (list_mode != -2) CallWindowSlot(list, "RefreshPartList", {list_mode});
    }
    if (list_mode == -2) host.RefreshPartList();
    else host.SelectPartListRow(list_mode);
}

void extract_image_outline(edit_family& f) {
    constexpr double inches_per_mm = 0.03937007874015748;
    stepped_layer_params r;
    r.connect = f.setting("DOVA_MAIN", "stepstep_connt", 0.7) * inches_per_mm;
    r.add = f.setting("DOVA_MAIN", "stepstep_add", 0.5) * inches_per_mm;
    r.safe = f.setting("DOVA_MAIN", "stepstep_safe", 0.3) * inches_per_mm;
    r.arcs = f.setting_int("DOVA_MAIN", "stepstep_arc", 1);
    r.colour = f.colour(76, 65535);
    f.core()._select_test(f.work(), 81, nullptr, nullptr, 0, 0, &r);
    f.commands.HistoryReset();
    f.tools().host().RefillLayerList();
    f.tools().RedrawBoard();
}

// The board point under the cursor; the view's origin without a window.
geo_point cursor_point(const edit_family& f) {
    dova::tools::device_point c{};
    if (f.links.cursor_in_view) c = f.links.cursor_in_view().value_or(c);
    geo_point p{static_cast<double>(c.x), static_cast<double>(c.y)};
    f.core()._DPtoLPx(f.work(), &p, 1);
    return p;
}

// A stored snap point at the cursor; a cursor within two pixels of the last
// one takes that point exactly, so two clicks at one place give one point.
void add_point_at_cursor(edit_family& f) {
    tool_manager& t = f.tools();
    geo_point p = cursor_point(f);
    const double near = 2 * t.pixel_length();
    if (std::fabs(p.x - t.last_snap_point.x) < near && std::fabs(p.y - t.last_snap_point.y) < near)
        p = t.last_snap_point;
    t.last_snap_point = p;
    AddSnapMarker(t, p);
    t.Redraw();
}

// The board point under the cursor becomes the origin, and the view centres
// on it with the cursor in the middle.
void move_origin_to_cursor(edit_family& f) {
    tool_manager& t = f.tools();
    geo_point p = cursor_point(f);
    f.core()._pcbLayerMoveLayerOrg(f.work(), &p);
    f.core()._moveLPtoMiddle(f.work(), 0.0, 0.0, 0.0, 0.0);
    f.core()._cf_drawRect(f.work(), 0.0, 0.0, 0.0, 0.0);
    t.RedrawBoard();
    const dova::tools::view_size v = t.host().ViewSize();
    t.host().MoveCursorToViewPoint({v.width / 2, v.height / 2});
    f.commands.HistoryReset();
    f.commands.BoardRedraw();
    f.commands.FullRefresh();
}

// The selection stored in the named-object library under a name the user
// gives (code page 936, as the library keeps its names).
void name_selection(edit_family& f) {
    if (!f.selection_centre()) return;
    std::u16string name;
    if (!AskForText(f.tools().Text(u"show_dialog_get_name", u"title", u"Get new Name"),
                    f.tools().Text(u"show_dialog_get_name", u"tip", u"Give a name"), name, u"NewName", f.links.parent,
                    f.links.lookup))
        return;
    std::string gbk = WideToGbk(name);
    // The library's last argument is a pointer whose meaning goes with the
    // operation; storing takes the name itself.
    f.core()._select_Named(f.work(), named_store, 0, 0, 0, nullptr, reinterpret_cast<void**>(gbk.data()));
}

// The selection's rectangle becomes the board outline the project keeps.
void selection_to_board_outline(edit_family& f) {
    double r[4] = {};
    if (f.links.board_outline == nullptr || !f.core()._EDIT_sellecGetRect(f.work(), r)) return;
    *f.links.board_outline = {{{r[0], r[1]}, {r[2], r[3]}}};
    f.tools().ClearSelection();
    f.commands.BoardRedraw();
    f.commands.FullRefresh();
}

// The layer list's item counts follow what undo and redo moved; a step that
// brought a whole layer back or took it out again redraws the board, which
// the step itself does not draw.
template <typename step_fn>
void undo_or_redo(edit_family& f, step_fn step) {
    const int32_t layers = f.core()._getLayerNum(f.work());
    step(f.work());
    if (f.core()._getLayerNum(f.work()) != layers)
        f.tools().RedrawBoard();
    else
        f.tools().Redraw();
    f.tools().host().SyncLayerList();
}

// The commands in id order with their bodies; a command ends with the
// dispatcher's end update (the Undo and Redo items) unless it says otherwise.
std::vector<std::pair<int32_t, command_body>> edit_rows() {
    auto selection = [](std::function<void(edit_family&)> body) {
        return [body = std::move(body)](edit_family& f) {
            body(f);
            f.tools().ShowSelectionInfo();
            f.tools().RedrawBoard();
        };
    };
    auto on_selection = [](int32_t op, bool full, bool redraw_board) {
        return [op, full, redraw_board](edit_family& f) {
            f.selection_do(op, {}, 0.0);
            if (full) f.commands.FullRefresh();
            if (redraw_board) f.tools().RedrawBoard();
        };
    };
    // Ops -2001, -2002 and -3001 convert the selection.
    auto net = [](int32_t op, int after) {
        return [op, after](edit_family& f) {
            if (op == -2001 || op == -2002 || op == -3001)
                convert_selection(f, op);
            else
                select_net_objects(f, op);
            if (after == 0) {
                f.tools().RedrawBoard();
            } else {
                f.commands.BoardRedraw();
                f.commands.FullRefresh();
            }
        };
    };
    return {
        {30001, [](edit_family& f) { undo_or_redo(f, f.core()._EDIT_UNDO); }},
        {30002, [](edit_family& f) { undo_or_redo(f, f.core()._EDIT_REDO); }},
        {30007, [](edit_family& f) {
             f.tools().ClearSelection();
             invert_selection(f);
             f.tools().ShowSelectionInfo();
             f.tools().RedrawBoard();
         }},
        {30008, selection([](edit_family& f) { select_at_point_codes(f, -1001, -1002); })},
        {30009, selection(invert_selection)},
        {30010, selection([](edit_family& f) { f.core()._select_types(f.work(), 1); })},
        {30011, selection([](edit_family& f) { f.core()._select_types(f.work(), 2); })},
        {30012, select_smaller_than},
        {30013, selection([](edit_family& f) { f.selection_do(op_last_selection, {}, 0.0); })},
        {30015, selection([](edit_family& f) { f.selection_do(op_all_flashes, {}, 0.0); })},
        {30016, selection([](edit_family& f) { select_at_point_codes(f, -1005, -1005); })},
        {50001, on_selection(op_delete, true, false)},
        {50007, move_to_chosen_layer},
        {60031, net(101, 0)},
        {60032, net(102, 0)},
        {60038, net(-2001, 1)},
        {60040, [](edit_family& f) {
             find_pads(f, -2, 0);
             f.commands.BoardRedraw();
             f.commands.FullRefresh();
         }},
        {60041, [](edit_family& f) {
             find_pads(f, -3, 0);
             f.tools().ShowSelectionInfo();
             f.commands.BoardRedraw();
             f.commands.FullRefresh();
         }},
        {60043, add_point_at_cursor},
        {60044, move_origin_to_cursor},
        {60045, name_selection},
        {60085, [](edit_family& f) { move_to_sub_layer(f, 60001, 71, true); }},
        {60086, [](edit_family& f) { move_to_sub_layer(f, 60002, 72, false); }},
        {60087, [](edit_family& f) { move_to_sub_layer(f, 60003, 73, false); }},
        {60088, [](edit_family& f) { move_to_sub_layer(f, 60005, 74, false); }},
        {60089, [](edit_family& f) {
             select_net_objects(f, -2003, f.tools().settings().g_linestoarc_spc, 10.0);
             f.commands.BoardRedraw();
             f.commands.FullRefresh();
         }},
        {60090, net(-3001, 1)},
        {62111, on_selection(op_break_shapes, true, false)},
        {62119, selection_to_board_outline},
        {81003, on_selection(op_outline_only, false, true)},
        {81004, [](edit_family& f) { gap_command(f, op_unoutline); }},
        {81005, [](edit_family& f) { quarter_turn_or_mirror(f, op_rotate, 90); }},
        {81006, [](edit_family& f) { quarter_turn_or_mirror(f, op_mirror, 1); }},
        {81007, [](edit_family& f) { quarter_turn_or_mirror(f, op_mirror, -1); }},
        {81010, expand_selection},
        {81011, selection([](edit_family& f) { find_pads(f, -4, f.tools().host().SelectedLayerRow()); })},
        {81016, net(-2002, 0)},
        {81030, extract_image_outline},
        {81036, [](edit_family& f) { gap_command(f, op_cut_line_connect); }},
        {90001, [](edit_family& f) {
             f.core()._select_test(f.work(), 1, nullptr, nullptr, 0, 0, nullptr);
             f.tools().host().RegisterNewLayers();
             f.commands.HistoryReset();
         }},
        {90010, [](edit_family& f) { recognise_parts(f, 5001, -1); }},
        {90011, [](edit_family& f) { recognise_parts(f, 5004, -1); }},
        {90012, [](edit_family& f) { recognise_parts(f, 5002, -2); }},
        {90013, [](edit_family& f) { recognise_parts(f, 5003, -2); }},
        {90015, corners_to_arcs},
    };
}

}  // namespace

void AddEditCommands(command_dispatcher& commands, edit_command_links links) {
    auto family = std::make_shared<edit_family>(edit_family{commands, std::move(links)});
    for (auto& [id, body] : edit_rows())
        commands.add_handler(id, [family, body = std::move(body)](int32_t) {
            body(*family);
            return command_end::update;
        });
}

const std::vector<int32_t>& EditCommandIds() {
    static const std::vector<int32_t> ids = [] {
        std::vector<int32_t> out;
        for (const auto& row : edit_rows()) out.push_back(row.first);
        return out;
    }();
    return ids;
}

std::optional<int> ChooseLayerForMove(const std::vector<std::string>& layer_names, QWidget* parent,
                                      const text_lookup& lookup) {
    int row = 0;
    CSelectALayer chooser(layer_names, &row, parent);
    chooser.lookup = lookup;
    if (ui::current_modal_runner().run(chooser) != ui::id_ok || row < 0) return std::nullopt;
    return row;
}

std::string NewLayerName(int count) { return "Layer_" + std::to_string(count >= 1 ? count - 1 : count + 1); }

std::u16string ReplaceFirstCount(std::u16string_view text, int number) {
    std::u16string out(text);
    const std::size_t at = out.find(u"%d");
    if (at == std::u16string::npos) return out;
    const std::string digits = std::to_string(number);
    return out.replace(at, 2, std::u16string(digits.begin(), digits.end()));
}
