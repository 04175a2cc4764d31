/*
 * Gives tests a fixture that drives the picture window from outside, by dispatched commands and by
 * mouse and key events sent to the board view, with file and message dialogs answered from
 * scripts. SetUp makes a new board document, attaches the main window to it, registers the
 * commands and saves the generated picture in a temporary folder. A test then calls open_picture
 * first, because the picture window is made by that command and the clicks need the picture
 * scrolled into view. Board points in inches tie it together: the same functions place the drawing
 * and aim the clicks, so both agree.
 */
#pragma once

// The main window over the built boardcore.so with the pads-from-picture
// window registered as the program registers it, and a generated picture:
// white ground, a 10 mm grid of one-pixel lines in blue, and a pad of
// 60 x 30 pixels in copper red at the centre of each of its 3 x 3 cells,
// at 300 DPI.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <deque>
#include <fstream>
#include <optional>
#include <filesystem>
#include <memory>
#include <string>

#include "common/layer_para_ex.h"
#include "dialogs/annotation/pads_from_image_dialog.h"
#include "road_library.h"
#include "services/gbk_text.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/handler_commands.h"
#include "shell/launch/pads_image_maker.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "test_support.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace dova::test {

namespace fs = std::filesystem;

// File dialogs answered from a list; an unscripted one is cancelled.
class listed_files final : public ui::file_dialogs {
public:
    // Used from the front in the order queued, so a test must push its answer before it triggers
    // the dialog.
    std::deque<QString> answers;
    std::vector<QString> captions;
    std::optional<QString> next(const QString& caption) {
        // Recorded before the list is checked, so a cancelled dialog leaves its caption too.
        captions.push_back(caption);
        if (answers.empty()) return std::nullopt;
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> open_file(QWidget*, const QString& caption, const QString&, const QString&) override {
        return next(caption);
    }
    std::optional<QStringList> open_files(QWidget*, const QString&, const QString&, const QString&) override {
        // Cancels without recording the caption or using up an answer, as choose_folder does
        // below.
        return std::nullopt;
    }
    std::optional<QString> save_file(QWidget*, const QString& caption, const QString&, const QString&,
                                     const QString&) override {
        return next(caption);
    }
    std::optional<QString> choose_folder(QWidget*, const QString&, const QString&) override { return std::nullopt; }
};

inline QRgb pixel_rgb(const image24& image, int x, int y) {
    const std::uint8_t* p = image.pixel(x, y);
    // The bytes lie in the order blue, green, red. qRgb sets alpha to 255 and the mask removes it,
    // so a colour compared with this result must be masked the same way.
    return qRgb(p[2], p[1], p[0]) & 0xFFFFFF;
}

class PadsFromImageRoad : public ::testing::Test {
protected:
    static constexpr int32_t picture_command = 60049;
    static constexpr int dpi = 300;
    // 10 / 25.4 inches, which is about 118.11 pixels at 300 DPI. It is not a whole number of
    // pixels, so each crossing is converted by itself instead of stepping by a fixed pixel count.
    static constexpr double pitch = 0.3937007874015748;  // 10 mm
    static constexpr double origin = 0.25;               // the first grid crossing [inches]
    static constexpr int cells = 3;
    // 510 / 300 = 1.7 inches. The last crossing is at 0.25 + 3 * 0.3937 = 1.4311 inches, so white
    // ground is left on every side for clicks and drags near the edge lines.
    static constexpr int picture_px = 510;
    static constexpr QRgb pad_colour = qRgb(184, 72, 40);
    static constexpr QRgb line_colour = qRgb(30, 70, 230);

