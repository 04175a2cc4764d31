/*
 * Takes placement rows from the import dialog to boardcore's XY layers. The command publishes its
 * links for as long as the dialog runs, and each import then resets the history, renames repeated
 * names, finds coinciding positions, appends the report, hands over the records and calls for the
 * refresh. A report that cannot be written brings a message box but does not stop the import.
 */
#include "shell/files/placement_import.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <fstream>
#include <memory>

#include "shell/commands/command_dispatcher.h"
#include "shell/files/placement_rules.h"
#include "ui/seams.h"

namespace {

constexpr int32_t add_placement_records = -1;
const placement_links* pending_links = nullptr;

placement_report_texts report_texts(const text_lookup& lookup) {
    const placement_report_texts d;
    const auto text = [&lookup](std::u16string_view key, const std::u16string& def) {
        return LookupText(lookup, u"BOM_INPUTXYERR1", key, def);
    };
    return {text(u"XYreport1", d.rows_to_read), text(u"XYreport2", d.rows_imported),
            text(u"XYERROR1_ESC", d.rows_discarded), text(u"XYERROR1_1", d.repeated_names),
            text(u"XYERROR1_2", d.same_positions)};
}

// Appends the report; false when the file cannot be opened or written.
bool append_report(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the state
    // returned below.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

const placement_links* PendingPlacementLinks() { return pending_links; }

void OpenReportWithDesktop(const std::filesystem::path& report) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdU16String(report.u16string())));
}

void ImportXyPlacementRows(std::span<const PlacementRow> rows, int32_t reuse, std::span<const int32_t> discarded,
                           int32_t rows_to_read, const placement_links& l) {
    if (l.history_reset) l.history_reset();
    const placement_dedupe names = DedupePlacementNames(rows);
    // Searched on the rows as read, so the report names them as they were before renaming.
    const auto coincident = FindCoincidentPlacements(rows);
    const std::string report =
        PlacementReport(report_texts(l.lookup), discarded, rows_to_read, names.repeat_pairs, coincident);
    const std::filesystem::path path = l.report_folder / placement_report_name;
    // An empty report still opens the file, creating it if needed, but adds no bytes and is not
    // shown.
    if (!append_report(path, report)) {
        ui::current_message_box().show(nullptr, QString::fromUtf8("打开报告文件错误"), QString::fromUtf8("提示"),
                                       ui::box_buttons::ok);
    } else if (!report.empty() && l.open_report) {
        l.open_report(path);
    }
    const std::vector<PlacementRow> ordered = PlacementImportOrder(names.unique);
    // The records point into the texts of ordered, which therefore has to live until boardcore's
    // call returns.
    std::vector<xy_record> records = PlacementRecords(ordered);
    void* const work = l.work ? l.work() : nullptr;
    l.core->_si_gets_2(work, add_placement_records, static_cast<int32_t>(records.size()), 0, reuse, 0,
                       records.data(), nullptr);
    if (l.refresh_after_layer_change) l.refresh_after_layer_change();
}

void AddPlacementImportCommand(command_dispatcher& commands, placement_links links) {
    // Shared, so that copies of the handler publish the address of one and the same object.
    const auto l = std::make_shared<const placement_links>(std::move(links));
    commands.add_handler(import_xy_command, [l](int32_t) {
        pending_links = l.get();
        ui::dialogs().run(xy_import_template_id, QStringLiteral("Import XY"), l->parent);
        pending_links = nullptr;
        return command_end::update;
    });
}
