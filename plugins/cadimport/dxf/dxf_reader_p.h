#pragma once

// The reader's inside: a group source with one group of look-back, and the
// section, table, block and entity parsers over it. Only the reader's own
// files include this.

#include <string>
#include <string_view>

#include "dxf_reader.h"
#include "dxf_text.h"

namespace dova::dxf::detail {

// Groups from the tokenizer, with one group of push-back: an entity's
// groups end where the next group 0 starts, which belongs to the caller.
class group_source {
public:
    explicit group_source(std::string_view bytes) : tokenizer_(bytes) {}

    // The next group; false when the input ended or failed (see tokenizer()).
    bool next() {
        if (pushed_) {
            pushed_ = false;
            return true;
        }
        return tokenizer_.next(group_) == dxf_tokenizer::step::group;
    }
    // The group just read is read again by the next next().
    void push_back() { pushed_ = true; }
    const dxf_group& group() const { return group_; }
    const dxf_tokenizer& tokenizer() const { return tokenizer_; }

private:
    dxf_tokenizer tokenizer_;
    dxf_group group_;
    bool pushed_ = false;
};

// The name of a group 0 ("SECTION", "LINE", ...) without surrounding blanks.
std::string_view record_name(const dxf_group& g);

class reader {
public:
    reader(std::string_view bytes, dxf_interface& out) : source_(bytes), out_(out) {}
    dxf_read_result run();

private:
    // Each returns false when the input ended or failed inside it.
    bool read_header();
    bool read_tables();
    bool read_layer();
    bool read_line_type();
    bool read_blocks();
    bool read_block_record();
    bool read_entities();
    // After the entity's group 0 was read: reads and delivers the entity.
    bool read_entity(std::string_view kind);
    bool read_polyline();
    bool read_hatch();
    bool skip_record();

    // Reads the groups up to the next group 0 (left for the caller):
    // common fields go to common, every other group to fn.
    template <class Fn>
    bool entity_groups(dxf_entity_common& common, Fn&& fn) {
        while (source_.next()) {
            const dxf_group& g = source_.group();
            if (g.code == 0) {
                source_.push_back();
                return true;
            }
            if (!common_group(g, common)) fn(g);
        }
        return false;
    }
    bool common_group(const dxf_group& g, dxf_entity_common& common);

    // A string value as UTF-8.
    std::string text(const dxf_group& g) { return decoder_.decode(g.text); }

    group_source source_;
    dxf_interface& out_;
    dxf_text_decoder decoder_;
    std::string version_;
    // Layer names repeat from entity to entity: decode each run once.
    std::string last_layer_raw_;
    std::string last_layer_;
};

}  // namespace dova::dxf::detail
