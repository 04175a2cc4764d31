/*
 * Builds the one-line description of the current selection and passes it to the host window. Each
 * entry point asks boardcore for the count and the box first, then describes one object from its
 * measurement record, two by their gap and areas, and more by totals only. Lengths arrive in
 * inches and are multiplied by the display unit factor, areas by its square, just before
 * formatting. The text helpers also change state: describing an object stores its D-code and
 * layer, and describing a gap updates the array copy steps, the edit centre size and, in measure
 * mode, the measure segments.
 */
#include "tools/selection_info.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "services/main_settings.h"
#include "tools/tool_manager.h"
#include "tools/wide_format_p.h"

// The info line after a selection change: counts, the selection's size,
// one object described, the gap between two, the areas of more.
namespace dova::tools {

namespace {

constexpr double mm_per_inch = 25.4;

// The count's label as the status row shows it, "Num: 3": one colon and a
// space, whether the language file's text ends in a colon (as "Num:" does)
// or not.
std::u16string count_label(std::u16string label) {
    while (!label.empty() && (label.back() == u':' || label.back() == u'\uFF1A' || label.back() == u' ')) label.pop_back();
    return label + u": ";
}
// A ratio over a divisor this small (no area, no perimeter, no stencil
// thickness) means nothing; the line shows "-" in its place.
constexpr double smallest_divisor = 1e-12;
// The area of a circle over its diameter squared.
constexpr double circle_area_per_diameter_sq = 0.25;
constexpr int32_t cmd_measure_oo = 60030;
// Long labels from the language file are cut here, as the line has always
// held them [UTF-16 units].
constexpr std::size_t max_description = 2047;
// The per-layer areas: the first slots start at -1 so that the slots
// boardcore did not fill can be told apart.
constexpr std::size_t layer_area_slots = 256;
constexpr std::size_t layer_area_marked = 12;
// Lies between the -1 mark and zero, so a slot reading below it was left untouched, while a layer
// with no area at all still counts as filled.
constexpr double layer_area_unfilled = -0.1;

constexpr std::u16string_view tip_select = u"tipSelect";
constexpr std::u16string_view chkdis = u"main_chkdis";

std::u16string_view kind_label(int32_t kind) {
    switch (kind) {
    case kind_pad_round: return u"PAD Round";
    case kind_pad_rectangle: return u"PAD Rectangle";
    case kind_pad_oblong: return u"PAD Oblong";
    case kind_pad_polygon: return u"PAD Polygon";
    case kind_pad_arc: return u"PAD Arc";
    case kind_rectangle: return u"Rectangle";
    case kind_round: return u"Round";
    case kind_line: return u"Line";
    case kind_arc: return u"Arc";
    case kind_lines: return u"LineS";
    case kind_polygon: return u"Polygon";
    default: return u"";
    }
}

// numerator / d1 / d2 ... with four (or `decimals`) decimals, or "-".
std::u16string ratio_text(double numerator, std::initializer_list<double> divisors, int decimals = 4) {
    double value = numerator;
    for (double d : divisors) {
        // The negated test also catches NaN, so zero, negative and NaN divisors all end as "-".
        if (!(d > smallest_divisor)) return u"-";
        value /= d;
    }
    return fixed_text(value, decimals);
}

}  // namespace

// The pointer is typed as points but the buffer is read as whole records, so count is in records,
// not points. Copying the bytes avoids reading the buffer through an unrelated type, and the
// result stays valid when boardcore is queried again.
std::vector<item_measure_record> read_measure_records(const geo_point* first, int32_t count) {
    std::vector<item_measure_record> out;
    if (!first || count <= 0) return out;
    out.resize(static_cast<std::size_t>(count));
    static_assert(std::is_trivially_copyable_v<item_measure_record>);
    std::memcpy(static_cast<void*>(out.data()), first, out.size() * sizeof(item_measure_record));
    return out;
}

// Scalars travel in the x of a point: the edge gap in point 0 and the centre distance in point 3,
// with their y values ignored. The caller must pass at least six readable points, as there is no
// null check here.
object_distance read_object_distance(const geo_point* first) {
    geo_point q[6];
    std::memcpy(q, first, sizeof q);
    return {q[0].x, q[1], q[2], q[3].x, q[4], q[5]};
}

// All fields stay zero when nothing is selected; dx and dy also stay zero when boardcore gives no
// box.
struct tool_manager::selection_facts {
    int32_t count = 0;  // selected flashes and tracks
    double dx = 0.0;    // the selection box [inches]
    double dy = 0.0;
};

tool_manager::selection_facts tool_manager::read_selection() const {
    void* const w = work();
    int32_t counts[4] = {0, 0, 0, 0};
    boardcore_._EDIT_sellectObjectNums(w, counts);
    selection_facts facts;
    // Only the first two of the four counts make up the selection size, so a selection holding
    // nothing else is treated as empty and its box is never requested.
    facts.count = counts[0] + counts[1];
    if (facts.count <= 0) return facts;
    double box[4] = {0, 0, 0, 0};
    if (boardcore_._EDIT_sellecGetRect(w, box)) {
        facts.dx = box[2] - box[0];
        facts.dy = box[3] - box[1];
    }
    return facts;
}

std::vector<item_measure_record> tool_manager::measure_records() const {
    geo_point* first = nullptr;
    const int32_t n = boardcore_._getObjsInfo(work(), &first);
    return read_measure_records(first, n);
}

// Besides returning the text, this stores the record's D-code and layer in last_described_dcode
// and last_described_layer, even for a kind that gets no description.
std::u16string tool_manager::DescribeSelectedObject(const item_measure_record& r) {
    const double f = settings_.DisplayUnitFactor;
    const int32_t kind = r.kind_code();
    last_described_dcode = r.dcode_number();
    last_described_layer = r.layer_index();
    const std::u16string dcode = u"Dcode:" + int_text(r.dcode_number()) + u" ";
    std::u16string t = u" " + std::u16string(kind_label(kind)) + u" ";

    auto add_shape = [&] {
        const int decimals = position_decimals(f);
        t += u"W:" + fixed_text(f * r.width, 4) + u",H:" + fixed_text(f * r.height, 4) + u" ";
        t += Text(tip_select, u"selangle", u"angle:") + fixed_text(r.angle, 1) + u" ";
        // Areas need the factor twice: with a factor of 25.4, 0.001 square inches becomes 0.001 *
        // 645.16 = 0.64516.
        t += Text(tip_select, u"selarea", u"area:") + fixed_text(f * f * r.area, 5) + u" ";
        t += Text(tip_select, u"selset", u"set:") + fixed_text(f * r.x, decimals) + u"," +
             fixed_text(f * r.y, decimals) + u" ";
    };
    // Stencil openings: width and area over the stencil thickness, both
    // in millimetres, whatever the display unit.
    auto add_ratios = [&](const std::u16string& area_ratio) {
        const double thickness = settings_.g_gangwang_houdu_mm;
        // The narrower side is the opening's width, whichever way the object lies. It is converted
        // from inches here because the thickness is already in millimetres.
        const double narrow_mm = std::min(r.width, r.height) * mm_per_inch;
        t += Text(tip_select, u"widthtothickness", u"w/t:") + ratio_text(narrow_mm, {thickness}) + u" ";
        t += Text(tip_select, u"areatothickness", u"a/t:") + area_ratio + u" ";
    };

    switch (kind) {
    case kind_pad_round:
    case kind_pad_rectangle:
    case kind_pad_oblong:
    case kind_pad_polygon:
    case kind_pad_arc:
    case kind_line:
        add_shape();
        t += dcode;
        break;
    case kind_rectangle:
    case kind_polygon:
        add_shape();
        // Area over the wall area, which is perimeter times thickness, with r.length as the
        // perimeter. Square inches over inches leaves inches, so one conversion is enough: 0.02 by
        // 0.04 in gives 0.0008 * 25.4 / 0.12 = 0.1693 mm, and over a 0.1 mm stencil 1.6933.
        add_ratios(ratio_text(r.area * mm_per_inch, {r.length, settings_.g_gangwang_houdu_mm}));
        break;
    case kind_round:
        add_shape();
        // For a circle, area over perimeter reduces to a quarter of the diameter, so r.length is
        // not needed: 0.02 in is 0.508 mm, a quarter is 0.127, and over 0.1 mm the ratio is 1.27.
        add_ratios(ratio_text(std::min(r.width, r.height) * mm_per_inch * circle_area_per_diameter_sq,
                              {settings_.g_gangwang_houdu_mm}));
        break;
    case kind_arc:
    case kind_lines:
        t += u"Width:" + fixed_text(f * r.line_width, 4) + u" " + u"Len:" + fixed_text(f * r.length, 4) + u" " + dcode;
        break;
    default:
        // An unknown kind replaces the text begun above with blanks, so no measurements appear for
        // it.
        t = u"   ";
        break;
    }
    if (t.size() > max_description) t.resize(max_description);
    return t;
}

// Returns an empty text, and leaves the measure and array copy state alone, when boardcore has no
// distance to give. The callers use it only for exactly two selected objects.
std::u16string tool_manager::distance_text() {
    geo_point* first = nullptr;
    if (!boardcore_._getObjObjDistance(work(), &first, nullptr, 0) || !first) return {};
    const object_distance d = read_object_distance(first);
    const double f = settings_.DisplayUnitFactor;
    const int decimals = position_decimals(f);
    // Overlapping objects have a negative gap: it shows, and counts, as none.
    const double edge = d.edge < 0 ? 0.0 : d.edge;
    std::u16string t = Text(chkdis, u"sidetoside", u"side to side") + fixed_text(f * edge, decimals) + u" " +
                       Text(chkdis, u"centertocenter", u"center to center") + fixed_text(f * d.centre, decimals) +
                       u" ";
    // The step runs from the first object's centre to the second's, sign included, so swapping the
    // two reverses it.
    const double step_x = d.centre_b.x - d.centre_a.x;
    const double step_y = d.centre_b.y - d.centre_a.y;
    if (current_command == cmd_measure_oo) {
        // In measure mode the nearest points go in as the measured segment and the two centres are
        // then appended as a further pair, so their order in measure_segments matters.
        SetMeasureSegment(d.nearest_a, d.nearest_b);
        measure_segments.push_back(d.centre_a);
        measure_segments.push_back(d.centre_b);
        host_->SetArrayCopySteps(step_x, step_y);
        if (host_->ImageModeShown()) host_->ShowLineAngle(d.centre_a, d.centre_b);
    } else {
        host_->SetArrayCopySteps(step_x, step_y);
    }
    double angle = LineAngleDeg(d.centre_a, d.centre_b);
    // A line has no direction, so opposite headings show the same angle: 225 becomes 45, and 180
    // becomes 0.
    if (angle >= 180) angle -= 180;
    t += Text(chkdis, u"centerlineangle", u"center line angle") + fixed_text(angle, 1);
    host_->ShowSizeInEditCentre(f * edge);
    return t;
}

// Every path that gets past the count ends by setting the text, redrawing, syncing the layer list
// and reloading the edit centre objects; only a non-empty selection also updates the pad alignment
// centres.
void tool_manager::ShowSelectionInfo() {
    const selection_facts s = read_selection();
    if (s.count <= 0) {
        // With tips off an empty text is set, which clears what the previous selection left on the
        // line.
        host_->SetInfoText(tips_on() ? Text(tip_select, u"selinfo",
                                            u"Select: Point / RECT(-->) / RECT_bound(<--)  / W( two points rect ) /shift")
                                     : std::u16string());
        Redraw();
        host_->SyncLayerList();
        ReloadEditCentreObjects();
        return;
    }
    selected_count = s.count;
    const double f = settings_.DisplayUnitFactor;
    const std::u16string num = count_label(Text(tip_select, u"selnum", u"Num:"));
    const std::u16string tail = tips_on() ? Text(tip_select, u"selcancel", u"right button cancels") : u" ";
    const std::u16string size = u"(dx:" + fixed_text(f * s.dx, 4) + u" dy:" + fixed_text(f * s.dy, 4) + u")";
    // This count alone is what remains on the line if one object is selected but boardcore does
    // not return exactly one record.
    std::u16string text = u" " + num + int_text(s.count);

    if (s.count == 1) {
        const std::vector<item_measure_record> records = measure_records();
        if (records.size() == 1)
            text = u" " + num + u"(1) " + DescribeSelectedObject(records[0]) + u"   " + size + u" " + tail;
    } else if (s.count == 2) {
        const std::u16string gap = distance_text();
        std::u16string list;
        double sum = 0.0;
        for (const item_measure_record& r : measure_records()) {
            // Each area gets a leading comma because the sum is printed in front of the list, as
            // in "(0.30000 ,0.10000,0.20000)".
            list += u"," + fixed_text(f * f * r.area, 5);
            sum += f * f * r.area;
        }
        const std::u16string areas =
            u"  " + Text(tip_select, u"selarea", u"Area:") + u"(" + fixed_text(sum, 5) + u" " + list + u")";
        text = u" " + num + u"(2) " + gap + u" " + areas + u"   " + size + u" " + tail;
    } else {
        double layer_areas[layer_area_slots] = {};
        // The slots beyond the marked ones stay zero; the two-layer test below looks no further
        // than slot 2.
        std::fill_n(layer_areas, layer_area_marked, -1.0);
        const double total = boardcore_._getObjsArea(work(), layer_areas);
        text = num + int_text(s.count) + u"  " + Text(tip_select, u"selarea", u"Area:") + u"(" +
               fixed_text(f * f * total, 4) + u")   " + size + u" ";
        // True only when exactly the first two slots were filled. Slots of 0.5, 0.25 and -1 pass;
        // a third layer, even one with zero area, fails and leaves just the total.
        const bool two_layers = layer_areas[0] >= 0 && layer_areas[1] >= 0 && layer_areas[2] < layer_area_unfilled;
        if (two_layers) {
            const double u = f * f * layer_areas[0];
            const double v = f * f * layer_areas[1];
            // The first layer's area is given relative to the second's, so 0.5 and 0.25 read
            // "2.00:1"; a second area of zero gives "-:1".
            text += u" " u"  (" + Text(tip_select, u"LayerArea", u"LayerArea:") + u"[" + fixed_text(u, 4) + u":" +
                    fixed_text(v, 4) + u"  " + ratio_text(u, {v}, 2) + u":1])";
            if (tips_on()) text += u" " + tail + u"  ";
        } else {
            // Rebuilt because the text above leaves out the tail, which in the two-layer case has
            // to follow the layer areas.
            text = num + int_text(s.count) + u"  " + Text(tip_select, u"selarea", u"Area:") + u"(" +
                   fixed_text(f * f * total, 4) + u")   " + size + u" " + tail;
        }
    }

    host_->SetInfoText(text);
    Redraw();
    host_->SyncLayerList();
    host_->UpdatePadAlignCentres();
    ReloadEditCentreObjects();
}

// Shows a command's prompt with the selection appended. Unlike ShowSelectionInfo it does nothing
// without a work object, and it leaves the edit centre objects and pad alignment centres as they
// are.
void tool_manager::ShowSelectionPrompt(std::u16string_view prompt_view) {
    if (!work()) return;
    const std::u16string prompt(prompt_view);
    const selection_facts s = read_selection();
    // The prompt alone stays when nothing is selected, or when the number of records differs from
    // a count of one or two.
    std::u16string text = prompt + u" ";
    if (s.count >= 1) {
        selected_count = s.count;
        const double f = settings_.DisplayUnitFactor;
        const std::u16string num = count_label(Text(tip_select, u"selnum", u"Num:"));
        const std::u16string size = u"(dx:" + fixed_text(f * s.dx, 4) + u" dy:" + fixed_text(f * s.dy, 4) + u")";
        if (s.count <= 2) {
            const std::vector<item_measure_record> records = measure_records();
            if (s.count == 1 && records.size() == 1) {
                text = prompt + u"  " + num + u"(1) " + DescribeSelectedObject(records[0]) + u"   " + size + u" ";
            } else if (s.count == 2 && records.size() == 2) {
                // The records are copies, so this further boardcore query cannot disturb the areas
                // read from them below.
                const std::u16string gap = distance_text();
                std::u16string areas;
                for (const item_measure_record& r : records)
                    areas += u"  " + Text(tip_select, u"selarea", u"Area:") + u"(" + fixed_text(f * f * r.area, 5) + u")";
                text = prompt + u"   " + num + u"(2) " + gap + u" " + areas + u"   " + size + u" ";
            }
        } else {
            text = prompt + u"       [" + num + int_text(s.count) + u" " + size + u"]";
        }
    }
    host_->SetInfoText(text);
    Redraw();
    host_->SyncLayerList();
}

}  // namespace dova::tools
