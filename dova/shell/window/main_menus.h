#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "services/definition_files.h"
#include "services/language_table.h"
#include "shell/files/recent_projects.h"

class CViewToolBar_adbmp;
class QMenu;
class QMenuBar;

// Menu bar entries without a submenu all send this command.
inline constexpr int32_t top_level_item_command = 110;
inline constexpr int32_t first_slot_command = 60075;  // to 60079, slots 0 to 4

// The translated text of a menu item (section "main_menu") and of a button
// (section "main_button"); the key is the command id, or for id 0 the name
// or label with blanks made underscores.
std::u16string GetMenuItemLabel(language_table& texts, int32_t command_id, std::string_view name);
std::u16string GetButtonLabel(language_table& texts, int32_t command_id, std::u16string_view label);

using picture_loader = std::function<QImage(const char* name)>;

// Where the builder found the menus later steps relabel or fill.
struct menu_bar_places {
    QMenu* recent_menu = nullptr;
    std::array<QMenu*, 5> slot_menus{};
};

// Builds the menu bar from the flat records: a QAction per shown record,
// carrying its command id as data; choosing one calls on_command with it.
// Each record is linked to its button (top list first), whose picture the
// item shows.
menu_bar_places BuildMainMenuBar(QMenuBar& bar, definition_records& records, language_table& texts,
                                 const recent_project_list& recent, const picture_loader& picture,
                                 const std::function<void(int32_t)>& on_command);

// Relabels the first eight items of the recent-project menu from the list.
void RelabelRecentMenu(QMenu& menu, const recent_project_list& recent);

// Adds the buttons of a list up to the record that closes it; returns how many.
int BuildToolbar(CViewToolBar_adbmp& bar, const std::vector<dova_instance_item>& list,
                 const picture_loader& picture);

// The command id an action carries, or -1.
int32_t CommandOf(const class QAction* action);
