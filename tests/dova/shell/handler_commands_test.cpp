// The dialog launchers, the floating panels of other parts, the edit centre
// and the dialog and handler commands through the dispatcher, over the
// recording boardcore, with recording windows made by template id.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>

#include <array>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dialogs/layers/layer_list_view_box.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "recording_tool_host.h"
#include "services/definition_files.h"
#include "services/gbk_text.h"
#include "services/long_work.h"
#include "services/main_settings.h"
#include "services/shortcut_table.h"
#include "services/small_dialogs.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_index.h"
#include "shell/startup/dova_start.h"
#include "shell/commands/edit_commands.h"
#include "shell/commands/handler_commands.h"
#include "shell/view/image_view.h"
#include "shell/layers/layer_commands.h"
#include "shell/layers/layer_edit_commands.h"
#include "shell/window/main_window.h"
#include "shell/commands/panel_commands.h"
#include "shell/files/project_sections.h"
#include "shell/files/project_slots.h"
#include "shell/commands/view_commands.h"
#include "test_support.h"
#include "tools/tool_manager.h"
#include "ui_test_support.h"

namespace {

using dova::test::fake_boardcore;
using dova::test::fake_layer;
using X = boardcore_export;
namespace T = launched_template;

// The calls the recording windows received, "<window>.<slot>(args)".
std::vector<std::string> window_calls;

// A window of a dialog not built yet: it records the operations the
// launchers call and answers the edit centre's page questions.
class recording_window : public QDialog {
    Q_OBJECT
public:
    // The object name becomes the prefix of the recorded calls, for example t221 for template 221.
    // The fixed size of 220 by 140 lets a test see that placing a window does not resize it.
    recording_window(QWidget* parent, const QString& name) : QDialog(parent) {
        setObjectName(name);
        resize(220, 140);
    }
    // The page the classification answers with; on opening, the edit centre is expected to pass it
    // on, which gives SetActivePage(2).
    int classified_page = 2;
    int current_page = -1;  // -1: the page last made current

private:
    void rec(const std::string& call) { window_calls.push_back(objectName().toStdString() + "." + call); }

public slots:
    // Slots can be invoked by name through Qt's meta-object system, which needs Q_OBJECT and the
    // moc include at the end. Renaming one or changing its argument types would break such a call
    // while the code still compiles.
    void FillPadList() { rec("FillPadList()"); }
    void FillLayerCombos() { rec("FillLayerCombos()"); }
    void InitLayerChoices() { rec("InitLayerChoices()"); }
    void RefreshPartList(int mode) { rec("RefreshPartList(" + std::to_string(mode) + ")"); }
    void SelectPart(int part) { rec("SelectPart(" + std::to_string(part) + ")"); }
    void LoadImageFile(const QString& file) { rec("LoadImageFile(" + file.toStdString() + ")"); }
    void ClearColorClasses() { rec("ClearColorClasses()"); }
    void OnBnClickedImportImage() { rec("OnBnClickedImportImage()"); }
    void FillPartList() { rec("FillPartList()"); }
    void FillLibraryList() { rec("FillLibraryList()"); }
    void ShowPadEditorSettings() { rec("ShowPadEditorSettings()"); }
    // Questions such as this one and CurrentPage are not recorded, so the exact comparisons of
    // window_calls list operations alone.
    int ClassifyEditSelection() { return classified_page; }
    void SetActivePage(int page) {
        rec("SetActivePage(" + std::to_string(page) + ")");
        // At -1 the value stays -1 whatever page is activated. Once a test has set a page, later
        // activations change it.
        if (current_page >= 0) current_page = page;
    }
    int CurrentPage() { return current_page; }
    void SetCommandButtons(bool shown, const QString& find2) {
        rec("SetCommandButtons(" + std::to_string(shown) + "," + find2.toStdString() + ")");
    }
    void OnBnClickedFind() { rec("OnBnClickedFind()"); }
    void OnBnClickedSaveToLib() { rec("OnBnClickedSaveToLib()"); }
    void ReadShapeParameters() { rec("ReadShapeParameters()"); }
    void ApplyToSelection(int op) { rec("ApplyToSelection(" + std::to_string(op) + ")"); }
    void SetTwoPadText(const QString& text) { rec("SetTwoPadText(" + text.toStdString() + ")"); }
};

// A pad-align dialog with its four centre edits.
QWidget* make_pad_align(QWidget* parent) {
    // The edits are found by object name, id_1234 to id_1237. They start with a dash so that a
    // value written later can be told from an untouched edit, and the window owns them.
    auto* w = new recording_window(parent, QStringLiteral("pad_align"));
    for (int id = 1234; id <= 1237; ++id) {
        auto* edit = new QLineEdit(QStringLiteral("-"), w);
        edit->setObjectName(QStringLiteral("id_%1").arg(id));
        edit->setGeometry(10, 10 + (id - 1234) * 28, 200, 24);
    }
    return w;
}

// Exports whose pointer arguments the log cannot show: their values are
// kept while they are valid.
std::vector<std::array<double, 4>> zoom_area_calls;
void record_zoom_areas(void* w, const double* r) {
    // The call is passed to the fake first, so it also appears in the ordinary log and count_calls
    // still sees it.
    fake_boardcore::instance().call<X::_zoom_areas>(w, r);
    zoom_area_calls.push_back({r[0], r[1], r[2], r[3]});
}
std::vector<std::string> added_layer_names;
int32_t record_add_layer(void* w, const char* name, int32_t kind) {
    added_layer_names.emplace_back(name);
    return fake_boardcore::instance().call<X::_addLayer>(w, name, kind);
}
std::vector<std::array<int32_t, 20>> bom_flag_calls;
int32_t record_selectdrawonexy(void* w, int32_t index, const int32_t* show, int32_t* edit) {
    // The ten show flags and the ten edit flags are kept in one array: entry i is show and entry
    // 10 + i is edit.
    std::array<int32_t, 20> flags{};
    for (int i = 0; i < 10; ++i) {
        flags[i] = show[i];
        flags[10 + i] = edit[i];
    }
    bom_flag_calls.push_back(flags);
    return fake_boardcore::instance().call<X::_selectdrawonexy>(w, index, show, edit);
}
// _select_Named's stored names (code 2).
std::vector<const char*> stored_names;
int64_t record_select_named(void* w, int32_t op, int32_t a, int32_t b, int32_t c, double* p, void** out) {
    const int64_t r = fake_boardcore::instance().call<X::_select_Named>(w, op, a, b, c, p, out);
    // Other codes keep the fake's scripted result. For code 2 the caller gets a pointer into
    // stored_names and the number of entries, so the vector must not change while the caller reads
    // the list.
    if (op != 2) return r;
    *out = stored_names.data();
    return static_cast<int64_t>(stored_names.size());
}
// _si_gets_2's part list (code 1).
std::vector<xy_record> placed_parts;
void record_si_gets_2(void* w, int32_t code, int32_t n, int32_t v, int32_t s, int32_t z, void* a, void* b) {
    fake_boardcore::instance().call<X::_si_gets_2>(w, code, n, v, s, z, a, b);
    // For code 1 the two output pointers receive the address of the records and their number, with
    // a null address for an empty list. The records stay owned by placed_parts.
    if (code != 1) return;
    *static_cast<void**>(a) = placed_parts.empty() ? nullptr : placed_parts.data();
    *static_cast<int32_t*>(b) = static_cast<int32_t>(placed_parts.size());
}
// _Layer_sellecGetRect: a rectangle per layer.
std::map<int32_t, std::array<double, 4>> layer_boxes;
bool record_layer_rect(void* w, double* r, int32_t layer) {
    fake_boardcore::instance().call<X::_Layer_sellecGetRect>(w, r, layer);
    const auto it = layer_boxes.find(layer);
    // A layer without an entry answers false and leaves the caller's rectangle untouched, as
    // boardcore would be scripted for a layer with nothing to measure.
    if (it == layer_boxes.end()) return false;
    for (int i = 0; i < 4; ++i) r[i] = it->second[i];
    return true;
}

// Returns the third argument, the default text, so expected captions such as "restart ?" do not
// depend on a language file.
std::u16string default_text(std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); }

