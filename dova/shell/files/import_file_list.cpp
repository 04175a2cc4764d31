#include "shell/files/import_file_list.h"

#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

#include "dialogs/layers/folder_memory.h"
#include "dialogs/layers/import_file_entry.h"
#include "dialogs/layers/input_gbr_format.h"
#include "dialogs/layers/layer_type_recognition.h"
#include "process/output_capture.h"
#include "services/file_services.h"
#include "services/gbk_text.h"
#include "services/library_bindings.h"
#include "services/long_work.h"
#include "services/progress_window.h"
#include "ui/seams.h"

namespace {

constexpr int32_t gerber_reader = 1;
constexpr int32_t drill_reader = 10;
constexpr int32_t drill_layer_type = 50;

constexpr const char* route_names[] = {"project", "picture", "dxf", "lmd job", "stc job", "tcm job"};

void* work_of(const import_links& l) { return l.work ? l.work() : nullptr; }

QString qt_gbk(std::string_view gbk) { return QString::fromStdU16String(GbkToWide(gbk)); }

void show_error(QWidget* owner, const QString& text) {
    ui::current_message_box().show(owner, text, QStringLiteral("error"), ui::box_buttons::ok);
}

// The path, and below it why the reader refused the file, as it said so on
// the standard output.
QString refusal_text(const std::string& path, const std::string& said) {
    QString text = qt_gbk(path);
    const std::string why = dova::platform::lines_with_prefix(said, {"drillread:", "gerberread:"});
    if (!why.empty()) text += QLatin1Char('\n') + qt_gbk(why);
    return text;
}

// The path's last n characters, lower case.
std::string ending(std::string_view path, std::size_t n) {
    std::string e(path.substr(path.size() - std::min(n, path.size())));
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

// Nothing new on the board: the count did not grow, or the board is still
// the two empty pad layers of an empty board.
bool no_new_layer(const BoardcoreExportTable& core, void* work, int32_t before) {
    return core._getLayerNum(work) == before || OnlyEmptyPadLayers(core, work);
}

// The drill format a file was read in, as the format dialog writes it
// ("AML33"), kept as the second text of each layer the read made from
// `first` on: a file that does not state its format is read in the one the
// detector chose, and the layer list shows which, so a user who sees the
// holes off their pads knows to read the file again through the dialog.
void NoteDrillFormat(const BoardcoreExportTable& core, void* work, int32_t first, const DrillReadOptions& o) {
    const std::string text = DrillFormatText(o);
    // boardcore's cursor walks every layer and starts again after the last.
    std::vector<layer_para_ex> made;
    layer_para_ex r;
    while (core._getLayerParaEx(work, &r) != 0)
        if (r.index >= first) made.push_back(r);
    for (layer_para_ex& m : made) {
        m.name = nullptr;  // kept
        m.label = text.c_str();
        core._setLayerParaEx(work, &m);
    }
}

// A project placed beside the user's files is the starting point of an
// empty board; its layers keep the colours stored in it.
void read_default_project(const import_links& l) {
    const BoardcoreExportTable& core = *l.core;
    void* const work = work_of(l);
    const int32_t count = l.layer_count ? l.layer_count() : core._getLayerNum(work);
    std::error_code ec;
    if (count != 0 || l.default_project.empty() || !std::filesystem::exists(l.default_project, ec) ||
        std::filesystem::is_directory(l.default_project, ec))
        return;
    const std::string path = WideToGbk(l.default_project.u16string());
    core._readLLHfile(work, path.c_str(), 0, 0, l.section_reader);
    if (l.set_recolour_new_layers) l.set_recolour_new_layers(false);
    if (l.refresh_layer_panel) l.refresh_layer_panel();
    if (l.set_recolour_new_layers) l.set_recolour_new_layers(true);
}

void show_progress_item(const std::string& path) {
    CreateProgressWindow();
    SetProgressTitle(u"Load ...");
    SetProgressItemText(path.c_str());
    if (dlg_prc* strip = process_progress().window()) strip->cell().repaint();
}

enum class loop_kind { chosen, queued };

// The road of the stencil job a path names by its ending (.lmd, .tcm or
// .stc, any case); nothing for other paths.
std::optional<import_route> job_route_of(const std::string& path) {
    const std::string last4 = ending(path, 4);
    if (last4 == ".lmd") return import_route::lmd_job;
    if (last4 == ".tcm") return import_route::tcm_job;
    if (last4 == ".stc") return import_route::stc_job;
    return std::nullopt;
}

// A stencil job's path goes the road of its job; false for other paths.
bool laser_job_route(const import_route_table& routes, const std::string& path) {
    const std::optional<import_route> route = job_route_of(path);
    if (route) routes.run(*route, path);
    return route.has_value();
}

// What one file's read left for the steps after it.
struct file_read {
    layer_file_read result = layer_file_read::failed;
    std::string said;        // what the readers wrote on the standard output
    int32_t before = 0;      // the layer count before the read
    bool new_layer = false;  // the read added to the board
};

// The steps after one file's read, on the user-interface thread: the user
// is told what went wrong, and a stencil job the read did not take goes its
// own road.
void after_read(const import_file& f, const file_read& r, const import_links& l, loop_kind kind,
                const import_route_table* routes) {
    if (r.result == layer_file_read::drill_failed) show_error(nullptr, refusal_text(f.path, r.said));
    // A Gerber file read only in part (cut short, no end code) came in as far
    // as it went: the user is told, and the next file still loads.
    if (r.result == layer_file_read::read) {
        const std::string why = dova::platform::lines_with_prefix(r.said, {"gerberread:"});
        if (!why.empty())
            ui::current_message_box().show(l.main_window, qt_gbk(f.path) + QLatin1Char('\n') + qt_gbk(why),
                                           QStringLiteral("warning"), ui::box_buttons::ok);
    }
    if (r.result == layer_file_read::error_layer) {
        show_error(l.main_window,
                   QString::fromStdU16String(LookupText(l.lookup, u"main_gbr_err_info", u"line_code",
                                                        u"Lines used dcode is not a regular shape.\nNotice at error layer!")));
    }
    if (kind == loop_kind::queued) {
        // A queued stencil job that the layer read did not take is read as a
        // job; its own road reports a job it could not read.
        if (routes && !r.new_layer && laser_job_route(*routes, f.path)) return;
        if (r.result == layer_file_read::failed) show_error(nullptr, refusal_text(f.path, r.said));
        return;
    }
    if (r.new_layer) return;
    if (routes) laser_job_route(*routes, f.path);
    // A job road that added layers told the user itself.
    if (r.result == layer_file_read::failed && no_new_layer(*l.core, work_of(l), r.before))
        show_error(nullptr, refusal_text(f.path, r.said));
}

void reading_loop(const std::vector<import_file>& files, const import_links& l, loop_kind kind,
                  const import_route_table* routes) {
    if (!l.core || files.empty()) return;
    const BoardcoreExportTable& core = *l.core;
    read_default_project(l);
    // The strip shows once the reads have run for the long work's delay, as
    // every long work's does: files read in a few milliseconds (a small
    // board at start) bring no window that comes and goes, and the board's
    // first picture does not wait for the strip to be shown and painted.
    CreateProgressWindow();
    // The delay counts from the first read: a list split into runs (at
    // stencil jobs) keeps one strip, shown once the reads together have
    // lasted the delay and hidden at the end, not between the runs.
    const auto reads_started = std::chrono::steady_clock::now();
    long_work_options strip;
    // Every file is read on this one thread, in turn.
    long_work_thread own_reader;
    long_work_thread& reader = l.reader != nullptr ? *l.reader : own_reader;
    std::size_t next = 0;
    while (next < files.size()) {
        // The files are read in runs, each run one long work: the reader goes
        // from one file to the next without waiting for this thread, which
        // may be busy meanwhile (painting the window, at start). The steps
        // after the reads only tell the user, except a stencil job's road,
        // which may add layers: a run ends with such a file, so the layers
        // stay in the order of the files.
        std::size_t end = next;
        while (end < files.size() && !job_route_of(files[end].path)) ++end;
        end = std::min(end + 1, files.size());
        std::vector<file_read> reads(end - next);
        void* const work = work_of(l);
        show_progress_item(files[next].path);
        // The strip names each file as its read starts, at this thread's
        // next turn; names still on their way go with the run's end.
        auto strip_updates = std::make_unique<QObject>();
        std::size_t started = 0;  // files of the run whose read began
        const auto read_run = [&] {
            for (std::size_t i = next; i < end; ++i) {
                if (i > next) {
                    QMetaObject::invokeMethod(
                        strip_updates.get(), [path = files[i].path] { show_progress_item(path); },
                        Qt::QueuedConnection);
                }
                file_read& r = reads[i - next];
                ++started;
                r.before = core._getLayerNum(work);
                dova::platform::output_capture capture;
                r.result = ReadLayerFile(files[i], l, LongWorkProgress);
                r.said = capture.finish();
                r.new_layer = !no_new_layer(core, work, r.before);
                if (long_work_cancelled()) return;
            }
        };
        // A read the user stopped leaves the board as it was before that
        // file and ends the loop quietly. A stop asked after the read's last
        // look at it still finds the layers the read added: they go too, so
        // Esc always means "as before this file" rather than depending on
        // when it landed. The files read before it keep their layers.
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - reads_started);
        strip.show_after = std::max(long_work_options{}.show_after - waited, std::chrono::milliseconds(0));
        // The last run's strip goes with its reads, before the board is
        // drawn: Cancel would have nothing left to stop.
        strip.keep_strip = end < files.size();
        const bool finished = run_long_work(read_run, strip, &reader);
        strip_updates.reset();
        if (started == 0) break;  // another long work ran: nothing was read
        const std::size_t told = finished ? end - next : started - 1;
        for (std::size_t k = 0; k < told; ++k) after_read(files[next + k], reads[k], l, kind, routes);
        if (!finished) {
            ResetProgress();
            for (int32_t i = core._getLayerNum(work) - 1; i >= reads[started - 1].before; --i)
                core._removeLayer(work, i);
            break;
        }
        next = end;
    }
    if (l.register_new_layers) l.register_new_layers();
    if (l.repaint_view) l.repaint_view();
    ResetProgress();
}

}  // namespace

