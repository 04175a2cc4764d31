#pragma once

#include <QDialog>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QButtonGroup;
class QTimer;

namespace ui {

// What a row of a dialog's control table becomes.
enum class control_kind {
    push,         // push button
    check,        // check box
    radio,        // radio button, exclusive within its row's group
    group_box,    // frame with a title; a sibling behind the controls it frames
    static_text,  // text label
    picture,      // picture label (counts as a static text)
    edit,         // one-line edit: Enter in it runs the dialog's OK command
    edit_multi,   // edit that wants Enter for itself (adds a line)
    combo,        // drop-down list
    list,         // list box
    custom,       // made by the row's maker
};

// Position and size in dialog units.
struct dlu_rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// One control of a dialog template, in template order (which is also the
// order the language file numbers buttons and static texts by).
struct control_row {
    int id = -1;  // -1 for unnamed static texts
    control_kind kind = control_kind::static_text;
    const char* text = "";            // the template's text, UTF-8
    std::optional<dlu_rect> rect{};   // none: placed by the dialog's code
    int group = 0;                    // radio buttons sharing a group exclude each other
    bool hidden = false;
    QWidget* (*make)(QWidget* parent) = nullptr;  // for control_kind::custom
};

struct dialog_template {
    int id = 0;
    const char* caption = "";  // UTF-8
    dlu_rect size{};           // client size in dialog units (x, y unused)
    std::span<const control_row> controls{};
};

// Dialog units to pixels by the fixed base units of an 8 pt dialog font at
// 96 dpi (6 × 13), rounded half away from zero as MulDiv does.
int dlu_to_px_x(int dlu);
int dlu_to_px_y(int dlu);

// The text a control shows (button, group box title, label, edit, combo box),
// empty for other widgets; set_widget_text puts it.
QString widget_text(const QWidget* w);
void set_widget_text(QWidget* w, const QString& text);

// A dialog built from a control table. Each control is a direct child of
// the dialog named "id_<id>" and found by id. Results: done(1) for OK and
// done(2) for Cancel, so exec() gives 1 or 2. Esc and the close box go
// through on_cancel(), which may refuse by not calling done().
class dlg_base : public QDialog {
    Q_OBJECT
public:
    explicit dlg_base(const dialog_template& tmpl, QWidget* parent = nullptr);
    ~dlg_base() override;

    const dialog_template& layout() const { return tmpl_; }

    // The control of the id (the first one for -1), or null.
    QWidget* item(int id) const;
    // The widget of the table row (same order as layout().controls).
    QWidget* row_widget(std::size_t row) const { return widgets_.at(row); }

    QString text(int id) const;
    void set_text(int id, const QString& text);
    bool checked(int id) const;
    void set_checked(int id, bool on);
    int cur_sel(int id) const;  // -1 when nothing is selected

    // Called for keyboard and mouse input to any widget of this dialog
    // before the widget sees it; true consumes the event.
    virtual bool pre_translate(QEvent* event);

    // Starts timer id, replacing a running one of the same id. Intervals
    // below 10 ms run at 10 ms.
    void set_timer(int id, int ms);
    void kill_timer(int id);
    // The running interval of timer id [ms], or nothing.
    std::optional<int> timer_interval(int id) const;

    void accept() override;
    void reject() override;

protected:
    // A push button was clicked (and Enter outside a push button runs 1).
    virtual void on_command(int id);
    virtual void on_ok();
    virtual void on_cancel();
    virtual void on_timer(int id);

    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* make_control(const control_row& row);

    dialog_template tmpl_;
    std::vector<QWidget*> widgets_;  // children of the dialog, one per row
    std::map<int, QButtonGroup*> groups_;
    std::map<int, std::unique_ptr<QTimer>> timers_;
};

}  // namespace ui