    void SetUp() override {
        ASSERT_TRUE(library.loaded) << "boardcore.so did not load";
        side = screen_side();
        work = new_document(core(), side);
        ASSERT_NE(work, nullptr);
        settings.DisplayUnitFactor = 1.0;
        // The picture's own DPI and pitch are set before the window is registered with these
        // settings, so that positions computed from them match the drawing.
        settings.img_dpi = dpi;
        settings.img_grid = pitch;
        // The file has to exist before it is loaded; a single newline gives it no entries, so a
        // value a test later reads from env was put there during that test.
        std::ofstream(folder.path() / "env_dova.ini").put('\n');
        env.Load(folder.path() / "env_dova.ini");
        // The window sends its command ids back through the same dispatcher that the tests call
        // directly.
        attach_window(dlg, tools, clock, work, [this](int32_t id) { commands.DoCommand(id); });
        show_window(dlg, side);
        handlers = AddHandlerCommands(commands, dlg, {});
        // The texts are the built-in ones.
        AddPadsFromImageDialog(dlg, commands, settings, env,
                               [](std::u16string_view, std::u16string_view, std::u16string_view d) {
                                   return std::u16string(d);
                               });
        picture = folder.path() / "pads.bmp";
        // BMP stores the pixels without loss, so tests can count exact colours after loading.
        ASSERT_TRUE(make_picture().save(QString::fromStdString(picture.string()), "BMP"));
    }
    void TearDown() override {
        // The picture window goes first, while the registration, the handlers and the board it was
        // opened over are still there; the board object is destroyed last. TearDown also runs
        // after a failed assertion in SetUp, so both the window and the board may be null here.
        if (QWidget* w = window()) delete w;
        RemovePadsFromImageDialog(dlg);
        handlers.reset();
        if (work != nullptr) core()._destroyObj(work);
    }
    const BoardcoreExportTable& core() const { return library.table; }

