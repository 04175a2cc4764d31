/*
 * Opens the layer merge, pad shape, array copy and coordinate panels in answer to command ids. The
 * handlers share one panel_commands object that remembers the open windows and is kept alive by
 * them. Values reach the dialogs as Qt dynamic properties, so the property names form the contract
 * with the dialog code. Two window listeners also feed points and steps to the array copy dialog,
 * but hold the shared object weakly.
 */
#include "shell/commands/panel_commands.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointF>

#include <array>
#include <memory>

#include "shell/commands/command_dispatcher.h"
#include "shell/window/floating_panels.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

namespace {

constexpr int32_t top_bottom_command = 30006;
constexpr int32_t merge_layers_command = 90057;
constexpr int32_t array_copy_command = 60009;
constexpr int32_t goto_xy_command = 60028;

// Room for the result block of _dova_pad_changeto, whose layout belongs to
// the pad shape dialog [bytes].
constexpr std::size_t pad_change_block_bytes = 64 * 1024;

struct panel_commands {
    CdovaDlg& window;
    command_dispatcher& commands;
    text_lookup texts;
    panel_command_state state;

    const BoardcoreExportTable& core() const { return commands.tools().boardcore(); }
    dova::tools::tool_manager& tools() const { return commands.tools(); }

    // The dialog class name is the section of the language table, and the English text is handed
    // over as the default.
    QString caption(std::u16string_view dialog_class, std::u16string_view english) const {
        return QString::fromStdU16String(LookupText(texts, dialog_class, u"Caption", english));
    }
    // A new window of the template in place of the previous one.
    QWidget* remake(QPointer<QWidget>& previous, int template_id, const QString& title) {
        // The old window goes first, as replacing the pointer alone would leave it open under the
        // main window. Deleting null does nothing. The result may be null, so callers test it
        // before use.
        delete previous.data();
        previous = ui::dialogs().modeless(template_id, title, &window);
        return previous.data();
    }
    // Wayland does not let a program position its own top-level windows, so the callers skip their
    // move() there.
    static bool placed_by_system() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

    // The history is reset when the panel is built, not here: Cancel then
    // keeps every step that can be undone.
    void ShowTopBottomMergeDialog() {
        if (QWidget* w = remake(state.top_bottom, panel_dialog::top_bottom, caption(u"cf_ato_lay_conf_topbotdrl", u"Top/Bottom Layers")))
            w->show();
    }

    void ShowMergeLayersDialog() {
        QWidget* w = remake(state.merge_layers, panel_dialog::merge_layers, caption(u"Cmearagepcblayers", u"Merge Layers"));
        if (!w) return;
        // Set before show() so that the dialog has the kind when it first appears.
        w->setProperty("merge_kind", merge_kind_top_or_bottom);
        w->show();
    }

    // Lets boardcore fill a result block, runs the dialog on it if pads were reported, then clears
    // the selection. The clearing follows on every path: no pads, Cancel or OK.
    void ChangePadShape(int32_t kind) {
        void* const work = window.Work();
        // 65536 zeroed bytes, kept on the heap rather than the stack. The block must outlive the
        // dialog, which gets only its address.
        auto block = std::make_unique<std::array<std::byte, pad_change_block_bytes>>();
        // A negative return is raised to 0 and so counts as no pads.
        const int32_t n = std::max(0, core()._dova_pad_changeto(work, 0, 0, block->data()));
        if (n != 0) {
            QWidget* made = ui::dialogs().modeless(panel_dialog::pad_shape, caption(u"CChangeTo_padtooro", u"Change Pad Shape"), &window);
            // A window that is not a QDialog cannot be run modally; it is skipped here but still
            // deleted below.
            if (auto* dialog = qobject_cast<QDialog*>(made)) {
                dialog->setProperty("target_kind", kind);
                dialog->setProperty("pad_count", n);
                dialog->setProperty("result_block", QVariant::fromValue(static_cast<void*>(block->data())));
                ui::current_modal_runner().run(*dialog);
            }
            delete made;
        }
        window.UpdateUndoRedoItems();
        // The selection in boardcore and the tool manager's count are cleared together. Otherwise
        // commands that test selected_count would act on a selection that is gone.
        core()._EDIT_sellectClear(work);
        tools().selected_count = 0;
        tools().ReloadEditCentreObjects();
        CImageView& view = *window.board_view();
        // The selection info is shown only if the view was not yet marked ready, and the flag is
        // set right after.
        if (!view.view_ready) tools().ShowSelectionInfo();
        view.view_ready = true;
        tools().SelectDefaultTool();
    }

