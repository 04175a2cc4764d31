// Every dialog the program ships, shown offscreen under the English language
// file as the build wrote it: no caption, button or label may still show a
// Chinese text of its template (a template text without an English row in
// the table of texts). The table of dialogs is checked against the sources,
// so a new dialog without a row here fails too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/annotation/add_text_panel.h"
#include "dialogs/annotation/frame_text_dialog.h"
#include "dialogs/annotation/qr_text_dialog.h"
#include "dialogs/annotation/pads_from_image_dialog.h"
#include "dialogs/annotation/text_template_settings.h"
#include "dialogs/checks/aperture_check.h"
#include "dialogs/checks/clearance_checks.h"
#include "dialogs/checks/laser_settings.h"
#include "dialogs/checks/pad_extraction.h"
#include "dialogs/checks/pad_info_list.h"
#include "dialogs/checks/selection_clearance.h"
#include "dialogs/checks/print_setting.h"
#include "dialogs/games/cell_game_dialog.h"
#include "dialogs/games/falling_blocks.h"
#include "dialogs/layers/dxf_unit.h"
#include "dialogs/layers/gerber_format.h"
#include "dialogs/layers/goto_xy.h"
#include "dialogs/layers/import_xy_dialog.h"
#include "dialogs/layers/input_gbr_format.h"
#include "dialogs/layers/layer_export.h"
#include "dialogs/layers/layer_merge.h"
#include "dialogs/layers/layer_picker.h"
#include "dialogs/layers/layer_rename.h"
#include "dialogs/layers/layer_resize.h"
#include "dialogs/layers/layer_type_settings.h"
#include "dialogs/layers/remove_layers.h"
#include "dialogs/layers/replace_by_name.h"
#include "dialogs/layers/topbot_layout.h"
#include "dialogs/pads/add_pad_width.h"
#include "dialogs/pads/aperture_viewer.h"
#include "dialogs/pads/array_copy.h"
#include "dialogs/pads/corner_lines.h"
#include "dialogs/pads/cut_segments.h"
#include "dialogs/pads/edit_centre_dialog.h"
#include "dialogs/pads/pad_align.h"
#include "dialogs/pads/pad_openings.h"
#include "dialogs/pads/ic_pin_page.h"
#include "dialogs/pads/pad_page.h"
#include "dialogs/pads/pad_shape_change.h"
#include "dialogs/pads/pad_tidy.h"
#include "dialogs/parts/part_display.h"
#include "dialogs/parts/designator_list.h"
#include "dialogs/parts/library_merge.h"
#include "dialogs/parts/named_list.h"
#include "dialogs/parts/shape_library_dialog.h"
#include "dialogs/parts/part_list_dialog.h"
#include "dialogs/parts/silk_names_dialogs.h"
#include "fake_boardcore.h"
#include "services/about_dialog.h"
#include "services/main_settings.h"
#include "services/progress_window.h"
#include "services/settings_dialog.h"
#include "services/settings_files.h"
#include "services/shape_order_dialog.h"
#include "services/shortcut_capture.h"
#include "services/shortcut_dialogs.h"
#include "services/small_dialogs.h"
#include "test_support.h"
#include "ui/dlg_base.h"

namespace fs = std::filesystem;

