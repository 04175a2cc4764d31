/*
 * Sorts command ids with two constant range tables, one giving each listed id its family and one
 * listing the ids that an open edit centre blocks. Both questions go through find_row, which
 * returns the row that holds an id or null when the id falls in a gap. CommandFamily turns that
 * row into a family, and IsToolActivation reduces the family to a yes or no. The dispatcher asks
 * the guard before it looks for a handler, so a blocked id reaches neither its handler nor a tool.
 * The tables are independent: moving a command in one leaves the other as it was.
 */
#include "shell/commands/command_index.h"

#include <algorithm>
#include <array>

namespace {

using F = command_family;

// In id order, so a lookup can stop early; a test checks the order and
// that no two rows share an id.
constexpr auto index_rows = std::to_array<command_index_row>({
    {1, 1, F::select_tool},
    {20001, 20004, F::project_files},
    {20005, 20008, F::imports},
    {20010, 20012, F::imports},
    {20013, 20015, F::exports},
    {20020, 20020, F::print},
    {20021, 20021, F::exit},
    {20022, 20029, F::recent_projects},
    {20030, 20030, F::zoom_tool},
    {20031, 20032, F::exports},
    {20033, 20033, F::imports},
    {20034, 20034, F::exports},
    {20035, 20035, F::imports},
    {22007, 22007, F::view},
    {30001, 30002, F::history},
    {30003, 30006, F::handlers},
    {30007, 30013, F::selection},
    {30014, 30014, F::tools},  // select by line: a tool of its own
    {30015, 30016, F::selection},
    {50001, 50001, F::edit},
    {50002, 50005, F::tools},
    {50006, 50006, F::handlers},
    {50007, 50007, F::edit},
    {50008, 50010, F::exports},
    {60001, 60005, F::tools},
    {60006, 60009, F::handlers},
    {60010, 60021, F::tools},
    {60022, 60022, F::handlers},
    {60023, 60024, F::tools},
    {60025, 60026, F::dialogs},
    {60027, 60027, F::edit_centre},
    {60028, 60028, F::handlers},
    {60029, 60030, F::tools},
    {60031, 60032, F::net_objects},
    {60033, 60037, F::handlers},
    {60038, 60038, F::net_objects},
    {60039, 60039, F::handlers},
    {60040, 60041, F::selection},
    {60042, 60042, F::handlers},
    {60043, 60044, F::edit},
    {60045, 60045, F::named_objects},
    {60046, 60046, F::handlers},
    {60047, 60047, F::dialogs},
    {60048, 60049, F::handlers},
    {60050, 60050, F::tools},
    {60051, 60051, F::handlers},
    {60054, 60054, F::handlers},
    {60055, 60055, F::dialogs},
    {60056, 60056, F::handlers},
    {60059, 60059, F::handlers},
    {60060, 60060, F::dialogs},
    {60061, 60064, F::toggles},
    {60066, 60066, F::toggles},
    {60069, 60080, F::handlers},  // layer list buttons and project slots
    {60081, 60081, F::dialogs},
    {60082, 60082, F::view},
    {60083, 60084, F::handlers},
    {60085, 60088, F::edit},
    {60089, 60090, F::net_objects},
    {62001, 62001, F::exports},
    {62002, 62002, F::toggles},
    {62003, 62003, F::exports},
    {62004, 62004, F::view},
    {62005, 62006, F::dialogs},
    {62007, 62007, F::exports},
    {62100, 62100, F::open_queued_project},
    {62105, 62106, F::view},
    {62107, 62107, F::toggles},
    {62108, 62108, F::handlers},
    {62109, 62109, F::dialogs},
    {62111, 62111, F::edit},
    {62112, 62113, F::tools},
    {62119, 62119, F::edit},
    {63116, 63116, F::tools},
    {65101, 65104, F::handlers},
    {65106, 65107, F::handlers},
    {65108, 65108, F::view},
    {65109, 65109, F::handlers},
    {65110, 65110, F::view},
    {65121, 65124, F::handlers},
    {80001, 80004, F::edit_centre},
    {80005, 80005, F::handlers},
    {80006, 80012, F::edit_centre},
    {81001, 81002, F::tools},
    {81003, 81007, F::edit},
    {81008, 81008, F::edit_centre},
    {81009, 81009, F::handlers},
    {81010, 81010, F::edit},
    {81011, 81011, F::selection},
    {81012, 81012, F::exports},
    {81014, 81015, F::frame},
    {81016, 81016, F::net_objects},
    {81017, 81017, F::handlers},
    {81030, 81030, F::edit},
    {81033, 81033, F::handlers},
    {81035, 81035, F::handlers},
    {81036, 81036, F::edit},
    {81037, 81037, F::handlers},
    {85035, 85035, F::handlers},
    {90001, 90001, F::edit},
    {90002, 90002, F::handlers},
    {90010, 90013, F::parts},
    {90014, 90014, F::handlers},
    {90015, 90015, F::edit},
    {90055, 90056, F::dialogs},
    {90057, 90057, F::handlers},
    {90060, 90061, F::handlers},
});

// Only the ranges count here; the family is filled with none because the row type needs one, and
// the guard test never reads it. Rows must ascend without overlapping, as find_row expects. A
// range may cover part of an index row or span several: 60069 to 60079 leaves 60080 usable, while
// 60031 to 60037 covers ids of two families.
constexpr auto guard_rows = std::to_array<command_index_row>({
    {20001, 20002, F::none}, {20005, 20007, F::none}, {20013, 20015, F::none}, {20020, 20020, F::none},
    {20022, 20029, F::none}, {20031, 20032, F::none}, {20034, 20034, F::none}, {30003, 30004, F::none},
    {30006, 30006, F::none}, {50007, 50010, F::none}, {60027, 60027, F::none}, {60031, 60037, F::none},
    {60039, 60039, F::none}, {60042, 60042, F::none}, {60056, 60056, F::none}, {60069, 60079, F::none},
    {60083, 60084, F::none}, {60086, 60088, F::none}, {62001, 62001, F::none}, {62003, 62003, F::none},
    {62005, 62007, F::none}, {62107, 62108, F::none}, {63116, 63116, F::none}, {65109, 65109, F::none},
    {81001, 81002, F::none}, {81030, 81030, F::none}, {90055, 90057, F::none},
});

const command_index_row* find_row(std::span<const command_index_row> rows, int32_t id) {
    // Stops at the first row that ends at or after the id. With ascending rows this is the only
    // one that can hold it; a row out of order could hide a later match.
    const auto it = std::find_if(rows.begin(), rows.end(), [id](const command_index_row& r) { return id <= r.last; });
    // The row found may still begin above the id. For 20009 in the index the search stops at 20010
    // to 20012, and since 20009 is below 20010 the answer is null. An id past the last row reaches
    // the end and is null too.
    return it != rows.end() && id >= it->first ? &*it : nullptr;
}

}  // namespace

std::span<const command_index_row> CommandIndex() { return index_rows; }

command_family CommandFamily(int32_t id) {
    const command_index_row* row = find_row(index_rows, id);
    // No index row carries none, so that answer means the id lies in a gap, such as 60052.
    return row != nullptr ? row->family : command_family::none;
}

bool IsToolActivation(int32_t id) {
    const command_family f = CommandFamily(id);
    // has_handler counts these ids as usable without a registered handler, so a new tool family
    // has to be added here as well.
    return f == command_family::select_tool || f == command_family::zoom_tool || f == command_family::tools;
}

std::span<const command_index_row> EditCentreGuardList() { return guard_rows; }

bool IsEditCentreGuarded(int32_t id) { return find_row(EditCentreGuardList(), id) != nullptr; }