    // Board point of the grid crossing (i, k) and of the pad in cell (i, k).
    static geo_point grid_point(int i, int k) { return {origin + i * pitch, origin + k * pitch}; }
    static geo_point pad_centre(int i, int k) {
        // The half pitch puts the point midway between crossings. Cells run from 0 to 2, while
        // crossings run from 0 to 3.
        return {origin + (i + 0.5) * pitch, origin + (k + 0.5) * pitch};
    }
    // Board point to picture pixel (row 0 on top).
    static QPoint to_pixel(geo_point p) {
        // Board y grows upwards and picture rows grow downwards, so y is flipped. For crossing (0,
        // 0), 0.25 * 300 = 75 gives column 75 and row 510 - 1 - 75 = 434.
        return {int(std::floor(p.x * dpi)), picture_px - 1 - int(std::floor(p.y * dpi))};
    }
    static QImage make_picture() {
        QImage image(picture_px, picture_px, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        // QPainter does not antialias unless asked, so the picture holds just white and the two
        // exact colours, with no blended edge pixels to upset the counts.
        p.setPen(QPen(QColor(line_colour), 1));
        for (int i = 0; i <= cells; ++i) {
            const QPoint a = to_pixel(grid_point(i, 0)), b = to_pixel(grid_point(i, cells));
            p.drawLine(a, b);
            const QPoint c = to_pixel(grid_point(0, i)), d = to_pixel(grid_point(cells, i));
            p.drawLine(c, d);
        }
        // Without a pen, drawRect fills exactly 60 x 30 pixels; an outline would make each pad
        // larger.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(pad_colour));
        for (int i = 0; i < cells; ++i)
            for (int k = 0; k < cells; ++k) {
                // For cell (0, 0) the centre is column 134, row 375, so the pad covers columns 104
                // to 163 and rows 360 to 389. The nearest grid lines are about 59 pixels away and
                // stay uncovered.
                const QPoint c = to_pixel(pad_centre(i, k));
                p.drawRect(c.x() - 30, c.y() - 15, 60, 30);
            }
        // Painting must be finished before the image is handed out.
        p.end();
        return image;
    }

    // Made once by the launcher, as a child of the main window.
    CDialog_GetPadsFromImage* window() const { return dlg.findChild<CDialog_GetPadsFromImage*>(); }
    // 60049 with the picture chosen in its import dialog.
    void open_picture() {
        // Queued before the command, because the import dialog takes its answer while the command
        // runs. The assertions below leave this method only, not the test that called it.
        files.answers.push_back(QString::fromStdString(picture.string()));
        commands.DoCommand(picture_command);
        QCoreApplication::processEvents();
        ASSERT_NE(window(), nullptr) << "60049 made no window";
        ASSERT_TRUE(window()->state().picture.image) << "the picture did not load";
        // The picture in the middle of the view, as the user scrolls to it.
        const double inches = double(picture_px) / dpi;
        core()._moveLPtoMiddle(work, 0.0, 0.0, inches, inches);
        tools.RedrawBoard();
        for (geo_point corner : {geo_point{0.0, 0.0}, geo_point{inches, inches}}) {
            const QPoint p = view_point(corner);
            ASSERT_TRUE(dlg.board_view()->rect().contains(p)) << "the picture is not in the view";
        }
    }
    void send_mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                    Qt::KeyboardModifiers mods) {
        QWidget* view = dlg.board_view();
        QMouseEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held, mods);
        // Each event is stamped 700 later than the one before, and keys share the counter, so time
        // never stands still or runs backwards between events.
        e.setTimestamp(stamp += 700);
        QApplication::sendEvent(view, &e);
        QCoreApplication::processEvents();
    }
    QPoint view_point(geo_point p) const {
        const dova::tools::device_point d = tools.to_device(p);
        return {d.x, d.y};
    }
    void move_to_board(geo_point p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        send_mouse(QEvent::MouseMove, view_point(p), Qt::NoButton, Qt::NoButton, mods);
    }
    void click_board(geo_point p, Qt::KeyboardModifiers mods, Qt::MouseButton button = Qt::LeftButton) {
        // Converted once, so that press and release hit the same view pixel even if handling the
        // move shifts the view.
        const QPoint at = view_point(p);
        send_mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, mods);
        send_mouse(QEvent::MouseButtonPress, at, button, button, mods);
        // Following Qt's convention, the released button is named as the cause but is no longer
        // among the held ones.
        send_mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton, mods);
    }
    void drag_board(geo_point from, geo_point to, Qt::KeyboardModifiers mods) {
        const QPoint a = view_point(from), b = view_point(to);
        send_mouse(QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton, mods);
        send_mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, mods);
        // A stop halfway gives the drag an intermediate move with the button held, before it
        // reaches its end.
        send_mouse(QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton, mods);
        send_mouse(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, mods);
        send_mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, mods);
    }
    // A key pressed and released over the view, as the main window routes it.
    void key_release(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        dlg.SetKeyUpWait(0);
        QWidget* target = dlg.board_view();
        QKeyEvent press(QEvent::KeyPress, key, mods);
        press.setTimestamp(stamp += 700);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        release.setTimestamp(stamp += 700);
        QApplication::sendEvent(target, &release);
        QCoreApplication::processEvents();
    }
    // The screen image's pixel at a view point.
    QRgb view_pixel(dova::tools::device_point d) {
        QCoreApplication::processEvents();
        // Grabbing renders the widget itself, so this works offscreen. The point must lie inside
        // the view, and the result carries alpha, which callers mask off.
        const QImage shown = dlg.board_view()->grab().toImage();
        return shown.pixel(d.x, d.y);
    }
    // A layer's name as the layer list shows it.
    std::string layer_name(int32_t row) {
        const layer_para_ex* r = dlg.LayerPanel().record(row);
        // A missing row and a row without a name both give an empty string.
        return r != nullptr && r->name != nullptr ? r->name : "";
    }
    // The main window with the picture window painted over it, where it stands.
    void shot(const std::string& name) {
        QCoreApplication::processEvents();
        QImage whole = dlg.grab().toImage();
        if (CDialog_GetPadsFromImage* w = window()) {
            // The painter lives only in this block, so it has finished with the image before the
            // image is saved.
            QPainter p(&whole);
            p.drawPixmap(w->frameGeometry().topLeft() - dlg.frameGeometry().topLeft(), w->grab());
        }
        save_picture(whole, name);
    }

    road_library& library = road_library::instance();
    int32_t side = 0;
    void* work = nullptr;
    main_settings settings;
    ui::manual_clock clock;
    platform::temp_folder folder = make_test_folder();
    fs::path picture;
    CIni env;
    CdovaDlg dlg{{&library.table, 230}};
    dova::tools::tool_manager tools{library.table, settings};
    command_dispatcher commands{tools, folder.path() / "clip.bn"};
    std::shared_ptr<handler_commands> handlers;
    listed_files files;
    // Declared after the object it refers to, so it is destroyed first; the message box pair below
    // follows the same order.
    ui::scoped_file_dialogs use_files{files};
    scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
    ulong stamp = 1000;
};

}  // namespace dova::test