namespace {

// Chinese characters and the full-width punctuation written with them.
bool is_cjk(char16_t c) {
    // Works on single UTF-16 units and includes both ends of each range. For example 打 (U+6253)
    // falls in the first range and the full-width colon (U+FF1A) in the third, while Latin letters
    // and ASCII punctuation fall in none.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x3000 && c <= 0x303F);
}
// One matching unit is enough, so a half-translated text such as "Open 打开" counts as Chinese. An
// empty string gives false.
bool has_cjk(const QString& s) {
    for (const QChar c : s)
        if (is_cjk(c.unicode())) return true;
    return false;
}

// The Chinese texts a shown dialog holds: its title and every control's text.
std::vector<std::string> chinese_texts(const QWidget& dialog) {
    // Each entry names the place as well as the text, so a failed comparison in the test prints
    // which control to translate.
    std::vector<std::string> out;
    // The dialog's own title is read here because findChildren below returns descendants and not
    // the dialog itself.
    if (has_cjk(dialog.windowTitle())) out.push_back("caption \"" + dialog.windowTitle().toStdString() + "\"");
    // The search is recursive and ignores visibility, so controls inside group boxes and on tabs
    // that are not in front are read too. A page that its window makes on first show is found only
    // if it exists by now, which is why the test shows the dialog before calling this.
    for (const QWidget* w : dialog.findChildren<QWidget*>()) {
        const QString text = ui::widget_text(w);
        if (has_cjk(text)) out.push_back(w->objectName().toStdString() + " \"" + text.toStdString() + "\"");
        // A dialog embedded as a page has a window title besides its text. The inherits check goes
        // through the meta-object chain, so classes derived from QDialog match as well.
        if (w->inherits("QDialog") && has_cjk(w->windowTitle()))
            out.push_back(w->objectName().toStdString() + " caption \"" + w->windowTitle().toStdString() + "\"");
        // The lists a template fills itself: combo box items and column heads.
        if (const auto* c = qobject_cast<const QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                if (has_cjk(c->itemText(i)))
                    out.push_back(w->objectName().toStdString() + " item \"" + c->itemText(i).toStdString() + "\"");
        // Only the column heads are read. The rows of a tree hold data such as layer names, which
        // no template supplies.
        if (const auto* t = qobject_cast<const QTreeWidget*>(w))
            for (int i = 0; i < t->columnCount(); ++i)
                if (has_cjk(t->headerItem()->text(i)))
                    out.push_back(w->objectName().toStdString() + " column \"" +
                                  t->headerItem()->text(i).toStdString() + "\"");
    }
    return out;
}

// What the dialogs reach: a recording boardcore, a settings file and a
// board of three layers.
struct dialog_world {
    // The body runs after all members exist, so the folder is already there when its path is used
    // and the core table can be filled in place.
    dialog_world() {
        dova::test::fill_boardcore_table(core);
        // The fake is one instance for the whole process, shared by every world, so it is reset
        // before this world's layers are added to it.
        auto& fake = dova::test::fake_boardcore::instance();
        fake.reset();
        // The fake finds a board by the address it is given. Dialogs must therefore receive the
        // address of this same member to see these three layers.
        for (const char* n : {"top.gtl", "bottom.gbl", "drill.drl"}) fake.work(&work).layers.emplace_back(n, 0);
        // The settings file is named inside this world's folder, which keeps the dialogs under
        // test away from a user's real settings.
        settings.Load(folder.path() / "env_dova.ini");
    }
    // Declared first and so destroyed last: the members that hold paths into the folder go before
    // it does.
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    // The links hand out pointers to this table and to the members below, so a world must outlive
    // the dialog made from it and must not be copied or moved meanwhile.
    BoardcoreExportTable core;
    // Stands for the open board. Its address is what the links pass on as the work handle; the
    // number in it is not used here.
    int work = 0;
    CIni settings;
    layer_type_table types;
    layer_export_form export_form;
    // The same names, in the same order, as the layers the constructor puts on the fake board.
    // Change both together.
    std::vector<std::string> names{"top.gtl", "bottom.gbl", "drill.drl"};
    shortcut_tables shortcuts;

    pad_tool_links pad_tools() {
        pad_tool_links l;
        l.core = &core;
        // For links that ask for the board through a function instead of holding a pointer. The
        // lambda keeps this world's address, so it is valid only while the world lives.
        l.work = [this] { return static_cast<void*>(&work); };
        l.env = &settings;
        return l;
    }
    // Links of the dialogs that reach boardcore and keep their values.
    template <class Links>
    Links board_links() {
        // Fits any links type whose core, work and settings members accept plain pointers; another
        // type does not compile here. Types that take work as a function are filled by hand in
        // their rows.
        Links l;
        l.core = &core;
        l.work = &work;
        l.settings = &settings;
        return l;
    }
    // Handed out by pointer to the edit centre rows and, as the preview set, to the
    // replace-by-name row. A new world per row means that no objects carry over from one dialog to
    // the next.
    TmpEditObjSet edit_objects;
    designator_sort_state designator_sort;
    TextTemplateSet templates;
    pad_tidy_links tidy() {
        // Starts from the common links and names row 0 as the selected one. The result is returned
        // by value, so each tidy dialog gets links of its own.
        auto l = board_links<pad_tidy_links>();
        l.selected_row = 0;
        return l;
    }
};

// A row holds a recipe and not a dialog: nothing is built until the test calls make, and the table
// test can read the names without building any window.
struct dialog_row {
    // Compared letter by letter with the class names found in the headers, so it must follow a
    // rename. A name may stand in several rows when a dialog is shown in more than one mode.
    const char* name;  // the dialog's class
    std::function<std::unique_ptr<QWidget>(dialog_world&)> make;
};

// The dialog class must be named by the caller, while the argument types are deduced. The result
// is already a QWidget pointer, so a row that adjusts its dialog afterwards does so through the
// base class, for instance with setProperty.
template <class D, class... A>
std::unique_ptr<QWidget> made(A&&... args) {
    return std::make_unique<D>(std::forward<A>(args)...);
}

// The edit centre with the program's pages, the tab shown: the IC-pin page
// first, then the pad page's maker for the other tabs, as the program does.
std::unique_ptr<QWidget> edit_centre_on_tab(dialog_world& w, int tab) {
    edit_centre_edit_links l;
    l.core = &w.core;
    l.work = [&w] { return static_cast<void*>(&w.work); };
    l.objects = &w.edit_objects;
    // The page links repeat the core, board and objects of the centre's links, so that the pages
    // and their frame work on the same board.
    pad_page_links p;
    p.core = &w.core;
    p.work = l.work;
    p.objects = &w.edit_objects;
    // Both makers are moved into the lambda's own captures, because the centre keeps the lambda
    // and may call it after this function has returned.
    edit_page_maker pages = [ic_pin = IcPinPageMaker(p, ic_pin_page_links{}, text_lookup{}),
                             pad = PadPageMaker(p, text_lookup{})](int page, const edit_centre_edit& centre,
                                                                   QWidget* parent) -> QWidget* {
        // A null result means that the IC-pin maker does not serve this page number, and the
        // request goes on to the pad maker. Swapping the two would change which maker gets the
        // first say.
        if (QWidget* made = ic_pin(page, centre, parent)) return made;
        return pad(page, centre, parent);
    };
    auto centre = std::make_unique<CDialog_editor_aa>(l, edit_page_key_up{}, text_lookup{}, nullptr, std::move(pages));
    // The tab is chosen before the caller shows the window, so the page wanted by the row is the
    // active one when its texts are collected.
    centre->SetActivePage(tab);
    return centre;
}

// Every shipped dialog, with what it needs to open. Bases whose subclasses
// stand here (the tidy and cut families, the shortcut pages inside their
// frame) are named in shown_through.
const std::vector<dialog_row>& dialogs() {
    // Built on first use and then shared by both tests. The lambdas capture nothing and take what
    // they need from the world passed in, so the table holds no state of a single run.
    static const std::vector<dialog_row> rows = {
        {"CDialog_sort_init_shape", [](dialog_world&) { return made<CDialog_sort_init_shape>(std::vector<QImage>{}); }},
        {"Dialog_form_shortcuts_usr_cr", [](dialog_world& w) { return made<Dialog_form_shortcuts_usr_cr>(w.shortcuts); }},
        {"CDialog_GetA_String", [](dialog_world&) { return made<CDialog_GetA_String>(); }},
        {"c_show_info_only_mouse_can_close", [](dialog_world&) { return made<c_show_info_only_mouse_can_close>(); }},
        {"dlg_prc", [](dialog_world&) { return made<dlg_prc>(); }},
        {"CAboutDlg", [](dialog_world&) { return made<CAboutDlg>(); }},
        {"CDialog_form_shortcut",
         [](dialog_world& w) {
             // The language table is fetched when the row runs and not when the table is built, so
             // it is asked for after the suite has chosen the language.
             return made<CDialog_form_shortcut>(
                 shortcut_dialog_sources{w.shortcuts, GetLanguageTable(), {}, {}, {}});
         }},
        {"CDialog_setting", [](dialog_world&) { return made<CDialog_setting>(); }},
        {"CRemoveLayerForm", [](dialog_world& w) { return made<CRemoveLayerForm>(w.names, nullptr, CRemoveLayerForm::board_access{}); }},
        {"C_Dialog_zoom_layer",
         [](dialog_world& w) { return made<C_Dialog_zoom_layer>(w.board_links<layer_resize_links>(), text_lookup{}); }},
        {"InputGbrFormat",
         [](dialog_world& w) {
             InputGbrFormat::links l;
             l.core = &w.core;
             l.work = [&w] { return static_cast<void*>(&w.work); };
             l.types = &w.types;
             return made<InputGbrFormat>(l);
         }},
        {"CForm_expert_sel_lay_path",
         [](dialog_world& w) {
             CForm_expert_sel_lay_path::links l;
             l.settings = &w.settings;
             return made<CForm_expert_sel_lay_path>(w.export_form, w.names, l);
         }},
        {"CSelectALayer", [](dialog_world& w) { return made<CSelectALayer>(w.names, nullptr); }},
        {"C_Dialog_dxf_set_unit",
         [](dialog_world& w) {
             dxf_unit_links l;
             l.core = &w.core;
             l.work = &w.work;
             return made<C_Dialog_dxf_set_unit>(l, text_lookup{});
         }},
        {"C_Dialog_get_lay_type_strs", [](dialog_world& w) { return made<C_Dialog_get_lay_type_strs>(w.types, w.settings); }},
        {"LayerNamesChange2",
         [](dialog_world& w) { return made<LayerNamesChange2>(w.names, LayerNamesChange2::links{}); }},
        {"CGBR_Out_fmt_form", [](dialog_world& w) { return made<CGBR_Out_fmt_form>(w.settings, text_lookup{}); }},
        {"CImportXYDialog",
         [](dialog_world& w) {
             // Both files are placed in the world's folder, so whatever the dialog reads or writes
             // there stays apart from other rows.
             CImportXYDialog::links l;
             l.defaults_file = w.folder.path() / "default_inputSxy.ini";
             l.report_file = w.folder.path() / "report.txt";
             return made<CImportXYDialog>(l);
         }},
        {"CDialog_form_laybigpad_holes_expdrill",
         [](dialog_world& w) {
             return made<CDialog_form_laybigpad_holes_expdrill>(w.board_links<pad_openings_links>(), text_lookup{});
         }},
        {"CDialog_CopyArrary", [](dialog_world& w) { return made<CDialog_CopyArrary>(w.pad_tools()); }},
        {"CDialog_addpad_or", [](dialog_world&) { return made<CDialog_addpad_or>(); }},
        {"CDialog_get_alay_ares", [](dialog_world& w) { return made<CDialog_get_alay_ares>(w.tidy(), text_lookup{}); }},
        {"CDialog_get_2lay_ares", [](dialog_world& w) { return made<CDialog_get_2lay_ares>(w.tidy(), text_lookup{}); }},
        {"CDialog_get_2lay_ares",
         [](dialog_world& w) {
             // The same class as the row above, shown a second time in its overlap mode. The
             // property is set before the test shows the dialog, so the mode is in force when the
             // texts are read.
             auto d = made<CDialog_get_2lay_ares>(w.tidy(), text_lookup{});
             d->setProperty("mode", pad_tidy_edit::overlap_mode);
             return d;
         }},
        {"CDialog_get_alay_ares_double",
         [](dialog_world& w) {
             // This class is shown in expand mode only; the property has to be set before the
             // window is shown, as in the overlap row.
             auto d = made<CDialog_get_alay_ares_double>(w.tidy(), text_lookup{});
             d->setProperty("mode", pad_tidy_edit::expand_mode);
             return d;
         }},
        {"CDialog_form_addsideline", [](dialog_world& w) { return made<CDialog_form_addsideline>(w.pad_tools()); }},
        {"CDialog_form_addsideline_rec",
         [](dialog_world& w) { return made<CDialog_form_addsideline_rec>(w.pad_tools()); }},
        {"CDialog_Dcode_viewer",
         [](dialog_world& w) {
             aperture_viewer_links l;
             l.core = &w.core;
             l.work = &w.work;
             l.layer_names = {u"top.gtl", u"bottom.gbl", u"drill.drl"};
             return made<CDialog_Dcode_viewer>(l, text_lookup{});
         }},
        {"DialogXyPadAline", [](dialog_world& w) { return made<DialogXyPadAline>(w.pad_tools()); }},
        {"CChangeTo_padtooro", [](dialog_world& w) { return made<CChangeTo_padtooro>(w.pad_tools()); }},
        {"C_Dialog_jieduan_linepad", [](dialog_world& w) { return made<C_Dialog_jieduan_linepad>(w.pad_tools()); }},
        {"C_dialog_jieduan_liness", [](dialog_world& w) { return made<C_dialog_jieduan_liness>(w.pad_tools()); }},
        {"cform_auto_get_pads",
         [](dialog_world& w) { return made<cform_auto_get_pads>(w.board_links<pad_extraction_links>(), text_lookup{}); }},
        {"cform_checkdis_fun",
         [](dialog_world& w) { return made<cform_checkdis_fun>(w.board_links<check_links>(), text_lookup{}); }},
        {"cform_checkdis_fun_all",
         [](dialog_world& w) { return made<cform_checkdis_fun_all>(w.board_links<check_links>(), text_lookup{}); }},
        {"cform_check_pad_stile",
         [](dialog_world& w) { return made<cform_check_pad_stile>(w.board_links<check_links>(), text_lookup{}); }},
        {"c_safe_check_selected_objs",
         [](dialog_world& w) { return made<c_safe_check_selected_objs>(w.board_links<check_links>(), text_lookup{}); }},
        {"CDialog_pads_info_readylay",
         [](dialog_world& w) {
             pad_info_links l;
             l.core = &w.core;
             l.work = &w.work;
             return made<CDialog_pads_info_readylay>(l, text_lookup{});
         }},
        {"cf_ato_lay_conf_topbotdrl",
         [](dialog_world& w) {
             return made<cf_ato_lay_conf_topbotdrl>(w.board_links<topbot_layout_links>(), text_lookup{});
         }},
        {"Cmearagepcblayers",
         [](dialog_world& w) {
             layer_merge_links l;
             l.core = &w.core;
             l.work = &w.work;
             return made<Cmearagepcblayers>(l, text_lookup{});
         }},
        {"cf_getgotoxy",
         [](dialog_world& w) {
             goto_xy_links l;
             l.core = &w.core;
             l.work = [&w] { return static_cast<void*>(&w.work); };
             l.settings = &w.settings;
             return made<cf_getgotoxy>(l, text_lookup{});
         }},
        {"CDialog_editor_aa",
         [](dialog_world& w) {
             // The frame alone, without a page maker. The rows that go through edit_centre_on_tab
             // cover it with its pages.
             edit_centre_edit_links l;
             l.core = &w.core;
             l.work = [&w] { return static_cast<void*>(&w.work); };
             l.objects = &w.edit_objects;
             return made<CDialog_editor_aa>(l, edit_page_key_up{}, text_lookup{});
         }},
        {"CDialog_print_setting",
         [](dialog_world& w) {
             print_dialog_links l;
             l.core = &w.core;
             l.work = [&w] { return static_cast<void*>(&w.work); };
             l.settings = &w.settings;
             l.default_printer = {};
             l.choose_printer = {};
             return made<CDialog_print_setting>(l, text_lookup{});
         }},
        {"c_dialog_lmd_config_exp",
         [](dialog_world& w) {
             // Static because the links keep its address: a local vector would be gone once this
             // lambda returns, before the dialog is shown.
             static std::vector<std::u16string> jobs{u"default"};
             laser_settings_links l;
             l.settings = &w.settings;
             l.unit_factor = [] { return 25.4; };
             l.user_files = w.folder.path();
             l.jobs = &jobs;
             return made<c_dialog_lmd_config_exp>(l, text_lookup{});
         }},
        {"CDialog_Part_View_setting",
         [](dialog_world& w) {
             // The display settings come from the process and not from the world, so they outlive
             // the dialog, but changes to them would be seen by later rows.
             return made<CDialog_Part_View_setting>(
                 CDialog_Part_View_setting::links{&PartDisplaySettings(), &w.settings, &w.types, text_lookup{}});
         }},
        {"CDialog_get_pn_list",
         [](dialog_world& w) {
             part_list_links l;
             l.core = &w.core;
             l.work = [&w] { return static_cast<void*>(&w.work); };
             l.settings = &w.settings;
             return made<CDialog_get_pn_list>(l, [] { return std::vector<std::u16string>{u"top.gtl"}; }, text_lookup{});
         }},
        {"CDialog_pns_v_f",
         [](dialog_world& w) {
             // The function arguments are empty, and calling an empty std::function throws. The
             // row therefore also relies on the dialog opening without using them.
             return made<CDialog_pns_v_f>(w.designator_sort, std::function<void(int32_t)>{}, std::function<double()>{},
                                          text_lookup{});
         }},
        {"CDialog_editor_a2", [](dialog_world& w) { return edit_centre_on_tab(w, pad_page_multiple); }},
        // The pad page, the chamfer page and the two-pad page as the edit
        // centre's tabs, each shown.
        {"CDialog_editor_a1", [](dialog_world& w) { return edit_centre_on_tab(w, pad_page_single); }},
        {"CDialog_editor_a4", [](dialog_world& w) { return edit_centre_on_tab(w, pad_page_chamfer); }},
        {"CDialog_editor_2PAD", [](dialog_world& w) { return edit_centre_on_tab(w, pad_page_two_pads); }},
        {"CDialog_addtext",
         [](dialog_world& w) {
             add_text_links l;
             l.env = &w.settings;
             l.slot_folder = w.folder.path();
             // An empty list of faces keeps the row independent of the fonts installed on the
             // machine.
             l.faces = [] { return std::vector<std::u16string>{}; };
             return made<CDialog_addtext>(l);
         }},
        {"c_dlg_addtext_ex2",
         [](dialog_world& w) {
             // The set is emptied first and then edited by reference. The save function reports
             // success without writing anything.
             w.templates = TextTemplateSet{};
             return made<c_dlg_addtext_ex2>(text_template_settings_edit(w.templates, [](const TextTemplateSet&) { return true; }),
                                            c_dlg_addtext_ex2::name_prompt{}, text_lookup{});
         }},
        {"c_dlg_addtext_ex",
         [](dialog_world& w) {
             // A set holding texts is not read from the (missing) file.
             w.templates = TextTemplateSet{};
             // The sample texts are Latin on purpose of the check: Chinese sample data would be
             // reported as if it came from the template. Template names and texts are parallel
             // lists, here one entry each.
             w.templates.own_texts = {u"Job $$Job"};
             w.templates.template_names = {u"Panel"};
             w.templates.template_texts = {u"$$P/N"};
             dova::dialogs::annotation::frame_text_links l;
             l.text.env = &w.settings;
             l.text.faces = [] { return std::vector<std::u16string>{}; };
             l.templates = &w.templates;
             return made<c_dlg_addtext_ex>(l);
         }},
        {"CSelect_Aname_form",
         [](dialog_world& w) {
             replace_by_name_links l;
             l.core = &w.core;
             l.work = [&w] { return static_cast<void*>(&w.work); };
             l.settings = &w.settings;
             l.preview = &w.edit_objects;
             return made<CSelect_Aname_form>(l, text_lookup{});
         }},
        {"falling_blocks_dialog",
         [](dialog_world&) {
             // Static so that the game outlives this lambda, since the dialog is still in use
             // after the lambda returns.
             static dova::games::board_games games;
             return made<falling_blocks_dialog>(games.falling_blocks, dova::games::game_window_links{}, text_lookup{});
         }},
        {"cell_game_dialog",
         [](dialog_world&) {
             // A separate object from the one in the row above; each lambda has its own static.
             static dova::games::board_games games;
             return made<cell_game_dialog>(games, dova::games::game_window_links{}, fs::path(), text_lookup{});
         }},
        {"CDialog_LibShape_table",
         [](dialog_world& w) {
             shape_library_links l;
             l.core = &w.core;
             l.work = [&w] { return static_cast<void*>(&w.work); };
             return made<CDialog_LibShape_table>(l);
         }},
        {"CDialog_LibShape_table_comp",
         [](dialog_world& w) {
             return made<CDialog_LibShape_table_comp>(library_merge_links{&w.core, {}, nullptr, {}});
         }},
        {"CDialog_Named_table",
         [](dialog_world& w) {
             named_list_links l;
             l.core = &w.core;
             return made<CDialog_Named_table>(l);
         }},
        {"CDialog_sel_aname_only", [](dialog_world&) { return made<CDialog_sel_aname_only>(text_lookup{}); }},
        {"CDialog_get_pn_from_silk",
         [](dialog_world&) {
             // The dialog gets an edit of its own with empty links, and empty functions for the
             // rest, so there is no board behind it when it opens.
             return made<CDialog_get_pn_from_silk>(std::make_shared<silk_names_edit>(silk_names_links{}),
                                                   std::function<std::vector<silk_layer_choice>()>{},
                                                   std::function<void()>{}, text_lookup{});
         }},
        {"CDialog_get_pn_from_s_cnf",
         [](dialog_world&) {
             return made<CDialog_get_pn_from_s_cnf>(std::make_shared<silk_names_edit>(silk_names_links{}),
                                                    text_lookup{});
         }},
        {"CCDialog_add_qrcode",
         [](dialog_world& w) {
             qr_text_links l;
             l.user_files = w.folder.path();
             return made<CCDialog_add_qrcode>(l, text_lookup{}, &w.settings);
         }},
        {"CDialog_GetPadsFromImage",
         [](dialog_world&) { return made<CDialog_GetPadsFromImage>(pads_from_image_links{}); }},
    };
    return rows;
}
// Classes that are excused from having a row. The names are checked against the headers like those
// of the table, so a class that is removed or renamed must be changed here too.
const std::set<std::string> shown_through = {"pad_tidy_dialog", "cut_segments_dlg", "shortcut_page",
                                             // pages their windows make when first shown
                                             "Cmearagepcblayers_in", "edit_centre_page",
                                             // the shortcut frame's two pages, walked as its children
                                             "CDialog_form_shortcur_sys", "CDialog_form_shortcut_user"};

// The dialog classes declared under dova/: those built on the dialog base
// and those built on one of them.
std::set<std::string> dialog_classes_in_sources() {
    // Kept in the order the headers are read, which the directory iterator does not specify. A
    // class may thus come before its base.
    std::vector<std::pair<std::string, std::string>> declared;  // class, base
    // For "class A final : public ui::dlg_base" the groups are "A" and "ui::dlg_base". Forward
    // declarations do not match, and of several bases only the first is taken. White space may
    // include line breaks.
    const std::regex decl(R"(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+([\w:]+))");
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(DOVA_SOURCE_DIR) / "dova")) {
        // Only headers are scanned, so a dialog class declared inside a .cpp file is not seen by
        // this check.
        if (entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // A named copy is needed: the regex iterators and their matches point into this string
        // while the loop runs.
        const std::string s = text.str();
        for (auto it = std::sregex_iterator(s.begin(), s.end(), decl); it != std::sregex_iterator(); ++it)
            declared.emplace_back((*it)[1], (*it)[2]);
    }
    std::set<std::string> found;
    // Repeats until a pass adds nothing, which makes the header order irrelevant. With B on A
    // listed before A on ui::dlg_base, the first pass adds A, the second adds B and the third ends
    // the loop. Bases are compared as written, so a qualified name does not match a bare one.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [name, base] : declared)
            if ((base == "ui::dlg_base" || found.contains(base)) && found.insert(name).second) grew = true;
    }
    return found;
}

