/*
 * Flattens the records of a board outline into one list of vertices, scaling them to inches on the
 * way. The unit factor and the last accepted point carry over from line to line, so the order of
 * records matters. Several outlines in one file follow each other in the list with no mark between
 * them.
 */
#include "odb_profile.h"

#include "odb_feature_record.h"
#include "odb_number.h"
#include "odb_tokenizer.h"
#include "odb_units.h"

namespace dova::odb {

void read_profile(const std::filesystem::path& path, std::vector<contour_vertex>& outline) {
    odb_line_reader lines(path);
    read_profile(lines, outline);
}

void read_profile(odb_line_reader& lines, std::vector<contour_vertex>& outline) {
    double factor = 1.0;
    // An arc record names only its end and centre; its start is this point. A skipped record
    // leaves it unchanged, so the next arc starts from the last point accepted.
    geo_point previous{0, 0};
    odb_line_words words;
    std::string_view line;
    while (lines.next(line)) {
        split_line_words(words, line);
        // Records short of their values (x y; xe ye xc yc) are ignored.
        const std::size_t n = words.real_count();
        const int32_t code = word_code(words.word(1));
        if (code == code_units) {
            read_units_line(words, factor);
        } else if ((code == code_ob || code == code_os) && n >= 3) {
            const geo_point point{leading_double(words.word(2)) * factor, leading_double(words.word(3)) * factor};
            if (!odb_lengths_fit({point.x, point.y})) {
                odb_trace_skipped("profile point beyond reach", line);
                continue;
            }
            previous = point;
            outline.push_back(contour_point(previous.x, previous.y));
        } else if (code == code_oc && n >= 5) {
            const geo_point end{leading_double(words.word(2)) * factor,
                                leading_double(words.word(3)) * factor};
            const geo_point centre{leading_double(words.word(4)) * factor,
                                   leading_double(words.word(5)) * factor};
            if (!odb_lengths_fit({end.x, end.y, centre.x, centre.y})) {
                odb_trace_skipped("profile arc beyond reach", line);
                continue;
            }
            // The direction is the record's last word; an arc without a "Y" there is passed on as
            // not clockwise.
            const bool clockwise = words.word(n).substr(0, 1) == "Y";
            outline.push_back(contour_arc(previous, end, centre, clockwise));
            previous = end;
        }
    }
}

}  // namespace dova::odb
