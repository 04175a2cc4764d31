/*
 * Fills "$$" placeholders in a text with values gathered from the board, the settings, the clock
 * and the project path. The values are collected once into a placeholder_values, and a table ties
 * each spelling to the field that replaces it. A text without "$$" is left before anything is
 * collected.
 */
#include "dialogs/annotation/text_placeholders.h"

#include <cmath>
#include <cstdio>

#include "services/gbk_text.h"

namespace {

constexpr char settings_section[] = "c_dlg_addtext_ex";
// The layer whose summed area "$$Area" shows: the ready pads on a board
// with its two pad layers.
constexpr int32_t ready_pads_layer = 1;

std::u16string ascii(const char* text) {
    std::u16string out;
    for (; *text; ++text) out.push_back(static_cast<unsigned char>(*text));
    return out;
}

std::u16string setting(CIni* settings, const char* key, const char* def) {
    if (settings == nullptr) return GbkToWide(def);
    return GbkToWide(settings->GetString(settings_section, key, def));
}

std::tm local_now() {
    const std::time_t t = std::time(nullptr);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

// strftime returns 0 when the result does not fit and leaves the buffer unspecified, so ending the
// text at n turns that case into an empty string.
std::u16string formatted(const std::tm& when, const char* format) {
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, format, &when);
    text[n] = '\0';
    return ascii(text);
}

}  // namespace

// Matching is by exact case, so "$$AREA" stays as it is. Rows are applied in this order. Keep
// placeholder_form_count equal to the number of rows: a row left blank has an empty text, which
// matches everywhere and would keep the replacing loop from advancing.
const std::array<placeholder_form, placeholder_form_count>& PlaceholderForms() {
    using v = placeholder_values;
    static const std::array<placeholder_form, placeholder_form_count> forms{{
        {u"$$Area", &v::area},
        {u"$$area", &v::area},
        {u"$$Length", &v::length},
        {u"$$length", &v::length},
        {u"$$Width", &v::width},
        {u"$$width", &v::width},
        {u"$$Thickness", &v::thickness},
        {u"$$thickness", &v::thickness},
        {u"$$Ref", &v::reference},
        {u"$$ref", &v::reference},
        {u"$$P/N", &v::part_number},
        {u"$$p/n", &v::part_number},
        {u"$$date", &v::date},
        {u"$$Date", &v::date},
        {u"$$Time", &v::time},
        {u"$$time", &v::time},
        {u"$$job", &v::job},
        {u"$$Job", &v::job},
    }};
    return forms;
}

placeholder_values CollectPlaceholderValues(const placeholder_sources& s) {
    placeholder_values v;
    // The factor is applied twice because an area scales with the square of a length. Without a
    // core or its area function the text becomes "0.0000".
    double area = s.core != nullptr && s.core->_lay_objects_Area != nullptr
                      ? s.core->_lay_objects_Area(s.work, ready_pads_layer) * s.unit_factor * s.unit_factor
                      : 0.0;
    if (!std::isfinite(area)) area = 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", area);
    v.area = ascii(text);
    v.length = setting(s.settings, "s1", "300");
    v.width = setting(s.settings, "s3", "300");
    v.thickness = setting(s.settings, "s5", "0.3");
    v.reference = setting(s.settings, "ss12", default_reference);
    v.part_number = setting(s.settings, "ss11", default_part_number);
    const std::tm when = s.now ? s.now() : local_now();
    v.date = formatted(when, "%Y-%m-%d");
    v.time = formatted(when, "%H:%M:%S");
    v.job = JobNameFromProjectPath(GbkToWide(s.project_path));
    return v;
}

// The name runs from the last slash of either kind to the last dot: "/a/b.c.pcb" gives "b.c". A
// path without a slash gives an empty name, and a leading dot is kept, so "/a/.pcb" gives ".pcb".
std::u16string JobNameFromProjectPath(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u"/\\");
    if (slash == std::u16string_view::npos) return {};
    std::u16string_view name = path.substr(slash + 1);
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string_view::npos && dot != 0) name = name.substr(0, dot);
    return std::u16string(name);
}

bool ReplaceFirst(std::u16string& text, std::u16string_view find, std::u16string_view replacement) {
    if (find.empty()) return false;
    const std::size_t at = text.find(find);
    if (at == std::u16string::npos) return false;
    text.replace(at, find.size(), replacement);
    return true;
}

void FillTextPlaceholders(std::u16string& text, const placeholder_values& values) {
    // Every placeholder starts with "$$": a text without it is left alone
    // and costs one scan.
    if (text.find(u"$$") == std::u16string::npos) return;
    std::u16string out;
    for (const placeholder_form& form : PlaceholderForms()) {
        std::size_t at = text.find(form.text);
        if (at == std::u16string::npos) continue;
        const std::u16string& value = values.*form.value;
        out.clear();
        out.reserve(text.size() + value.size());
        std::size_t from = 0;
        // The search resumes behind the placeholder in the old text, so an inserted value is not
        // searched for the same form again, though later rows do see it. With area 1.5, "A=$$Area"
        // matches at 2, appends "A=" and "1.5000", and continues from 8.
        for (; at != std::u16string::npos; at = text.find(form.text, from)) {
            out.append(text, from, at - from);
            out += value;
            from = at + form.text.size();
        }
        out.append(text, from, std::u16string::npos);
        text.swap(out);
    }
}

void FillTextPlaceholders(std::u16string& text, const placeholder_sources& sources) {
    // Tested here as well, so that a plain text costs no area summing and no settings reads.
    if (text.find(u"$$") == std::u16string::npos) return;
    FillTextPlaceholders(text, CollectPlaceholderValues(sources));
}
