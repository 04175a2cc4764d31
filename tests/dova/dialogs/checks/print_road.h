#pragma once

// The main window offscreen over the built boardcore.so with a fixture
// board's top copper, the print command and its dialog registered; the
// default printer is a recording printer, or a PDF file once pdf is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include "dialogs/checks/print_setting.h"
#include "placement_road.h"
#include "printed_page.h"
#include "shell/commands/print_command.h"
#include "shell/launch/print_dialog_maker.h"
#include "shell/view/image_view.h"
#include "tools/text_outlines.h"
#include "ui/main_window.h"
#include "ui/recording_print_device.h"
#include "ui/text_path.h"
#include "ui_test_support.h"

namespace dova::test {

using kind = ui::recording_print_device::op_kind;
constexpr int32_t gerber_file_type = 1;
constexpr int32_t top_copper_kind = 11;

class PrintRoad : public dova::test::placement_road {
protected:
    void SetUp() override {
        placement_road::SetUp();
        if (HasFatalFailure()) return;
        env.Load(folder.path() / "env_dova.ini");
        // The page numbers are outlines in the installed faces.
        static const gdi::qt_text_path_maker text_paths;
        dova::tools::RegisterTextOutlineServices(text_paths);
        // The print dialog is the main window's.
        ui::set_main_window(&dlg);
        AddPrintCommand(commands);
        printer_source printers;
        printers.default_printer = [this](QWidget*) -> std::unique_ptr<ui::print_device> {
            // Letter paper with a quarter inch of printer margin: 8 × 10.5
            // inches printable at 600 dots per inch either way.
            if (!pdf.empty()) return ui::open_pdf_printer(QString::fromStdString(pdf.string()), 215.9, 279.4, 6.35, 600);
            auto d = std::make_unique<ui::recording_print_device>();
            printer = d.get();
            return d;
        };
        printers.choose_printer = {};
        AddPrintDialog(dlg, commands, settings, env, {}, [] { return std::string(); }, printers);
        const std::u16string copper = copper_file().u16string();
        GerberReadOptions options;
        options.layer_kind = top_copper_kind;
        options.draw_flag = 1;
        options.colour = 0x0000C0;
        ASSERT_NE(library.table._readGerbData(work, copper.c_str(), nullptr, gerber_file_type, &options), 0);
        dlg.RegisterNewLayers();
        dlg.RefreshAfterLayerChange();
        dlg.FitViewToBoard();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        RemovePrintDialog();
        ui::set_main_window(nullptr);
        placement_road::TearDown();
    }
    static std::filesystem::path copper_file() { return dova::test::fixture("gerber/boards/usbvil/pic18f14k50.gtl"); }
    CDialog_print_setting* dialog() { return dlg.findChild<CDialog_print_setting*>(); }
    // The first figure the board put on the page: the first point of the
    // first ellipse, line or polygon.
    ui::print_point first_figure() const {
        for (const auto& o : printer->ops)
            if (o.kind == kind::ellipse || o.kind == kind::line || o.kind == kind::polygon) return o.points.at(0);
        ADD_FAILURE() << "the board printed nothing";
        return {};
    }
    void drag_middle(QPoint from, QPoint to) {
        QWidget* view = dlg.board_view();
        QTest::mousePress(view, Qt::MiddleButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step) {
            const QPoint p = from + (to - from) * step / 4;
            QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::MiddleButton,
                             Qt::NoModifier);
            QApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, Qt::MiddleButton, Qt::NoModifier, to);
    }

    CIni env;
    ui::recording_print_device* printer = nullptr;
    std::filesystem::path pdf;  // set: the printer is this PDF file
};

}  // namespace dova::test
