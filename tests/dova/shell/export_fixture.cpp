/*
 * Stands in for boardcore's writers and for the user, so that output commands run unattended and
 * leave a record to compare. The writers log their arguments as one line of text, take the next
 * scripted result and create a small file when that result means success. They are plain functions
 * in a table, so they share their script through script() and not through the fixture object. A
 * test queues answers, runs a command over links, then compares the recorded calls, boxes, dialogs
 * and pop-ups. The fixture resets the shared state when it is built and reports unused prompts
 * when it is destroyed.
 */
#include "export_fixture.h"

#include <QImage>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/boardcore_api.h"
#include "common/progress_stop.h"
#include "common/stencil_job_params.h"
#include "process/process.h"
#include "services/long_work.h"
#include "services/small_dialogs.h"

namespace dova::test {

namespace {

// A line longer than 4095 characters is cut by snprintf, so very long paths would lose the
// arguments printed after them.
std::string text_of(const char* format, auto... values) {
    char line[4096];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

// An existing file is emptied first. The temporary stream closes at the end of the statement, so
// the content is on disk when the caller goes on.
void create(const char* path, const char* content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The writer's result, its file created when the result says written. The
// user's stop as the writer meets it: while it runs (boardcore then writes
// nothing and answers 0, the scripted result) or once its file is written.
int32_t scripted_write(const char* path, const char* content) {
    if (script().stop_in_writer) cancel_long_work();
    // A result is taken even when the stop was just asked, so a test must script what the stopped
    // writer answers, such as 0 to leave an earlier file alone.
    const int32_t r = script().next_result();
    if (r != 0) create(path, content);
    if (script().stop_after_writing) cancel_long_work();
    return r;
}

int32_t record_gerber(void*, int32_t layer, const gerber_out_params* p, int32_t oblong, gerber_coord_formatter f,
                      int32_t mode) {
    char coords[gerber_coord_text_size] = {};
    const double point[2] = {0.5, -0.25};
    // A fixed sample point shows which formatter was handed over: FormatGerberPoint turns 0.5 and
    // -0.25 with 2+4 digits and multiplier 10000 into X005000Y-002500. Without a formatter the
    // text stays empty.
    if (f) f(coords, 2, 4, point, 1.0, 10000);
    // The two paths must hold equal text at different addresses. The file is then written through
    // path_copy, so a wrong copy shows both in the log and on disk.
    const bool copy_ok = p->path_copy && p->path != p->path_copy && std::string(p->path) == p->path_copy;
    script().calls.push_back(text_of("_si_out_gbr(%d,%s%s,%d %d %d %d %d %d,oblong %d,mode %d,%s)", layer, p->path,
                                     copy_ok ? "" : " BAD COPY", p->coordinate_mode, p->metric, p->zero_mode,
                                     p->int_digits, p->dec_digits, p->rect_regions, oblong, mode, coords));
    return scripted_write(p->path_copy, "G04 written*\n");
}

int32_t record_bitmap(void*, int32_t layer, const char* path, double a, double b, void* unused, double* side,
                      int32_t* w, int32_t* h) {
    // Both pointers are read as doubles, so the caller must pass valid ones. Whether they alias is
    // logged too: the picture call passes two separate variables, the pad lines call passes the
    // same one twice.
    script().calls.push_back(text_of("_si_out_bp2(%d,%s,%g,%g,%g,%g,%s,%s)", layer, path, a, b,
                                     *static_cast<double*>(unused), *side, unused == side ? "same" : "two",
                                     w == h ? "same" : "two"));
    // Layer 0 is the picture and needs a real image, because the command reads the BMP back to
    // make a PNG. Another layer, such as the pad lines' -1, gets placeholder text.
    if (layer != 0) return scripted_write(path, "pph");
    // This path does not look at the stop flags; a picture is scripted by its result alone.
    const int32_t r = script().next_result();
    if (r == 0) return r;
    QImage picture(8, 8, QImage::Format_RGB32);
    // One known colour lets a test check a pixel of the converted PNG against the same value.
    picture.fill(qRgb(0, 128, 255));
    picture.save(QString::fromUtf8(path), "BMP");
    return r;
}

int32_t record_pdf(void*, int32_t ignored, const char* path, double dpi) {
    script().calls.push_back(text_of("_si_out_pdf(%d,%s,%g)", ignored, path, dpi));
    return scripted_write(path, "%PDF-1.4 new");
}

int32_t record_dxf(void*, double factor, const char* path) {
    script().calls.push_back(text_of("_si_out_dxf(%g,%s)", factor, path));
    return scripted_write(path, "0\nEOF\n");
}

int32_t record_cam(void*, int32_t ignored, const char* path) {
    script().calls.push_back(text_of("_si_out_cam(%d,%s)", ignored, path));
    return scripted_write(path, "cam");
}

// Serves the laser program and the stencil jobs, whose last argument differs in type by op.
// Lengths are logged with nine significant digits so that a unit conversion can be checked: a
// stored 0.0254 mm appears as 0.001 inch.
int32_t record_select_test(void*, int32_t op, const char* path, const void* record, int32_t a, int32_t b,
                           void* extra) {
    const auto* p = static_cast<const stencil_job_params*>(record);
    // The laser program (62) takes the host's progress callback where the
    // stencil jobs take their configuration texts.
    constexpr int32_t laser_program_op = 62;
    const bool reporting = op == laser_program_op && extra;
    // The last log field tells the three cases apart: "progress" for the callback, the first
    // configuration text for a stencil job, "null" when nothing was passed.
    const char* header = reporting ? "progress" : extra ? static_cast<const char* const*>(extra)[0] : "null";
    script().calls.push_back(text_of("_select_test(%d,%s,%d,%.9g,%.9g,%.9g,%.9g,%d,%d,%d,%d,%s)", op, path,
                                     p->layer_index, p->laser_dia, p->stick_len, p->line_gap, p->large_pad_area,
                                     p->mark_type, p->calc_path, a, b, header));
    if (script().stop_in_writer) cancel_long_work();
    // boardcore's answer to a stop it sees through the callback: nothing
    // written.
    if (reporting && (*static_cast<const boardcore_progress_fn*>(extra))(50) == boardcore_progress_stop) return 2;
    const int32_t r = script().next_result();
    // Success is the reverse of the other writers: 0 means written, and 3 means written with
    // errors reported on a layer. Other results leave the file untouched.
    if (r == 0 || r == 3) create(path, "job");
    if (script().stop_after_writing) cancel_long_work();
    return r;
}

int32_t record_counts(void*, int32_t* counts) {
    // The caller's array must have room for four values; the last one is also the return value.
    for (int i = 0; i < 4; ++i) counts[i] = script().counts[i];
    return counts[3];
}

// The pointer refers to the script's own string and stays valid until that text or the whole
// script is replaced. Null stands for a board without the text.
const char* text_layer(void*) { return script().has_layer_text ? script().layer_text.c_str() : nullptr; }

}  // namespace

int run_tool(const std::string& program, const std::vector<std::string>& args) {
    dova::platform::process_options o;
    o.capture_output = true;
    const auto r = dova::platform::run_program(program, args, o);
    // EXPECT does not end the function, so a tool that did not start still needs the -1, which no
    // check for exit code 0 can mistake for success.
    EXPECT_TRUE(r.started) << program << " is missing";
    return r.started ? r.exit_code : -1;
}

// Built on first use and kept for the whole process, so one test's settings would reach the next
// if the fixture did not assign a fresh script.
writer_script& script() {
    static writer_script s;
    return s;
}

std::optional<QString> scripted_save_dialogs::open_file(QWidget*, const QString&, const QString&, const QString&) {
    // The failure is recorded and the command then sees a cancelled dialog, so the test runs on to
    // its end.
    ADD_FAILURE() << "unexpected open dialog";
    return std::nullopt;
}
std::optional<QStringList> scripted_save_dialogs::open_files(QWidget*, const QString&, const QString&,
                                                             const QString&) {
    ADD_FAILURE() << "unexpected open dialog";
    return std::nullopt;
}
std::optional<QString> scripted_save_dialogs::choose_folder(QWidget*, const QString& caption, const QString& folder) {
    // Recorded before the answer is looked up, so an unexpected request appears in the list too.
    asked.push_back((caption + " | " + folder).toStdString());
    if (folders.empty()) {
        ADD_FAILURE() << "unexpected folder dialog";
        return std::nullopt;
    }
    const QString a = folders.front();
    folders.pop_front();
    if (a.isEmpty()) return std::nullopt;
    return a;
}
std::optional<QString> scripted_save_dialogs::save_file(QWidget*, const QString& caption, const QString& folder,
                                                        const QString& filter, const QString& file_name) {
    asked.push_back((caption + " | " + folder + " | " + filter + " | " + file_name).toStdString());
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected save dialog " << caption.toStdString();
        return std::nullopt;
    }
    const QString a = answers.front();
    answers.pop_front();
    // A cancel uses up its entry like a name does, which keeps later answers in step with later
    // dialogs.
    if (a.isEmpty()) return std::nullopt;
    return a;
}

int recorded_boxes::show(QWidget* parent, const QString& text, const QString& caption, ui::box_buttons buttons) {
    shown.push_back((parent ? "owned " : "") + caption.toStdString() + ": " + text.toStdString());
    // An OK-only box takes nothing from answers, so tests queue entries for questions alone.
    if (buttons == ui::box_buttons::ok) return ui::id_ok;
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question " << shown.back();
        return ui::id_cancel;
    }
    const int a = answers.front();
    answers.pop_front();
    return a;
}

ExportFixture::ExportFixture() {
    fake.reset();
    script() = writer_script{};
    // The recorders are assigned after the general fill, so that their entries are the ones that
    // stay.
    fill_boardcore_table(table);
    table._si_out_gbr = &record_gerber;
    table._si_out_bp2 = &record_bitmap;
    table._si_out_pdf = &record_pdf;
    table._si_out_dxf = &record_dxf;
    table._si_out_cam = &record_cam;
    table._select_test = &record_select_test;
    table._EDIT_sellectObjectNums = &record_counts;
    table._get_text_add_ontxtlay = &text_layer;
    write((folder.path() / "env.ini").string(), "\n");
    ini.Load(folder.path() / "env.ini");
    folder_memory_links f;
    // Keeps a pointer to ini, which is declared before folders in the class and therefore
    // destroyed after it.
    f.settings = &ini;
    f.default_folder = folder.path().string();
    folders = std::make_unique<folder_memory>(f);
    settings.DisplayUnitFactor = 25.4;
    links.core = &table;
    // Only the address of work_token matters: it is the key under which the fake keeps this board.
    links.work = [this] { return static_cast<void*>(&work_token); };
    links.main = &settings;
    links.settings = &ini;
    links.folders = folders.get();
    links.parent = &owner;
    // Answers with the third argument, the default text, so tests compare against the defaults
    // built into the commands.
    links.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); };
    // Read at each call, so a test may change or clear project after construction.
    links.project_path = [this] { return project; };
    links.layer_count = [this] { return static_cast<int32_t>(fake.work(&work_token).layers.size()); };
    links.layer_item_count = [this](int32_t row) {
        const auto& layers = fake.work(&work_token).layers;
        // A row past the end counts 0 items, as an empty layer does; row must not be negative.
        return row < static_cast<int32_t>(layers.size()) ? layers[static_cast<std::size_t>(row)].item_count : 0;
    };
    links.focus_board_view = [this] { ++focus_count; };
    links.refresh_layer_panel = [this] { ++refresh_count; };
    links.lmd_header = [] {
        // All 48 texts, as the program hands them: the writer reads the slots.
        static const char* const texts[48] = {"DOVA V1.0"};
        return static_cast<const char* const*>(texts);
    };
}

