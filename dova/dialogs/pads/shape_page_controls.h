#pragma once

#include <QRect>

#include <functional>
#include <span>

#include "dialogs/pads/standard_shapes.h"
#include "ui/dlg_base.h"

// The shape controls the pad page and the two-pad page share.

// The shape list filled with one picture per shape of the table and the
// kept shape selected (none when the table is shorter); the four parameter
// combos x, y, a, b given their ratios, the first selected. A chosen shape,
// a chosen ratio and typed text all call changed.
void SetUpShapeControls(ui::dlg_base& page, int list_id, std::span<const int, 4> parameter_ids,
                        const StandardShapeTable* shapes, int kept, const std::function<void()>& changed);

// Where the shape picture is painted, in page pixels: right of the shape
// list, inside the deform group.
QRect ShapePicturePlace();
