#pragma once

// The part windows on the road: the placement road's main window over the
// built boardcore.so with the edit, layer edit and handler commands, and
// pads drawn as Gerber regions for the part builders to find.

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "placement_road.h"
#include "shell/commands/edit_commands.h"
#include "shell/commands/handler_commands.h"
#include "shell/layers/layer_edit_commands.h"
#include "ui_test_support.h"

namespace dova::test {

inline std::u16string english_text(std::u16string_view, std::u16string_view, std::u16string_view d) {
    return std::u16string(d);
}

// A rectangular pad contour of w by h [in] centred at (x, y); 1e-4 in.
inline void pad_region(std::ostream& out, double x, double y, double w, double h) {
    const double c[4][2] = {{x - w / 2, y - h / 2}, {x + w / 2, y - h / 2}, {x + w / 2, y + h / 2}, {x - w / 2, y + h / 2}};
    out << "G36*\n";
    for (int k = 0; k <= 4; ++k)
        out << "X" << std::lround(c[k % 4][0] * 1e4) << "Y" << std::lround(c[k % 4][1] * 1e4)
            << (k == 0 ? "D02*\n" : "D01*\n");
    out << "G37*\n";
}

class parts_road : public placement_road {
protected:
    void SetUp() override {
        placement_road::SetUp();
        if (HasFatalFailure()) return;
        env.Load(folder.path() / "env_dova.ini");
        edit_command_links edit;
        edit.lookup = english_text;
        edit.parent = &dlg;
        edit.settings = &env;
        AddEditCommands(commands, std::move(edit));
        AddLayerEditCommands(commands, dlg, nullptr, {});
        state = AddHandlerCommands(commands, dlg, {});
    }
    void TearDown() override {
        state.reset();
        placement_road::TearDown();
    }
    // Rectangle selection: flashes and traces wholly inside the box.
    void select_box(double x1, double y1, double x2, double y2) {
        constexpr int32_t inside_box = (1 << 16) | (1 << 17) | (1 << 18);
        const double box[4] = {x1, y1, x2, y2};
        int32_t counts[8] = {};
        int32_t code = 0;
        library.table._EDIT_sellectObjectRect(0, work, 0, box, inside_box, counts, &code);
    }

    CIni env;
    std::shared_ptr<handler_commands> state;
    scripted_box box;
    ui::scoped_message_box use_box{box};
};

}  // namespace dova::test
