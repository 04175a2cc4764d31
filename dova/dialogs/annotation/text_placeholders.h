#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "common/boardcore_api.h"
#include "services/ini_store.h"

// The "$$" placeholders of the texts the user prepares for the board (job
// name, date, time, ready-pads area and the frame dialog's part data),
// replaced by the job's values. Matching is exact and case-sensitive.

// The sample part number and reference of the frame and text dialog's
// first opening, which the placeholders fall back on too.
inline constexpr char default_part_number[] = "PN-0001";
inline constexpr char default_reference[] = "REF-0001";

// The value every placeholder form stands for.
struct placeholder_values {
    std::u16string area;         // "%.4f" in square display units
    std::u16string length;       // settings texts, as stored
    std::u16string width;
    std::u16string thickness;
    std::u16string reference;
    std::u16string part_number;
    std::u16string date;         // "%Y-%m-%d"
    std::u16string time;         // "%H:%M:%S"
    std::u16string job;
};

// One placeholder form and the value it takes.
struct placeholder_form {
    std::u16string_view text;
    std::u16string placeholder_values::*value;
};

// The eighteen forms in the order they are replaced.
inline constexpr std::size_t placeholder_form_count = 18;
const std::array<placeholder_form, placeholder_form_count>& PlaceholderForms();

// Where the values come from. Empty hooks give 0, no settings the built-in
// defaults, no clock the local time.
struct placeholder_sources {
    const BoardcoreExportTable* core = nullptr;
    void* work = nullptr;
    double unit_factor = 1.0;      // display units per inch
    CIni* settings = nullptr;      // section "c_dlg_addtext_ex"
    std::string project_path;      // code page 936, empty when unnamed
    std::function<std::tm()> now;  // the local time, read once
};

placeholder_values CollectPlaceholderValues(const placeholder_sources& sources);

// The file name of the project path without its extension: the part after
// the last '/' or '\', cut before its last '.' unless that dot comes first;
// empty without a separator.
std::u16string JobNameFromProjectPath(std::u16string_view path);

// Replaces the first occurrence of find; false (text unchanged) without one.
bool ReplaceFirst(std::u16string& text, std::u16string_view find, std::u16string_view replacement);

// Every occurrence of each form, form by form in table order, each in one
// left-to-right pass over the text as it stood before that form: a value
// that holds its own placeholder is inserted once, never searched again.
void FillTextPlaceholders(std::u16string& text, const placeholder_values& values);
void FillTextPlaceholders(std::u16string& text, const placeholder_sources& sources);
