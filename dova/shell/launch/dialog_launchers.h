#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/xy_record.h"
#include "services/dialog_texts.h"
#include "services/ini_store.h"

class CdovaDlg;
class command_dispatcher;
class shortcut_tables;
struct dova_instance_item;
struct main_settings;

// The main window's launchers of other parts' dialogs and floating panels:
// whether a dialog runs modally or floats, whether it is made once or anew,
// where it is placed, what it is given and what follows. The windows come
// from ui::dialogs() by template id (see launched_windows.h for how they
// take values and offer operations); without a maker the user is told once
// and the launcher goes on as after Cancel.
//
// Values the windows take (Qt properties): "mode" (int) of the two-layer
// and expand dialogs; "distance" (double), "check_kind" (int) and "variant"
// (int) read back from the clearance check; "names" (QStringList) given to
// and "chosen_index" (int) read
// back from the stored-name choice; "category" (int) given to and read from
// the shape library; "merge_kind" (int) of the layer merge windows;
// "part_list" (void*, valid until the next refill) and "part_count" (int)
// of the reference designator list.
//
// Operations they may offer (slots): FillPadList(), FillLayerCombos(),
// InitLayerChoices(), RefreshPartList(int), SelectPart(int) (with
// "part_count" (int) as the component list's property),
// LoadImageFile(QString), ClearColorClasses(), OnBnClickedImportImage(),
// FillPartList().
struct launcher_links {
    main_settings* settings = nullptr;  // img_dpi, g_xy_txt_height, the language; null: defaults
    CIni* env = nullptr;                 // "LS_COLOR_TYPE"; null: layers keep their colours
    text_lookup lookup;                  // language texts; empty: the defaults
    // The user shortcut table and its file, written after the shortcut dialog.
    shortcut_tables* shortcuts = nullptr;
    std::filesystem::path user_shortcut_file;
    // The private folder where the clearance check writes "tmp_%d.bn".
    std::filesystem::path scratch_folder;
    // Closes the main window and starts the program anew (RestartProgram).
    std::function<bool()> restart;
    // Whether the XY import dialog is open; empty: while its import runs.
    std::function<bool()> xy_dialog_open;
    // A toolbar button remembered by its command (the part-side button); null without one.
    std::function<dova_instance_item*(int32_t command)> find_button;
};

// Template ids of the windows launched here.
namespace launched_template {
inline constexpr int qr_code = 155;
inline constexpr int one_layer_pads = 157;
inline constexpr int two_layer_pads = 158;
inline constexpr int expand_pads = 159;
inline constexpr int program_settings = 160;
inline constexpr int pad_extraction = 161;
inline constexpr int clearance_check = 162;
inline constexpr int select_by_name = 164;
inline constexpr int stored_name = 166;
inline constexpr int shortcut_keys = 169;
inline constexpr int shape_library = 175;
inline constexpr int pads_from_image = 176;
inline constexpr int part_list = 177;
inline constexpr int falling_blocks = 183;
inline constexpr int silk_part_numbers = 185;
inline constexpr int char_templates = 186;
inline constexpr int safety_check = 190;
inline constexpr int text_block = 192;
inline constexpr int layer_pad_resize = 196;
inline constexpr int large_pad_openings = 200;
inline constexpr int path_cut = 202;
inline constexpr int cut_line_pad = 197;
inline constexpr int layer_merge = 144;
inline constexpr int reference_designators = 212;
inline constexpr int ready_pads_info = 221;
inline constexpr int pad_align = 234;
}  // namespace launched_template

// The modes the two-layer and expand dialogs are given.
inline constexpr int two_layer_subtract_mode = 102;
inline constexpr int two_layer_overlap_mode = 103;
inline constexpr int expand_mode = 104;

// Below this a clearance distance counts as none [inches].
inline constexpr double least_clearance = 1e-10;

class dialog_launchers {
public:
    // The window and the dispatcher must outlive the launchers.
    dialog_launchers(command_dispatcher& commands, CdovaDlg& window, launcher_links links);
    dialog_launchers(const dialog_launchers&) = delete;
    dialog_launchers& operator=(const dialog_launchers&) = delete;
    ~dialog_launchers();

    // --- Modal dialogs ---
    void ShowQrCodeDialog();
    void ShowOneLayerPadTidyDialog();
    void ShowTwoLayerPadDialog(int mode);
    void ShowPadExpandDialog();
    void ShowLayerPadResizeDialog();
    void ShowProgramSettings();
    // True when the check ran and added its findings' layers.
    bool RunClearanceCheck();
    bool ShowSafetyCheckOfSelection();
    void ShowSelectByNameDialog(bool library_layout_open);
    void SelectByStoredName();
    void EditShortcutKeys();
    void ShowTextBlockGenerator();

    // --- Floating windows ---
    void ShowReadyPadsInfo();
    void ShowLargePadOpeningsDialog();
    // True when the window is there.
    bool ShowPadExtractionDialog();
    void ShowShapeLibrary();
    // picture: code page 936 path; empty: the window's own image import.
    void OpenPadsFromImage(const std::string& picture);
    // The component list, made once by the factory (the part commands show it).
    void ShowPartListWindow(int mode);
    void SelectPartListRow(int32_t part);
    // The cut windows of templates 202 and 197: made once, shown again.
    void ShowPathCutDialog();
    void ShowCutLinePadDialog();
    // A layer merge window of the command's own: the previous one of that
    // command is destroyed first.
    void ShowLayerMergeWindow(int32_t command, int mode);

    // --- Floating panels of other parts ---
    void ShowFallingBlocksGame();
    void ShowPartNumbersFromSilk();
    // A box dragged on the board [in] sets the character size of the
    // silkscreen window while it is shown.
    void SetCharTemplateSize(double width, double height);
    void ShowAddTextPanel();
    void SetSelectedLayerType(int32_t code);
    void ShowReferenceDesignatorList();
    void ShowPadAlignDialog();
    void ShowPartInView(const xy_record* entry);
    void UpdatePadAlignCentres();

    // The windows, null until made (or once destroyed).
    QWidget* shape_library() const { return shape_library_; }
    void DestroyShapeLibrary();
    QWidget* reference_designators() const { return reference_designators_; }
    QWidget* char_templates() const { return char_templates_; }
    const xy_record* part_list() const { return parts_; }
    int32_t part_count() const { return part_count_; }

    // The shape library's category choice, carried from one window to the next.
    static int& library_category();

private:
    std::u16string text(std::u16string_view section, std::u16string_view key, std::u16string_view def) const;
    QWidget* once(QPointer<QWidget>& slot, int template_id, const QString& caption, QWidget* parent);
    void* work() const;
    void redraw_sequence();

    command_dispatcher& commands_;
    CdovaDlg& window_;
    launcher_links links_;
    QPointer<QWidget> ready_pads_info_;
    QPointer<QWidget> large_pad_openings_;
    QPointer<QWidget> pad_extraction_;
    QPointer<QWidget> pads_from_image_;
    QPointer<QWidget> shape_library_;
    QPointer<QWidget> game_;
    QPointer<QWidget> char_templates_;
    QPointer<QWidget> silk_part_numbers_;
    QPointer<QWidget> add_text_;
    QPointer<QWidget> reference_designators_;
    QPointer<QWidget> pad_align_;
    std::map<int32_t, QPointer<QWidget>> merge_windows_;
    const xy_record* parts_ = nullptr;
    int32_t part_count_ = 0;
};

// The kind the clearance check is given: the dialog's kind, or its bitwise
// complement when the variant flag is 1 or more.
int32_t ClearanceCheckKind(int32_t kind, int32_t variant);
