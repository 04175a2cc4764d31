/*
 * Saves each layer's draw flag by index, runs the print service, then writes the flags back and
 * has the host refill its layer list. The command handler fetches the tools from the dispatcher at
 * each run.
 */
#include "shell/commands/print_command.h"

#include <vector>

#include "services/print_service.h"
#include "shell/commands/command_dispatcher.h"
#include "tools/tool_manager.h"

void PrintBoard(const BoardcoreExportTable& core, void* work, dova::tools::tool_host& host) {
    const int32_t count = core._getLayerNum(work);
    // A count of zero or below gives an empty vector, so both loops do nothing.
    std::vector<bool> visible(static_cast<std::size_t>(count > 0 ? count : 0));
    for (std::size_t i = 0; i < visible.size(); ++i) visible[i] = core._getLayerDraw(work, static_cast<int32_t>(i));
    PrintService(core, work);
    for (std::size_t i = 0; i < visible.size(); ++i)
        core._setLayerDraw(work, static_cast<int32_t>(i), visible[i] ? 1 : 0);
    // The records take their visible flags from boardcore again.
    host.RefillLayerList();
}

void AddPrintCommand(command_dispatcher& commands) {
    commands.add_handler(print_command, [&commands](int32_t) {
        dova::tools::tool_manager& tools = commands.tools();
        PrintBoard(tools.boardcore(), tools.work(), tools.host());
        return command_end::update;
    });
}
