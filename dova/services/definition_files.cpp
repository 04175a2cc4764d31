/*
 * Turns the text of three definition files into button and menu records and ties them together.
 * Each text is cut into lines, record_fields picks out those that may hold a record, and the two
 * parsers fill the records and make sure each list ends for the code that walks it. Linking comes
 * last because it needs both button lists and the menu. Links are a side and an index, so they
 * survive a copy or move of the records but not a reordering of a list.
 */
#include "services/definition_files.h"

#include <cstdio>

#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "services/definition_lines.h"
#include "services/gbk_text.h"
#include "shell/commands/command_table.h"

namespace {

using dova::services::definition_fields;
using dova::services::definition_int;
using dova::services::definition_lines;
using dova::services::field_absent;

constexpr std::string_view button_keyword = "dova_instance_item(";
constexpr std::string_view menu_keyword = "dova_menu_itms(";
// Shorter texts are taken for empty files; shorter lines cannot hold a record.
constexpr std::size_t min_text_bytes = 5;
constexpr std::size_t min_button_line_bytes = 21;
constexpr std::size_t min_menu_line_bytes = 10;

// The fields after the keyword of a line that may hold a record, else none.
std::optional<std::vector<std::string_view>> record_fields(std::string_view line, std::string_view keyword,
                                                           std::size_t min_bytes) {
    // Only a line that begins with the slashes is skipped as a comment; the keyword itself may
    // stand anywhere in the line, for instance after blanks.
    if (line.size() < min_bytes || line.starts_with("//")) return std::nullopt;
    const std::size_t at = line.find(keyword);
    if (at == std::string_view::npos) return std::nullopt;
    // The closing ");" is not removed and stays on the last field. Numbers there still read
    // correctly, since definition_int stops at the bracket: "2);" gives 2.
    return definition_fields(line.substr(at + keyword.size()));
}

std::string optional_text(std::string_view field) { return field_absent(field) ? std::string() : std::string(field); }

// The image name stays empty too, so the record meets both conditions of closes_list.
dova_instance_item closing_button() {
    dova_instance_item closer;
    closer.number = -1;
    return closer;
}

std::optional<std::string> read_definition_text(const std::filesystem::path& folder, const char* file_name) {
    const std::filesystem::path path = folder / file_name;
    // An unreadable file gives no value and an empty one gives an empty text; both are reported,
    // and both end up as a list with nothing but closing records.
    auto text = dova::platform::read_file(path);
    if (!text) {
        std::printf("open file %s error!\r\n", path.c_str());
        std::printf("ERROR ERROR %s\n", file_name);
    } else if (text->empty()) {
        std::printf("ERROR ERROR %s\n", file_name);
    }
    std::fflush(stdout);
    return text;
}

void remember(definition_records& records, toolbar_side side) {
    const auto& list = records.list(side);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const button_link link{side, i};
        switch (list[i].command_id) {
        // Each match overwrites the one before, so the last button with a command wins within a
        // list.
        case add_polarity_command: records.add_polarity_button = link; break;
        case view_tips_command: records.view_tips_button = link; break;
        case part_side_command: records.part_side_button = link; break;
        default: break;
        }
    }
}

}  // namespace

std::vector<dova_instance_item> ParseButtonDefinitions(std::string_view text) {
    std::vector<dova_instance_item> list;
    if (text.size() >= min_text_bytes) {
        for (const std::string_view line : definition_lines(text)) {
            const auto fields = record_fields(line, button_keyword, min_button_line_bytes);
            // Fields 2 and 7 are required for the count but not read. With eight fields there is
            // no group and it becomes 0; the ninth field, index 8, supplies it.
            if (!fields || fields->size() < 8 || fields->size() > 10) continue;
            const auto& f = *fields;
            dova_instance_item button;
            button.command_id = FindCommandId(f[0]);
            button.number = definition_int(f[1]);
            button.image_name = optional_text(f[3]);
            button.second_image_name = optional_text(f[4]);
            button.third_image_name = optional_text(f[5]);
            if (!field_absent(f[6])) button.label = GbkToWide(f[6]);
            button.group = f.size() >= 9 ? definition_int(f[8]) : 0;
            list.push_back(std::move(button));
        }
    }
    bool closed = false;
    // One closing record anywhere is enough, because walkers stop at the first. A button whose
    // image is absent or "0" counts as one, so the records after it stay in the list but are not
    // reached by such a walk.
    for (const auto& button : list) closed = closed || button.closes_list();
    if (!closed) list.push_back(closing_button());
    return list;
}

