#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dialogs/layers/xy_import_edit.h"
#include "dialogs/layers/xy_import_text.h"

// Hostile bytes as a placement (XY) list, through the import's own steps:
// decoded, cut by every separator and by blank columns, the first columns
// given the x, y, angle, designator, side and package roles, and read into
// placement rows. Nothing may crash, hang or read past the text; a cut
// never makes more fields than the text has characters and line ends, nor
// shows more columns than the list can.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    xy_import_edit edit;
    edit.load_text(DecodeXyText(bytes));
    const std::size_t characters = edit.raw_text().size();
    const auto check_cut = [&] {
        std::size_t fields = 0;
        for (const auto& row : edit.cells()) fields += row.size();
        if (fields > characters + static_cast<std::size_t>(edit.row_count())) std::abort();
        if (edit.data_columns() > xy_import_edit::max_data_columns) std::abort();
    };
    constexpr int entries = xy_role_count + 1;
    for (int separator = 0; separator < xy_import_edit::separator_items; ++separator) {
        edit.separator = separator;
        edit.refill();
        check_cut();
    }
    edit.split_by_spaces();
    check_cut();
    for (int column = 1; column <= xy_role_package + 1; ++column) edit.choose_role(column, column - 1, entries);
    edit.choose_role(7, xy_role_side, entries);
    edit.angle_unit = static_cast<int>(size % 2);
    edit.unit = static_cast<int>(size % xy_import_edit::mm_per_unit.size());
    if (edit.check() == xy_import_check::ok) {
        edit.ParseRows();
        if (edit.placement_rows().size() > static_cast<std::size_t>(edit.row_count())) std::abort();
    }
    return 0;
}
