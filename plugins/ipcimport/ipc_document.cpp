#include "ipc_document.h"

#include <filesystem>
#include <memory>
#include <string>

#include "fs/fs.h"
#include "ipc_context.h"
#include "ipc_dictionary.h"
#include "ipc_features.h"
#include "ipc_step.h"
#include "xml_shape.h"

namespace dova::ipc {
namespace {

constexpr std::uintmax_t max_file_bytes = std::uintmax_t{2} << 30;  // 2 GiB, as the Gerber and drill readers

void read_content(ipc_reader_context& ctx, const xml_element& content) {
    for_each_child(content, [&](const xml_element& c) {
        if (is(c, "DictionaryStandard")) {
            if (!ctx.aperture_sub) ctx.aperture_sub = ctx.open_layer("unuse");
            ctx.apply_units(c);
            for_each_child(c, [&](const xml_element& e) {
                if (is(e, "EntryStandard")) ipc_read_entry_standard(ctx, e);
            });
        } else if (is(c, "DictionaryUser")) {
            ctx.apply_units(c);
            for_each_child(c, [&](const xml_element& e) {
                if (is(e, "EntryUser")) ipc_read_entry_user(ctx, e);
            });
        } else if (is(c, "DictionaryLineDesc")) {
            ipc_read_line_desc_dictionary(ctx, c);
        } else if (is(c, "DictionaryFillDesc")) {
            ipc_read_fill_desc_dictionary(ctx, c);
        }
    });
}

// Layers, steps, and the groups that hold them at any depth (the depth is
// bounded by the nesting check before parsing).
void read_cad_data(ipc_reader_context& ctx, const xml_element& e) {
    for_each_child(e, [&](const xml_element& c) {
        if (is(c, "LayerDesc") || is(c, "StepList")) {
            read_cad_data(ctx, c);
        } else if (is(c, "Layer")) {
            const std::string* name = attr_text(c, "name");
            const std::string* side = attr_text(c, "side");
            ctx.add_layer(name ? std::string_view(*name) : std::string_view("unknow"), side && *side == "BOTTOM");
        } else if (is(c, "Step")) {
            ipc_read_step(ctx, c);
        }
    });
}

void read_ecad(ipc_reader_context& ctx, const xml_element& ecad) {
    ctx.apply_units(ecad);
    for_each_child(ecad, [&](const xml_element& c) {
        if (is(c, "CadHeader")) ctx.apply_units(c);
        else if (is(c, "CadData")) read_cad_data(ctx, c);
    });
}

const xml_element* ipc_root(const TiXmlDocument& doc) {
    for (const TiXmlNode* n = doc.FirstChild(); n; n = n->NextSibling()) {
        const xml_element* e = n->ToElement();
        if (e && is(*e, "IPC-2581")) return e;
    }
    return nullptr;
}

}  // namespace

int32_t ipc_read_text(std::string buffer, const reader_callbacks& host, void* work) {
    // The parser takes a zero-terminated text; a byte order mark is not
    // part of the document.
    std::size_t start = 0;
    if (buffer.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    const xml_shape shape = scan_xml_shape(std::string_view(buffer).substr(start));
    if (!shape.readable || shape.depth > xml_depth_limit) return 0;

    // Bytes go through as they are (the file's UTF-8), one at a time; DTD
    // entities are never expanded.
    auto doc = std::make_unique<TiXmlDocument>();
    doc->Parse(buffer.c_str() + start, nullptr, TIXML_ENCODING_LEGACY);
    if (doc->Error()) return 0;
    const xml_element* root = ipc_root(*doc);
    if (!root) return 0;

    ipc_reader_context ctx(host, work);
    ctx.aperture_sub = ctx.open_layer("Profile");
    for_each_child(*root, [&](const xml_element& c) {
        if (is(c, "Content")) read_content(ctx, c);
        else if (is(c, "Ecad")) read_ecad(ctx, c);
    });
    return 1;
}

int32_t ipc_read_file(std::string_view gbk_path, const reader_callbacks& host, void* work) {
    // Regular files only, of the size the other readers take: a pipe or
    // device is refused before it is opened, a huge file before it is read.
    std::string bytes;
    if (platform::read_file_bounded(platform::path_from_gbk(gbk_path), max_file_bytes, bytes) != platform::bounded_read::ok)
        return 0;
    return ipc_read_text(std::move(bytes), host, work);
}

}  // namespace dova::ipc
