/*
 * Sets up the surroundings in which the project and import commands run without a main window. The
 * constructor ties the links of the commands to fields of the fixture and to a journal, then
 * registers the commands with the dispatcher. A test changes those fields, queues answers for
 * dialogs, boxes and pop-ups, runs a command by its number and compares the boardcore log, the
 * journal and the recorded requests. The answers are used up in the order they were queued, and
 * the destructor fails a test that leaves some over.
 */
#include "project_fixture.h"

#include <fstream>

#include "services/small_dialogs.h"
#include "shell/files/project_sections.h"

namespace dova::test {

// A request that nobody scripted fails the test but is answered as a cancel, so the command can
// still run to its end. An empty answer in the queue is a cancel on purpose and is used up like
// the others.
std::optional<QString> scripted_file_dialogs::answer(const QString& caption) {
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected file dialog " << caption.toStdString();
        return std::nullopt;
    }
    const QString a = answers.front();
    answers.pop_front();
    if (a.isEmpty()) return std::nullopt;
    return a;
}

std::optional<QString> scripted_file_dialogs::open_file(QWidget*, const QString& caption, const QString&,
                                                        const QString& filter) {
    // The request is recorded before it is answered, so cancelled dialogs are in the list too.
    asked.push_back((caption + " | " + filter).toStdString());
    return answer(caption);
}

std::optional<QStringList> scripted_file_dialogs::open_files(QWidget*, const QString& caption, const QString&,
                                                             const QString&) {
    ADD_FAILURE() << "unexpected multi-file dialog " << caption.toStdString();
    return std::nullopt;
}

std::optional<QString> scripted_file_dialogs::save_file(QWidget*, const QString& caption, const QString&,
                                                        const QString& filter, const QString& file_name) {
    asked.push_back((caption + " | " + filter + " | " + file_name).toStdString());
    return answer(caption);
}

std::optional<QString> scripted_file_dialogs::choose_folder(QWidget*, const QString& caption, const QString&) {
    ADD_FAILURE() << "unexpected folder dialog " << caption.toStdString();
    return std::nullopt;
}

// The reference is bound either to the given table or to the fixture's own, which is filled below;
// tests can still replace single functions in it later.
ProjectFixture::ProjectFixture(const BoardcoreExportTable* given)
    : core(given ? *given : fake_table),
      commands_owner(std::make_unique<command_dispatcher>(tools, folder.path() / "clip.bn")),
      commands(*commands_owner) {
    // The recording boardcore is one shared instance, so it is reset before this test adds its own
    // layers and scripts.
    fake.reset();
    fill_boardcore_table(fake_table);
    AddTextSettings().reset();
    host.work = work_handle;
    tools.attach(host, overlay);
    std::ofstream((folder.path() / "env.ini").string()) << "\n";
    ini.Load(folder.path() / "env.ini");
    folder_memory_links f;
    f.settings = &ini;
    f.default_folder = folder.path().string();
    folders = std::make_unique<folder_memory>(f);

    // The name is copied into the returned function, which is called long after this constructor
    // has ended.
    const auto step = [this](std::string name) { return [this, name] { journal.push_back(name); }; };
    links.core = &core;
    links.work = [this] { return work_handle; };
    links.parent = &owner;
    links.folders = folders.get();
    // Each lookup answers with the default text it was given, so the tests compare with the texts
    // written in the code.
    links.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); };
    links.layer_count = [this] { return layers >= 0 ? layers : core._getLayerNum(work_handle); };
    // The links read the fields when they are called, so a value that a test sets after
    // construction still counts.
    links.project_path = [this] { return project; };
    links.set_project_title = [this](const std::string& p) {
        project = p;
        journal.push_back("title(" + p + ")");
    };
    links.set_recolour_new_layers = [this](bool on) { journal.push_back(on ? "recolour on" : "recolour off"); };
    links.refresh_layer_panel = step("refresh");
    links.ask_clear_board = [this] {
        journal.push_back("ask");
        return clear_answer;
    };
    links.history_reset = step("history");
    links.board_redraw = step("board redraw");
    links.tool_cancel = step("cancel");
    links.redraw_board = step("redraw");
    links.tools_redraw = step("tools redraw");
    links.sync_layer_list = step("sync");
    links.shape_library_visible = [this] { return library_visible; };
    links.edit_centre_open = [this] { return edit_centre; };
    links.add_polarity = [this] { return polarity; };
    links.press_add_polarity = step("press 60064");
    links.recent_projects = [this] { return recent; };
    AddProjectCommands(commands, links);
}

ProjectFixture::~ProjectFixture() {
    EXPECT_TRUE(runner.done()) << "a scripted modal run was left";
    EXPECT_TRUE(dialogs.answers.empty()) << "a scripted file dialog was left";
    EXPECT_TRUE(boxes.answers.empty()) << "a scripted answer was left";
    AddTextSettings().reset();
}

void ProjectFixture::expect_popup(const std::string& screenshot) {
    // The handler runs later, inside the modal loop, so it keeps its own copy of the screenshot
    // name. The picture is taken before the click that closes the pop-up.
    runner.expect([this, screenshot](QDialog& d) {
        auto& popup = static_cast<c_show_info_only_mouse_can_close&>(d);
        popups.push_back(popup.windowTitle().toStdString() + ": " +
                         popup.text(c_show_info_only_mouse_can_close::id_message).toStdString());
        if (!screenshot.empty()) save_screenshot(popup, screenshot);
        click(popup, c_show_info_only_mouse_can_close::id_ok);
    });
}

// Only the start of a step is compared, so "redraw" does not find "board redraw".
std::vector<std::string> ProjectFixture::steps_named(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& s : journal)
        if (s.starts_with(prefix)) out.push_back(s);
    return out;
}

}  // namespace dova::test
