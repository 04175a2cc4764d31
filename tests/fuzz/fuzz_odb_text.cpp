/*
 * Each input drives one reader: the bytes after the selector become a line reader, which the
 * chosen branch consumes into fresh local containers. Parsed results are not checked, so a failure
 * shows only as a crash, a hang or a sanitizer report.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "odb_components.h"
#include "odb_eda_data.h"
#include "odb_matrix.h"
#include "odb_profile.h"
#include "odb_step.h"
#include "odb_tokenizer.h"

// Hostile bytes through one of the ODB++ text readers; the first byte
// picks which.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dova::odb;
    // Without a selector byte, data[0] would read past the input and size - 1 would wrap to the
    // largest size_t.
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto lines = odb_line_reader::from_bytes(bytes);
    switch (data[0] % 6) {
    case 0: {
        std::vector<odb_step_entry> steps;
        std::vector<odb_matrix_layer> layers;
        std::vector<std::string> drills;
        parse_matrix(lines, steps, layers, drills);
        break;
    }
    case 1: {
        odb_step_entry entry;
        parse_step_header(lines, entry);
        // Converts the repeats with whatever values the input gave them, so the arithmetic after
        // parsing is exercised too.
        for (const auto& repeat : entry.step_repeats) (void)make_repeat_record(entry, repeat);
        break;
    }
    case 2: {
        std::vector<contour_vertex> outline;
        read_profile(lines, outline);
        break;
    }
    case 3: {
        odb_component_set set;
        odb_read_components(0, lines, set);
        break;
    }
    case 4: {
        std::vector<odb_package> table;
        odb_read_eda_data(lines, table);
        break;
    }
    // Remainder 5 lands here, for example a first byte of 11.
    default: {
        odb_line_words words;
        std::string_view line;
        while (lines.next(line)) {
            split_line_words(words, line);
            for (const odb_word w : words.words) (void)word_code(w);
        }
        break;
    }
    }
    return 0;
}
