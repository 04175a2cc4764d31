/*
 * Edits the laser settings and the list of named jobs, leaving storage to edit_. load() and
 * store() are the two ways between the controls and a laser_values. The constructor shows the
 * current settings; picking a job replaces them with that job's values. Save hands over the job
 * name and the values and closes the dialog, while Save As and Delete change the job list and keep
 * it open.
 */
#include "dialogs/checks/laser_settings.h"

#include <QComboBox>
#include <QLineEdit>

#include "services/small_dialogs.h"
#include "ui/seams.h"

namespace {

using ui::control_kind;
using ui::dlu_rect;
using dlg = c_dialog_lmd_config_exp;

constexpr char16_t section[] = u"c_dialog_lmd_config_exp";
// The position here is the index into laser_values::numbers, in load() and store() alike;
// reordering one side alone would put values in the wrong boxes.
constexpr std::array<int, 4> number_ids{dlg::id_spot, dlg::id_entry, dlg::id_spacing, dlg::id_large_pad};

constexpr ui::control_row rows[] = {
    {-1, control_kind::group_box, "Job", dlu_rect{7, 4, 206, 32}},
    {dlg::id_job, control_kind::combo, "", dlu_rect{14, 16, 100, 14}},
    {dlg::id_save_as, control_kind::push, "Save As", dlu_rect{120, 15, 42, 14}},
    {dlg::id_delete, control_kind::push, "Delete", dlu_rect{165, 15, 42, 14}},
    {-1, control_kind::static_text, "\xe5\x85\x89\xe6\x96\x91\xe7\x9b\xb4\xe5\xbe\x84", dlu_rect{14, 47, 90, 8}},
    {dlg::id_spot, control_kind::edit, "", dlu_rect{110, 45, 97, 14}},
    {-1, control_kind::static_text, "\xe5\x88\x80\xe4\xbd\x8d\xe5\x85\xa5\xe5\x8f\xa3\xe5\x81\x8f\xe7\xa7\xbb",
     dlu_rect{14, 65, 90, 8}},
    {dlg::id_entry, control_kind::edit, "", dlu_rect{110, 63, 97, 14}},
    {-1, control_kind::static_text, "\xe5\x8d\x8a\xe5\x88\xbb\xe5\x88\x80\xe8\xb7\x9d", dlu_rect{14, 83, 90, 8}},
    {dlg::id_spacing, control_kind::edit, "", dlu_rect{110, 81, 97, 14}},
    {-1, control_kind::static_text, "\xe5\xa4\xa7\xe7\x84\x8a\xe7\x9b\x98\xe5\x88\x86\xe5\xb1\x82",
     dlu_rect{14, 101, 90, 8}},
    {dlg::id_large_pad, control_kind::edit, "", dlu_rect{110, 99, 97, 14}},
    {-1, control_kind::static_text, "MARK\xe5\x88\x80\xe8\xb7\xaf", dlu_rect{14, 119, 90, 8}},
    {dlg::id_mark, control_kind::combo, "", dlu_rect{110, 117, 97, 14}},
    {dlg::id_unshow_next, control_kind::check,
     "\xe4\xb8\x8b\xe6\xac\xa1\xe8\xbe\x93\xe5\x87\xba\xe6\x97\xb6\xe4\xb8\x8d\xe8\xae\xbe\xe7\xbd\xae",
     dlu_rect{14, 137, 100, 10}},
    {dlg::id_calc_path, control_kind::check, "\xe4\xbc\x98\xe5\x8c\x96\xe8\xb7\xaf\xe5\xbe\x84",
     dlu_rect{120, 137, 87, 10}},
    {dlg::id_save, control_kind::push, "Save", dlu_rect{60, 156, 47, 14}},
    {1, control_kind::push, "\xe7\xa1\xae\xe5\xae\x9a", dlu_rect{60, 156, 47, 14}, 0, true},
    {2, control_kind::push, "\xe5\x8f\x96\xe6\xb6\x88", dlu_rect{113, 156, 47, 14}},
};
constexpr ui::dialog_template laser_template{dlg::template_id, "LMD (ReadyPads Layer)", {0, 0, 220, 177}, rows};

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

}  // namespace

c_dialog_lmd_config_exp::c_dialog_lmd_config_exp(laser_settings_links links, text_lookup lookup, QWidget* parent)
    : dlg_base(laser_template, parent), edit_(std::move(links)), lookup_(std::move(lookup)) {
    TranslateDialogTextsBy(*this, section, lookup_);
    // The row is the mark type itself: 0 is the first entry and 1 the second, so the order must
    // stay.
    combo(id_mark).addItems({QStringLiteral("=||"), QStringLiteral("Oo")});
    fill_jobs();
    load(edit_.ReadSettings());
    // The first job whose name begins with the one last confirmed, in any
    // case; its file is not read: the current settings stay shown.
    const QString chosen = q(edit_.SelectedJob());
    QComboBox& jobs = combo(id_job);
    jobs.setCurrentIndex(-1);
    // fill_jobs() must have run before this. An empty name is a prefix of every text, so it
    // selects the first job; if nothing matches, the box stays blank.
    for (int i = 0; i < jobs.count(); ++i)
        if (jobs.itemText(i).startsWith(chosen, Qt::CaseInsensitive)) {
            jobs.setCurrentIndex(i);
            break;
        }
    // activated comes only from a choice by the user, not from setCurrentIndex, so the code can
    // move the selection without replacing the values shown.
    connect(&jobs, &QComboBox::activated, this, [this](int) { OnCbnSelchangeJob(); });
}

