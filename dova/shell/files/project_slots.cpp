/*
 * Keeps the project slots, their menu items, the current path and the window title in step.
 * SwitchProjectSlot makes a slot's work current and then calls SetProjectTitle, which finds the
 * slot to rename by comparing work pointers, so the current work has to be set first. Names are
 * held in code page 936 and widened for display.
 */
#include "shell/files/project_slots.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "services/gbk_text.h"
#include "shell/window/main_menus.h"

// The path is widened before the search because the second byte of a code page 936 character can
// equal a backslash. D:\jobs\main.v2.dova gives main.v2, since just the last extension is cut.
std::string GetProjectFileTitle(std::string_view project_path) {
    const std::u16string path = GbkToWide(project_path);
    std::size_t cut = path.rfind(u'/');
    if (cut == std::u16string::npos) cut = path.rfind(u'\\');
    std::u16string name = cut == std::u16string::npos ? path : path.substr(cut + 1);
    if (const std::size_t dot = name.rfind(u'.'); dot != std::u16string::npos) name.resize(dot);
    return WideToGbk(name);
}

namespace {

QAction* slot_item(const project_slot_links& links, std::size_t slot) {
    QMenu* menu = links.places->slot_menus[slot];
    if (!menu) return nullptr;
    const QList<QAction*> items = menu->actions();
    return slot < static_cast<std::size_t>(items.size()) ? items[static_cast<qsizetype>(slot)] : nullptr;
}

QString wide(std::string_view gbk) { return QString::fromStdU16String(GbkToWide(gbk)); }

}  // namespace

void SetProjectTitle(project_slot_links& links, std::string_view text) {
    project_slots& all = *links.projects;
    all.path = text == empty_project_name ? std::string() : std::string(text);
    if (links.update_recent) links.update_recent(all.path);
    void* const current = links.current_work ? links.current_work() : nullptr;
    for (std::size_t i = 0; i < all.work.size(); ++i) {
        if (!links.places->slot_menus[i] || all.work[i] != current) continue;
        all.names[i] = std::string(text);
        if (QAction* item = slot_item(links, i))
            item->setText(QStringLiteral("** ") + wide(text.empty() ? std::string_view(empty_project_name) : text));
    }
    if (links.window) links.window->setWindowTitle(QString::fromLatin1(window_title_prefix) + wide(all.path));
}

void SwitchProjectSlot(project_slot_links& links, int index) {
    project_slots& all = *links.projects;
    // Puts the plain names back, so the "** " mark of the slot being left goes away before
    // SetProjectTitle marks the new one.
    for (std::size_t i = 0; i < all.work.size(); ++i)
        if (QAction* item = slot_item(links, i)) item->setText(wide(all.names[i]));
    if (index >= 0 && index < static_cast<int>(all.work.size()) &&
        links.places->slot_menus[static_cast<std::size_t>(index)]) {
        // A reference, so a newly made work is stored in the slot and found again on the next
        // switch.
        void*& work = all.work[static_cast<std::size_t>(index)];
        if (work == nullptr && links.make_work) work = links.make_work();
        if (links.set_current_work) links.set_current_work(work);
        // The copy is needed: SetProjectTitle assigns to this same names entry and reads its text
        // view afterwards, which would dangle if it viewed the entry itself.
        const std::string name = all.names[static_cast<std::size_t>(index)];
        SetProjectTitle(links, name);
    }
    if (links.layout_panels) links.layout_panels();
    void* const w = links.current_work ? links.current_work() : nullptr;
    links.core->_drawHome(w);
    if (links.refresh_layer_panel) links.refresh_layer_panel();
    links.core->_EDIT_canUnDoReDo(w, nullptr, nullptr);
    if (links.update_undo_redo) links.update_undo_redo();
    if (links.redraw_board) links.redraw_board();
}