bool OnlyEmptyPadLayers(const BoardcoreExportTable& core, void* work) {
    if (core._getLayerNum(work) != 2) return false;
    for (int32_t i = 0; i < 2; ++i) {
        int32_t selected = 0;
        if (core._getLayerObjNum(work, i, &selected) != 0) return false;
    }
    return true;
}

void import_route_table::run(import_route route, const std::string& path) const {
    const handler& h = routes_[static_cast<std::size_t>(route)];
    if (h) {
        h(path);
        return;
    }
    std::printf("no %s road yet: %s\n", route_names[static_cast<std::size_t>(route)], path.c_str());
}

layer_file_read ReadLayerFile(const import_file& file, const import_links& l, boardcore_progress_fn progress) {
    const BoardcoreExportTable& core = *l.core;
    const OutsideEntryTable no_detectors;
    const OutsideEntryTable& outside = l.outside ? *l.outside : no_detectors;
    char mode = 'A', units = 'M', zeros = 'L';
    int32_t int_digits = 3, dec_digits = 3;
    int32_t kind = file_kind_unknown;
    if (outside._ZA) kind = outside._ZA(file.wide.c_str(), &mode, &units, &zeros, &int_digits, &dec_digits);
    std::fputs("end\r\n", stdout);
    void* const work = work_of(l);

    if (kind == file_kind_drill) {
        DrillFormatInfo format;
        if (outside._ZA2) outside._ZA2(file.wide.c_str(), &format);
        DrillReadOptions o;
        o.mode = format.mode;
        o.units = format.units;
        o.zero_suppression = format.zero_suppression;
        o.integer_digits = format.integer_digits;
        o.decimal_digits = format.decimal_digits;
        o.layer_kind = drill_layer_type;
        if (l.types) RecognizeLayerType(*l.types, "DRL", &o.colour, &o.draw_flag);
        const int32_t before = core._getLayerNum(work);
        if (core._readGerbData(work, file.wide.c_str(), progress, drill_reader, &o) == 0)
            return layer_file_read::drill_failed;
        NoteDrillFormat(core, work, before, o);
        return layer_file_read::read;
    }
    GerberReadOptions o;  // the format fields stay -1: the file decides
    if (l.types) o.layer_kind = RecognizeLayerType(*l.types, file.path, &o.colour, &o.draw_flag);
    if (core._readGerbData(work, file.wide.c_str(), progress, gerber_reader, &o) == 0)
        return layer_file_read::failed;
    return core._readGerbData_error_ret(work) != 0 ? layer_file_read::error_layer : layer_file_read::read;
}

