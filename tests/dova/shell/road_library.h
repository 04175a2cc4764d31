#pragma once

// The main window over the built boardcore.so, as the road tests drive it:
// the library's table (what it lacks taken from the recording fake), a
// document on the screen-sized canvas, and the window attached, shown
// offscreen and laid out.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "fake_boardcore.h"
#include "fs/fs.h"
#include "services/gbk_text.h"
#include "services/library_bindings.h"
#include "services/main_settings.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/clock.h"

namespace dova::test {

// The real library's table with the exports it lacks taken from the
// recording fake.
struct road_library {
    static road_library& instance() {
        static road_library made;
        return made;
    }
    road_library() : bindings(WideToGbk(dova::platform::program_folder().u16string()), [](std::string_view) {}) {
        const boardcore_bind_result bound = bindings.BindBoardcoreLibrary({});
        loaded = bound.library_error.empty();
        table = bindings.boardcore();
        BoardcoreExportTable fake;
        dova::test::fill_boardcore_table(fake);
#define DOVA_ROAD_TAKE_required(name) \
    if (!table.name) {                \
        table.name = fake.name;       \
        neutral.push_back(#name);     \
    }
#define DOVA_ROAD_TAKE_optional(name) DOVA_ROAD_TAKE_required(name)
#define DOVA_ROAD_TAKE_unbound(name)
#define DOVA_ROAD_TAKE_ROW(name, role, result, params) DOVA_ROAD_TAKE_##role(name)
        DOVA_BOARDCORE_EXPORTS(DOVA_ROAD_TAKE_ROW)
#undef DOVA_ROAD_TAKE_ROW
#undef DOVA_ROAD_TAKE_unbound
#undef DOVA_ROAD_TAKE_optional
#undef DOVA_ROAD_TAKE_required
        // The binder tells boardcore its folder only when every export is
        // there; the reader plugins are found through it.
        if (loaded) table._getVersio(0, 0, 0.0, folder.c_str());
    }
    // The names among `names` that boardcore.so does not export.
    std::vector<std::string> lacking(std::initializer_list<const char*> names) const {
        std::vector<std::string> out;
        for (const char* n : names)
            if (std::find(neutral.begin(), neutral.end(), n) != neutral.end()) out.emplace_back(n);
        return out;
    }

    LibraryBindings bindings;
    std::string folder = WideToGbk(dova::platform::program_folder().u16string());
    BoardcoreExportTable table;
    std::vector<std::string> neutral;
    bool loaded = false;
};

// The larger side of the screen: the side of the board canvas.
inline int32_t screen_side() {
    const QSize s = QGuiApplication::primaryScreen()->size();
    return std::max(s.width(), s.height());
}

// A document of the host's factory on a canvas of side pixels; null when
// the library made none. boardcore keeps the host's colour table and reads
// it at every new layer, so it lives as long as the process, as the
// program's own does.
inline void* new_document(const BoardcoreExportTable& core, int32_t side) {
    static const dova::env_color_table env = main_settings::default_env_colors();
    int32_t status = -1;
    return core._ssgetWorkO2(side, side, &status, &env, 1);
}

// The window shows the document; its tools run on the clock and its
// commands go to run.
inline void attach_window(CdovaDlg& dlg, dova::tools::tool_manager& tools, ui::manual_clock& clock, void* work,
                          std::function<void(int32_t)> run) {
    dlg.SetWork(work);
    tools.set_clock(clock);
    tools.attach(dlg, dlg.Overlays());
    dlg.AttachTools(&tools);
    dlg.SetCommandHandler(std::move(run));
}

// Shown offscreen at the road tests' size and laid out.
inline void show_window(CdovaDlg& dlg, int32_t side) {
    dlg.board_view()->SetScreenSide(side);
    dlg.resize(790, 740);
    dlg.show();
    QCoreApplication::processEvents();
    dlg.layout()->activate();
    dlg.SetWindowReady(true);
    dlg.LayoutAll();
}

}  // namespace dova::test
