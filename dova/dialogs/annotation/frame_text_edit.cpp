/*
 * Loads and saves the dialog's form, composes the text block and turns a finished form into items
 * on the board. Generate converts the fields to inches, has PlanFrame work out the geometry, adds
 * the lines, reads a frame file if that style is chosen, and finally places the text against the
 * reference rectangle from the plan. The board functions, the settings store, the template set and
 * the tool manager are reached through links_. Without a settings store loading gives defaults and
 * saving does nothing; without a tool manager the lines are still added but the text is not.
 */
#include "dialogs/annotation/frame_text_edit.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "common/layer_para_ex.h"
#include "common/plugin_contract.h"
#include "dialogs/pads/edit_emit.h"
#include "dialogs/pads/edit_objects.h"
#include "services/gbk_text.h"
#include "services/program_texts.h"
#include "services/window_number.h"
#include "tools/tool_manager.h"

namespace dova::dialogs::annotation {

namespace {

constexpr const char* section = frame_text_section;
constexpr int32_t outline_layer_kind = 72;
// The tool manager's add states around the text block: its first shape
// opens the text layer's undo step; none afterwards.
constexpr int32_t add_state_text_first = 10;
constexpr int32_t add_state_none = -1;
// Hands the text block's shapes on to an existing board (its layers are there).
constexpr int32_t board_has_layers = 1;

// The field texts with their keys, in the order they are written.
struct text_key {
    const char* key;
    std::u16string frame_text_form::*field;
};
// LoadSettings and SaveSettings both walk this table, so a field added here is read and written
// alike. Changing a key loses the value stored under the old one.
constexpr text_key text_keys[] = {
    {"s1", &frame_text_form::length},      {"s2", &frame_text_form::adjustment},
    {"s3", &frame_text_form::width},       {"s4", &frame_text_form::corner},
    {"s5", &frame_text_form::thickness},   {"s6", &frame_text_form::breaks_x},
    {"s7", &frame_text_form::breaks_y},    {"s8", &frame_text_form::gap},
    {"s9", &frame_text_form::height},      {"s10", &frame_text_form::stroke},
    {"ss11", &frame_text_form::part_number}, {"ss12", &frame_text_form::reference},
};

// Infinity and not-a-number become 0 so that they do not spread into the geometry.
double number(const std::u16string& text) {
    const double v = window_number_from_text(text).value;
    return std::isfinite(v) ? v : 0.0;
}

// Drops the fraction and limits the value before the cast, which would be undefined for a number
// too large for int32_t. 3.7 gives 3, -2 gives 0 and 5000000 gives 1000000.
int32_t count_of(const std::u16string& text) {
    const double v = std::trunc(number(text));
    return v > 0.0 ? static_cast<int32_t>(std::min(v, 1e6)) : 0;
}

// Sets the tool manager's add polarity to dark and puts it back.
class dark_polarity {
public:
    // Without a tool manager the guard does nothing.
    explicit dark_polarity(dova::tools::tool_manager* tools) : tools_(tools) {
        if (tools_) kept_ = std::exchange(tools_->add_polarity, true);
    }
    // Restoring in the destructor also covers leaving the scope by an exception.
    ~dark_polarity() {
        if (tools_) tools_->add_polarity = kept_;
    }
    // A copy would put the old polarity back a second time, so copying is ruled out.
    dark_polarity(const dark_polarity&) = delete;
    dark_polarity& operator=(const dark_polarity&) = delete;

private:
    dova::tools::tool_manager* tools_;
    bool kept_ = true;
};

}  // namespace

// Consecutive places alternate between the columns, so the texts read across and then down: places
// 0, 1, 2 and 5 are ids 1040, 1050, 1041 and 1052.
const std::array<int, own_text_box_count>& OwnTextBoxIds() {
    static const std::array<int, own_text_box_count> ids = [] {
        std::array<int, own_text_box_count> out{};
        for (std::size_t k = 0; k < own_text_box_count; ++k)
            out[k] = static_cast<int>((k % 2 == 0 ? 1040 : 1050) + k / 2);
        return out;
    }();
    return ids;
}

// text_ is built from links_ because the parameter has already been moved from. This relies on
// links_ being declared before text_.
frame_text_edit::frame_text_edit(frame_text_links links) : links_(std::move(links)), text_(links_.text) {
    text_.RefillFaces();
}

// A set given in the links takes precedence over the program's shared one; LoadTemplates treats
// the file path the same way.
TextTemplateSet& frame_text_edit::templates() const {
    return links_.templates ? *links_.templates : TextTemplates();
}

bool frame_text_edit::LoadTemplates() const {
    return LoadTextTemplateFile(templates(),
                                links_.template_file.empty() ? TextTemplateFilePath() : links_.template_file);
}

// The defaults are filled in first and double as the fallback for each missing key.
frame_text_form frame_text_edit::LoadSettings() const {
    frame_text_form f;
    f.part_number = GbkToWide(default_part_number);
    f.reference = GbkToWide(default_reference);
    f.folder = FrameFolder().u16string();
    CIni* env = links_.text.env;
    if (env == nullptr) return f;
    // The object needs a name to live until the function returns; an unnamed temporary would end
    // on this line.
    const dova::services::ini_batch<CIni> once(*env);
    for (const text_key& k : text_keys) f.*k.field = GbkToWide(env->GetString(section, k.key, WideToGbk(f.*k.field)));
    f.centre_lines = env->GetInt(section, "add_centerline", 0) != 0;
    f.angle_lines = env->GetInt(section, "add_angleline", 0) != 0;
    // Anything outside 1 to 4 loads as 1, including the 0 that is saved when no radio was ticked.
    // The dialog computes a control id from this number.
    const int state = env->GetInt(section, "state", 1);
    f.style = state >= 1 && state <= 4 ? state : 1;
    const int setp = env->GetInt(section, "setp", 1);
    f.position = setp >= 1 && setp <= 3 ? setp : 1;
    f.folder = GbkToWide(env->GetString(section, "folder", WideToGbk(f.folder)));
    // The rows are not checked here, where the lengths of the lists are not known. The dialog's
    // select_row does that.
    f.font_row = env->GetInt(section, "getfontid", 0);
    f.template_row = env->GetInt(section, "getuserid", 0);
    f.file_row = env->GetInt(section, "outlinefileid", 0);
    f.hollow = env->GetInt(section, "m_font_empty", 0) != 0;
    return f;
}

void frame_text_edit::SaveSettings(const frame_text_form& f) const {
    CIni* env = links_.text.env;
    if (env == nullptr) return;
    const dova::services::ini_batch<CIni> once(*env);
    for (const text_key& k : text_keys) env->WriteString(section, k.key, WideToGbk(f.*k.field));
    // The ticks are keyed by place, sen0 upward, and not by control id.
    for (std::size_t k = 0; k < own_text_box_count; ++k)
        env->WriteInt(section, "sen" + std::to_string(k), f.own[k] ? 1 : 0);
    env->WriteInt(section, "add_centerline", f.centre_lines ? 1 : 0);
    env->WriteInt(section, "add_angleline", f.angle_lines ? 1 : 0);
    env->WriteInt(section, "state", f.style);
    env->WriteInt(section, "setp", f.position);
    // A row of -1, for nothing selected, is stored as it is and comes back as no selection.
    env->WriteInt(section, "getuserid", f.template_row);
    env->WriteInt(section, "getfontid", f.font_row);
    env->WriteInt(section, "outlinefileid", f.file_row);
    env->WriteInt(section, "m_font_empty", f.hollow ? 1 : 0);
}

// Adds the ticked own texts below the template text and then fills the placeholders. An empty
// template gives an empty block even when boxes are ticked.
std::u16string frame_text_edit::ComposeTextBlock(const std::u16string& template_text, const frame_text_form& form,
                                                 std::span<const std::u16string> box_texts) const {
    std::u16string text = template_text;
    if (text.empty()) return text;
    constexpr int per_line = 5;
    int n = 0;
    for (std::size_t k = 0; k < own_text_box_count && k < box_texts.size(); ++k) {
        if (!form.own[k] || box_texts[k].empty()) continue;
        // n is the position in the current line, and 0 starts a new one. Six ticked texts A to F
        // give one line with A to E, two spaces between them, and a second line with F. Skipped
        // boxes do not advance it.
        text += n == 0 ? u"\r\n" : u"  ";
        text += box_texts[k];
        n = (n + 1) % per_line;
    }
    // Filled last, so that placeholders inside the own texts are replaced too.
    FillTextPlaceholders(text, PlaceholderSourcesOf(links_.text));
    return text;
}

// Adds up the items of every layer of the outline kind. Without the exports the count is 0, which
// ReadFrameFile reports as a frame that did not land. The caller must have checked that core is
// set.
int32_t frame_text_edit::OutlineItems() const {
    const BoardcoreExportTable& core = *links_.text.core;
    void* w = links_.text.work ? links_.text.work() : nullptr;
    if (!core._getLayerParaEx || !core._getLayerObjN) return 0;
    // The export walks the layers with a cursor of its own: the walk is
    // finished so that the next walker starts at the first layer.
    int32_t items = 0;
    layer_para_ex p;
    while (core._getLayerParaEx(w, &p) != 0)
        if (p.kind == outline_layer_kind) items += core._getLayerObjN(w, p.index);
    return items;
}

void frame_text_edit::Generate(const frame_text_form& form) {
    if (links_.text.core == nullptr || !links_.text.core->_getPCBDrawLayRect) return;
    const BoardcoreExportTable& core = *links_.text.core;
    void* w = links_.text.work ? links_.text.work() : nullptr;
    // The rectangle starts inverted, so it still reads as an empty board if the call leaves it
    // untouched.
    double extents[4] = {1.0, 1.0, -1.0, -1.0};
    core._getPCBDrawLayRect(w, extents);
    // Display units per inch, by which the typed lengths are divided: with a factor of 25.4, a
    // corner of 2.54 becomes 0.1 inch.
    const double unit = links_.text.UnitFactor();

    frame_request q;
    q.board = {extents[0], extents[1], extents[2], extents[3]};
    const frame_line_lengths lines = LineLengthsOfTemplates(templates(), unit);
    q.angle_line_length = lines.angle;
    q.centre_line_length = lines.centre;
    q.line_distance = lines.distance;
    q.centre_lines = form.centre_lines;
    q.angle_lines = form.angle_lines;
    q.length = FrameSideInches(form.length, form.adjustment, unit);
    q.width = FrameSideInches(form.width, form.adjustment, unit);
    q.corner = std::fabs(number(form.corner)) / unit;
    // A style outside 1 to 4 becomes None: no frame is drawn, but lines and text can still follow.
    q.style = static_cast<FrameStyle>(form.style >= 1 && form.style <= 4 ? form.style : 0);
    q.breaks_x = count_of(form.breaks_x);
    q.breaks_y = count_of(form.breaks_y);
    // The gap keeps its sign, unlike the corner above.
    q.gap = number(form.gap) / unit;
    const frame_plan plan = PlanFrame(q);
    // On an empty board the run ends here, before the line lengths are stored and without placing
    // the text.
    if (plan.empty_board) return;
    if (CIni* env = links_.text.env) StoreLineLengths(*env, lines);

    dova::tools::tool_manager* tools = links_.tools;
    // Without a tool manager both hooks stay unset.
    frame_add_hooks hooks;
    if (tools) {
        hooks.before_each = [tools] { tools->MakeLayersOfEmptyBoard(); };
        hooks.after_each = [tools] { tools->host().UpdateUndoRedoItems(); };
    }
    {
        // The inner scope puts the polarity back before the frame file is read and the text is
        // placed.
        const dark_polarity dark(tools);
        AddFrameElements(core, w, plan.elements, hooks);
    }
    if (q.style == FrameStyle::FrameFile) {
        GerberReadOptions options;
        const int32_t row = tools ? tools->host().SelectedLayerRow() : 0;
        const std::string message = ReadFrameFile(core, w, std::filesystem::path(form.folder), std::filesystem::path(form.file).string(),
                                                  &options, row, links_.progress, [this] { return OutlineItems(); });
        // A failed read is only reported; the text block is still placed.
        if (!message.empty() && links_.show_message) links_.show_message(GbkToWide(message));
    }
    PlaceTextBlock(plan.reference, plan.below, form);
}

// Draws the text outlines, measures them together and moves them as one block to the reference.
void frame_text_edit::PlaceTextBlock(const geo_rect& reference, bool below, const frame_text_form& form) {
    const BoardcoreExportTable& core = *links_.text.core;
    void* w = links_.text.work ? links_.text.work() : nullptr;
    const double unit = links_.text.UnitFactor();
    const double h = number(form.height) / unit;
    const double stroke = number(form.stroke) / unit;
    // Stored ahead of the empty text test, so the stroke width is taken over even when there is no
    // text to place.
    dova::tools::TextStrokeWidth().store(stroke);
    if (form.text.empty()) return;
    if (core._give_text_add_ontxtlay) core._give_text_add_ontxtlay(w, WideToGbk(form.text).c_str());
    // The face text is cut to its maximum length, and an empty one leaves the current face as it
    // was.
    const std::u16string face = text_.FontRowText(form.font_row).substr(0, font_row_text_max);
    if (!face.empty()) CurrentTextFontFace() = face;

    const std::span<const host_primitive> records = text_.TextOutlines(form.font_row, h, stroke, form.text, form.hollow);
    if (records.empty()) return;
    dova::tools::tool_manager* tools = links_.tools;
    // The block is measured and added from an object set of the run's own:
    // left in the edit centre's set it would be drawn over the view as that
    // set's preview, a second block at the origin.
    TmpEditObjSet set;
    set.Load(records.data(), static_cast<int32_t>(records.size()));
    geo_rect box = geo_rect_empty;
    for (const TmpEditEntry& e : set.Working()) {
        const geo_rect b = GetBounds(e);
        // An inverted box means an item without extent, which must not stretch the total. Boxes
        // from 0 to 3 and from 2 to 5 in x join to 0 to 5.
        if (b.x2 < b.x1) continue;
        box = {std::min(box.x1, b.x1), std::min(box.y1, b.y1), std::max(box.x2, b.x2), std::max(box.y2, b.y2)};
    }
    // A block without width has nothing to align, and without a tool manager there is nowhere to
    // add it.
    if (!(box.x2 > box.x1) || tools == nullptr) return;
    const TextPosition position = TextPositionOfButtons(form.position == 2, form.position == 3);
    const geo_point offset = TextBlockOffset(reference, below, position, box);
    // The state must be set before the first shape is emitted and cleared after the last, or later
    // adds would count as the start of a text block.
    tools->add_sequence_state = add_state_text_first;
    tool_manager_emit_target target(*tools);
    AddToTmpLayer(set, offset, board_has_layers, target);
    tools->add_sequence_state = add_state_none;
    tools->SelectDefaultTool();
}

}  // namespace dova::dialogs::annotation
