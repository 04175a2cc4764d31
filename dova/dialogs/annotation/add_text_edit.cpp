/*
 * Turns the three text slots of the add-text panel into form values and back, and makes placeable
 * outlines from a form. A load reads the slot file first and the settings second, refilling the
 * face list in between because the stored font row is checked against it. Applying a form saves
 * the slot, fills the placeholders in a copy of the text, builds the outlines and hands them to
 * the place hook. Lengths are inches in the settings and in the outline calls but display units in
 * the form, so each crossing multiplies or divides by UnitFactor. The current font face is shared
 * state outside the class: loading and applying both set it, and saving writes it to the slot
 * file.
 */
#include "dialogs/annotation/add_text_edit.h"

#include <algorithm>
#include <cstdio>

#include "dialogs/annotation/stroke_text_outlines.h"
#include "dialogs/annotation/text_placeholders.h"
#include "fs/fs.h"
#include "services/gbk_text.h"
#include "services/program_texts.h"
#include "tools/stroke_text_writer.h"

namespace {

constexpr std::size_t number_field_bytes = 24;
constexpr std::size_t face_field_bytes = 64;
// The two number fields take bytes 0 to 47, so the face name starts at byte 48 and ends before
// byte 112; the header's remaining bytes up to 256 stay zero.
constexpr std::size_t face_field_at = 2 * number_field_bytes;
constexpr std::size_t unit_bytes = 2;
constexpr const char* slot_files[add_text_slot_count] = {"adtext.bn", "adtext2.bn", "adtext3.bn"};

// Stores the low byte of each unit first. The caller must have sized the string for all units,
// since nothing is appended here, and no terminator is written: the zero fill of the string
// provides it.
void put_units(std::string& out, std::size_t at, std::u16string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        out[at + unit_bytes * i] = static_cast<char>(s[i] & 0xFF);
        out[at + unit_bytes * i + 1] = static_cast<char>(s[i] >> 8);
    }
}

// The units of a field up to its first zero unit (an odd last byte has no partner).
std::u16string take_units(std::span<const uint8_t> bytes, std::size_t at, std::size_t max_bytes) {
    // A field that starts beyond the end of the bytes comes back empty, so a truncated file yields
    // empty fields instead of a failure.
    std::u16string s;
    if (at >= bytes.size()) return s;
    // Taking the minimum against the remaining bytes before adding keeps the end inside the span,
    // even when the caller passes the whole file size as the limit.
    const std::size_t end = at + std::min(max_bytes, bytes.size() - at);
    for (std::size_t i = at; i + 1 < end; i += unit_bytes) {
        const char16_t c = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (c == u'\0') break;
        s.push_back(c);
    }
    return s;
}

// A number outside the range becomes slot 1, not the nearest slot: 4 gives 1, not 3.
int clamp_slot(int slot) { return slot >= 1 && slot <= add_text_slot_count ? slot : 1; }

std::u16string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    std::u16string out;
    for (const char* c = text; *c; ++c) out.push_back(static_cast<unsigned char>(*c));
    return out;
}

// The entry point is loaded at each call and may be null; the list is then empty and the panel has
// just the stroke font to offer.
std::vector<std::u16string> service_faces() {
    std::vector<std::u16string> out;
    int32_t count = 0;
    const auto list = dova::tools::TextOutlineEntryPoints().face_list.load();
    const dova::tools::font_face_entry* faces = list != nullptr ? list(count) : nullptr;
    for (int32_t i = 0; faces != nullptr && i < count; ++i) out.emplace_back(faces[i].data());
    return out;
}

}  // namespace

// Zero, negative and NaN factors fail the comparison and become 1, so callers may divide by the
// result without a check of their own.
double add_text_links::UnitFactor() const {
    const double f = unit_factor ? unit_factor() : 1.0;
    return f > 0.0 ? f : 1.0;
}

std::string WriteAddTextSlotBytes(const add_text_slot_file& slot) {
    const std::u16string_view text = std::u16string_view(slot.text).substr(0, slot.text.find(u'\0'));
    // Room for the header, n text units and n + 2 zero units. The text "AB" has n = 2 and gives
    // 256 + 2 * 6 = 268 bytes, of which the last 8 are zero.
    std::string out(slot_header_bytes + unit_bytes * (2 * text.size() + 2), '\0');
    // Cuts at the first zero unit or at the field's limit, whichever comes first. A number of 11
    // units fills 22 of its 24 bytes and keeps a zero unit behind it; a face of 32 units fills its
    // 64 bytes completely, and the reader then stops at the field's end.
    auto cut = [](std::u16string_view s, std::size_t units) { return s.substr(0, std::min(s.find(u'\0'), units)); };
    put_units(out, 0, cut(slot.height_text, slot_number_units));
    put_units(out, number_field_bytes, cut(slot.width_text, slot_number_units));
    put_units(out, face_field_at, cut(slot.face, slot_face_units));
    put_units(out, slot_header_bytes, text);
    return out;
}

