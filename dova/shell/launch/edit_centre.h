#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <utility>
#include <span>
#include <string>
#include <vector>

#include "common/host_primitive.h"
#include "dialogs/pads/edit_objects.h"
#include "services/ini_store.h"

class CdovaDlg;
class command_dispatcher;
struct main_settings;

enum class edit_centre_layout { normal, library };

struct edit_centre_links {
    const main_settings* settings = nullptr;  // g_ato_neg_editcenter; null: off
    CIni* env = nullptr;                      // the pages' "imgid"; null: the defaults
    // The tool manager's auto-press flag, and the edit-centre auto button:
    // pressed as a tool button in the normal layout, through the toolbar
    // toggle rules in the library layout. Empty: no auto button.
    std::function<bool()> auto_press;
    std::function<void()> press_auto_button;
    std::function<void()> toggle_auto_button;
    // The shape library window, the library layout's caller: whether it is
    // open and shown, hiding and destroying it, and showing it again.
    std::function<bool()> shape_library_shown;
    std::function<void()> destroy_shape_library;
    std::function<void()> show_shape_library;
    // The chamfer page's corner preview; empty: none.
    std::function<void(const TmpEditEntry&, int32_t&, double)> corner_preview;
};

// The edit centre (template 170, one window kept until the program ends):
// opening it loads the selection, tells boardcore, makes every layer
// read-only (normal layout) and shows the page the selection calls for;
// leaving it gives every layer its own edit flag back. The window offers
// its operations as slots (launched_windows.h): FillLibraryList(),
// ShowPadEditorSettings(), int ClassifyEditSelection(), SetActivePage(int),
// int CurrentPage(), SetCommandButtons(bool shown, QString find2_text),
// ShowMeasuredValues(), SetTwoPadText(QString), SelectShapeItem(int),
// ReadShapeParameters(), ApplyToSelection(int) and the buttons'
// OnBnClicked... slots; it takes "imgid_a1", "imgid_a2" and "imgid_2pad"
// (int) as properties. Its closing (QDialog::finished) leaves the centre.
class edit_centre_launch {
public:
    edit_centre_launch(command_dispatcher& commands, CdovaDlg& window, edit_centre_links links);
    edit_centre_launch(const edit_centre_launch&) = delete;
    edit_centre_launch& operator=(const edit_centre_launch&) = delete;

    // Command 60027: with a selection the library window goes and the edit
    // centre opens in the normal layout.
    void OpenFromCommand();
    void ShowEditCentre();
    void OpenEditCentre();
    void RunEditCentreCommand(int32_t command);
    void LeaveEditCentre();
    int32_t ReloadEditCentreSelection();
    void RestoreViewAfterEditCentre();
    void ShowSizeInEditCentre(double value);
    void SelectEditCentreShapeItem(int index);
    // The main window's overrides: the selection's records copied into the
    // objects being edited, measured and shown; the objects drawn over the
    // view (while closed only a preview another dialog put in the set).
    void LoadEditCentreObjects(std::span<const host_primitive> records);
    void DrawEditCentreObjects();

    bool is_open() const;
    edit_centre_layout layout() const { return layout_; }
    QWidget* window() const { return centre_; }
    // The objects being edited (the edit centre's set): the selection's
    // records copied from boardcore when it opens or reloads.
    const TmpEditObjSet& objects() const { return objects_; }
    TmpEditObjSet& objects() { return objects_; }
    // The text of the last measured size.
    const std::string& measurement() const { return measurement_; }
    const std::vector<int32_t>& saved_edit_flags() const { return saved_flags_; }
    // The chamfer page's corner preview, once its window is made.
    void set_corner_preview(std::function<void(const TmpEditEntry&, int32_t&, double)> hook) {
        links_.corner_preview = std::move(hook);
    }
    bool auto_flag() const { return auto_flag_; }

private:
    void Open(edit_centre_layout layout);
    int32_t LoadSelection();
    void* work() const;

    command_dispatcher& commands_;
    CdovaDlg& window_;
    edit_centre_links links_;
    QPointer<QWidget> centre_;
    edit_centre_layout layout_ = edit_centre_layout::normal;
    TmpEditObjSet objects_;
    std::string measurement_;
    std::vector<int32_t> saved_flags_;
    bool auto_flag_ = false;
    int current_page_ = 0;
};

inline constexpr int edit_centre_template = 170;
// The kind of boardcore's work layer, which holds the objects being edited.
inline constexpr int32_t net_object_layer_kind = 600;
inline constexpr int edit_centre_command = 60027;
// The two-pad page's index among the tabs; 80011 and 80012 act only there.
inline constexpr int two_pad_tab = 3;
// _d_select_netobj_s's operations of the two apply commands.
inline constexpr int32_t two_pad_apply_op = 21;
inline constexpr int32_t two_pad_apply_keep_op = 2121;
