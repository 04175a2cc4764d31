#include <algorithm>
#include <cstring>
#include <iterator>

#include "document/work/pcb_work.h"
#include "model/read_switches.h"

namespace dova::boardcore {

// The board block: the document's aperture tables, then its layers, each
// layer naming its table by position. The file's copy of the shared table
// is read like any other into a new entry of layer_dcode_tables; the
// packages are bound to it, and the layers that used it refer to it.

namespace {

constexpr char block_tag[] = "DOVA";
constexpr char block_version[] = "V1.2";
// The int32 that announces the shared table's index; a value of 0 or more
// in its place is the layer count of an older block without it.
constexpr int32_t shared_table_marker = -1;
constexpr int32_t no_table = -1;
// Blocks from this version on carry trace group numbers (its fourth byte).
constexpr signed char first_version_with_groups = '2';
// Bytes a table record holds at least ("dtbl", count) and a layer record
// (tag, two text lengths and eight fixed fields).
constexpr int64_t table_min_bytes = 8;
constexpr int64_t table_index_bytes = 4;
constexpr int64_t layer_min_bytes = 4 + 4 + 4 + 4 + 1 + 4 + 4 + 4 + 4 + 4 + 4 + 4;

int32_t position_of(const std::vector<const gbr_dcode_table*>& list, const gbr_dcode_table* table) {
    const auto it = std::find(list.begin(), list.end(), table);
    return it == list.end() ? no_table : static_cast<int32_t>(std::distance(list.begin(), it));
}

// Layers made by the reader take their colours from the record, so they
// pick no palette entry (the sequence of later layers stays as it was).
uint32_t no_palette_pick() { return 0; }

}  // namespace

bool pcb_work::write_board_block(record_writer& out) const {
    out.tag(block_tag);
    out.tag(block_version);
    // The marker names the packages' table, which is the shared one until a
    // block read binds the packages to the file's copy of it (an entry of
    // layer_dcode_tables). The document's own shared table is then written
    // only while something is on it, so a project read and saved again is
    // the same file, and its packages keep their apertures.
    std::vector<const gbr_dcode_table*> tables;
    for (const auto& t : layer_dcode_tables) tables.push_back(t.get());
    const gbr_dcode_table* package_table = packages.dcode_table;
    if (package_table && position_of(tables, package_table) == no_table) tables.push_back(package_table);
    const bool shared_in_use = shared_dcode_table.apertures().size() > 0 ||
                               std::any_of(layers.begin(), layers.end(), [&](const layer_ptr& l) {
                                   return l->dcode_table == &shared_dcode_table;
                               });
    if (shared_in_use && position_of(tables, &shared_dcode_table) == no_table) tables.push_back(&shared_dcode_table);
    out.put(static_cast<int32_t>(tables.size()));
    for (const gbr_dcode_table* t : tables)
        if (!t->apertures().write_records(out)) return false;
    out.put(layer_count());
    for (const layer_ptr& l : layers) out.put(position_of(tables, l->dcode_table));
    out.put(shared_table_marker);
    out.put(package_table ? position_of(tables, package_table) : no_table);
    out.put(layer_count());
    for (const layer_ptr& l : layers)
        if (!l->write_record(out)) return false;
    return out.ok();
}

bool pcb_work::read_board_block(record_reader& in, int32_t layer_variant) {
    const size_t old_tables = layer_dcode_tables.size();
    const size_t old_layers = layers.size();
    gbr_dcode_table* const old_package_table = packages.dcode_table;
    const auto fail = [&] {
        if (packages.dcode_table != old_package_table) packages.set_dcode_table(old_package_table);
        layers.resize(old_layers);
        layer_dcode_tables.resize(old_tables);
        return in.fail();
    };

    if (!in.tag(block_tag)) return false;
    read_trace_groups.store(false);
    char version[4];
    if (!in.bytes(version, sizeof version)) return false;
    if (static_cast<signed char>(version[3]) >= first_version_with_groups) read_trace_groups.store(true);

    int32_t table_count = 0;
    if (!in.count(table_count, table_min_bytes)) return fail();
    for (int32_t i = 0; i < table_count; ++i) {
        layer_dcode_tables.push_back(std::make_unique<gbr_dcode_table>());
        if (!layer_dcode_tables.back()->apertures().read_records(in)) return fail();
    }

    // The document holds at most max_layers layers, this block's included.
    const int32_t room = max_layers - layer_count();
    int32_t n = 0;
    if (!in.count(n, table_index_bytes) || n > room) return fail();
    std::vector<int32_t> table_index(static_cast<size_t>(n));
    for (int32_t& t : table_index)
        if (!in.get(t)) return fail();
    int32_t c = 0;
    if (!in.get(c)) return fail();
    if (c < 0) {
        int32_t shared = 0;
        if (!in.get(shared)) return fail();
        if (shared >= 0 && static_cast<size_t>(shared) < layer_dcode_tables.size())
            packages.set_dcode_table(layer_dcode_tables[static_cast<size_t>(shared)].get());
        if (!in.get(c)) return fail();
    }
    // Only the first count has table indexes.
    if (c < 0 || c > n || (in.bytes_left() >= 0 && static_cast<int64_t>(c) * layer_min_bytes > in.bytes_left()))
        return fail();

    for (int32_t j = 0; j < c; ++j) {
        const int32_t t = table_index[static_cast<size_t>(j)];
        gbr_dcode_table* table = t >= 0 && static_cast<size_t>(t) < layer_dcode_tables.size()
                                     ? layer_dcode_tables[static_cast<size_t>(t)].get()
                                     : &shared_dcode_table;
        layers.push_back(std::make_shared<gbr_layer>(nullptr, table, no_palette_pick));
        if (!layers.back()->read_record(in, layer_variant)) return fail();
    }
    return true;
}

}  // namespace dova::boardcore