// Every template a launcher here makes.
constexpr int all_templates[] = {
    T::qr_code, T::one_layer_pads, T::two_layer_pads, T::expand_pads, T::program_settings, T::pad_extraction,
    T::clearance_check, T::select_by_name, T::stored_name, T::shortcut_keys, T::shape_library, T::pads_from_image,
    T::part_list, T::falling_blocks, T::silk_part_numbers, T::char_templates, T::safety_check, T::text_block,
    T::layer_pad_resize, T::large_pad_openings, T::path_cut, T::cut_line_pad, T::layer_merge,
    T::reference_designators, T::ready_pads_info, T::pad_align, edit_centre_template, 152, 153, 154, 156, 163,
    165, 179, 187, 188};

// A real main window, tool manager and dispatcher run here over the fake boardcore. Tests queue
// modal answers and boxes, send command ids, and then read the boardcore log, window_calls and the
// journal. The fake and the recording vectors outlive a single test, so SetUp clears them.
class HandlerCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.reset();
        AddTextSettings().reset();
        window_calls.clear();
        zoom_area_calls.clear();
        added_layer_names.clear();
        bom_flag_calls.clear();
        stored_names.clear();
        placed_parts.clear();
        layer_boxes.clear();
        dova::test::fill_boardcore_table(table);
        // The recording exports go in after the table is filled; the other way round the fill
        // would put the plain ones back.
        table._zoom_areas = &record_zoom_areas;
        table._addLayer = &record_add_layer;
        table._selectdrawonexy = &record_selectdrawonexy;
        table._select_Named = &record_select_named;
        table._si_gets_2 = &record_si_gets_2;
        table._Layer_sellecGetRect = &record_layer_rect;
        // The file exists so that Load has something to read. The writer reports success without
        // touching the disk, so later WriteInt and WriteString calls change just the values in
        // memory.
        std::ofstream(folder.path() / "env.ini").put('\n');
        ini.Load(folder.path() / "env.ini");
        ini.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
        dlg.SetWork(&work);
        dlg.resize(900, 700);
        dlg.move(100, 50);
        // Placed as the program places it once a board is set up (a window
        // never marked ready keeps every area at Qt's default 100 x 30); the
        // shown window's size change lays it out. The view sizes that tells
        // boardcore are no test's business.
        dlg.SetWindowReady(true);
        dlg.show();
        // Showing and laying out the window already calls boardcore; clearing here lets the tests
        // count just what their own commands cause.
        fake.clear_log();
        manager.attach(dlg, overlay);
        dlg.AttachTools(&manager);
        dlg.board_view()->view_ready = true;
        for (int id : all_templates) make_recording(id);
        // Registered after the loop on purpose: the loop gives pad_align a plain recording window,
        // and this entry replaces it with the one that has the four edits.
        ui::dialogs().add_modeless(T::pad_align, [this](QWidget* p) { return note(make_pad_align(p), T::pad_align); });

        handler_command_links links;
        launcher_links& l = links.launchers;
        l.settings = &settings;
        l.env = &ini;
        l.lookup = default_text;
        l.shortcuts = &shortcuts;
        // The userfiles folder is not created here, and the shortcut test still expects the file
        // in it after the command.
        l.user_shortcut_file = folder.path() / "userfiles" / "usershortkey.so";
        l.scratch_folder = folder.path();
        l.restart = [this] {
            journal.push_back("restart");
            return true;
        };
        l.xy_dialog_open = [this] { return xy_open; };
        // Only the side command has a button. Other ids get null, as on a main window without that
        // button.
        l.find_button = [this](int32_t command) { return command == part_side_command ? &side_button : nullptr; };
        links.edit_centre.settings = &settings;
        links.edit_centre.auto_press = [this] { return auto_press; };
        links.edit_centre.press_auto_button = [this] { journal.push_back("press auto"); };
        links.open_url = [this](const QUrl& url) {
            journal.push_back("open " + url.toString().toStdString());
            return true;
        };
        links.download_settings = [this] { return download_ok; };
        links.load_part_display_settings = [this] { journal.push_back("part display"); };
        // The links are moved into the handler state, so neither links nor the reference l may be
        // used below. The lambdas inside capture the fixture, which therefore has to outlive the
        // state.
        state = AddHandlerCommands(commands, dlg, std::move(links));
        commands.add_handler(save_command, [this](int32_t) {
            journal.push_back("save");
            return command_end::update;
        });
        commands.add_handler(part_side_command, [this](int32_t id) {
            journal.push_back("command " + std::to_string(id));
            return command_end::update;
        });
        side_button.command_id = part_side_command;
        side_button.image_name = "side";
        side_button.second_image_name = "side2";
        side_button.group = 2;  // its command runs on release too
    }
    void TearDown() override {
        // The registry outlives the fixture while its makers capture this, so they are emptied
        // here.
        for (int id : all_templates) ui::dialogs().add_modeless(id, {});
        EXPECT_TRUE(runner.done()) << "a scripted dialog was never run";
    }
    QWidget* note(QWidget* w, int template_id) {
        // QPointer turns null when its window is destroyed. The length of the list therefore tells
        // how many windows were ever made, and the entries that are not null tell how many still
        // exist.
        made[template_id].emplace_back(w);
        return w;
    }
    void make_recording(int template_id) {
        ui::dialogs().add_modeless(template_id, [this, template_id](QWidget* p) {
            return note(new recording_window(p, QStringLiteral("t%1").arg(template_id)), template_id);
        });
    }
    // The windows of a template that still exist.
    int alive(int template_id) const {
        // Looks the template up with find, because operator[] is not available on the const map
        // and a template never made has to count as 0.
        int n = 0;
        const auto it = made.find(template_id);
        if (it != made.end())
            for (const QPointer<QWidget>& w : it->second) n += w ? 1 : 0;
        return n;
    }
    // Needs a window that was made before: at throws for an unknown template, and back must not be
    // called on an empty list. The result is null once the window has been destroyed.
    QWidget* last(int template_id) const { return made.at(template_id).back(); }
    // Replaces the layers behind the main window's back, registers them with it, and then clears
    // the log so that the registration is not counted in the test.
    void layers(std::vector<fake_layer> l) {
        fake.work(&work).layers = std::move(l);
        dlg.RegisterNewLayers();
        fake.clear_log();
    }
    void answer(int result, std::function<void(QDialog&)> step = {}) {
        // Queued before the command that opens the dialog, since the dialog runs inside DoCommand.
        // The step changes the dialog's properties first and done closes it with the given result.
        runner.expect([result, step](QDialog& d) {
            if (step) step(d);
            d.done(result);
        });
    }
    std::vector<int32_t> layer_kinds() const {
        std::vector<int32_t> out;
        // The fake takes a plain pointer as board key, and work is const inside a const method, so
        // the cast is needed. Nothing is written through it.
        for (const fake_layer& l : fake.work(const_cast<int*>(&work)).layers) out.push_back(l.kind);
        return out;
    }
    std::vector<int32_t> edit_flags() const {
        std::vector<int32_t> out;
        for (const fake_layer& l : fake.work(const_cast<int*>(&work)).layers) out.push_back(l.editable);
        return out;
    }

    // The fake is one shared instance, so this is a reference to state that SetUp has to reset.
    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    main_settings settings;
    CIni ini;
    shortcut_tables shortcuts;
    // Serves as the board handle: just its address is used, both by the main window and by the
    // fake's lookup.
    int work = 0;
    // Members are built in the order they are declared. The window takes the addresses of table
    // and ini, the manager refers to table and settings, and the dispatcher needs manager and
    // folder, so these must stay above their users.
    CdovaDlg dlg{{&table, 230, &ini, nullptr}};
    dova::test::recording_overlay overlay;
    dova::tools::tool_manager manager{table, settings};
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    command_dispatcher commands{manager, folder.path() / "toclipboard.bn"};
    std::map<int, std::vector<QPointer<QWidget>>> made;
    std::vector<std::string> journal;
    bool xy_open = false;
    bool auto_press = false;
    bool download_ok = false;
    dova_instance_item side_button;
    std::shared_ptr<handler_commands> state;
    // The scoped object below makes this the runner for modal dialogs, and the box pair does the
    // same for message boxes. A runner declared after its scoped user would not be built yet when
    // it is handed over.
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    dova::test::scripted_box box;
    ui::scoped_message_box use_box{box};
};

