/*
 * Turns what the tools ask of the window and draw on the view into lines of text that tests
 * compare. Host actions store their value first, then go through record(), which appends the line
 * and calls on_call, so a callback already sees the new field. Overlay drawing goes through
 * figure(), which logs the text and, under the inverting pen, counts it in parity_; live() reads
 * those counts. ErasePassFigures() lends the manager a scratch overlay for one erase pass and then
 * gives it the real one back.
 */
#include "recording_tool_host.h"

#include <algorithm>
#include <cstdio>

#include "tools/tool_manager.h"

namespace dova::test {

namespace {

// Seventeen significant digits let a double be read back exactly, so different values never share
// a text. 100/128 prints as 0.78125, but 0.1 would print as 0.10000000000000001; expected lines
// are easiest to write with binary fractions.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Works per UTF-16 unit, so a character outside the basic plane gives two question marks.
std::string ascii(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

const char* side_name(tools::toolbar_side side) { return side == tools::toolbar_side::left ? "left" : "top"; }

}  // namespace

std::string point_text(device_point p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

// The callback gets a reference into the log. If it causes further lines, the vector may grow and
// move, so it must finish with the text first.
void recording_tool_host::record(std::string line) {
    log_.push_back(std::move(line));
    if (on_call) on_call(log_.back());
}

void recording_tool_host::SetInfoText(std::u16string_view text) {
    info_text = text;
    record("SetInfoText(" + ascii(text) + ")");
}

// Logged before the callback runs, so whatever the tool does in answer to the cursor move stands
// after this line in the log.
void recording_tool_host::MoveCursorToViewPoint(device_point p) {
    record("MoveCursorToViewPoint" + point_text(p));
    if (on_move_cursor) on_move_cursor(p);
}

void recording_tool_host::SetToolOptionPanel(std::u16string_view label, std::u16string_view value) {
    record("SetToolOptionPanel(" + ascii(label) + "," + ascii(value) + ")");
}

void recording_tool_host::PickColorsInRect(const double* box, bool white) {
    record("PickColorsInRect(" + number(box[0]) + "," + number(box[1]) + "," + number(box[2]) + "," +
           number(box[3]) + "," + std::to_string(white) + ")");
}

void recording_tool_host::PickColorsAtPoint(geo_point p, bool white) {
    record("PickColorsAtPoint(" + number(p.x) + "," + number(p.y) + "," + std::to_string(white) + ")");
}

void recording_tool_host::SetCharTemplateSize(double width, double height) {
    record("SetCharTemplateSize(" + number(width) + "," + number(height) + ")");
}

void recording_tool_host::ShowSizeInEditCentre(double size) { record("ShowSizeInEditCentre(" + number(size) + ")"); }

void recording_tool_host::SetCoordinateText(std::u16string_view text) {
    coordinate_text = text;
    record("SetCoordinateText(" + ascii(text) + ")");
}

// The views point at the host's own buttons and their state, so left_buttons or top_buttons must
// not grow or shrink while a view is in use. An end record gets -1 in the third field, other
// buttons 1.
std::vector<tools::toolbar_button_view> recording_tool_host::ToolbarButtons(tools::toolbar_side side) {
    std::vector<button>& list = side == tools::toolbar_side::left ? left_buttons : top_buttons;
    std::vector<tools::toolbar_button_view> views;
    for (button& b : list)
        views.push_back({&b, b.command_id, b.end ? -1 : 1, b.has_image ? "pic" : nullptr, &b.state, b.group});
    return views;
}

void recording_tool_host::CheckToolbarButton(tools::toolbar_side side, int32_t command_id, bool checked) {
    checks[{side, command_id}] = checked;
    record(std::string("CheckToolbarButton(") + side_name(side) + "," + std::to_string(command_id) + "," +
           std::to_string(checked) + ")");
}

// The records are copied because a span does not own them; the log line carries just their number.
void recording_tool_host::LoadEditCentreObjects(std::span<const host_primitive> records) {
    edit_centre_objects.assign(records.begin(), records.end());
    record("LoadEditCentreObjects(" + std::to_string(records.size()) + ")");
}

void recording_tool_host::ShowLineAngle(geo_point a, geo_point b) {
    record("ShowLineAngle(" + number(a.x) + "," + number(a.y) + "," + number(b.x) + "," + number(b.y) + ")");
}

void recording_tool_host::SetArrayCopySteps(double dx, double dy) {
    record("SetArrayCopySteps(" + number(dx) + "," + number(dy) + ")");
}

// An even count means drawn and erased again. The map keeps its keys in order, which makes the
// result sorted and comparable with a literal list.
std::vector<std::string> recording_overlay::live() const {
    std::vector<std::string> out;
    for (const auto& [text, count] : parity_)
        if (count % 2) out.push_back(text);
    return out;
}

void recording_overlay::set_pen(const tools::overlay_pen& pen) {
    pen_ = pen;
    log_.push_back("set_pen(" + std::to_string(pen.colour) + "," +
                   (pen.mode == tools::raster_mode::copy ? "copy" : "invert") + "," + std::to_string(pen.width) + ")");
}

// The text is the figure's identity: an erase must repeat the same points in the same order. A
// rectangle drawn from a to b and again from b to a leaves two live entries.
void recording_overlay::figure(const std::string& text) {
    log_.push_back(text);
    if (pen_.mode == tools::raster_mode::invert) ++parity_[text];
}

// Goes into lines under either pen, so a line drawn and then erased stands there twice.
void recording_overlay::DrawRubberLine(device_point a, device_point b) {
    lines.emplace_back(a, b);
    figure("line" + point_text(a) + point_text(b));
}

void recording_overlay::DrawRubberRect(device_point a, device_point b) {
    figure("rect" + point_text(a) + point_text(b));
}

void recording_overlay::DrawRubberArc(device_point c, int32_t r, double start, double sweep) {
    figure("arc" + point_text(c) + "," + std::to_string(r) + "," + number(start) + "," + number(sweep));
}

void recording_overlay::DrawRubberHalfCircle(device_point c, int32_t r, double end_angle) {
    figure("half_circle" + point_text(c) + "," + std::to_string(r) + "," + number(end_angle));
}

// The scratch overlay starts with no figures, so what is live in it afterwards is what this pass
// drew. The tool's overlay_phase is put back, but other state that DrawOverlay() changes is not.
// The manager must get `screen` back before returning, as scratch ends with this function.
std::vector<std::string> ErasePassFigures(tools::tool_manager& manager, tools::tool_host& host,
                                          tools::overlay_surface& screen) {
    recording_overlay scratch;
    manager.attach(host, scratch);
    tools::dova_doing_now& t = manager.current();
    const int32_t phase = t.overlay_phase;
    t.overlay_phase = tools::overlay_erase;
    t.DrawOverlay();
    t.overlay_phase = phase;
    manager.attach(host, screen);
    return scratch.live();
}

}  // namespace dova::test
