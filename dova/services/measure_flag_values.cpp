/*
 * Supplies new measurement flags with their tolerance text, size and marker kind. The functions
 * that take an options pointer and a settings store do the reading and storing; the Get functions
 * call them with the registered window, the program's settings file and its display unit. Without
 * a window, fixed values come back and nothing is stored.
 */
#include "services/measure_flag_values.h"

#include <array>
#include <cstring>
#include <string_view>

#include "services/gbk_text.h"
#include "services/ini_numbers.h"
#include "services/main_settings.h"
#include "services/settings_files.h"

namespace {

constexpr std::string_view measure_section = "Dialog_MeasureFlgs";
constexpr std::size_t range_field_chars = 7;
constexpr std::size_t size_field_chars = 1020;
constexpr std::size_t range_text_bytes = 128;

measure_flag_options* options_window = nullptr;

}  // namespace

measure_flag_options* MeasureFlagOptions() { return options_window; }
void SetMeasureFlagOptions(measure_flag_options* options) { options_window = options; }

std::string MeasureFlagRange(const measure_flag_options* options, CIni& env_ini) {
    if (!options) return "0.0";
    const std::string range = WideToGbk(std::u16string_view(options->range_text()).substr(0, range_field_chars));
    env_ini.WriteString(measure_section, "range", range);
    return range;
}

double MeasureFlagSize(const measure_flag_options* options, CIni& env_ini, double unit_factor) {
    if (!options) return 0.0;
    // The view points into the temporary string size_text() returns, which lives only to the end
    // of this statement, so cutting and converting must stay in one expression.
    const std::string size = WideToGbk(std::u16string_view(options->size_text()).substr(0, size_field_chars));
    env_ini.WriteString(measure_section, "size", size);
    // Read the same under every locale: a user's decimal comma must not
    // turn "2.5" into 2.
    return dova::services::leading_double(size) / unit_factor;
}

const char* GetMeasureFlagRange() {
    // Static so that the returned pointer outlives the call; every call overwrites the same
    // buffer.
    static std::array<char, range_text_bytes> range_text{};
    const std::string range = MeasureFlagRange(MeasureFlagOptions(), GetEnvIni());
    range_text.fill('\0');
    // At most 127 bytes are copied, so the zero fill leaves a terminator.
    std::memcpy(range_text.data(), range.data(), std::min(range.size(), range_text.size() - 1));
    return range_text.data();
}

double GetMeasureFlagSize() {
    return MeasureFlagSize(MeasureFlagOptions(), GetEnvIni(), MainSettings().DisplayUnitFactor);
}

int GetMeasureFlagMarkerKind() {
    const measure_flag_options* options = MeasureFlagOptions();
    return options != nullptr && !options->round_markers() ? 2 : 1;
}
