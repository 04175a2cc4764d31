/*
 * Builds the popup on the stack, fills in both converted texts before running it, and passes on
 * the modal runner's result.
 */
#include "shell/output/info_popup.h"

#include "services/gbk_text.h"
#include "services/small_dialogs.h"
#include "ui/main_window.h"
#include "ui/seams.h"

int ShowInfoPopup(std::string_view caption, std::string_view text) {
    c_show_info_only_mouse_can_close popup(ui::main_window());
    popup.caption_text = GbkToWide(caption);
    popup.message_text = GbkToWide(text);
    return ui::current_modal_runner().run(popup);
}