void ImportFileList(const std::vector<import_file>& files, const import_links& links,
                    const import_route_table* job_routes) {
    reading_loop(files, links, loop_kind::queued, job_routes);
}

std::vector<import_file> ChooseImportFiles(QWidget* owner, folder_memory* folders) {
    const std::string start = folders ? folders->GetLastReadPath() : std::string();
    std::vector<std::string> paths;
    if (ShowOpenFileDialog(owner, "Open Gerber File", start, GerberFileFilters(), paths) <= 0) return {};
    std::vector<import_file> files;
    for (std::string& p : paths) files.push_back({p, GbkToWide(p)});
    if (folders) {
        const std::u16string& first = files.front().wide;
        const std::size_t sep = first.find_last_of(u"/\\");
        folders->SetLastReadPathW(sep == std::u16string::npos ? std::u16string() : first.substr(0, sep == 0 ? 1 : sep));
    }
    return files;
}

void ImportFilesAuto(const import_links& links, const import_route_table& routes) {
    const std::vector<import_file> files = ChooseImportFiles(links.main_window, links.folders);
    if (files.empty()) return;
    if (files.size() == 1) {
        const std::string& path = files.front().path;
        const std::string last4 = ending(path, 4);
        if (ending(path, 5) == ".dova") return routes.run(import_route::project, path);
        if (last4 == ".jpg" || last4 == ".bmp") return routes.run(import_route::picture, path);
        if (last4 == ".dxf") return routes.run(import_route::dxf, path);
    }
    reading_loop(files, links, loop_kind::chosen, &routes);
}