add_text_slot_file ReadAddTextSlotBytes(std::span<const uint8_t> bytes) {
    add_text_slot_file slot;
    slot.height_text = take_units(bytes, 0, number_field_bytes);
    slot.width_text = take_units(bytes, number_field_bytes, number_field_bytes);
    slot.face = take_units(bytes, face_field_at, face_field_bytes);
    slot.text = take_units(bytes, slot_header_bytes, bytes.size());
    return slot;
}

const char* AddTextSlotFileName(int slot) { return slot_files[clamp_slot(slot) - 1]; }

// Slot 1 has keys without a number ("fontid"), slot 2 has "fontid2" and slot 3 "fontid3".
add_text_slot_keys AddTextSlotKeys(int slot) {
    slot = clamp_slot(slot);
    const std::string suffix = slot == 1 ? std::string() : std::to_string(slot);
    return {"fontid" + suffix, "fontheightinch" + suffix, "fontmir" + suffix};
}

// Loads nothing: until the first LoadTextSlot or RefillFaces the face list is empty and row 0 is
// the one valid font row.
add_text_edit::add_text_edit(add_text_links links) : links_(std::move(links)) {}

std::filesystem::path add_text_edit::slot_path(int slot) const {
    const std::filesystem::path folder =
        links_.slot_folder.empty() ? dova::platform::user_files_folder() : links_.slot_folder;
    return folder / AddTextSlotFileName(slot);
}

void add_text_edit::fill_faces() {
    faces_.clear();
    const std::vector<std::u16string> list = links_.faces ? links_.faces() : service_faces();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The index stored with a face is its place in the unfiltered list, which is what the
        // outline service expects. If the second of three faces is skipped, the third becomes row
        // 2 but keeps service index 2, while the first is row 1 with index 0.
        const std::u16string& name = list[i];
        // fontconfig's family names are Latin, so the faces for Chinese are
        // told by what they write, not by their names' letters.
        const bool listed = i == 0 || (!name.empty() && name[0] != u'@' && links_.writes_chinese &&
                                       links_.writes_chinese(name));
        if (listed) faces_.push_back({name, static_cast<int32_t>(i)});
    }
}

// Row n stands for faces_[n - 1], because row 0 is the stroke font and has no entry in the vector.
std::u16string add_text_edit::FontRowText(int row) const {
    if (row == 0) return stroke_font_name;
    if (row < 0 || static_cast<std::size_t>(row) > faces_.size()) return {};
    return faces_[static_cast<std::size_t>(row) - 1].name;
}

int add_text_edit::DisplaySize() const {
    if (links_.env == nullptr) return display_size_default;
    const int v = links_.env->GetInt(add_text_panel_section, add_text_display_size_key, display_size_default);
    return v >= display_size_min && v <= display_size_max ? v : display_size_default;
}

