#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "dialogs/checks/print_job.h"
#include "dialogs/checks/print_layout.h"
#include "services/dialog_texts.h"
#include "services/ini_store.h"
#include "services/print_service.h"
#include "tools/tool_host.h"
#include "ui/dlg_base.h"
#include "ui/print_device.h"

// What the print dialog reaches of the program.
struct print_dialog_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    CIni* settings = nullptr;  // null: defaults, nothing kept
    std::function<double()> unit_factor;
    std::function<std::string()> project_path;   // code page 936
    std::function<std::string()> project_title;  // code page 936; empty without a project
    // The page frames the board view draws and drags; the dialog fills and
    // empties them.
    std::vector<dova::tools::print_frame_point>* frames = nullptr;
    // Redraws the board view (with its frames) and the layer list.
    std::function<void()> redraw;
    // The default printer (else the print dialog), and the print dialog;
    // null when there is none or the user cancels.
    std::function<std::unique_ptr<ui::print_device>(QWidget* parent)> default_printer = ui::open_default_printer;
    std::function<std::unique_ptr<ui::print_device>(QWidget* parent)> choose_printer = ui::choose_printer;
    text_polylines_fn page_number_outline = PageNumberPolylines;
};

// The print dialog, modeless and made once: printer, margin, page mode,
// scale and the footer's parts, with the pages shown as frames over the
// board until it is closed. Esc hides it and leaves the frames in the view;
// the close box and printing empty them.
class CDialog_print_setting : public ui::dlg_base, public print_setting_dialog {
    Q_OBJECT
public:
    static constexpr int template_id = print_dialog_template_id;
    enum : int {
        id_print = 3,
        id_paper = 1013,
        id_margin = 1014,
        id_scale = 1015,
        id_fitted = 1019,
        id_one_to_one = 1020,
        id_custom = 1021,
        id_colour = 1505,
        id_mirror = 1506,
        id_rotate = 1507,
        id_file_name = 1510,
        id_scale_in_footer = 1513,
        id_printer = 1516,
        id_note = 1517,
        id_not_covered = 1518,  // says when the custom pages leave part of the board out
    };

    CDialog_print_setting(print_dialog_links links, const text_lookup& lookup, QWidget* parent = nullptr);
    ~CDialog_print_setting() override;

    void set_layout_ready(bool ready) override { layout_ready_ = ready; }
    void InitPrinter() override;
    void LayoutPages() override;

    void OnPrinter();
    void OnPageType();
    void OnPrint();
    void OnMarginChange();
    void OnScaleChange();
    void OnFileNameOption();
    void OnRotate();
    void OnClose();
    void UpdateScaleField();

    // The printer held, or null.
    ui::print_device* printer() const { return printer_.get(); }
    print_job_result last_result() const { return last_result_; }

protected:
    void on_command(int id) override;
    // Enter prints, unless there is no printer to print with.
    void on_ok() override;
    void closeEvent(QCloseEvent* event) override;

private:
    double unit() const;
    print_page_mode checked_mode() const;
    geo_rect board() const;
    double margin_from_field();
    void show_paper();
    void show_margin(double inches);
    void redraw();
    std::u16string text_of(std::u16string_view key, std::u16string_view def) const;

    print_dialog_links links_;
    text_lookup lookup_;
    print_settings settings_;
    std::unique_ptr<ui::print_device> printer_;
    bool printer_asked_ = false;  // InitPrinter has run once
    bool layout_ready_ = false;
    print_job_result last_result_ = print_job_result::nothing;
};
