#pragma once

class CdovaDlg;
class command_dispatcher;
struct project_slot_links;

// The layer list's commands (order, visibility, edit flags, removal) and the
// five project slot commands, registered with the dispatcher. Both objects
// must outlive it.
void AddLayerPanelCommands(command_dispatcher& commands, CdovaDlg& window, project_slot_links& projects);
