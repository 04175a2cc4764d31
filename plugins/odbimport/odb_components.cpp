/*
 * Reads component records in one pass and appends them to the top or bottom list. The factor
 * starts at 1 and is changed by units lines, so such a line affects only the records after it.
 */
#include "odb_components.h"

#include "odb_number.h"
#include "odb_tokenizer.h"
#include "odb_units.h"

namespace dova::odb {
namespace {

// A field up to the ';' that starts its attributes.
std::string before_attributes(odb_word field) { return std::string(field.substr(0, field.find(';'))); }

}  // namespace

void odb_read_components(int side, const std::filesystem::path& path, odb_component_set& set) {
    odb_line_reader lines(path);
    odb_read_components(side, lines, set);
}

void odb_read_components(int side, odb_line_reader& lines, odb_component_set& set) {
    std::vector<odb_component>& list = side == 0 ? set.top : set.bottom;
    double factor = 1.0;
    odb_line_words words;
    std::string_view line;
    while (lines.next(line)) {
        split_line_words(words, line);
        const int32_t code = word_code(words.word(1));
        if (code == code_units) {
            read_units_line(words, factor);
            continue;
        }
        // Words count from 1 with the record code first, so seven reach as far as the name; the
        // part name in word 8 may be absent.
        if (code != code_cmp || words.real_count() < 7) continue;
        odb_component& c = list.emplace_back();
        c.package_reference = leading_int(words.word(2));
        c.x = leading_double(words.word(3)) * factor;
        c.y = leading_double(words.word(4)) * factor;
        // An angle, so the length factor does not apply.
        c.rotation = leading_double(words.word(5));
        c.mirror_text = std::string(words.word(6));
        // The attributes may follow without a blank: "U1;0=2" gives "U1", and a field without ';'
        // stays whole.
        c.name = before_attributes(words.word(7));
        c.part_name = before_attributes(words.word(8));
    }
}

}  // namespace dova::odb
