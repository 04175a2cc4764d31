#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/boardcore_api.h"
#include "common/geo_types.h"
#include "dialogs/pads/edit_objects.h"
#include "dialogs/pads/shape_libraries.h"
#include "services/ini_store.h"

// Replacing the selection by a stored object, without a window: the
// library and name lists with their filters, the preview of the chosen
// object over the board (in the edit centre's object set) with its moves
// and turns, and the replacement by boardcore at the preview's place.
// Lengths are inches, angles degrees.

struct replace_by_name_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    CIni* settings = nullptr;             // null: the defaults, nothing kept
    std::function<double()> unit_factor;  // display units per inch; none: 25.4
    ShapeLibraryList* libraries = nullptr;  // the user's shape libraries; null: none
    // Where the preview is shown: the edit centre's set. Null: no preview.
    TmpEditObjSet* preview = nullptr;
    // After the preview changed: the tools' repaint and the layer list.
    std::function<void()> repaint;
    // After the dialog ends (OK or Cancel): the Undo and Redo items, then the
    // board picture rebuilt (when the view is ready), the tools' repaint and
    // the layer list's counts.
    std::function<void()> update_undo_redo;
    std::function<void()> redraw_board;
};

namespace replace_by_name_keys {
inline constexpr char section[] = "CSelect_Aname_form";
inline constexpr char move_step[] = "stepx";
inline constexpr char turn_step[] = "stepr";
inline constexpr char library_filter[] = "tmpkeyname";
inline constexpr char left[] = "posx";
inline constexpr char top[] = "posy";
inline constexpr char move_step_default[] = "0.005";
inline constexpr char turn_step_default[] = "45.0";
}  // namespace replace_by_name_keys

// The library row of the board's named-object library.
inline constexpr char16_t named_objects_row[] = u"_Named @only__";

// The codes of _select_Named (named objects) and _select_Named_Part (shape
// libraries) the dialog sends.
namespace replace_by_name_codes {
inline constexpr int32_t list = 2;
inline constexpr int32_t fit = 166;
inline constexpr int32_t replace_named = 6;
inline constexpr int32_t replace_part = 61;
}  // namespace replace_by_name_codes

// The rows of the library list for the filter: "_Named @only__" first when
// the filter is empty or begins with '_'; then the names that begin with
// the filter, then those that hold it further in, each in list order.
// Letters A-Z match without regard to case, nothing else does.
std::vector<std::u16string> LibraryRows(const std::vector<std::u16string>& libraries, std::u16string_view filter);
// The leading decimal number of a typed step ("0.5mm" is 0.5); 0 when the
// text begins with none or it is not finite. Unlike atof no hexadecimal,
// "inf" or "nan": a step never throws the preview off the board.
double StepNumber(std::u16string_view text);

class replace_by_name_edit {
public:
    explicit replace_by_name_edit(replace_by_name_links links);
    // Whatever way the dialog went, the preview does not outlive it.
    ~replace_by_name_edit();
    replace_by_name_edit(const replace_by_name_edit&) = delete;
    replace_by_name_edit& operator=(const replace_by_name_edit&) = delete;

    // The two step texts from the settings, then the library list for an
    // empty filter.
    void OnInit();
    // The stored library filter ("tmpkeyname").
    std::u16string StoredLibraryFilter() const;

    // The library list refilled for the filter; the first library and its
    // first name chosen, the fit forgotten, the preview shown.
    void FillLibraries(std::u16string_view filter);
    // The library row chosen: its names listed, the first one previewed.
    void ChooseLibrary(int row);
    // The name list rebuilt from the names that begin with the filter (an
    // empty filter changes nothing); the first previewed.
    void FilterNames(std::u16string_view filter);
    // The name row chosen and previewed.
    void ChooseName(int row);
    // The chosen name fitted to the selection and shown at its centre,
    // unturned. A fit boardcore refuses keeps the preview as it was.
    void ShowPreview();

    // Moves by the move step (display unit) in x and y (each -1, 0 or 1).
    void Move(int dx, int dy);
    // Turns by the turn step [deg].
    void Turn();
    // Back onto the selection at its orientation.
    void AutoTurn();

    // OK: the steps are kept; with a chosen name the selection is replaced
    // at the preview's place and angle (true), the library filter kept.
    // The preview goes and the board is redrawn either way.
    bool Ok();
    // Cancel (also Esc and the close box): the preview goes, the board is
    // redrawn.
    void Cancel();

    // The preview's place and angle, the fit and what the lists show.
    geo_point preview_position() const;
    double preview_angle() const;
    geo_point fit_position() const { return fit_pos_; }
    double fit_angle() const { return fit_angle_; }
    const std::vector<std::u16string>& library_rows() const { return library_rows_; }
    int library_row() const { return library_row_; }
    const std::vector<std::u16string>& name_rows() const { return name_rows_; }
    int name_row() const { return name_row_; }
    // The id (boardcore's list index) of the chosen name row; -1 for none.
    int chosen_id() const;

    std::u16string move_step_text;
    std::u16string turn_step_text;
    std::u16string library_filter;

private:
    bool named_library() const;
    void list_named_objects();
    void list_shape_library(const std::u16string& name);
    void show_names(const std::vector<std::u16string>& texts, const std::vector<int>& ids);
    void clear_preview();
    void end();
    void* work() const;
    double unit_factor() const;

    replace_by_name_links links_;
    std::vector<std::u16string> library_rows_;
    int library_row_ = -1;
    std::vector<std::u16string> entry_texts_;
    std::vector<int> entry_ids_;
    std::vector<std::u16string> name_rows_;
    std::vector<int> row_ids_;
    int name_row_ = -1;
    double fit_angle_ = 0.0;
    geo_point fit_pos_{};
    bool previewing_ = false;
};
