#pragma once

// Small files that ask a reader for unbounded work, memory or numbers; the
// budget tests read them and the benchmarks time them.

#include <string>

namespace dova::test {

// `count` statements of an empty 1e5 x 1e5 step and repeat.
std::string hostile_empty_step_repeat(int count);
// A step and repeat of 300 x 300 copies of a block of 100 flashes: the
// copies fit the budget of so small a file, their objects do not.
std::string hostile_step_repeat_over_budget();
// Blocks of `levels` levels, each flashing the one before twice.
std::string hostile_doubling_blocks(int levels);
// `apertures` apertures of one macro made of `polygons` 1000-gons.
std::string hostile_macro_apertures(int apertures, int polygons);
// Blocks of `levels` levels, each flashing the one before at scale 1000.
std::string hostile_nested_scales(int levels);

// Drill files: `count` lines each repeating the last hole 100000 times.
std::string hostile_drill_repeats(int count);

}  // namespace dova::test
