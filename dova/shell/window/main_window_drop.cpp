/*
 * Lets files be dropped on the main window: a drag is accepted when it carries URLs, and the drop
 * passes the local files among them to drop_handler_. Both steps refuse while the tool manager's
 * edit_centre_open is set.
 */
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "shell/window/main_window.h"
#include "shell/files/open_files.h"
#include "tools/tool_manager.h"

namespace {

bool edit_centre_open(const dova::tools::tool_manager* tools) { return tools && tools->edit_centre_open; }

}  // namespace

void CdovaDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (!edit_centre_open(tools_) && event->mimeData() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CdovaDlg::dropEvent(QDropEvent* event) {
    if (edit_centre_open(tools_) || !event->mimeData()) return;
    const std::vector<std::u16string> files = DroppedLocalFiles(*event->mimeData());
    // The drag test looks only for URLs, so a drag it accepted can still end here.
    if (files.empty()) return;
    event->acceptProposedAction();
    if (drop_handler_) drop_handler_(files);
}
