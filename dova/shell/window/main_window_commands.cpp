// The main window's command entry: which command a chosen item or button
// runs, the Undo and Redo items every command ends with, the unit button
// and the close request.
#include <QAction>
#include <QMenuBar>
#include <QPushButton>

#include <cstdio>

#include "services/main_settings.h"
#include "services/progress_window.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_entry.h"
#include "shell/window/main_window.h"
#include "shell/window/window_commands.h"
#include "shell/window/menu_records.h"
#include "shell/startup/startup.h"
#include "shell/window/toolbar_toggle.h"
#include "tools/tool_manager.h"

namespace {

constexpr int32_t undo_command = 30001;
constexpr int32_t redo_command = 30002;
constexpr int32_t unit_count = 3;  // inch, mil, mm

// Display units per inch.
double unit_factor(int32_t unit) {
    switch (unit) {
        case 1: return 1000.0;
        case 2: return 25.4;
        default: return 1.0;
    }
}

}  // namespace

bool CdovaDlg::CommandLive(int32_t id) const {
    if (handled_ && !handled_(id)) return false;
    if (id == undo_command) return can_undo_;
    if (id == redo_command) return can_redo_;
    return true;
}

void CdovaDlg::OnCommand(int32_t id) {
    // Timers and queued clicks still arrive while the progress strip lets
    // its paint through; the command that is running must end first.
    if (progress_busy()) {
        std::fprintf(stderr, "command %d dropped: another command is still running\n", id);
        return;
    }
    const auto run = [this](int32_t command) {
        if (command_handler_) command_handler_(command);
    };
    const dova_menu_item* item = records_ != nullptr ? FindMenuItem(records_->menu, id) : nullptr;
    dova_instance_item* button = nullptr;
    if (item != nullptr && item->linked_button) {
        button = &records_->button(*item->linked_button);
    } else if (item != nullptr) {
        // The status records are built in, so no toolbar list links them:
        // their menu items toggle them all the same.
        dova_instance_item* status = BuiltInButton(id);
        if (status != nullptr && (status->two_state() || status->three_state)) button = status;
    } else {
        // A button whose command the menu does not list.
        if (records_ != nullptr)
            if (const std::optional<button_link> link = FindMenuButton(*records_, id)) button = &records_->button(*link);
        if (button == nullptr) button = BuiltInButton(id);
        if (button == nullptr) return;  // nothing here offers the id
    }
    if (button != nullptr) {
        const unit_record_hook unit{BuiltInButton(unit_command), [this](int32_t state) {
                                        if (unit_settings_ == nullptr) return;
                                        unit_settings_->UNIT = state;
                                        unit_settings_->DisplayUnitFactor = unit_factor(state);
                                        if (save_settings_) save_settings_();
                                    }};
        run(ApplyToolbarToggleRules(*button, *this, unit));
        return;
    }
    if (item->release_flag != 0) dova::tools::ReleaseGroupButtons(*this, nullptr);
    run(id);
}

void CdovaDlg::UpdateUndoRedoItems() {
    // Both answers start as "possible", so a boardcore without the export
    // leaves the items live.
    uint8_t undo = 1;
    uint8_t redo = 1;
    if (env_.core != nullptr && env_.core->_EDIT_canUnDoReDo != nullptr) env_.core->_EDIT_canUnDoReDo(work_, &undo, &redo);
    can_undo_ = undo != 0;
    can_redo_ = redo != 0;
    for (QAction* a : menu_bar_->findChildren<QAction*>()) {
        const int32_t id = CommandOf(a);
        if ((id == undo_command || id == redo_command) && a->menu() == nullptr) a->setEnabled(CommandLive(id));
    }
}

void CdovaDlg::UpdateUnitButton() {
    if (unit_settings_ == nullptr) return;
    const char* text = UnitSettingText(unit_settings_->UNIT);
    if (*text != '\0') SetUnitText(QString::fromLatin1(text));
}

void CdovaDlg::OnUnitButton() {
    if (unit_settings_ == nullptr) return;
    main_settings& s = *unit_settings_;
    s.UNIT = s.UNIT + 1 >= unit_count ? 0 : s.UNIT + 1;
    s.DisplayUnitFactor = unit_factor(s.UNIT);
    // The unit record's state is the unit: a later toggle goes on from here.
    if (dova_instance_item* unit = BuiltInButton(unit_command)) unit->state = s.UNIT;
    UpdateUnitButton();
}

bool CdovaDlg::OnCancel() { return !close_question_ || close_question_(); }

void ConnectCommandEntry(CdovaDlg& window, command_dispatcher& commands) {
    window.SetCommandHandler([&commands](int32_t id) { commands.DoCommand(id); });
    const auto grey = [&window, &commands] {
        window.GreyCommandsWithoutHandler([&commands](int32_t id) { return commands.has_handler(id); });
    };
    commands.set_handlers_changed(grey);
    grey();
}