// Sets up process-wide state once for the suite, because the language files and main settings are
// shared by all dialogs and need not be loaded per row.
class EnglishDialogTexts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The program folder is the one the build wrote the language files
        // into; the user's copies go to a folder of the test's own.
        user_folder = new dova::platform::temp_folder(dova::test::make_test_folder());
        // The folder passed is the parent of the language directory. It is set before the language
        // is chosen, so that the choice is made against the built files.
        process_settings_files().set_folders(
            {fs::path(DOVA_BUILT_LANGUAGE_DIR).parent_path(), user_folder->path()});
        process_settings_files().set_language(0);
        MainSettings().language = 0;  // the settings that chose the file say English too
    }
    // A pointer, so the folder is made during suite set-up and not while static objects are being
    // initialised.
    static inline dova::platform::temp_folder* user_folder = nullptr;
};

// Each row goes through the same steps: a new world, the dialog made from it, shown, its events
// run, its texts collected. A failed row does not stop the loop, so one run reports all
// untranslated dialogs.
TEST_F(EnglishDialogTexts, EveryShippedDialogShowsNoChineseTemplateText) {
    for (const dialog_row& row : dialogs()) {
        SCOPED_TRACE(row.name);
        // Declared before the dialog and so destroyed after it, as the dialog holds pointers into
        // the world.
        dialog_world world;
        std::unique_ptr<QWidget> d = row.make(world);
        d->show();
        // Runs what showing has queued, so that texts set from posted events are in place before
        // the walk.
        QApplication::processEvents();
        // Comparing with an empty list, instead of testing for emptiness, makes the failure
        // message print the texts found.
        EXPECT_EQ(chinese_texts(*d), std::vector<std::string>{});
        d->hide();
    }
}

TEST_F(EnglishDialogTexts, TheTableNamesEveryDialogOfTheSources) {
    // A set, so a class with two rows counts once, and the excused classes are treated like listed
    // ones.
    std::set<std::string> listed(shown_through);
    for (const dialog_row& row : dialogs()) listed.insert(row.name);
    const std::set<std::string> in_sources = dialog_classes_in_sources();
    // Without this bound an empty scan would pass the first loop below without checking anything.
    // It is an assertion because the comparisons mean nothing after such a scan.
    ASSERT_GT(in_sources.size(), 20u);  // the scan found the dialogs at all
    // The two loops check opposite directions: this one catches a new dialog that nobody listed,
    // the next one a row or excused name whose class has gone.
    for (const std::string& name : in_sources) EXPECT_TRUE(listed.contains(name)) << name << " has no row";
    for (const std::string& name : listed) EXPECT_TRUE(in_sources.contains(name)) << name << " is not in the sources";
}

}  // namespace