// --- Launchers: how many windows, and where ---

TEST_F(HandlerCommandsTest, WindowsAreMadeOnceOrAnewAsTheirLauncherSays) {
    commands.DoCommand(81037);
    commands.DoCommand(81037);
    EXPECT_EQ(made[T::ready_pads_info].size(), 1u);
    // One window, but its list is filled on both commands, so a board changed in between shows up
    // in the window that is already open.
    EXPECT_EQ(std::count(window_calls.begin(), window_calls.end(), "t221.FillPadList()"), 2);
    EXPECT_TRUE(last(T::ready_pads_info)->isVisible());

    // One cut window of each kind: hidden, the next command shows it again.
    for (int32_t id : {81035, 62109}) commands.DoCommand(id);
    for (int t : {T::path_cut, T::cut_line_pad}) last(t)->hide();
    for (int32_t id : {81035, 62109}) commands.DoCommand(id);
    // Counted with alive because a hidden window has to be shown again, not replaced or doubled.
    EXPECT_EQ(alive(T::path_cut), 1);
    EXPECT_EQ(alive(T::cut_line_pad), 1);
    EXPECT_TRUE(last(T::path_cut)->isVisible());
    EXPECT_TRUE(last(T::cut_line_pad)->isVisible());

    // Each merge command keeps one window of its own.
    commands.DoCommand(90055);
    commands.DoCommand(90055);
    EXPECT_EQ(alive(T::layer_merge), 1);
    // The kind is stored as a property on the window: 90055 gives 1 and 90056 gives 2, and the
    // second command leaves the first window in place.
    EXPECT_EQ(last(T::layer_merge)->property("merge_kind").toInt(), 1);
    commands.DoCommand(90056);
    EXPECT_EQ(alive(T::layer_merge), 2);
    EXPECT_EQ(last(T::layer_merge)->property("merge_kind").toInt(), 2);

    // The shape library is replaced; its category choice goes to the next.
    commands.DoCommand(60056);
    // Held in a QPointer so that the destruction of the replaced window can be seen as null
    // further down.
    QPointer<QWidget> first = last(T::shape_library);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parent(), nullptr);
    // A property set on the old window must turn up on the new one, so the launcher has to take
    // the value over before or while the old window goes away.
    first->setProperty("category", 4);
    commands.DoCommand(60056);
    EXPECT_FALSE(first);
    EXPECT_EQ(alive(T::shape_library), 1);
    EXPECT_EQ(last(T::shape_library)->property("category").toInt(), 4);
    EXPECT_TRUE(box.texts.empty());
}

TEST_F(HandlerCommandsTest, PanelsOfOtherPartsAreMadeOnceAndTheAddTextPanelSitsLowerLeft) {
    commands.DoCommand(90002);
    commands.DoCommand(90002);
    EXPECT_EQ(made[T::char_templates].size(), 1u);
    // One command makes two windows: the character templates stay hidden and the silk part numbers
    // are shown. Running it twice must not make a second pair.
    EXPECT_FALSE(last(T::char_templates)->isVisible());
    EXPECT_EQ(made[T::silk_part_numbers].size(), 1u);
    EXPECT_TRUE(last(T::silk_part_numbers)->isVisible());

    // The add-text settings come into being with the first opening of the panel, so other code may
    // find them absent before that.
    EXPECT_FALSE(AddTextSettings().exists());
    commands.DoCommand(add_text_panel_command);
    commands.DoCommand(add_text_panel_command);
    EXPECT_TRUE(AddTextSettings().exists());
    ASSERT_EQ(made[add_text_template_id].size(), 1u);
    QWidget& panel = *last(add_text_template_id);
    EXPECT_EQ(panel.parent(), nullptr);
    EXPECT_EQ(dlg.FloatingPanels().add_text.data(), &panel);
    const QRect m = dlg.frameGeometry();
    EXPECT_EQ(panel.frameGeometry().left(), m.left());
    // The panel's frame lines up with the left edge of the main window's frame, and its lower edge
    // sits 30 pixels above the main window's.
    EXPECT_EQ(panel.frameGeometry().bottom(), m.bottom() - 30);

    commands.DoCommand(85035);
    commands.DoCommand(85035);
    EXPECT_EQ(made[T::pad_align].size(), 1u);
    EXPECT_EQ(std::count(window_calls.begin(), window_calls.end(), "pad_align.FillLayerCombos()"), 2);
}

// The dialogs the dispatcher runs itself and what follows their answer.
TEST_F(HandlerCommandsTest, OwnDialogsRefreshOnlyAfterOk) {
    struct row {
        int32_t id;
        int answer;
        int history_resets;
        std::vector<std::string> journal;
    };
    const row rows[] = {
        {62005, ui::id_ok, 1, {}},  {62005, ui::id_cancel, 0, {}}, {62006, ui::id_ok, 1, {}},
        {60047, ui::id_ok, 0, {}},  {60060, ui::id_ok, 0, {}},     {60081, ui::id_cancel, 0, {"part display"}},
        {60025, ui::id_cancel, 0, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.id);
        fake.clear_log();
        journal.clear();
        answer(r.answer);
        commands.DoCommand(r.id);
        // The call with two null pointers is what these tests count as a reset of the undo
        // history.
        EXPECT_EQ(fake.count_calls("_EDIT_canUnDoReDo(ptr,null,null)"), r.history_resets);
        EXPECT_EQ(journal, r.journal);
    }
    // This command opens no dialog, so no answer is queued for it.
    commands.DoCommand(60080);
    EXPECT_EQ(fake.count_calls("_set_step_view(ptr,0)"), 1);
}