QComboBox& c_dialog_lmd_config_exp::combo(int id) const { return *qobject_cast<QComboBox*>(item(id)); }

// Empty when no row is selected, and the callers pass it on like that.
std::u16string c_dialog_lmd_config_exp::job_name() const { return combo(id_job).currentText().toStdU16String(); }

void c_dialog_lmd_config_exp::fill_jobs() {
    QComboBox& jobs = combo(id_job);
    jobs.clear();
    for (const std::u16string& name : edit_.jobs()) jobs.addItem(q(name));
    // Adding to the empty box has selected row 0; this undoes it, so each caller decides which row
    // to show.
    jobs.setCurrentIndex(-1);
}

void c_dialog_lmd_config_exp::load(const laser_values& v) {
    for (std::size_t i = 0; i < number_ids.size(); ++i) set_text(number_ids[i], q(v.numbers[i]));
    // With two entries, types 0 and 1 select their row; a 2 or a negative type leaves the box
    // blank.
    combo(id_mark).setCurrentIndex(v.mark_type >= 0 && v.mark_type < combo(id_mark).count() ? v.mark_type : -1);
    set_checked(id_unshow_next, v.unshow_next);
    set_checked(id_calc_path, v.calc_path);
}

// The numbers stay as typed text: nothing is parsed or range-checked at this point.
laser_values c_dialog_lmd_config_exp::store() const {
    laser_values v;
    for (std::size_t i = 0; i < number_ids.size(); ++i) v.numbers[i] = text(number_ids[i]).toStdU16String();
    v.mark_type = cur_sel(id_mark);
    v.unshow_next = checked(id_unshow_next);
    v.calc_path = checked(id_calc_path);
    return v;
}

// Ids other than these three, OK and Cancel among them, go to the base class.
void c_dialog_lmd_config_exp::on_command(int id) {
    switch (id) {
    case id_save: OnBnClickedSave(); return;
    case id_save_as: OnBnClickedSaveAs(); return;
    case id_delete: OnBnClickedDelete(); return;
    default: dlg_base::on_command(id);
    }
}

void c_dialog_lmd_config_exp::OnBnClickedSave() {
    edit_.Save(job_name(), store());
    done(ui::id_ok);
}

void c_dialog_lmd_config_exp::OnBnClickedSaveAs() {
    CDialog_GetA_String ask(this);
    ask.lookup = lookup_;
    ask.caption = LookupText(lookup_, u"cform_auto_get_lmdnewjob", u"lmdnewjob", u"Add a job Name");
    ask.prompt = u"";
    ask.initial_text = u"new job";
    // Cancelling or confirming an empty name leaves the jobs and the values shown as they were.
    if (ui::current_modal_runner().run(ask) != ui::id_ok || ask.result.empty()) return;
    // The answer is the new job's row in the list, or negative when the name is refused.
    const int index = edit_.AddLmdJob(ask.result);
    if (index < 0) {
        const std::u16string why = LookupText(
            lookup_, section, u"badjobname",
            u"A job name holds only letters, digits, blanks, '-', '_' and '.', at most 64 bytes, and does not start "
            u"with '.' or hold '..': no job was added.");
        ui::current_message_box().show(this, q(why), windowTitle(), ui::box_buttons::ok);
        return;
    }
    // The list is read again so that it holds the new job; the index fits only while jobs() keeps
    // the order AddLmdJob counted in.
    fill_jobs();
    combo(id_job).setCurrentIndex(0);
    combo(id_job).setCurrentIndex(index);
    // Must follow the selection, since job_name() reads the box. No job was loaded in between, so
    // the new job receives the values on screen.
    edit_.SaveJob(job_name(), store());
}

void c_dialog_lmd_config_exp::OnBnClickedDelete() {
    if (!edit_.DeleteJob(job_name())) {
        const std::u16string why =
            LookupText(lookup_, section, u"deletefailed", u"The job file could not be deleted; the job stays listed.");
        ui::current_message_box().show(this, q(why), windowTitle(), ui::box_buttons::ok);
        return;
    }
    // Read before the refill, which resets the selection to -1.
    const int row = combo(id_job).currentIndex();
    fill_jobs();
    const int last = combo(id_job).count() - 1;
    // The same row now holds the job after the deleted one. Deleting row 2 of three leaves last at
    // 1, so row 1 is chosen; deleting the only job leaves last at -1 and gives -1, no selection.
    combo(id_job).setCurrentIndex(row > last ? row - 1 : row);
    // Called by hand because setCurrentIndex does not raise activated; without it the deleted
    // job's values would stay on screen.
    OnCbnSelchangeJob();
}

// Replaces all the values shown, so edits not yet saved are lost when another job is picked.
void c_dialog_lmd_config_exp::OnCbnSelchangeJob() { load(edit_.LoadJob(job_name())); }
