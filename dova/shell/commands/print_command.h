#pragma once

#include "common/boardcore_api.h"

class command_dispatcher;
namespace dova::tools {
class tool_host;
}

inline constexpr int32_t print_command = 20020;

// Shows the print dialog for the board of work. Whatever the print service
// does to the layers' visibility on its way, every layer has the visibility
// it had before afterwards, in boardcore and in the window's layer records,
// also when no dialog could be shown.
void PrintBoard(const BoardcoreExportTable& core, void* work, dova::tools::tool_host& host);

// Registers the print command (the dispatcher refuses it while the edit
// centre is open).
void AddPrintCommand(command_dispatcher& commands);
