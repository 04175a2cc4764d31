/*
 * Walks a drawing's groups once, front to back, and hands over records as they are finished. After
 * DWG bytes are turned away, run() looks for section starts and gives control to the method for
 * that section, which takes the groups up to the section's end. Those methods share one source
 * with a single group of push-back: a record's method reads up to the next group 0, puts it back
 * and delivers, so its caller meets that group as the start of the next record. A false return
 * climbs to run(), which builds the error. Version and code page from the header steer the
 * decoding of later strings.
 */
#include "dxf_reader.h"

#include <cctype>
#include <optional>

#include "dxf_reader_p.h"
#include "fs/fs.h"

namespace dova::dxf {

// The first match wins when a name occurs twice. The pointer leads into variables and lasts only
// until that list changes.
const dxf_header_variable* dxf_header::find(std::string_view name) const {
    for (const auto& v : variables)
        if (v.name == name) return &v;
    return nullptr;
}

std::optional<int64_t> dxf_header::integer(std::string_view name) const {
    const auto* v = find(name);
    if (!v) return std::nullopt;
    // The type comes from the variable's first group code. A code outside the known ranges counts
    // as text here and so gives no integer.
    switch (group_value_type(v->code).value_or(dxf_value_type::text)) {
    case dxf_value_type::int16:
    case dxf_value_type::int32:
    case dxf_value_type::int64:
    case dxf_value_type::boolean: return v->integer;
    default: return std::nullopt;
    }
}

std::optional<std::string> dxf_header::text(std::string_view name) const {
    const auto* v = find(name);
    // An unknown code yields an empty optional, which is unequal to text, so it is refused as
    // well, as is binary data.
    if (!v || group_value_type(v->code) != dxf_value_type::text) return std::nullopt;
    return v->text;
}

namespace detail {

// The result views the group's own bytes and copies nothing. A value of blanks alone gives an
// empty name, which matches no record.
std::string_view record_name(const dxf_group& g) {
    std::string_view s = g.text;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

namespace {

// A section reader stops at ENDSEC (taken), or at EOF or a new SECTION
// (left for the top level, so a missing ENDSEC loses nothing).
enum class section_mark { none, end, leave };

section_mark section_end(group_source& source) {
    const std::string_view name = record_name(source.group());
    if (name == "ENDSEC") return section_mark::end;
    if (name == "EOF" || name == "SECTION") {
        // run() must see this group again: a taken SECTION would lose the section it opens, and a
        // taken EOF would make a whole file look truncated.
        source.push_back();
        return section_mark::leave;
    }
    return section_mark::none;
}

// The whole of a regular file: a device or a pipe, which could make the
// read wait or never end, is refused before it is opened.
std::optional<std::string> whole_file(const std::filesystem::path& path) { return platform::read_file(path); }

bool looks_like_dwg(std::string_view bytes) {
    // DWG files start with their version, "AC1015" and the like; a text
    // DXF starts with a group code and a binary one with its sentinel.
    if (bytes.size() < 6 || bytes.substr(0, 2) != "AC") return false;
    // The cast matters: isdigit is undefined for negative values, which bytes above 127 have where
    // char is signed.
    for (std::size_t i = 2; i < 6; ++i)
        if (!std::isdigit(static_cast<unsigned char>(bytes[i])) && bytes[i] != '.') return false;
    return true;
}

}  // namespace

dxf_read_result reader::run() {
    dxf_read_result result;
    result.format = source_.tokenizer().format();
    bool complete = false;
    // Testing complete first means that nothing after the EOF record is read.
    while (!complete && source_.next()) {
        const dxf_group& g = source_.group();
        if (g.code != 0) continue;  // outside sections nothing counts but group 0
        const std::string_view name = record_name(g);
        if (name == "EOF") {
            complete = true;
        } else if (name == "SECTION") {
            if (!source_.next()) break;
            const dxf_group& s = source_.group();
            if (s.code != 2) {
                // The group may itself be a group 0, so it goes back to be judged by the loop.
                source_.push_back();
                continue;
            }
            const std::string_view section = record_name(s);
            bool read = true;
            // A section of another name has no reader: the loop runs over its groups, ENDSEC
            // included, until the next SECTION or EOF.
            if (section == "HEADER") read = read_header();
            else if (section == "TABLES") read = read_tables();
            else if (section == "BLOCKS") read = read_blocks();
            else if (section == "ENTITIES") read = read_entities();
            if (!read) break;
        }
    }
    result.version = version_;
    const dxf_tokenizer& t = source_.tokenizer();
    if (complete) {
        result.ok = true;
    } else if (t.error() != dxf_error::none) {
        result.error = t.error();
        result.message = t.error_text();
        result.error_offset = t.error_offset();
    } else {
        // The tokenizer met no error, so the input simply ran out, either between sections or
        // inside one. The offset is that of the group held last.
        result.error = dxf_error::truncated;
        result.message = "the file ends before its EOF record";
        result.error_offset = source_.group().offset;
    }
    return result;
}

bool reader::read_header() {
    dxf_header header;
    dxf_header_variable* var = nullptr;
    bool first_value = false;
    while (source_.next()) {
        const dxf_group& g = source_.group();
        if (g.code == 0) {
            // A group 0 that ends nothing is passed over, and the variables read so far are kept.
            if (section_end(source_) == section_mark::none) continue;
            out_.add_header(header);
            return true;
        }
        if (g.code == 9) {
            // Adding a variable can move the others, so var is always pointed at the newest one.
            var = &header.variables.emplace_back();
            var->name = std::string(record_name(g));
            first_value = true;
            continue;
        }
        if (!var) continue;
        // A point gives several groups; only the first sets the code, so 10, 20, 30 leaves 10.
        if (first_value) var->code = g.code;
        first_value = false;
        switch (g.type) {
        case dxf_value_type::text:
        case dxf_value_type::binary: var->text = text(g); break;
        case dxf_value_type::real:
            if (g.code == 10) var->point.x = g.real;
            else if (g.code == 20) var->point.y = g.real;
            else if (g.code == 30) var->point.z = g.real;
            else var->real = g.real;
            break;
        default: var->integer = g.integer; break;
        }
        // Applied at once, not at the section's end, so that strings further on in the header are
        // already decoded accordingly.
        if (var->name == "$ACADVER" && g.type == dxf_value_type::text) {
            version_ = var->text;
            decoder_.set_version(version_);
        } else if (var->name == "$DWGCODEPAGE" && g.type == dxf_value_type::text) {
            decoder_.set_codepage(var->text);
        }
    }
    return false;
}

bool reader::read_tables() {
    // An entry is read only inside the table of its own name; a LAYER record elsewhere is passed
    // over.
    std::string table;  // the table being read, "LAYER", "LTYPE", ...
    while (source_.next()) {
        const dxf_group& g = source_.group();
        if (g.code != 0) continue;
        // Also true when ENDSEC is missing, since the group that ended the section has been put
        // back for run().
        if (section_end(source_) != section_mark::none) return true;
        const std::string_view name = record_name(g);
        if (name == "TABLE") {
            if (!source_.next()) return false;
            if (source_.group().code == 2) table = std::string(record_name(source_.group()));
            else source_.push_back();
        } else if (name == "ENDTAB") {
            table.clear();
        } else if (name == "LAYER" && table == "LAYER") {
            if (!read_layer()) return false;
        } else if (name == "LTYPE" && table == "LTYPE") {
            if (!read_line_type()) return false;
        }
    }
    return false;
}

bool reader::read_layer() {
    dxf_layer layer;
    while (source_.next()) {
        const dxf_group& g = source_.group();
        switch (g.code) {
        // The next group 0 is the only proof that the entry is complete. If the input ends first,
        // the layer is not delivered.
        case 0:
            source_.push_back();
            out_.add_layer(layer);
            return true;
        case 2: layer.name = text(g); break;
        case 6: layer.line_type = text(g); break;
        case 62: layer.colour = static_cast<int32_t>(g.integer); break;
        case 70: layer.flags = static_cast<int32_t>(g.integer); break;
        default: break;
        }
    }
    return false;
}

bool reader::read_line_type() {
    dxf_line_type type;
    while (source_.next()) {
        const dxf_group& g = source_.group();
        switch (g.code) {
        case 0:
            source_.push_back();
            out_.add_line_type(type);
            return true;
        case 2: type.name = text(g); break;
        case 49:
            // The 65th and later elements are dropped, but the line type is still delivered with
            // its first 64.
            if (type.pattern.size() < dxf_max_pattern_elements) type.pattern.push_back(g.real);
            break;
        default: break;
        }
    }
    return false;
}

bool reader::read_blocks() {
    bool in_block = false;
    while (source_.next()) {
        const dxf_group& g = source_.group();
        if (g.code != 0) continue;
        if (section_end(source_) != section_mark::none) {
            // A block still open at the section's end is closed here, so each add_block gets its
            // end_block even without an ENDBLK.
            if (in_block) out_.end_block();
            return true;
        }
        const std::string_view name = record_name(g);
        if (name == "BLOCK") {
            // A BLOCK straight after an unclosed one closes that first; blocks never nest for the
            // receiver.
            if (in_block) out_.end_block();
            in_block = true;
            if (!read_block_record()) return false;
        } else if (name == "ENDBLK") {
            if (in_block) out_.end_block();
            // Records between ENDBLK and the next BLOCK belong to no block and are skipped, as are
            // the ENDBLK's own groups.
            in_block = false;
        } else if (in_block) {
            if (!read_entity(name)) return false;
        }
    }
    return false;
}

// Reads only the block's own fields and delivers them before its entities: the group 0 put back is
// the first entity or the ENDBLK.
bool reader::read_block_record() {
    dxf_block block;
    while (source_.next()) {
        const dxf_group& g = source_.group();
        switch (g.code) {
        case 0:
            source_.push_back();
            out_.add_block(block);
            return true;
        case 2: block.name = text(g); break;
        case 3:
            // Group 3 is a fallback for the name: a 2 replaces it whichever comes first, unless
            // that 2 is empty.
            if (block.name.empty()) block.name = text(g);
            break;
        case 8: block.layer = text(g); break;
        case 70: block.flags = static_cast<int32_t>(g.integer); break;
        case 10: block.base.x = g.real; break;
        case 20: block.base.y = g.real; break;
        case 30: block.base.z = g.real; break;
        default: break;
        }
    }
    return false;
}

bool reader::read_entities() {
    while (source_.next()) {
        const dxf_group& g = source_.group();
        if (g.code != 0) continue;  // stray groups between entities
        if (section_end(source_) != section_mark::none) return true;
        // The name views the file's bytes, so it outlives the next group.
        if (!read_entity(record_name(g))) return false;
    }
    return false;
}

// Drops the rest of the current record without delivering anything, leaving the next group 0 for
// the caller.
bool reader::skip_record() {
    while (source_.next()) {
        if (source_.group().code == 0) {
            source_.push_back();
            return true;
        }
    }
    return false;
}

// True means the group is used up: entity_groups then withholds it from the entity's own parser,
// which therefore never sees codes such as 62 or 210.
bool reader::common_group(const dxf_group& g, dxf_entity_common& common) {
    switch (g.code) {
    case 8:
        // The raw bytes are compared, so a run of entities on one layer costs one decoding. Both
        // strings start empty, which suits an empty first name.
        if (g.text != last_layer_raw_) {
            last_layer_raw_ = std::string(g.text);
            last_layer_ = text(g);
        }
        common.layer = last_layer_;
        return true;
    case 5: common.handle = std::string(g.text); return true;
    case 6: common.line_type = text(g); return true;
    case 48: common.line_type_scale = g.real; return true;
    case 62: common.colour = static_cast<int32_t>(g.integer); return true;
    case 67: common.paper_space = g.integer == 1; return true;
    case 210: common.extrusion.x = g.real; return true;
    case 220: common.extrusion.y = g.real; return true;
    case 230: common.extrusion.z = g.real; return true;
    default: return false;
    }
}

}  // namespace detail

dxf_read_result read_dxf(std::string_view bytes, dxf_interface& out) {
    // Checked before a reader exists, so no callback is made for a DWG; its six version characters
    // are returned in the result.
    if (detail::looks_like_dwg(bytes)) {
        dxf_read_result result;
        result.error = dxf_error::unsupported;
        result.message = "a DWG drawing: only DXF drawings are read";
        result.version = std::string(bytes.substr(0, 6));
        return result;
    }
    detail::reader r(bytes, out);
    return r.run();
}

dxf_read_result read_dxf_file(const std::filesystem::path& path, dxf_interface& out) {
    const auto bytes = detail::whole_file(path);
    if (!bytes) {
        dxf_read_result result;
        result.error = dxf_error::unreadable;
        result.message = "cannot read " + path.string();
        return result;
    }
    // The groups view these bytes, so they must stay alive until the read returns, as this local
    // does.
    return read_dxf(*bytes, out);
}

}  // namespace dova::dxf
