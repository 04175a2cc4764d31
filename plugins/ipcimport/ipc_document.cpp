#include "ipc_document.h"

#include <filesystem>
#include <string>

#include "fs/fs.h"
#include "ipc_context.h"
#include "ipc_dictionary.h"
#include "ipc_features.h"
#include "ipc_step.h"
#include "xml_shape.h"
#include "xml_stream.h"

namespace dova::ipc {
namespace {

constexpr std::uintmax_t max_file_bytes = std::uintmax_t{2} << 30;  // 2 GiB, as the Gerber and drill readers

void read_content(ipc_reader_context& ctx, streamed_element& content) {
    content.for_each_child([&](streamed_element& c) {
        if (is(c, "DictionaryStandard")) {
            if (!ctx.aperture_sub) ctx.aperture_sub = ctx.open_layer("unuse");
            ctx.apply_units(c.head());
            c.for_each_child([&](streamed_element& e) {
                if (is(e, "EntryStandard")) ipc_read_entry_standard(ctx, e.whole());
            });
        } else if (is(c, "DictionaryUser")) {
            ctx.apply_units(c.head());
            c.for_each_child([&](streamed_element& e) {
                if (is(e, "EntryUser")) ipc_read_entry_user(ctx, e.whole());
            });
        } else if (is(c, "DictionaryLineDesc")) {
            ipc_read_line_desc_dictionary(ctx, c.whole());
        } else if (is(c, "DictionaryFillDesc")) {
            ipc_read_fill_desc_dictionary(ctx, c.whole());
        }
    });
}

// Layers, steps, and the groups that hold them at any depth (the depth is
// bounded by the nesting check before parsing).
void read_cad_data(ipc_reader_context& ctx, streamed_element& e) {
    e.for_each_child([&](streamed_element& c) {
        if (is(c, "LayerDesc") || is(c, "StepList")) {
            read_cad_data(ctx, c);
        } else if (is(c, "Layer")) {
            const xml_element& layer = c.head();
            const std::string* name = attr_text(layer, "name");
            const std::string* side = attr_text(layer, "side");
            ctx.add_layer(name ? std::string_view(*name) : std::string_view("unknow"), side && *side == "BOTTOM");
        } else if (is(c, "Step")) {
            ipc_read_step(ctx, c);
        }
    });
}

void read_ecad(ipc_reader_context& ctx, streamed_element& ecad) {
    ctx.apply_units(ecad.head());
    ecad.for_each_child([&](streamed_element& c) {
        if (is(c, "CadHeader")) ctx.apply_units(c.head());
        else if (is(c, "CadData")) read_cad_data(ctx, c);
    });
}

// The elements read child by child when the text is checked: those that
// hold the many small elements of a large file. Any other is parsed whole.
bool holds_many(std::string_view name) {
    static constexpr std::string_view names[] = {
        "IPC-2581", "Content", "DictionaryStandard", "DictionaryUser", "Ecad", "CadData", "LayerDesc", "StepList",
        "Step", "LayerFeature", "Set", "Features", "UserSpecial", "Bom", "Avl"};
    for (const std::string_view n : names)
        if (n == name) return true;
    return false;
}

void check_element(streamed_element& e) {
    if (!holds_many(e.name())) {
        e.whole();
        return;
    }
    e.head();
    e.for_each_child([](streamed_element& c) { check_element(c); });
}

void read_root(ipc_reader_context& ctx, streamed_element& root) {
    root.for_each_child([&](streamed_element& c) {
        if (is(c, "Content")) read_content(ctx, c);
        else if (is(c, "Ecad")) read_ecad(ctx, c);
    });
}

}  // namespace

int32_t ipc_read_text(std::string buffer, const reader_callbacks& host, void* work, std::string_view file_name) {
    // A byte order mark is not part of the document.
    const std::size_t start = buffer.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    xml_text text(std::move(buffer));
    const xml_shape shape = scan_xml_shape(text.view().substr(start));
    if (!shape.readable || shape.depth > xml_depth_limit) return 0;

    // The whole text is checked before the host hears of it: a file the
    // parser refuses anywhere gives no callback at all. Bytes go through
    // as they are (the file's UTF-8); DTD entities are never expanded.
    if (!for_root_element(text, start, "IPC-2581", true, check_element)) return 0;

    ipc_reader_context ctx(host, work);
    ctx.file_name = file_name;
    ctx.aperture_sub = ctx.open_layer("Profile");
    // Every piece read here was read without error above. The text read
    // goes as the host's board grows.
    text.release_as_read();
    const auto read = [&](streamed_element& root) { read_root(ctx, root); };
    const bool read_whole = for_root_element(text, start, "IPC-2581", false, read);
    ctx.end_unplaceable_report();
    return read_whole ? 1 : 0;
}

int32_t ipc_read_file(std::string_view gbk_path, const reader_callbacks& host, void* work) {
    // Regular files only, of the size the other readers take: a pipe or
    // device is refused before it is opened, a huge file before it is read.
    std::string bytes;
    if (platform::read_file_bounded(platform::path_from_gbk(gbk_path), max_file_bytes, bytes) != platform::bounded_read::ok)
        return 0;
    return ipc_read_text(std::move(bytes), host, work, platform::path_from_gbk(gbk_path).filename().string());
}

}  // namespace dova::ipc