TEST_F(HandlerCommandsTest, FloatingWindowsSitAtTheMainWindowsUpperRight) {
    // With the two pad layers present, opening a picture window does not have to create them,
    // which keeps this test to placement.
    layers({fake_layer("PADS", 0), fake_layer("ReadyPads", 0)});
    commands.DoCommand(60049);
    commands.DoCommand(81002);  // the game, through the view commands' hook
    // The game was already opened by command 81002, so this second road must find the same window;
    // the loop below demands one per template.
    state->launchers->ShowFallingBlocksGame();
    state->launchers->ShowPartListWindow(-2);
    state->launchers->ShowPartListWindow(-2);
    for (int id : {T::pads_from_image, T::falling_blocks, T::part_list}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(made[id].size(), 1u);
        const QRect m = dlg.frameGeometry();
        const QRect w = last(id)->frameGeometry();
        // Frames are compared, not client areas: the right edges meet and the window starts 30
        // pixels below the main window's top.
        EXPECT_EQ(w.right(), m.right());
        EXPECT_EQ(w.top(), m.top() + 30);
        // The difference between frame and client size is added to 220 by 140, so the check holds
        // with and without window decorations.
        EXPECT_EQ(w.size(), QSize(220, 140) + (w.size() - last(id)->size()));
    }
    // The pads-from-image window without a picture runs its own import.
    EXPECT_NE(std::find(window_calls.begin(), window_calls.end(), "t176.OnBnClickedImportImage()"), window_calls.end());
    EXPECT_EQ(window_calls.back(), "t177.RefreshPartList(-2)");

    // The tools pick a row of the shown component list, within its parts.
    QWidget& list = *last(T::part_list);
    // The window tells the number of its parts through this property. With 3 parts the valid rows
    // are 0 to 2, so of 1, 3 and -1 just row 1 gets through.
    list.setProperty("part_count", 3);
    window_calls.clear();
    auto& host = static_cast<dova::tools::tool_host&>(dlg);
    for (int32_t part : {1, 3, -1}) host.SelectPartListRow(part);
    list.hide();
    // Row 2 would be valid, but the list is hidden, so the request must be dropped.
    host.SelectPartListRow(2);
    EXPECT_EQ(window_calls, std::vector<std::string>{"t177.SelectPart(1)"});
    // The list was opened twice with -2 and three windows were placed, yet just one zoom area may
    // have been sent in the whole test.
    ASSERT_EQ(zoom_area_calls.size(), 1u);
    EXPECT_EQ(zoom_area_calls[0], (std::array<double, 4>{0, 0, 4.724409448818898, 8.661417322834646}));
}

// Empty makers stand for windows that cannot be made. Each command must then show the box and
// leave out its follow-up steps, as if the user had cancelled.
TEST_F(HandlerCommandsTest, WithoutMakersEachLauncherTellsOnceAndGoesOnAsAfterCancel) {
    for (int id : all_templates) ui::dialogs().add_modeless(id, {});
    layers({fake_layer("PADS", 0), fake_layer("ReadyPads", 0), fake_layer("a", 0)});
    // One layer is editable so that the check at the end can tell untouched flags from flags that
    // were cleared.
    fake.work(&work).layers[0].editable = 1;
    dlg.RefillLayerList();
    // The tools' count, the object count and the rectangle describe a selection, so commands that
    // need one get as far as asking for their window instead of returning early.
    manager.selected_count = 1;
    fake.script<X::_d_select_netobj_s>(2);
    fake.script<X::_EDIT_sellecGetRect>(true);
    const int32_t ids[] = {60033, 60034, 60036, 60039, 60042, 60046, 60048, 60051, 60054, 60056, 62108, 65109,
                           80004, 81017, 81033, 81035, 81037, 85035, 90002, 90055, 60027, 60025, 60060, 62005};
    for (int32_t id : ids) {
        SCOPED_TRACE(id);
        box.texts.clear();
        fake.clear_log();
        box.expect(ui::id_ok);
        if (id == 90002) box.expect(ui::id_ok);  // its template window is a second request
        commands.DoCommand(id);
        ASSERT_FALSE(box.texts.empty());
        EXPECT_TRUE(box.texts[0].endsWith(QStringLiteral(": not available in this version"))) << box.texts[0].toStdString();
        // These four calls belong to work that follows an opened window or an accepted dialog:
        // running the check, changing layer flags, entering the edit centre and selecting a stored
        // name.
        EXPECT_EQ(fake.count_calls("_get_chk_safe"), 0);
        EXPECT_EQ(fake.count_calls("_setLayerEdit"), 0);
        EXPECT_EQ(fake.count_calls("_set_in_editcenter"), 0);
        EXPECT_EQ(fake.count_calls("_select_Named(ptr,11"), 0);
    }
    EXPECT_FALSE(manager.edit_centre_open);
    EXPECT_EQ(edit_flags(), (std::vector<int32_t>{1, 0, 0}));
}

// --- The launchers' own steps ---

TEST_F(HandlerCommandsTest, PictureOpensInThePadsFromImageWindowAtTheImageResolution) {
    // The zoom is the reciprocal of the resolution: 1 / 500 gives the 0.002 expected below.
    settings.img_dpi = 500;
    const std::string picture = WideToGbk(u"/tmp/\u677F.bmp");
    state->launchers->OpenPadsFromImage(picture);
    // An empty board gets its pad layers first, the first one editable.
    const std::vector<std::string> first_steps = {"_addLayer(ptr,\"tmplayer\",0)", "_removeLayer(ptr,2)", "_setLayerEdit(ptr,0,1)"};
    // Just the first three log entries are compared, in order: a temporary layer is added, layer 2
    // is removed again and layer 0 becomes editable. Later calls are free to vary.
    EXPECT_EQ(std::vector<std::string>(fake.log().begin(), fake.log().begin() + 3), first_steps);
    EXPECT_EQ(window_calls, (std::vector<std::string>{"t176.LoadImageFile(/tmp/\u677F.bmp)", "t176.ClearColorClasses()"}));
    EXPECT_EQ(fake.calls_named("_zoom("), std::vector<std::string>{"_zoom(ptr,0.002,-1,-1)"});

    // Seen from below the scale is set the same way: the view mirrors by
    // itself, and an anchor would zoom by the factor instead of setting it.
    dlg.SetBottomSideView(true);
    fake.clear_log();
    state->launchers->OpenPadsFromImage(picture);
    // The pad layers exist since the first opening, so the second one must not add them again.
    EXPECT_EQ(fake.count_calls("_addLayer"), 0);
    EXPECT_EQ(fake.calls_named("_zoom("), std::vector<std::string>{"_zoom(ptr,0.002,-1,-1)"});
    EXPECT_EQ(made[T::pads_from_image].size(), 1u);
}

TEST_F(HandlerCommandsTest, ClearanceCheckRunsOnlyWithADistanceAndClearsItsScratchFiles) {
    layers({fake_layer("PADS", 0), fake_layer("ReadyPads", 0)});
    // Files 0 to 100 are made although 0 to 99 are the ones to be deleted. The extra tmp_100.bn
    // marks the end of the range and keep.bn has a name outside the pattern.
    for (int i = 0; i <= 100; ++i) std::ofstream(folder.path() / ("tmp_" + std::to_string(i) + ".bn")).put('x');
    std::ofstream(folder.path() / "keep.bn").put('x');
    const auto scratch_left = [this] {
        int n = 0;
        for (int i = 0; i < 100; ++i) n += std::filesystem::exists(folder.path() / ("tmp_" + std::to_string(i) + ".bn"));
        return n;
    };
    // The two refused cases: a valid distance that was cancelled, and OK with a distance of 0.
    // Neither may run the check, reset the history or remove a scratch file.
    answer(ui::id_cancel, [](QDialog& d) { d.setProperty("distance", 0.1); });
    commands.DoCommand(60042);
    answer(ui::id_ok, [](QDialog& d) { d.setProperty("distance", 0.0); });
    commands.DoCommand(60042);
    EXPECT_EQ(fake.count_calls("_get_chk_safe"), 0);
    EXPECT_EQ(fake.count_calls("_EDIT_canUnDoReDo(ptr,null,null)"), 0);
    EXPECT_EQ(scratch_left(), 100);

    // The variant flag passes the complement of the kind; a finding
    // refreshes the layer panel.
    fake.script<X::_get_chk_safe>(1);
    answer(ui::id_ok, [](QDialog& d) {
        // The dialog must come up with kind 1 already set, before the step writes its own values.
        EXPECT_EQ(d.property("check_kind").toInt(), 1);
        d.setProperty("distance", 0.1);
        d.setProperty("check_kind", 1);
        d.setProperty("variant", 1);
    });
    commands.DoCommand(60042);
    ASSERT_EQ(fake.count_calls("_get_chk_safe"), 1);
    // Kind 1 with the variant flag is sent as its bitwise complement, ~1 = -2. The prefix of 21
    // characters ends just behind this argument.
    EXPECT_EQ(fake.calls_named("_get_chk_safe")[0].substr(0, 21), "_get_chk_safe(ptr,-2,");
    EXPECT_EQ(std::get<4>(*fake.last_args<X::_get_chk_safe>()), 0.1);
    EXPECT_EQ(std::get<5>(*fake.last_args<X::_get_chk_safe>()), 0);
    // The check runs as long work: it gets the strip's callback, which
    // answers stop once the user pressed Cancel or Esc.
    EXPECT_EQ(std::get<3>(*fake.last_args<X::_get_chk_safe>()), &LongWorkProgress);
    EXPECT_GE(fake.count_calls("_drawHome"), 1);  // the refresh fits the view
    EXPECT_EQ(fake.count_calls("_EDIT_canUnDoReDo(ptr,null,null)"), 1);
    EXPECT_EQ(scratch_left(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "tmp_100.bn"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "keep.bn"));

    // A check that found nothing added no layer: the history stays.
    fake.script<X::_get_chk_safe>(0);
    answer(ui::id_ok, [](QDialog& d) { d.setProperty("distance", 0.1); });
    commands.DoCommand(60042);
    // The log is not cleared between the runs, so the count rises to 2 while the history count
    // below has to stay at 1.
    EXPECT_EQ(fake.count_calls("_get_chk_safe"), 2);
    EXPECT_EQ(fake.count_calls("_EDIT_canUnDoReDo(ptr,null,null)"), 1);
    // Showing the pad extraction window changes nothing either.
    commands.DoCommand(60039);
    EXPECT_EQ(fake.count_calls("_EDIT_canUnDoReDo(ptr,null,null)"), 1);
}

