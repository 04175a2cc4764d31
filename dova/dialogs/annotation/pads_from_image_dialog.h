#pragma once

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>

#include "common/gerber_out.h"
#include "dialogs/annotation/pads_from_image_state.h"
#include "dialogs/annotation/region_search.h"
#include "dialogs/annotation/template_fit.h"
#include "dialogs/pads/edit_objects.h"
#include "services/dialog_texts.h"
#include "services/ini_store.h"
#include "tools/image_pad_state.h"
#include "ui/dlg_base.h"

struct main_settings;
namespace dova::tools {
class tool_manager;
}

// What the pads-from-picture window reaches of the program. The tool
// manager gives the board, the main window (as the tools' host), the
// redraws and the image-pad tool's shared state; it and the settings must
// outlive the window.
struct pads_from_image_links {
    dova::tools::tool_manager* tools = nullptr;
    main_settings* settings = nullptr;  // img_dpi, img_grid, g_nocode_expgbr
    CIni* env = nullptr;                // the settings file; null: nothing kept
    text_lookup lookup;                 // empty: the program's language table
    // Runs a command as the main window does (the image-pad tool's 60050);
    // empty: the tool is made current directly.
    std::function<void(int32_t)> do_command;
    // Keyboard focus to the board view, so the tool's keys work at once.
    std::function<void()> focus_board_view;
    gerber_coord_formatter formatter = nullptr;
};

// The pads-from-picture tool window: the picture under the board view with
// its colour marking, control points and their file, pad rows, and the
// Gerber output of the pads through the control-point grid. Made once and
// kept: the close box hides it and hands back to the default tool; Enter
// and Esc leave it open. It is the image-pad tool's window side.
class CDialog_GetPadsFromImage : public ui::dlg_base, public dova::tools::image_pad_actions {
    Q_OBJECT
public:
    static constexpr int template_id = 176;
    enum : int {
        id_import = 1029,
        id_gerber = 1030,
        id_dpi = 1166,
        id_rotate_unused = 1031,
        id_angle = 1013,
        id_grid = 1167,
        id_save_points = 1079,
        id_load_points = 1033,
        id_corners = 1034,
        id_perimeter = 1035,
        id_all_points = 1036,
        id_check = 1037,
        id_rect = 1038,
        id_obround = 1039,
        id_round = 1040,
        id_copy = 1041,
        id_move_step = 1042,
        id_rotate_step = 1043,
        id_equidistant = 1044,
        id_search = 1045,
        id_copies = 1014,
        id_save_picture = 1286,
        id_find_again = 1274,
        id_angle_label = 1046,
        id_colour_test = 1032,
        id_quantum = 1221,
        id_test_a = 1222,
        id_test_b = 1223,
    };
    static constexpr int32_t image_pads_command = 60050;

    explicit CDialog_GetPadsFromImage(pads_from_image_links links, QWidget* parent = nullptr);
    ~CDialog_GetPadsFromImage() override;

    pads_from_image_state& state() { return state_; }
    const pads_from_image_state& state() const { return state_; }
    int dpi() const;
    double grid_pitch() const;

    // The main window's questions while the window is shown.
    bool ImageModeShown() const { return isVisible(); }
    void PickColorsAtPoint(geo_point p, bool white);
    void PickColorsInRect(const double* box, bool white);
    void ReloadPadImageAndClearColors();
    dova::tools::image_markers ImageMarkers() const { return state_.Markers(); }
    void ShowLineAngle(geo_point a, geo_point b);
    // The picture the board view shows under the board: null while hidden
    // or without a picture. Valid until the picture changes.
    const QImage* UnderPicture();

    // The image-pad tool's side.
    void LeftButtonUp(dova::tools::device_point device, geo_point board, bool ctrl, bool shift) override;
    bool KeyUp(uint32_t virtual_key, bool ctrl, bool shift) override;
    void DrawTemplateAtCursor(dova::tools::overlay_surface& overlay, dova::tools::device_point cursor,
                              geo_point position, double angle) override;
    int32_t RasterizeToImage(const void* data, int32_t count, int32_t code) override;

    // The pad parameters of a shape button (11, 12, 13) from the remembered
    // sizes, and the image-pad tool made current.
    void SetImagePadShape(int type);
    // A row of pads at the point on the selected layer (the pad layers
    // first on a board without layers); the sizes are remembered.
    void AddImagePadRow(geo_point at);
    // The Gerber output of the first layer's pads through the control
    // points, turned by the angle [degrees].
    void WriteImagePadsGerber(double angle);

    // The selection as the template that follows the cursor (mode 14), its
    // pixels kept for the fits.
    void OnBnClickedCopyTemplate();
    // Copies of the selection onto every place of the picture that looks like it.
    void OnBnClickedSearchSimilar();
    // The template: copies of the selection's records, owned here, so a
    // later export of boardcore's (the search's op 1002) leaves them alone.
    const TmpEditObjSet& template_set() const { return template_; }
    const std::vector<pixel_point>& template_pixels() const { return template_pixels_; }
    geo_point template_origin() const { return template_origin_; }
    // What the last search found: its template outlines and places.
    const similar_search& last_search() const { return last_search_; }

public slots:
    // Remembers the picture's path (kept in code page 936) and loads it;
    // the window's title becomes the file name.
    void LoadImageFile(const QString& path);
    void ClearColorClasses();
    void OnBnClickedImportImage();

protected:
    void on_command(int id) override;
    void on_ok() override;
    void on_cancel() override;
    void closeEvent(QCloseEvent* event) override;

private:
    dova::tools::tool_manager& tools() const { return *links_.tools; }
    dova::tools::image_pad_state& pad() const;
    std::u16string Text(std::u16string_view section, std::u16string_view key, std::u16string_view def) const;
    void FocusBoardView();
    void Redraw();
    void RedrawBoard();
    void RunImagePadTool();
    void ShowMessage(QWidget* owner, std::u16string_view text, std::u16string_view caption);
    void StoreDpiAndGrid();
    void ShowSteps();
    void OnMoveStep();
    void OnRotateStep();
    void OnPerimeter();
    void OnAllPoints();
    void TellTooManyPoints();
    void OnSaveControlPoints();
    void OnLoadControlPoints();
    void OnEquidistant();
    void OnSavePicture();
    void OnColourTest();
    void ShowPoint(geo_point p);
    void SyncState();
    void RefreshQuantum();
    // False after the "memory error" box when the pad mask cannot be had.
    bool PrepareMask();
    bool TakeSelectionAsTemplate();
    void AddTemplateAt(geo_point at);
    bool TemplateKey(uint32_t key, bool ctrl);
    template_fit_frame FitFrame() const;

    pads_from_image_links links_;
    pads_from_image_state state_;
    QImage under_;
    const std::uint8_t* under_bytes_ = nullptr;
    TmpEditObjSet template_;
    std::vector<pixel_point> template_pixels_;
    geo_point template_origin_{};
    similar_search last_search_;
};