std::vector<dova_menu_item> ParseMenuDefinitions(std::string_view text) {
    std::vector<dova_menu_item> menu;
    if (text.size() >= min_text_bytes) {
        for (const std::string_view line : definition_lines(text)) {
            const auto fields = record_fields(line, menu_keyword, min_menu_line_bytes);
            if (!fields || fields->size() < 4) continue;
            const auto& f = *fields;
            dova_menu_item item;
            item.command_id = FindCommandId(f[0]);
            item.number = definition_int(f[1]);
            item.submenu = definition_int(f[2]) != 0;
            item.name = optional_text(f[3]);
            item.release_flag = f.size() >= 5 ? definition_int(f[4]) : 0;
            // Searched for within the field, not compared, because as the last field it reads
            // "false);" and must still hide the entry.
            item.visible = f.size() < 7 || f[6].find("false") == std::string_view::npos;
            menu.push_back(std::move(item));
        }
    }
    // Walk the nesting as the menu builders do; close what is still open.
    std::size_t open_levels = 0;
    bool tree_closed = false;
    for (const auto& item : menu) {
        // Tested before the submenu flag, so a nameless record closes a level even when its flag
        // is set. At level 0 it ends the tree, and later records no longer matter.
        if (item.closes_level()) {
            if (open_levels == 0) {
                tree_closed = true;
                break;
            }
            --open_levels;
        } else if (item.submenu) {
            ++open_levels;
        }
    }
    // Default records have no name, so each closes one level. A submenu with one entry and no
    // closing record leaves one level open, and two records are added: one for the submenu, one
    // for the top level.
    if (!tree_closed) menu.resize(menu.size() + open_levels + 1);
    return menu;
}

void LinkDefinitionRecords(definition_records& records) {
    for (auto& item : records.menu) {
        // Unknown names all share the end id, so without this check unrelated entries and buttons
        // would be linked to each other.
        if (item.command_id == 0 || item.command_id == no_command_id) continue;
        // Later matches overwrite earlier ones, so a button of the top list wins over one of the
        // left list.
        for (const toolbar_side side : {toolbar_side::left, toolbar_side::top}) {
            const auto& list = records.list(side);
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].command_id == item.command_id) item.linked_button = button_link{side, i};
        }
    }
    // Emptied first, so that linking again after a change does not keep a button that is gone.
    records.add_polarity_button.reset();
    records.view_tips_button.reset();
    records.part_side_button.reset();
    remember(records, toolbar_side::top);
    // Scanned last so that the left list wins here, the reverse of the menu links above.
    remember(records, toolbar_side::left);
}

definition_records LoadToolbarAndMenuDefinitions(const std::filesystem::path& folder) {
    definition_records records;
    const auto buttons = [&](const char* file_name) {
        const auto text = read_definition_text(folder, file_name);
        return ParseButtonDefinitions(text ? *text : std::string());
    };
    records.top = buttons(top_buttons_file_name);
    records.left = buttons(left_buttons_file_name);
    const auto menu_text = read_definition_text(folder, menu_file_name);
    records.menu = ParseMenuDefinitions(menu_text ? *menu_text : std::string());
    LinkDefinitionRecords(records);
    return records;
}

definition_records& DefinitionRecords() {
    // Each list starts with just its closing record, so a walk before the files are loaded ends at
    // once.
    static definition_records records{{closing_button()}, {closing_button()}, {dova_menu_item{}}, {}, {}, {}};
    return records;
}

void LoadToolbarAndMenuDefinitions() {
    // Replaces all records, so references to old buttons or menu entries become invalid and toggle
    // states return to 0.
    DefinitionRecords() = LoadToolbarAndMenuDefinitions(dova::platform::program_folder());
}
