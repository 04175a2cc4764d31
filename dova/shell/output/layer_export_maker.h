#pragma once

#include "shell/output/export_links.h"

// The layer export dialog made for the dialog factory over the output
// commands' links: the main window's layer names, the settings file, the
// last save folder. The maker stays until removed, so the links must
// outlive it.
void AddLayerExportDialog(export_links links);
void RemoveLayerExportDialog();