TEST_F(HandlerCommandsTest, LanguageChangeAsksBeforeSavingAndRestarting) {
    settings.g_xy_txt_height = 0.7;
    for (int reply : {ui::id_no, ui::id_yes}) {
        SCOPED_TRACE(reply);
        journal.clear();
        fake.clear_log();
        // The step flips the language on each run, so both passes see a change and ask. The answer
        // No does not turn the new value back.
        answer(ui::id_ok, [this](QDialog&) { settings.language = settings.language == 0 ? 1 : 0; });
        box.expect(reply);
        commands.DoCommand(60051);
        const std::vector<std::string> expected =
            reply == ui::id_yes ? std::vector<std::string>{"save", "restart"} : std::vector<std::string>{};
        // Saving has to come before the restart, since a restart first would lose the open work.
        // After No neither may happen.
        EXPECT_EQ(journal, expected);
        ASSERT_EQ(fake.count_calls("_all_funs_type(null,60002,null,ptr,null)"), 1);
        // The export receives the address of the setting itself, not a copy, and it is called
        // after No as well as after Yes.
        EXPECT_EQ(std::get<3>(*fake.last_args<X::_all_funs_type>()), &settings.g_xy_txt_height);
    }
    EXPECT_EQ(box.texts, (std::vector<QString>{"restart ?", "restart ?"}));
    // An unchanged language asks nothing.
    answer(ui::id_ok);
    commands.DoCommand(60051);
    // Still two texts in total, so the third run with the same language showed no box.
    EXPECT_EQ(box.texts.size(), 2u);
}

TEST_F(HandlerCommandsTest, StoredNameSelectsTheChosenNameOnlyOnOk) {
    // The third name is in code page 936 bytes and has to reach the dialog converted to Unicode,
    // while the first two are plain ASCII.
    stored_names = {"a", "b", "\xB0\xE5"};
    answer(ui::id_ok, [](QDialog& d) {
        EXPECT_EQ(d.property("names").toStringList(), (QStringList{"a", "b", QString::fromStdU16String(GbkToWide("\xB0\xE5"))}));
        d.setProperty("chosen_index", 2);
    });
    commands.DoCommand(60048);
    // The chosen row 2 is passed as the argument behind code 11.
    EXPECT_EQ(fake.calls_named("_select_Named(ptr,11"), std::vector<std::string>{"_select_Named(ptr,11,2,1,0,null,null)"});
    fake.clear_log();
    // Cancel with a row chosen, OK with none.
    answer(ui::id_cancel, [](QDialog& d) { d.setProperty("chosen_index", 0); });
    answer(ui::id_ok, [](QDialog& d) { d.setProperty("chosen_index", -1); });
    commands.DoCommand(60048);
    commands.DoCommand(60048);
    // Both conditions have to hold, the OK and a row of 0 or above; here one of them fails in each
    // run.
    EXPECT_EQ(fake.count_calls("_select_Named(ptr,11"), 0);
}

TEST_F(HandlerCommandsTest, ShortcutFileIsWrittenAfterEveryRunAndAFailureIsTold) {
    ASSERT_TRUE(shortcuts.BindShortcut(1, 1, 0, 65, 60022));
    // Cancelled on purpose: the file must be written all the same, including the folder userfiles,
    // which does not exist before.
    answer(ui::id_cancel);
    commands.DoCommand(60054);
    std::ifstream in(folder.path() / "userfiles" / "usershortkey.so", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 16u);
    int32_t v[4];
    std::memcpy(v, bytes.data(), 16);
    // One binding is one record of four 32-bit numbers, 16 bytes in all. The key 65 is stored as
    // -65 for this binding and the command id comes last.
    EXPECT_EQ((std::array<int32_t, 4>{v[0], v[1], v[2], v[3]}), (std::array<int32_t, 4>{1, 0, -65, 60022}));
    EXPECT_TRUE(box.texts.empty());

    // A folder where the file should be: the save fails and says so.
    std::filesystem::remove(folder.path() / "userfiles" / "usershortkey.so");
    // A directory under the file's name makes opening it for writing fail, and the entry x inside
    // keeps a plain remove from clearing the way.
    std::filesystem::create_directories(folder.path() / "userfiles" / "usershortkey.so" / "x");
    answer(ui::id_ok);
    box.expect(ui::id_ok);
    commands.DoCommand(60054);
    EXPECT_EQ(box.texts.size(), 1u);
}

TEST_F(HandlerCommandsTest, TextBlockColoursTheNewTypedLayersByTheirType) {
    layers({fake_layer("PADS", 0), fake_layer("ReadyPads", 0)});
    // The key is built from the layer type, tp_ and 15, so just layers of type 15 find a colour in
    // the settings.
    ini.WriteInt("LS_COLOR_TYPE", "tp_15", 0x123456);
    answer(ui::id_ok, [this](QDialog&) {
        // The layers are added while the dialog runs, as a real dialog would add them. The command
        // has to tell these new layers from the two that were there before.
        auto& board = fake.work(&work).layers;
        board.push_back(fake_layer("plain", 0));
        board.push_back(fake_layer("silk", 15));
        board.push_back(fake_layer("untyped colour", 14));
        board.back().colour = 0x0000AA;
    });
    commands.DoCommand(62108);
    const auto& board = fake.work(&work).layers;
    EXPECT_EQ(board[3].colour, 0x123456u);
    EXPECT_EQ(board[3].colour2, 0x123456u);
    EXPECT_EQ(board[4].colour2, 0x0000AAu);  // no setting: its own colour
    // Two calls for three new layers: the types 15 and 14 are coloured, while the layer of type 0
    // is left as it is.
    EXPECT_EQ(fake.count_calls("_setLayerParaEx"), 2);
}

// --- The edit centre ---

