/*
 * Builds short Gerber and drill texts whose cost grows far faster than their length, through
 * repeats, nested blocks, macros and scales. Each function returns a complete file text, ending in
 * M02 or M30, and its parameters set how far the growth goes.
 */
#include "hostile_inputs.h"

namespace dova::test {

namespace {

const std::string gerber_head = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.001*%";

}  // namespace

std::string hostile_empty_step_repeat(int count) {
    std::string s = "%FSLAX24Y24*%%MOIN*%";
    // Each statement asks for 1e10 copies of nothing, so a loop over the copies would be costly
    // although no object results.
    for (int i = 0; i < count; ++i) s += "%SRX100000Y100000I0.1J0.1*%%SR*%\n";
    return s + "M02*\n";
}

std::string hostile_step_repeat_over_budget() {
    // 90000 copies of 100 flashes make 9 million objects.
    std::string s = gerber_head + "%SRX300Y300I1J1*%D10*";
    for (int i = 0; i < 100; ++i) s += "X" + std::to_string(i) + "Y0D03*";
    return s + "%SR*%M02*\n";
}

std::string hostile_doubling_blocks(int levels) {
    std::string s = gerber_head + "%ABD100*%D10*X0Y0D03*%AB*%\n";
    // Every level doubles the flashes: 3 levels define D100 to D102, and the single flash of D102
    // expands to 4.
    for (int k = 1; k < levels; ++k)
        s += "%ABD" + std::to_string(100 + k) + "*%D" + std::to_string(99 + k) + "*X0Y0D03*X1Y0D03*%AB*%\n";
    return s + "D" + std::to_string(99 + levels) + "*X0Y0D03*M02*\n";
}

std::string hostile_macro_apertures(int apertures, int polygons) {
    std::string s = "%FSLAX24Y24*%%MOIN*%%AMBIG*";
    // Corners multiply: 2 apertures of 3 polygons come to 6000.
    for (int i = 0; i < polygons; ++i) s += "5,1,1000,0,0,1,0*";
    s += "%\n";
    for (int i = 0; i < apertures; ++i) s += "%ADD" + std::to_string(10 + i) + "BIG*%\n";
    return s + "M02*\n";
}

std::string hostile_nested_scales(int levels) {
    std::string s = gerber_head + "%ABD100*%D10*X1Y0D03*%AB*%\n";
    // The scale goes back to 1 inside each block, so the growth comes from nesting alone: 3 levels
    // give a factor of 1000 twice, or 1e6.
    for (int k = 1; k < levels; ++k)
        s += "%ABD" + std::to_string(100 + k) + "*%%LS1000*%D" + std::to_string(99 + k) + "*X0Y0D03*%LS1*%%AB*%\n";
    return s + "D" + std::to_string(99 + levels) + "*X0Y0D03*M02*\n";
}

std::string hostile_drill_repeats(int count) {
    std::string s = "M48\nINCH\nT1C0.01\n%\nT1\nX0Y0\n";
    // Ten lines add a million holes.
    for (int i = 0; i < count; ++i) s += "R100000X0.001\n";
    return s + "M30\n";
}

}  // namespace dova::test
