/*
 * Gives a tool the reactions it keeps unless it overrides them; activation and right-button
 * release reach the panel and the default tool through the manager.
 */
#include "tools/dova_doing_now.h"

#include <cstdio>

#include "tools/tool_manager.h"

namespace dova::tools {

void dova_doing_now::Activate() {
    tool_host& host = manager_.host();
    if (host.ToolOptionPanelExists()) host.ShowToolOptionPanel(false);
}

void dova_doing_now::OnMouseMove(device_point, geo_point, bool, bool) { std::fputs("move\r\n", stdout); }

void dova_doing_now::OnRButtonUp(device_point, geo_point, bool, bool) { manager_.SelectDefaultTool(); }

}  // namespace dova::tools