class EditCentreTest : public HandlerCommandsTest {
protected:
    void SetUp() override {
        HandlerCommandsTest::SetUp();
        layers({fake_layer("PADS", 0), fake_layer("ReadyPads", 0), fake_layer("a", 0), fake_layer("b", 0)});
        auto& board = fake.work(&work).layers;
        // The flags become 1, 0, 1, 1. The single 0 matters: giving back 1 for each layer would
        // otherwise look like a correct restore.
        for (std::size_t i = 0; i < board.size(); ++i) board[i].editable = i == 1 ? 0 : 1;
        dlg.RefillLayerList();
        fake.script<X::_d_select_netobj_s>(3);
        fake.clear_log();
    }
    // Usable once the edit centre was opened. The cast holds because the fixture registers
    // recording windows for this template.
    recording_window& centre() { return static_cast<recording_window&>(*last(edit_centre_template)); }
};

TEST_F(EditCentreTest, OpeningMakesEveryLayerReadOnlyAndLeavingGivesTheFlagsBack) {
    // The edit centre floats over the main window: the board view keeps
    // the place the layout gave it, most of the window left of the panel.
    const QRect view_place = dlg.board_view()->geometry();
    EXPECT_GT(view_place.width(), dlg.width() / 2);
    EXPECT_GT(view_place.height(), dlg.height() / 2);

    commands.DoCommand(60027);  // nothing selected by the tools' count
    // The tools' count is checked before boardcore is asked, so a scripted selection alone does
    // not open the window.
    EXPECT_EQ(fake.count_calls("_d_select_netobj_s"), 0);
    EXPECT_EQ(fake.count_calls("_setLayerEdit"), 0);
    EXPECT_FALSE(manager.edit_centre_open);

    manager.selected_count = 1;
    commands.DoCommand(60027);
    ASSERT_TRUE(manager.edit_centre_open);
    // The layers turn read-only for as long as the window is open, and their former flags are kept
    // in the edit centre's state.
    EXPECT_EQ(edit_flags(), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(fake.calls_named("_set_in_editcenter"), std::vector<std::string>{"_set_in_editcenter(ptr,1)"});
    EXPECT_GE(fake.count_calls("_EDIT_canUnDoReDo(ptr,null,null)"), 1);
    // The order counts: the pad editor settings are shown, then the page that the classification
    // gave is activated, then the command buttons are set.
    EXPECT_EQ(window_calls, (std::vector<std::string>{"t170.ShowPadEditorSettings()", "t170.SetActivePage(2)",
                                                      "t170.SetCommandButtons(1,Find2)"}));
    EXPECT_TRUE(centre().isVisible());
    const QRect m = dlg.frameGeometry();
    EXPECT_EQ(centre().frameGeometry().right(), m.right());
    EXPECT_EQ(centre().frameGeometry().top(), m.top() + 30);

    // Open: a second 60027 and the guarded commands do nothing; the
    // buttons reach the window, the two-pad ones only on its page.
    fake.clear_log();
    window_calls.clear();
    commands.DoCommand(60027);
    EXPECT_EQ(fake.count_calls("_d_select_netobj_s"), 0);
    // 80001 passes through to the find button on whatever page is shown. 80011 is a two-pad
    // command and is dropped, because the page is still -1.
    commands.DoCommand(80001);
    commands.DoCommand(80011);
    EXPECT_EQ(window_calls, std::vector<std::string>{"t170.OnBnClickedFind()"});
    // With page 3 reported as current, the two-pad command goes through and 80012 arrives as
    // operation 2121.
    centre().current_page = 3;
    commands.DoCommand(80012);
    EXPECT_EQ(window_calls.back(), "t170.ApplyToSelection(2121)");
    EXPECT_EQ(dlg.board_view()->geometry(), view_place);
    dova::test::save_screenshot(dlg, "edit_centre_main_window");
    // Shown again while open, the layers' own flags stay the ones kept.
    dlg.RefillLayerList();
    // The layers read 0 at this moment. Saving them again here would replace 1, 0, 1, 1 with
    // zeros, and closing could no longer restore the real flags.
    state->edit_centre->ShowEditCentre();
    EXPECT_EQ(state->edit_centre->saved_edit_flags(), (std::vector<int32_t>{1, 0, 1, 1}));

    // The window closes: each layer its own flag again.
    fake.clear_log();
    // Closing the window by itself has to end the edit centre; no command is sent for it.
    centre().reject();
    EXPECT_FALSE(manager.edit_centre_open);
    EXPECT_EQ(edit_flags(), (std::vector<int32_t>{1, 0, 1, 1}));
    EXPECT_EQ(fake.calls_named("_set_in_editcenter"), std::vector<std::string>{"_set_in_editcenter(ptr,0)"});
    // The working objects are dropped on closing, so the next opening starts from the selection
    // made then.
    EXPECT_TRUE(state->edit_centre->objects().Working().empty());
    window_calls.clear();
    commands.DoCommand(80001);
    EXPECT_TRUE(window_calls.empty());

    // A measured size reaches the two-pad page only while open.
    window_calls.clear();
    auto& host = static_cast<dova::tools::tool_host&>(dlg);
    host.ShowSizeInEditCentre(1.23456);
    EXPECT_TRUE(window_calls.empty());
    // The value is rounded to four decimals, 1.23456 to 1.2346, and kept although the window is
    // closed and receives nothing.
    EXPECT_EQ(state->edit_centre->measurement(), "1.2346");

    // Opened again: the same window, its library list refilled.
    commands.DoCommand(60027);
    EXPECT_EQ(made[edit_centre_template].size(), 1u);
    EXPECT_EQ(window_calls.front(), "t170.FillLibraryList()");
    host.ShowSizeInEditCentre(0.5);
    EXPECT_EQ(window_calls.back(), "t170.SetTwoPadText(0.5000)");
    // Closed at the end so that the edit centre does not stay open while the fixture is taken
    // down.
    centre().reject();
}

TEST_F(EditCentreTest, LibraryLayoutEmptiesTheLayerListAndBringsTheLibraryBack) {
    commands.DoCommand(60056);  // the shape library, which opens the library layout
    // A plain pointer is enough here, because the same library window has to survive the edit
    // centre and is checked again at the end.
    QWidget* library = last(T::shape_library);
    // Hidden by hand, so that its being visible after the close can only come from the edit
    // centre.
    library->hide();
    window_calls.clear();
    // Opened directly and not through 60027, with no count of selected objects set at this point.
    state->edit_centre->OpenEditCentre();
    ASSERT_TRUE(manager.edit_centre_open);
    EXPECT_EQ(dlg.layer_list()->count(), 0);
    // In the library layout the layers' flags in boardcore are not touched; the layer list on
    // screen is emptied instead.
    EXPECT_EQ(fake.count_calls("_setLayerEdit"), 0);
    EXPECT_EQ(window_calls.back(), "t170.SetCommandButtons(0," + std::string("\xE4\xBF\x9D\xE5\xAD\x98") + ")");
    // Select by name is refused in this layout.
    manager.selected_count = 1;
    // No dialog answer is queued, so the command must return before it opens one although the
    // count says something is selected.
    commands.DoCommand(60046);
    EXPECT_TRUE(runner.done());

    centre().reject();
    EXPECT_FALSE(manager.edit_centre_open);
    EXPECT_TRUE(library->isVisible());
    EXPECT_EQ(fake.count_calls("_select_Named_Part(ptr,33,"), 1);
    // The four layers are listed again after closing, and the flags read as they did before, since
    // they were never changed.
    EXPECT_EQ(dlg.layer_list()->count(), 4);
    EXPECT_EQ(edit_flags(), (std::vector<int32_t>{1, 0, 1, 1}));
}

// The press needs the setting and the auto-press flag on opening. On closing, a flag that was
// cleared meanwhile causes one more press.
TEST_F(EditCentreTest, AutoButtonIsPressedOnOpeningAndAgainOnlyWhenTheFlagWasCleared) {
    manager.selected_count = 1;
    settings.g_ato_neg_editcenter = 1;
    auto_press = true;
    commands.DoCommand(60027);
    EXPECT_EQ(journal, std::vector<std::string>{"press auto"});
    EXPECT_TRUE(state->edit_centre->auto_flag());
    centre().reject();  // the auto-press flag still set: no second press
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_FALSE(state->edit_centre->auto_flag());

    commands.DoCommand(60027);
    auto_press = false;
    centre().reject();
    // The total is one press for the first opening, one for the second, and one for the second
    // close, where the flag had been cleared.
    EXPECT_EQ(journal, (std::vector<std::string>{"press auto", "press auto", "press auto"}));
    EXPECT_FALSE(state->edit_centre->auto_flag());

    // Setting off: no press.
    settings.g_ato_neg_editcenter = 0;
    auto_press = true;
    commands.DoCommand(60027);
    centre().reject();
    EXPECT_EQ(journal.size(), 3u);
}

// --- The floating panels of other parts ---

TEST_F(HandlerCommandsTest, LayerTypeGoesToTheSelectedLayerAlone) {
    // Layer 1 already holds type 15, the type that 65101 gives, so the command has to take it away
    // there when it sets it on the selected layer 3.
    layers({fake_layer("PADS", 0), fake_layer("t", 15), fake_layer("a", 0), fake_layer("b", 0)});
    dlg.LayerPanel().set_selected_row(3);
    commands.DoCommand(65101);
    EXPECT_EQ(layer_kinds(), (std::vector<int32_t>{0, 0, 0, 15}));
    // Sending the command again keeps the type; it does not work as a toggle.
    commands.DoCommand(65101);
    EXPECT_EQ(layer_kinds(), (std::vector<int32_t>{0, 0, 0, 15}));
    dova::test::save_screenshot(dlg, "layer_type_of_selected_layer");

    fake.clear_log();
    // Row -1 means that no layer is selected, and then no layer parameters may be sent.
    dlg.LayerPanel().set_selected_row(-1);
    commands.DoCommand(65102);
    EXPECT_EQ(fake.count_calls("_setLayerParaEx"), 0);

    // Each of the ten commands passes its own type.
    dlg.LayerPanel().set_selected_row(2);
    for (int32_t id : {65101, 65102, 65103, 65104, 65106, 65107, 65121, 65122, 65123, 65124}) {
        SCOPED_TRACE(id);
        commands.DoCommand(id);
        // The expected type comes from PartViewLayerType, so this shows that the command uses that
        // mapping and replaces the type set by the previous pass.
        EXPECT_EQ(layer_kinds()[2], PartViewLayerType(id));
    }
    // 65105 lies inside the number range but is not one of the type commands, so it maps to 0.
    EXPECT_EQ(PartViewLayerType(65105), 0);
}

TEST_F(HandlerCommandsTest, ReferenceDesignatorListOpensOnlyWithPartsAndShowsThePickedPart) {
    // While the coordinate dialog is reported open the command does nothing at all, not even make
    // the window.
    xy_open = true;
    commands.DoCommand(65109);
    EXPECT_EQ(made[T::reference_designators].size(), 0u);
    xy_open = false;
    commands.DoCommand(65109);
    ASSERT_EQ(made[T::reference_designators].size(), 1u);
    // Without parts the window is made but stays hidden; the later command with two parts shows
    // that same window.
    EXPECT_FALSE(last(T::reference_designators)->isVisible());

    placed_parts.resize(2);
    placed_parts[1].x = 1.5;
    placed_parts[1].y = -2.0;
    placed_parts[1].bottom = 0;
    commands.DoCommand(65109);
    EXPECT_TRUE(last(T::reference_designators)->isVisible());
    EXPECT_EQ(window_calls.back(), "t212.FillPartList()");
    EXPECT_EQ(last(T::reference_designators)->property("part_count").toInt(), 2);

    // A top part while the bottom side is shown: the side button first.
    dlg.SetBottomSideView(true);
    fake.clear_log();
    // The entry is recognised by its address inside the launcher's own list, which gives the index
    // 1 sent to boardcore. A copy of the record would not be found.
    state->launchers->ShowPartInView(&state->launchers->part_list()[1]);
    // The part has bottom 0 while the bottom side is shown, so the side command has to run before
    // the part is marked and centred.
    EXPECT_EQ(journal, std::vector<std::string>{"command 65108"});
    EXPECT_EQ(side_button.state, 1);
    ASSERT_EQ(bom_flag_calls.size(), 1u);
    // The ten show flags and ten edit flags are sent as -1 without exception.
    for (int32_t v : bom_flag_calls[0]) EXPECT_EQ(v, -1);
    EXPECT_EQ(fake.calls_named("_selectdrawonexy").at(0).substr(0, 22), "_selectdrawonexy(ptr,1");
    const auto middle = *fake.last_args<X::_moveLPtoMiddle>();
    // The view is centred on a small square of 0.01 to each side of the part, here from 1.49,
    // -2.01 to 1.51, -1.99. The expected values repeat the same arithmetic so that the doubles
    // compare equal.
    EXPECT_EQ(std::get<1>(middle), 1.5 - 0.01);
    EXPECT_EQ(std::get<2>(middle), -2.0 - 0.01);
    EXPECT_EQ(std::get<3>(middle), 1.5 + 0.01);
    EXPECT_EQ(std::get<4>(middle), -2.0 + 0.01);

    // An entry not of the list: only the side switch.
    dlg.SetBottomSideView(false);
    journal.clear();
    xy_record stranger;
    // The part lies at the bottom while the top is shown, so the side still switches. Marking
    // needs a list index, which this record does not have.
    stranger.bottom = 1;
    state->launchers->ShowPartInView(&stranger);
    EXPECT_EQ(journal, std::vector<std::string>{"command 65108"});
    EXPECT_EQ(side_button.state, 0);
    EXPECT_EQ(bom_flag_calls.size(), 1u);
}

TEST_F(HandlerCommandsTest, PadAlignShowsTheCentreOfTheLastSelectedLayerOfEachGroup) {
    layers({fake_layer("PADS", 0), fake_layer("a", 0), fake_layer("b", 0), fake_layer("xy", 5), fake_layer("hidden", 0)});
    auto& board = fake.work(&work).layers;
    for (fake_layer& l : board) {
        l.editable = 1;
        l.selected_count = 1;
    }
    // The hidden layer is editable, has a selection and has a box, so its visibility is the one
    // thing that keeps it out.
    board[4].visible = 0;
    dlg.RefillLayerList();
    dlg.SyncLayerList();
    // Layers 1 and 2 form the first group, and the last one counts: box 1, 2, 3, 4 has the centre
    // 2, 3. Layer 3 of type 5 gives the second group with the centre 10, 11. Layer 0 has no box
    // and is passed over.
    layer_boxes = {{1, {0, 0, 1, 1}}, {2, {1, 2, 3, 4}}, {3, {10, 10, 10, 12}}, {4, {50, 50, 50, 50}}};
    settings.DisplayUnitFactor = 25.4;
    commands.DoCommand(85035);
    QWidget& align = *last(T::pad_align);
    EXPECT_EQ(align.parent(), nullptr);
    EXPECT_EQ(window_calls.back(), "pad_align.FillLayerCombos()");
    // The tools reach it through the main window after a selection change.
    static_cast<dova::tools::tool_host&>(dlg).UpdatePadAlignCentres();
    const auto edit = [&align](int id) { return align.findChild<QLineEdit*>(QStringLiteral("id_%1").arg(id))->text(); };
    // The centres are multiplied by the display factor 25.4 and shown with five decimals: 2 gives
    // 50.80000, 3 gives 76.20000, 10 gives 254.00000 and 11 gives 279.40000.
    EXPECT_EQ(edit(1234), QStringLiteral("50.80000"));
    EXPECT_EQ(edit(1235), QStringLiteral("76.20000"));
    EXPECT_EQ(edit(1236), QStringLiteral("254.00000"));
    EXPECT_EQ(edit(1237), QStringLiteral("279.40000"));
    dova::test::save_screenshot(align, "pad_align_centres");

    // Hidden: nothing is asked.
    align.hide();
    // The log is cleared after hiding, because the earlier update did ask for the rectangles.
    fake.clear_log();
    dlg.UpdatePadAlignCentres();
    EXPECT_EQ(fake.count_calls("_Layer_sellecGetRect"), 0);
}

// --- The rows of the dispatcher ---

TEST_F(HandlerCommandsTest, AddLayerTakesTheWholeNameAndNothingOnCancelOrEmpty) {
    // Queues one run of the name dialog: it checks the title, fills in the text and clicks the
    // given button, so the dialog's own handling of the button is covered too.
    const auto type = [this](const QString& text, int button) {
        runner.expect([text, button](QDialog& d) {
            auto& dialog = static_cast<CDialog_GetA_String&>(d);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Layer"));
            static_cast<QLineEdit*>(dialog.item(CDialog_GetA_String::id_edit))->setText(text);
            dova::test::click(dialog, button);
        });
    };
    type(QStringLiteral("x"), ui::id_cancel);
    commands.DoCommand(add_layer_command);
    // OK with an empty text has to behave like Cancel: no layer and no reset of the history.
    type(QString(), ui::id_ok);
    commands.DoCommand(add_layer_command);
    EXPECT_TRUE(added_layer_names.empty());
    EXPECT_EQ(fake.count_calls("_EDIT_canUnDoReDo(ptr,null,null)"), 0);

    // The long name guards against a fixed buffer or a cut in the middle of a two-byte character:
    // 1,000 characters have to arrive as 2,000 bytes.
    const QString long_name = QString(1000, QChar(u'\u677F'));  // 2,000 bytes in code page 936
    type(long_name, ui::id_ok);
    commands.DoCommand(add_layer_command);
    ASSERT_EQ(added_layer_names.size(), 1u);
    EXPECT_EQ(added_layer_names[0].size(), 2000u);
    EXPECT_EQ(added_layer_names[0], WideToGbk(long_name.toStdU16String()));
    EXPECT_EQ(fake.count_calls("_EDIT_canUnDoReDo(ptr,null,null)"), 1);
}

// The address comes from the settings, so it can hold anything. Only http and https are handed to
// the opener; an empty address, a file and a script scheme each show one box instead.
TEST_F(HandlerCommandsTest, HelpPageOpensOnlyWebAddresses) {
    struct row {
        const char* name;
        std::string address;
        std::vector<std::string> opened;
        std::size_t boxes;
    };
    const row rows[] = {
        {"none set", "", {}, 1},
        {"a program", "file:///bin/sh", {}, 1},
        {"another scheme", "javascript:alert(1)", {}, 1},
        {"https", "https://example.org/help", {"open https://example.org/help"}, 0},
        {"http", "http://example.org", {"open http://example.org"}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        journal.clear();
        box.texts.clear();
        ini.WriteString("BOM_BOM", "Homepage", r.address);
        // Boxes are queued just for the refused rows, so a box shown for a web address would have
        // no answer waiting.
        for (std::size_t i = 0; i < r.boxes; ++i) box.expect(ui::id_ok);
        commands.DoCommand(help_page_command);
        EXPECT_EQ(journal, r.opened);
        EXPECT_EQ(box.texts.size(), r.boxes);
    }
}

TEST_F(HandlerCommandsTest, SettingsDownloadAsksToRestartOnlyAfterSuccess) {
    box.expect(ui::id_ok);
    commands.DoCommand(settings_download_command);
    EXPECT_EQ(box.texts, std::vector<QString>{QString::fromUtf8("下载失败")});
    download_ok = true;
    // From here the download succeeds, and the box queued is the restart question instead of the
    // failure message.
    box.expect(ui::id_no);
    commands.DoCommand(settings_download_command);
    // Answering No leaves the board unsaved as well; saving belongs to the restart and not to the
    // download.
    EXPECT_TRUE(journal.empty());
    box.expect(ui::id_yes);
    commands.DoCommand(settings_download_command);
    EXPECT_EQ(journal, (std::vector<std::string>{"save", "restart"}));
}

TEST_F(HandlerCommandsTest, GuardedCommandsWaitWhileTheEditCentreIsOpen) {
    // The flag is set by hand without a window, so the refusal has to come from the flag alone.
    manager.edit_centre_open = true;
    // With a selection present, 60027 cannot be turned away for lack of one.
    manager.selected_count = 1;
    for (int32_t id : {30004, 60033, 60034, 60035, 60036, 60037, 60039, 60042, 60056, 62005, 62006, 62108, 65109,
                       90055, 90056, 60027}) {
        SCOPED_TRACE(id);
        commands.DoCommand(id);
    }
    // The map gets an entry just when a window is made or a test looks a template up, so a window
    // of an unexpected template is caught here too.
    for (const auto& [id, windows] : made) EXPECT_TRUE(windows.empty()) << id;
    EXPECT_TRUE(box.texts.empty());
    EXPECT_EQ(fake.count_calls("_d_select_netobj_s"), 0);
    // The others still run.
    commands.DoCommand(81037);
    EXPECT_EQ(made[T::ready_pads_info].size(), 1u);
}

// Every id of the index's handler, dialog and edit-centre families reaches
// one family: this one or the layer, panel and project families.
TEST_F(HandlerCommandsTest, IndexWalkOverTheHandlerFamilies) {
    std::map<int32_t, int> owners;
    // Counted instead of collected in a set, so an id that is registered twice gives 2 and fails
    // the walk.
    for (int32_t id : HandlerCommandIds()) ++owners[id];
    // Registered by the layer panel, layer dialog, panel and exit commands.
    const std::set<int32_t> others = {20021, 30003, 30005, 30006, 50006, 60006, 60007, 60008, 60009, 60028, 60069,
                                      60070, 60071, 60072, 60073, 60074, 60075, 60076, 60077, 60078, 60079, 60083,
                                      60084, 81009, 90014, 90057};
    using F = command_family;
    int walked = 0;
    for (const command_index_row& row : CommandIndex()) {
        if (row.family != F::handlers && row.family != F::dialogs && row.family != F::edit_centre) continue;
        for (int32_t id = row.first; id <= row.last; ++id) {
            SCOPED_TRACE(id);
            ++walked;
            // The sum has to be exactly 1: 0 means that no family takes the id, and 2 that two of
            // them claim it or one lists it twice.
            EXPECT_EQ(owners[id] + (others.contains(id) ? 1 : 0), 1);
            EXPECT_TRUE(commands.has_handler(id) || others.contains(id));
            // Ids met in the index are taken out, so what is left after the walk was registered
            // without a matching row.
            owners.erase(id);
        }
    }
    // Keeps the test from passing on an index that lost its rows, since the loop would then check
    // nothing.
    EXPECT_GT(walked, 80);
    for (const auto& [id, n] : owners) ADD_FAILURE() << id << " is registered outside its families";
}

// After a paste the tools ask the main window to refill the component list:
// only a shown list lists every part again.
TEST_F(HandlerCommandsTest, TheMainWindowRefillsTheShownComponentList) {
    state->launchers->ShowPartListWindow(-1);
    // Opening the list already refreshed it, so the log is cleared to count just the refreshes
    // asked for by the tools.
    window_calls.clear();
    auto& host = static_cast<dova::tools::tool_host&>(dlg);
    host.RefreshPartList();
    last(T::part_list)->hide();
    // The second request comes with the list hidden, and the single recorded call shows that it
    // was dropped.
    host.RefreshPartList();
    EXPECT_EQ(window_calls, std::vector<std::string>{"t177.RefreshPartList(-2)"});
}

}  // namespace

#include "handler_commands_test.moc"
