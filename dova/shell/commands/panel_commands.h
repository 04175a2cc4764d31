#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>

#include "common/geo_types.h"
#include "services/dialog_texts.h"

class CdovaDlg;
class command_dispatcher;

// The floating panels and layer windows of the main window and the pad
// shape change: top/bottom layout (30006), layer merge (90057), pad shape to
// circle, rectangle, obround and obround with arcs (60006, 60007, 60008,
// 90014), array copy (60009) and the go-to-XY panel (60028).
//
// Their dialogs are made by ui::dialogs() from the template ids below
// through modeless makers that build the dialog as a child of the given
// parent. What a command hands to its dialog goes in as Qt properties, set
// before the dialog is shown (a dialog declares them as Q_PROPERTY):
// "merge_kind" (int) on the merge window, "target_mode" (int) and
// "base_point" (QPointF, inches; set again at every object snap) and
// "pitch" (QPointF, inches; set by two selected objects or a measure), each
// followed by its slot RefreshModeFields() when it has one, on the array
// copy window, and "target_kind" (int), "pad_count" (int) and "result_block"
// (void*, valid during the run) on the pad shape dialog, which runs modally
// through the modal runner and is destroyed afterwards.
namespace panel_dialog {
inline constexpr int top_bottom = 143;
inline constexpr int merge_layers = 144;
inline constexpr int pad_shape = 148;
inline constexpr int array_copy = 149;
inline constexpr int goto_xy = 150;
// The go-to-XY panel's first entry field.
inline constexpr int goto_xy_first_field = 1224;
}  // namespace panel_dialog

// The merge kind of command 90057 (top or bottom).
inline constexpr int32_t merge_kind_top_or_bottom = 3;

// What the commands keep between runs.
struct panel_command_state {
    QPointer<QWidget> top_bottom;    // replaced at every call
    QPointer<QWidget> merge_layers;  // replaced at every call
    QPointer<QWidget> array_copy;    // made once
    QPointer<QWidget> goto_xy;       // made once
    bool goto_xy_shown = false;
    // Where the array copy puts its copies: 0 the board.
    int32_t array_copy_target_mode = 0;
};

// Registers the commands; the window and the dispatcher must outlive them.
// The returned state lives as long as the handlers.
const panel_command_state& AddPanelCommands(command_dispatcher& commands, CdovaDlg& window, text_lookup texts = {});

// The board point of an object snap as the array copy dialog's base point.
void HandArrayCopyBasePoint(QWidget* dialog, geo_point p);
// The steps of two selected objects or a measure as its pitches ("pitch").
void SetArrayCopySteps(QWidget* dialog, double dx, double dy);

// The pad shape kinds of the four commands.
inline constexpr int32_t pad_shape_circle = 1;
inline constexpr int32_t pad_shape_rectangle = 2;
inline constexpr int32_t pad_shape_obround = 3;
inline constexpr int32_t pad_shape_obround_arcs = 4;
