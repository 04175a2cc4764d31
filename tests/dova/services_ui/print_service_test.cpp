/*
 * Calls PrintService with a stub board table and a recording dialog, and checks whether a dialog
 * is made and in which order it is prepared. The stub reports the extent a test has set; the
 * dialog comes from a factory registered under the print template id; both dialog calls and
 * message boxes are recorded by the fixture. Registration is program-wide, so the fixture removes
 * its factory when it ends.
 */
#include <QWidget>

#include <gtest/gtest.h>

#include "services/print_service.h"
#include "ui/main_window.h"
#include "ui_test_support.h"

namespace {

// The board extent _getPCBDrawLayRect reports.
double extent[4] = {0, 0, 0, 0};
void draw_lay_rect(void*, double* box) {
    for (int i = 0; i < 4; ++i) box[i] = extent[i];
}

class recording_print_dialog final : public QWidget, public print_setting_dialog {
public:
    // Qt::Window keeps it a top-level window although it has a parent, which still owns and
    // deletes it.
    recording_print_dialog(QWidget* parent, std::vector<std::string>& calls) : QWidget(parent, Qt::Window), calls_(calls) {}
    void set_layout_ready(bool ready) override { calls_.push_back(ready ? "ready" : "not ready"); }
    void InitPrinter() override { calls_.push_back("init printer"); }
    void LayoutPages() override { calls_.push_back("lay out pages"); }

protected:
    // Recording the show event places the moment of showing among the other calls, so the order
    // can be compared as one list.
    void showEvent(QShowEvent*) override { calls_.push_back("show"); }

private:
    std::vector<std::string>& calls_;
};

struct print_fixture : ::testing::Test {
    BoardcoreExportTable boardcore{};
    QWidget main;
    dova::test::scripted_box box;
    ui::scoped_message_box use_box{box};
    std::vector<std::string> calls;
    int made = 0;

    print_fixture() {
        boardcore._getPCBDrawLayRect = draw_lay_rect;
        ui::set_main_window(&main);
    }
    ~print_fixture() override {
        // An empty factory replaces the one that captured this fixture. Left in place, it would be
        // called with a dangling this, and the test without a dialog would depend on the test
        // order.
        ui::dialogs().add_modeless(print_dialog_template_id, {});
        ui::set_main_window(nullptr);
    }
    void register_dialog() {
        ui::dialogs().add_modeless(print_dialog_template_id, [this](QWidget* parent) -> QWidget* {
            ++made;
            EXPECT_EQ(parent, &main);
            return new recording_print_dialog(parent, calls);
        });
    }
    static void set_extent(double x0, double y0, double x1, double y1) {
        extent[0] = x0, extent[1] = y0, extent[2] = x1, extent[3] = y1;
    }
};

TEST_F(print_fixture, AnEmptyBoardShowsNoDialog) {
    register_dialog();
    struct row {
        const char* name;
        double box[4];
    };
    // One side of 0.000009 is enough to count as empty, even with 2 on the other. The last row is
    // an inverted box, whose maximum lies below its minimum.
    const row rows[] = {
        {"zero", {0, 0, 0, 0}},
        {"flat", {0, 0, 2.0, 0.000009}},
        {"thin", {1.0, 1.0, 1.000009, 3.0}},
        {"no visible layer", {1e200, 1e200, -1e200, -1e200}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        set_extent(r.box[0], r.box[1], r.box[2], r.box[3]);
        EXPECT_EQ(PrintService(boardcore, nullptr), 0);
    }
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(box.texts.empty());
}

TEST_F(print_fixture, ABoardShowsTheOneDialogPreparedFirst) {
    register_dialog();
    set_extent(0, 0, 2.5, 1.5);
    EXPECT_EQ(PrintService(boardcore, nullptr), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"not ready", "init printer", "lay out pages", "show", "ready"}));
    calls.clear();
    // The second call reuses the dialog: it is prepared again, but made stays 1 and no show is
    // recorded, as the window is already visible.
    EXPECT_EQ(PrintService(boardcore, nullptr), 1);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"not ready", "init printer", "lay out pages", "ready"}));
}

TEST_F(print_fixture, WithoutTheDialogTheUserIsToldAndNothingPrints) {
    set_extent(0, 0, 2.5, 1.5);
    box.expect(ui::id_ok);
    EXPECT_EQ(PrintService(boardcore, nullptr), 0);
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_TRUE(box.texts[0].contains("not available")) << box.texts[0].toStdString();
}

}  // namespace
