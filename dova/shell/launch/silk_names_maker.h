#pragma once

#include <filesystem>
#include <functional>

#include "common/outside_entries.h"
#include "services/dialog_texts.h"
#include "services/ini_store.h"

class CdovaDlg;
class command_dispatcher;
class dialog_launchers;
struct main_settings;

// The makers of the part names from silkscreen: the size window (template
// 185) and the character window (186), shown by command 90002. Both share
// one recognition. glyph_reader binds glyphscan on first use (null without
// it); user_files is where the search writes its pictures. Everything
// given must outlive the makers.
void AddSilkNamesDialogs(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
                         dialog_launchers& launchers, text_lookup lookup,
                         std::function<glyphscan_file_fn()> glyph_reader, std::filesystem::path user_files);
void RemoveSilkNamesDialogs();
