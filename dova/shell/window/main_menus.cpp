/*
 * Turns the flat menu and button records into Qt menus and toolbars, with labels looked up in the
 * language table. BuildMainMenuBar walks the top level and hands each submenu to BuildMenuLevel,
 * which calls itself for deeper ones; all levels advance one shared index and stop at a closing
 * record. On the way add_plain notes the menus that hold recent-project and slot commands and
 * writes button links back into the records. Choosing an item calls on_command with its id.
 */
#include "shell/window/main_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "services/gbk_text.h"
#include "services/view_toolbar.h"
#include "shell/window/menu_records.h"

namespace {

constexpr std::size_t max_key_length = 127;

QString qstring(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

QString qstring_gbk(std::string_view s) { return qstring(GbkToWide(s)); }

std::u16string decimal(int32_t v) {
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// Submenus and menu-bar items look up their name as key and default.
QString submenu_label(language_table& texts, std::string_view name) {
    // Unlike in GetMenuItemLabel, blanks stay blanks in this key.
    const std::u16string wide = GbkToWide(name);
    return qstring(texts.GetString(u"main_menu", wide, wide));
}

QAction* add_item(QMenu& menu, int32_t id, const QString& label, const std::function<void(int32_t)>& on_command) {
    QAction* a = menu.addAction(label);
    a->setData(id);
    // The lambda keeps its own copy of on_command, because the caller's function may be a
    // temporary that is gone once the bar is built. With the menu as context, the connection ends
    // with the menu.
    QObject::connect(a, &QAction::triggered, &menu, [on_command, id] {
        if (on_command) on_command(id);
    });
    return a;
}

// Lives for one build only, as it holds references to the caller's arguments; places gathers what
// add_plain finds at every depth.
struct menu_builder {
    definition_records& records;
    language_table& texts;
    const recent_project_list& recent;
    const picture_loader& picture;
    const std::function<void(int32_t)>& on_command;
    menu_bar_places places;

    // Appends one level from index on; returns at the record closing it.
    void BuildMenuLevel(std::size_t& index, QMenu& menu) {
        auto& list = records.menu;
        while (index < list.size() && !list[index].closes_level()) {
            dova_menu_item& r = list[index];
            // A submenu is added whatever its visible flag says; the flag hides plain items only.
            if (r.submenu) {
                QMenu* popup = menu.addMenu(submenu_label(texts, r.name));
                ++index;
                // Comes back with index on the closing record, and the ++index below steps over
                // it. For the records submenu, item, close, next, index runs 0, 1, 2, 3.
                BuildMenuLevel(index, *popup);
            } else if (r.visible) {
                add_plain(r, menu);
            }
            ++index;
        }
    }

    void add_plain(dova_menu_item& r, QMenu& menu) {
        const int32_t id = r.command_id;
        // Recent-project items take their text from the list and return before the button link and
        // picture are set.
        if (id >= recent_project_list::first_command && id < recent_project_list::first_command + 8) {
            places.recent_menu = &menu;
            const auto k = static_cast<std::size_t>(id - recent_project_list::first_command);
            add_item(menu, id, qstring_gbk(recent.ItemLabel(k)), on_command);
            return;
        }
        QAction* a = add_item(menu, id, qstring(GetMenuItemLabel(texts, id, r.name)), on_command);
        if (id >= first_slot_command && id < first_slot_command + 5)
            places.slot_menus[static_cast<std::size_t>(id - first_slot_command)] = &menu;
        r.linked_button = FindMenuButton(records, id);
        if (r.linked_button) {
            const dova_instance_item& b = records.button(*r.linked_button);
            if (!b.image_name.empty() && picture) {
                const QImage img = picture(b.image_name.c_str());
                if (!img.isNull()) a->setIcon(QIcon(QPixmap::fromImage(img)));
            }
        }
    }
};

}  // namespace

// The key for an id is its decimal digits. For id 0 it is at most 127 bytes of the name, so "Save
// As" looks up "Save_As", while the default stays the whole name with its blanks.
std::u16string GetMenuItemLabel(language_table& texts, int32_t command_id, std::string_view name) {
    const std::u16string wide = GbkToWide(name);
    if (command_id != 0) return texts.GetString(u"main_menu", decimal(command_id), wide);
    std::string key(name.substr(0, std::min(name.size(), max_key_length)));
    // No two-byte GBK character contains the byte 0x20, so replacing byte by byte cannot break
    // one.
    for (char& c : key)
        if (c == ' ') c = '_';
    return texts.GetString(u"main_menu", GbkToWide(key), wide);
}

std::u16string GetButtonLabel(language_table& texts, int32_t command_id, std::u16string_view label) {
    if (command_id != 0) return texts.GetString(u"main_button", decimal(command_id), label);
    std::u16string key;
    for (char16_t c : label.substr(0, std::min(label.size(), max_key_length))) {
        // Only the low byte of each unit enters the key: U+4E2D becomes U+002D.
        const auto byte = static_cast<char16_t>(c & 0xFF);
        key.push_back(byte == u' ' ? u'_' : byte);
    }
    return texts.GetString(u"main_button", key, label);
}

menu_bar_places BuildMainMenuBar(QMenuBar& bar, definition_records& records, language_table& texts,
                                 const recent_project_list& recent, const picture_loader& picture,
                                 const std::function<void(int32_t)>& on_command) {
    bar.clear();
    menu_builder b{records, texts, recent, picture, on_command, {}};
    auto& list = records.menu;
    std::size_t index = 0;
    while (index < list.size() && !list[index].closes_level()) {
        const dova_menu_item& r = list[index];
        if (r.submenu) {
            QMenu* popup = bar.addMenu(submenu_label(texts, r.name));
            ++index;
            b.BuildMenuLevel(index, *popup);
            ++index;
        } else {
            // Menu-bar entries are all one command, whatever their record says.
            QAction* a = bar.addAction(submenu_label(texts, r.name));
            a->setData(top_level_item_command);
            QObject::connect(a, &QAction::triggered, &bar, [on_command] {
                if (on_command) on_command(top_level_item_command);
            });
            ++index;
        }
    }
    return b.places;
}

// Goes by position, so the recent-project items must come first in the menu. Only data and text
// change: choosing an item still sends the id captured in add_item.
void RelabelRecentMenu(QMenu& menu, const recent_project_list& recent) {
    const QList<QAction*> items = menu.actions();
    for (qsizetype k = 0; k < items.size() && k < 8; ++k) {
        items[k]->setData(recent_project_list::first_command + static_cast<int32_t>(k));
        items[k]->setText(qstring_gbk(recent.ItemLabel(static_cast<std::size_t>(k))));
    }
}

// Shows each label as it stands, so GetButtonLabel must have translated the records before. A
// button without a second picture uses its normal one as the hot picture.
int BuildToolbar(CViewToolBar_adbmp& bar, const std::vector<dova_instance_item>& list, const picture_loader& picture) {
    int count = 0;
    for (const dova_instance_item& r : list) {
        if (r.closes_list()) break;
        const QImage normal = picture ? picture(r.image_name.c_str()) : QImage();
        const std::string& hot_name = r.second_image_name.empty() ? r.image_name : r.second_image_name;
        const QImage hot = picture ? picture(hot_name.c_str()) : QImage();
        bar.add_button(r.command_id, normal, hot, r.two_state(), qstring(r.label));
        ++count;
    }
    return count;
}

// Actions that open a submenu carry no data here, so they give -1 too.
int32_t CommandOf(const QAction* action) {
    if (action == nullptr || !action->data().isValid()) return -1;
    return action->data().toInt();
}
