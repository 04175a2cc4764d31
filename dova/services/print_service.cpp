/*
 * Measures the visible layers of a board and, if they have an extent, prepares and shows the
 * modeless print settings dialog, with its change handlers held off meanwhile.
 */
#include "services/print_service.h"

#include <QWidget>

#include "services/settings_files.h"
#include "ui/main_window.h"
#include "ui/seams.h"

int PrintService(const BoardcoreExportTable& boardcore, void* work) {
    if (!boardcore._getPCBDrawLayRect) return 0;
    // The empty box a board without visible layers gives is negative both
    // ways, so it counts as empty too.
    double box[4] = {1e200, 1e200, -1e200, -1e200};
    boardcore._getPCBDrawLayRect(work, box);
    // Negated comparisons also reject NaN. A box left at its starting values is rejected too, its
    // extent being negative.
    if (!(box[2] - box[0] >= print_min_extent_in) || !(box[3] - box[1] >= print_min_extent_in)) return 0;

    const QString caption = QString::fromStdU16String(
        GetLanguageTable().GetString(u"CDialog_print_setting", u"Caption", u"\u6253\u5370"));
    QWidget* made = ui::dialogs().modeless(print_dialog_template_id, caption, ui::main_window());
    auto* dialog = dynamic_cast<print_setting_dialog*>(made);
    // Covers both no widget and one of another kind.
    if (!dialog) return 0;
    dialog->set_layout_ready(false);
    dialog->InitPrinter();
    dialog->LayoutPages();
    made->show();
    made->raise();
    dialog->set_layout_ready(true);
    return 1;
}
