/*
 * Builds the package table, with the pins and outlines of each package, in one pass over the
 * lines. A package record opens a package, a pin record opens a pin in the last package, and
 * outline records go to whichever of the two was opened last. A contour spans several records, so
 * the reader remembers between lines whether one is open and where it last ended. The order of the
 * lines thus decides what belongs to what.
 */
#include "odb_eda_data.h"

#include "odb_number.h"
#include "odb_tokenizer.h"
#include "odb_units.h"

namespace dova::odb {
namespace {

constexpr std::size_t contour_vertices_expected = 8;

// Holds what must survive from one line to the next: the units factor, the current owner of
// outlines and the open contour. It refers to the caller's table, which must outlive it.
class eda_reader {
public:
    explicit eda_reader(std::vector<odb_package>& table) : table_(table) {}

    void line(const odb_line_words& words) {
        const int32_t code = word_code(words.word(1));
        if (code == code_units) {
            read_units_line(words, factor_);
        } else if (code == code_pkg) {
            // Must come before the new package is added: outline() looks at the last package, and
            // the new one has no shape yet to close.
            close_contour();
            odb_package& p = table_.emplace_back();
            p.index = static_cast<int32_t>(table_.size() - 1);
            p.name = std::string(words.word(2));
            // The new package has no pins, so outline() must not look for a last one.
            in_pin_ = false;
        } else if (table_.empty()) {
            // Pins and outlines before the first package belong to none.
        } else if (code == code_pin) {
            // Closed while outline() still leads to the contour's owner; once the pin is added,
            // the last pin is another one.
            close_contour();
            odb_pin& pin = table_.back().pins.emplace_back();
            pin.name = std::string(words.word(2));
            const odb_word type = words.word(3);
            pin.type = type.starts_with('T') ? 1 : type.starts_with('B') ? 2 : 0;
            pin.x = number(words, 4);
            pin.y = number(words, 5);
            in_pin_ = true;
        } else {
            outline_record(code, words);
        }
    }

private:
    double number(const odb_line_words& words, std::size_t k) const {
        return leading_double(words.word(k)) * factor_;
    }

    // The table outlives the read: a finished contour gives back its spare room.
    void close_contour() {
        if (contour_open_) outline().back().vertices.shrink_to_fit();
        contour_open_ = false;
    }

    // Needs a package in the table, and a pin in it while in_pin_ is set. The reference may dangle
    // once another package or pin is added.
    std::vector<odb_outline_shape>& outline() {
        return in_pin_ ? table_.back().pins.back().outline : table_.back().outline;
    }

    void add_shape(odb_shape_kind kind, std::initializer_list<contour_vertex> vertices) {
        // Any new shape ends a contour that had no end record of its own.
        close_contour();
        outline().push_back({kind, vertices});
    }

    void outline_record(int32_t code, const odb_line_words& words) {
        if (code == code_rc) {
            add_shape(odb_shape_kind::rectangle, {contour_point(number(words, 2), number(words, 3)),
                                                  contour_point(number(words, 4), number(words, 5))});
        } else if (code == code_sq) {
            const double h = number(words, 4);
            // A rectangle's second point is its width and height, not a corner. Centre (5,5) with
            // half side 1 gives (4,4) and (2,2).
            add_shape(odb_shape_kind::rectangle,
                      {contour_point(number(words, 2) - h, number(words, 3) - h), contour_point(2 * h, 2 * h)});
        } else if (code == code_cr) {
            // A circle is a single arc of 360 degrees about its centre.
            add_shape(odb_shape_kind::circle,
                      {contour_vertex{true, number(words, 2), number(words, 3), 0, 360, number(words, 4)}});
        } else if (code == code_ob) {
            last_ = {number(words, 2), number(words, 3)};
            add_shape(odb_shape_kind::contour, {});
            outline().back().hole = words.word(4).starts_with('H') || words.word(4).starts_with('h');
            // Room for a typical contour at once, instead of growing by doubling.
            outline().back().vertices.reserve(contour_vertices_expected);
            outline().back().vertices.push_back(contour_point(last_.x, last_.y));
            // Set only after add_shape, which clears it. Segments and arcs that come without an
            // open contour are dropped.
            contour_open_ = true;
        } else if (code == code_os && contour_open_) {
            last_ = {number(words, 2), number(words, 3)};
            outline().back().vertices.push_back(contour_point(last_.x, last_.y));
        } else if (code == code_oc && contour_open_) {
            const geo_point end{number(words, 2), number(words, 3)};
            const geo_point centre{number(words, 4), number(words, 5)};
            // The direction is taken from the last word of the line; anything not starting with a
            // capital Y turns counter-clockwise.
            const bool clockwise = words.word(words.real_count()).starts_with('Y');
            outline().back().vertices.push_back(contour_arc(last_, end, centre, clockwise));
            // Moved on only after the arc is built, since the arc starts at the old point. From
            // (1,0) to (0,1) about (0,0) the sweep is 90 degrees, or -270 clockwise.
            last_ = end;
        } else if (code == code_oe) {
            close_contour();
        }
    }

    std::vector<odb_package>& table_;
    double factor_ = 1.0;
    bool in_pin_ = false;
    bool contour_open_ = false;  // an OB began the last shape and no OE ended it
    geo_point last_{};
};

}  // namespace

void odb_read_eda_data(const std::filesystem::path& path, std::vector<odb_package>& table) {
    odb_line_reader lines(path);
    odb_read_eda_data(lines, table);
}

void odb_read_eda_data(odb_line_reader& lines, std::vector<odb_package>& table) {
    // Emptied first, so the indices of this read start at 0.
    table.clear();
    eda_reader reader(table);
    odb_line_words words;
    std::string_view line;
    while (lines.next(line)) {
        split_line_words(words, line);
        reader.line(words);
    }
}

}  // namespace dova::odb
