/*
 * Holds the pad editor's field values in one array parallel to pad_setting_rows and moves them
 * between the settings file and the texts of the fields. The row's kind decides the conversion at
 * each crossing, and the loops name no key themselves. Loading fills the array, the texts are
 * built from it in the display unit, reading puts typed values back, and saving writes them out.
 */
#include "dialogs/pads/pad_editor_settings.h"

#include <cstdio>

#include "services/ini_numbers.h"
#include "shell/window/unit_value.h"

namespace {

using dova::services::leading_double;
using dova::services::leading_int;

// Returns pad_setting_count, one past the last row, for an unknown key; value() then gives 0 and
// set() does nothing.
std::size_t row_of(std::string_view key) {
    for (std::size_t i = 0; i < pad_setting_count; ++i)
        if (key == pad_setting_rows[i].key) return i;
    return pad_setting_count;
}

}  // namespace

PadEditorSettings::PadEditorSettings() {
    for (std::size_t i = 0; i < pad_setting_count; ++i) values[i] = pad_setting_rows[i].initial;
}

double PadEditorSettings::value(std::string_view key) const {
    const std::size_t i = row_of(key);
    return i < pad_setting_count ? values[i] : 0.0;
}

void PadEditorSettings::set(std::string_view key, double v) {
    if (const std::size_t i = row_of(key); i < pad_setting_count) values[i] = v;
}

void LoadPadEditorSettings(PadEditorSettings& settings, CIni& ini) {
    // Keys missing from the file are stored with their value: one write.
    ini_batch<CIni> batch(ini);
    // The value already held goes in as the default, so a key absent from the file leaves a fresh
    // object at its table value.
    for (std::size_t i = 0; i < pad_setting_count; ++i) {
        const pad_setting_row& r = pad_setting_rows[i];
        double& v = settings.values[i];
        if (r.kind == pad_setting_kind::count) v = ini.GetInt(pad_settings_section, r.key, static_cast<int>(v));
        else v = ini.GetDouble(pad_settings_section, r.key, v);
    }
}

void SavePadEditorSettings(const PadEditorSettings& settings, CIni& ini) {
    ini_batch<CIni> batch(ini);
    for (std::size_t i = 0; i < pad_setting_count; ++i) {
        const pad_setting_row& r = pad_setting_rows[i];
        if (r.kind == pad_setting_kind::count)
            ini.WriteInt(pad_settings_section, r.key, static_cast<int>(settings.values[i]));
        else ini.WriteDouble(pad_settings_section, r.key, settings.values[i]);
    }
}

std::vector<pad_field_text> PadEditorSettingsTexts(const PadEditorSettings& settings, double unit_factor) {
    std::vector<pad_field_text> out;
    for (std::size_t i = 0; i < pad_setting_count; ++i) {
        const pad_setting_row& r = pad_setting_rows[i];
        // Rows on the edit centre itself, page -1, still pass this test.
        if (r.page == pad_page_none || r.page == pad_page_two_pads) continue;
        const double v = settings.values[i];
        std::string text;
        switch (r.kind) {
        // Thousandths of an inch to display units: 10 at 25.4 per inch gives 0.254.
        case pad_setting_kind::length: text = FormatUnitValue(v * unit_factor * 0.001, unit_factor); break;
        case pad_setting_kind::count: text = dova::services::int_text(static_cast<int>(v)); break;
        case pad_setting_kind::ratio: {
            // The stored ratio, so that a close keeps it.
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.1f", v);
            text = buf;
            break;
        }
        }
        out.push_back({r.page, r.control, std::move(text)});
    }
    return out;
}

void ReadPadEditorSettings(PadEditorSettings& settings, double unit_factor, const pad_field_reader& field) {
    // The negated comparison refuses NaN as well as 0 and negative factors, before anything is
    // divided by the factor.
    if (!field || !(unit_factor > 0)) return;
    for (std::size_t i = 0; i < pad_setting_count; ++i) {
        const pad_setting_row& r = pad_setting_rows[i];
        if (r.control == 0) continue;
        // The angle's field sits on the multiple page though nothing shows it.
        const int page = r.page == pad_page_none ? pad_page_multiple : r.page;
        const std::optional<std::string> text = field(page, r.control);
        if (!text) continue;
        switch (r.kind) {
        // The inverse of the scaling used for the texts: 0.254 typed at 25.4 per inch comes back
        // as 10.
        case pad_setting_kind::length: settings.values[i] = leading_double(*text) * 1000.0 / unit_factor; break;
        case pad_setting_kind::count: settings.values[i] = leading_int(*text); break;
        case pad_setting_kind::ratio: settings.values[i] = leading_double(*text); break;
        }
    }
}