    // The window is built once and reused. It is centred only when built, so a later request
    // leaves it where it is, but the target mode returns to 0 each time.
    void ShowArrayCopyDialog() {
        state.array_copy_target_mode = 0;
        if (!state.array_copy) {
            state.array_copy = ui::dialogs().modeless(panel_dialog::array_copy, caption(u"CDialog_CopyArrary", u"Array Copy"), &window);
            if (!state.array_copy) return;
            state.array_copy->setProperty("target_mode", state.array_copy_target_mode);
            // Shown first, so that the frame it is centred by is known.
            state.array_copy->show();
            if (!placed_by_system()) {
                const QRect m = window.frameGeometry();
                const QRect w = state.array_copy->frameGeometry();
                // The centres of both frames are made to meet: a main frame at left 100 and 1000
                // wide with a dialog 400 wide gives 100 + 500 - 200 = 400.
                state.array_copy->move(m.left() + m.width() / 2 - w.width() / 2, m.top() + m.height() / 2 - w.height() / 2);
            }
        }
        // Needed for a reused window, which may still carry another mode.
        state.array_copy->setProperty("target_mode", state.array_copy_target_mode);
        state.array_copy->show();
    }

    void ToggleGoToXYPanel() {
        // The stored flag decides, not the panel's visibility: the first request turns it on and
        // shows the panel, the next hides it.
        state.goto_xy_shown = !state.goto_xy_shown;
        if (!state.goto_xy) {
            state.goto_xy = ui::dialogs().modeless(panel_dialog::goto_xy, caption(u"cf_getgotoxy", u"Go To XY"), &window);
            // The main window's panel set gets the same pointer and must be updated whenever the
            // panel is built.
            window.FloatingPanels().goto_xy = state.goto_xy;
        }
        // Without the panel nothing counts as shown, so the next request
        // tries again.
        if (!state.goto_xy) state.goto_xy_shown = false;
        if (!state.goto_xy_shown) {
            if (state.goto_xy) state.goto_xy->hide();
            return;
        }
        QWidget& panel = *state.goto_xy;
        panel.show();
        if (!placed_by_system()) {
            floating_panel_sizes sizes;
            // Only this panel's size is filled in, as only its place is read from the result. It
            // is measured after show() so that the frame is known; without a place the panel stays
            // put.
            sizes.goto_xy = panel.frameGeometry().size();
            if (const auto at = FloatingPanelPlaces(window.frameGeometry(), sizes).goto_xy) panel.move(*at);
        }
        if (auto* field = panel.findChild<QLineEdit*>(QStringLiteral("id_%1").arg(panel_dialog::goto_xy_first_field))) {
            // With the old value selected, typing replaces it at once.
            field->selectAll();
            field->setFocus(Qt::OtherFocusReason);
        }
    }
};

}  // namespace

namespace {

// The property is set before the refresh so that the dialog's method finds the new value. The
// method is looked up first because invokeMethod warns about an unknown one; a null dialog is
// ignored.
void set_and_refresh(QWidget* dialog, const char* name, QPointF value) {
    if (dialog == nullptr) return;
    dialog->setProperty(name, value);
    if (dialog->metaObject()->indexOfMethod("RefreshModeFields()") >= 0)
        QMetaObject::invokeMethod(dialog, "RefreshModeFields");
}

}  // namespace

void HandArrayCopyBasePoint(QWidget* dialog, geo_point p) { set_and_refresh(dialog, "base_point", QPointF(p.x, p.y)); }

// The steps travel as a point, dx in x and dy in y.
void SetArrayCopySteps(QWidget* dialog, double dx, double dy) { set_and_refresh(dialog, "pitch", QPointF(dx, dy)); }

const panel_command_state& AddPanelCommands(command_dispatcher& commands, CdovaDlg& window, text_lookup texts) {
    auto c = std::make_shared<panel_commands>(panel_commands{window, commands, std::move(texts), {}});
    // The outer lambda borrows c for this function only; the handler inside copies the shared
    // pointer and so keeps the commands alive.
    const auto add = [&commands, &c](int32_t id, auto body) {
        commands.add_handler(id, [c, body](int32_t) {
            body(*c);
            return command_end::update;
        });
    };
    add(top_bottom_command, [](panel_commands& p) { p.ShowTopBottomMergeDialog(); });
    add(merge_layers_command, [](panel_commands& p) { p.ShowMergeLayersDialog(); });
    add(array_copy_command, [](panel_commands& p) { p.ShowArrayCopyDialog(); });
    add(goto_xy_command, [](panel_commands& p) { p.ToggleGoToXYPanel(); });
    const std::pair<int32_t, int32_t> shapes[] = {
        {60006, pad_shape_circle}, {60007, pad_shape_rectangle}, {60008, pad_shape_obround}, {90014, pad_shape_obround_arcs}};
    for (const auto& [id, kind] : shapes)
        add(id, [kind](panel_commands& p) { p.ChangePadShape(kind); });
    // An object snap hands its point to the array copy dialog once it exists.
    window.SetSnapListener([state = std::weak_ptr<panel_commands>(c)](geo_point p) {
        if (const auto s = state.lock()) HandArrayCopyBasePoint(s->state.array_copy, p);
    });
    window.SetArrayStepsListener([state = std::weak_ptr<panel_commands>(c)](double dx, double dy) {
        if (const auto s = state.lock()) SetArrayCopySteps(s->state.array_copy, dx, dy);
    });
    // The reference stays valid while a handler still holds the shared object.
    return c->state;
}
