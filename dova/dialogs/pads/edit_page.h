#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/geo_types.h"
#include "dialogs/pads/chamfer_corners.h"
#include "dialogs/pads/edit_measure.h"
#include "dialogs/pads/pad_editor_settings.h"

// What the edit centre hands its pages after every refill of the objects
// being edited: the measure, and the texts of the size fields it fills.
struct edit_values {
    int32_t result_code = 0;
    edit_measure measure;
    bool oriented = true;  // "角度" checked: the oriented box, else the axis box
    // The multiple page's box: sizes, angle, centre and the standard shape
    // of its code (row of the shape table, -1 for none).
    geo_point centre;
    int32_t shape_code = 0;
    int32_t shape_row = -1;
    // The single page's standard shape.
    int32_t single_shape_row = -1;
    // The fields written, by page and control, in order.
    std::vector<pad_field_text> fields;

    // The text given to a field, if any.
    std::optional<std::string> field(int page, int control) const;
};

// One page of the edit centre. Every operation does nothing here, so a page
// not built yet is this page with its settings fields; the pages of later
// work override what they offer.
class edit_page {
public:
    virtual ~edit_page() = default;

    // The fields by control id: text as shown, and the number it stands for
    // (expressions evaluated, the field marked when it does not evaluate).
    virtual std::optional<std::string> FieldText(int control) const = 0;
    virtual void SetFieldText(int control, const std::string& text) = 0;
    virtual double FieldNumber(int control) = 0;

    // The measured values after a refill (the pages' live handlers are off).
    virtual void ShowMeasuredValues(const edit_values&) {}
    // The page was shown (tab change or refill): it refreshes its preview.
    virtual void Activated() {}
    // After a refill with the live handlers on again: the shown page
    // computes its shape anew.
    virtual void Refresh() {}
    // "确认修改": the page's apply action.
    virtual void Apply() {}
    // The two-pad page's parameters and apply (21 or 2121).
    virtual void ReadShapeParameters() {}
    virtual void ApplyToSelection(int32_t /*op*/) {}
    // The shape combo's item (multiple and two-pad pages).
    virtual void SelectShapeItem(int /*index*/) {}
    // The multiple page's library list and its save to the library.
    virtual void FillLibraryList() {}
    virtual void SaveToLibrary() {}
    // The chamfer page's corner rows after a redraw.
    virtual void SetCornerCount(int32_t) {}
    // Whether the chamfer page's corner i is checked.
    virtual bool CornerChecked(int32_t) const { return false; }
    // The chamfer page's corner walk (its checks, straight or rounded);
    // other pages: none checked.
    virtual corner_walk CornerWalk() const { return {}; }
};