add_text_form add_text_edit::LoadTextSlot(int slot) {
    slot_ = clamp_slot(slot);
    add_text_form form;
    // Without a readable file the texts stay empty and the current face is left as it was; the
    // settings below are still applied.
    if (const std::optional<std::string> bytes = dova::platform::read_file(slot_path(slot_))) {
        const add_text_slot_file file =
            ReadAddTextSlotBytes(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
        form.height_text = file.height_text;
        form.width_text = file.width_text;
        CurrentTextFontFace() = file.face;
        form.text = file.text;
    }
    fill_faces();
    const add_text_slot_keys keys = AddTextSlotKeys(slot_);
    CIni* env = links_.env;
    const int row = env ? env->GetInt(add_text_font_section, keys.font, 0) : 0;
    // A stored row can point past the end when the installed faces have changed; it then falls
    // back to the stroke font.
    form.font_row = row >= 0 && static_cast<std::size_t>(row) <= faces_.size() ? row : 0;
    const double height = env ? env->GetDouble(add_text_font_section, keys.height, add_text_height_default)
                              : add_text_height_default;
    // The height from the settings replaces the text read from the file, so the edit agrees with
    // the present display unit. The default 0.06 inch with a factor of 25.4 shows as 1.524000.
    form.height = height * links_.UnitFactor();
    form.height_text = formatted("%.6f", form.height);
    const int mirror = env ? env->GetInt(add_text_font_section, keys.mirror, mirror_none) : mirror_none;
    form.mirror = mirror == mirror_x || mirror == mirror_y ? mirror : mirror_none;
    // This key carries no slot suffix, so the three slots share one hollow setting.
    form.hollow = env && env->GetInt(add_text_font_section, add_text_hollow_key, 0) != 0;
    return form;
}

add_text_form add_text_edit::NextTextSlot() { return LoadTextSlot(slot_ % add_text_slot_count + 1); }

std::u16string add_text_edit::SaveTextSlot(const add_text_form& form) {
    std::u16string text = form.text;
    // The file gets the text with its placeholders still in it. Filling them before this point
    // would freeze a date or job name in the slot. A failed write is reported on the console and
    // does not stop the settings or the returned text.
    const add_text_slot_file file{form.height_text, form.width_text, CurrentTextFontFace(), text};
    if (!dova::platform::save_file_atomically(slot_path(slot_), WriteAddTextSlotBytes(file)))
        std::printf("add text: slot file %d not written\n", slot_);
    const add_text_slot_keys keys = AddTextSlotKeys(slot_);
    if (CIni* env = links_.env) {
        env->WriteInt(add_text_font_section, keys.font, form.font_row);
        env->WriteDouble(add_text_font_section, keys.height, form.height / links_.UnitFactor());
        env->WriteInt(add_text_font_section, keys.mirror, form.mirror);
    }
    FillTextPlaceholders(text, PlaceholderSourcesOf(links_));
    if (CIni* env = links_.env) env->WriteInt(add_text_font_section, add_text_hollow_key, form.hollow ? 1 : 0);
    return text;
}

bool add_text_edit::ApplyText(const add_text_form& form, int display_size) {
    if (links_.env) links_.env->WriteInt(add_text_panel_section, add_text_display_size_key, display_size);
    const double h = form.height / links_.UnitFactor();
    const double w = form.width / links_.UnitFactor();
    // Stored in inches before the outlines are built, and also when the text turns out to be
    // empty.
    dova::tools::TextStrokeWidth().store(w);
    const std::u16string text = SaveTextSlot(form);
    if (text.empty()) return false;
    // A row outside the list has an empty name, which leaves the current face unchanged.
    const std::u16string face = FontRowText(form.font_row).substr(0, font_row_text_max);
    if (!face.empty()) CurrentTextFontFace() = face;

    const std::span<const host_primitive> records = TextOutlines(form.font_row, h, w, text, form.hollow);
    if (records.empty()) return false;
    // The records belong to the builder and last until its next text, so the hook has to use or
    // copy them before it returns.
    if (links_.place) links_.place(records);
    return true;
}

std::span<const host_primitive> add_text_edit::TextOutlines(int font_row, double height, double line_width,
                                                            const std::u16string& text, bool hollow) const {
    if (font_row < 0 || static_cast<std::size_t>(font_row) > faces_.size()) return {};
    if (font_row == 0) {
        dova::tools::StrokeTextWriter& writer =
            links_.writer ? *links_.writer : dova::tools::SharedStrokeTextWriter();
        // The stroke writer takes lines of code page 936 bytes, so the text is converted before it
        // is split.
        const std::vector<std::string> lines = SplitStrokeTextLines(WideToGbk(text));
        return StrokeTextOutlines().Build(writer, height, line_width, lines);
    }
    const auto service = links_.outlines ? links_.outlines : &dova::tools::DialogTextOutlineService;
    const char16_t* units = text.c_str();
    int32_t count = 0;
    const int32_t index = faces_[static_cast<std::size_t>(font_row) - 1].service_index;
    // The service gets the text unsplit, and its last argument means filled, the opposite of
    // hollow.
    const host_primitive* r = service(index, height, line_width, &units, 1, &count, !hollow);
    // A negative count has to stop here, as the cast below would turn it into a huge span length.
    if (r == nullptr || count <= 0) return {};
    return std::span(r, static_cast<std::size_t>(count));
}

// The work pointer, unit factor and project path are read at this moment, while the clock hook is
// passed on uncalled. Build the sources anew for each text.
placeholder_sources PlaceholderSourcesOf(const add_text_links& links) {
    placeholder_sources sources;
    sources.core = links.core;
    sources.work = links.work ? links.work() : nullptr;
    sources.unit_factor = links.UnitFactor();
    sources.settings = links.env;
    sources.project_path = links.project_path ? links.project_path() : std::string();
    sources.now = links.now;
    return sources;
}
