#pragma once

// The placement import dialog made for the dialog factory while the
// placement import command runs: over that command's links (the board,
// the user-files folder for the defaults file and the report, the language
// texts) and the last read folder. Without pending links it answers Cancel.
void AddXyImportDialog();
void RemoveXyImportDialog();