ExportFixture::~ExportFixture() {
    // These checks catch a prompt that was scripted but never came up. Leftover writer results are
    // not checked, since a stopped laser program leaves one behind.
    EXPECT_TRUE(runner.done()) << "a scripted modal run was left";
    EXPECT_TRUE(dialogs.answers.empty()) << "a scripted save dialog was left";
    EXPECT_TRUE(dialogs.folders.empty()) << "a scripted folder choice was left";
    EXPECT_TRUE(boxes.answers.empty()) << "a scripted answer was left";
}

void ExportFixture::make_board(const std::vector<std::string>& names, bool modified) {
    fake_work& w = fake.work(&work_token);
    for (const std::string& n : names) {
        w.layers.emplace_back(n, 0);
        // Any count above 0 keeps the laser jobs from asking about an empty ready layer; tests of
        // that question set it to 0.
        w.layers.back().item_count = 5;
    }
    w.modified = modified;
}

void ExportFixture::expect_popup(const std::string& screenshot) {
    // The lambda runs later, when the command opens the dialog, so it holds its own copy of the
    // screenshot name. Text and picture are taken before the click closes the pop-up. The cast
    // requires that the next modal dialog really is this class.
    runner.expect([this, screenshot](QDialog& d) {
        auto& popup = static_cast<c_show_info_only_mouse_can_close&>(d);
        popups.push_back(popup.windowTitle().toStdString() + ": " +
                         popup.text(c_show_info_only_mouse_can_close::id_message).toStdString());
        if (!screenshot.empty()) save_screenshot(popup, screenshot);
        click(popup, c_show_info_only_mouse_can_close::id_ok);
    });
}

// A missing file reads as an empty string, so a test that must tell the two apart has to check
// existence as well.
std::string ExportFixture::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void ExportFixture::write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace dova::test
