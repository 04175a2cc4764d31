/*
 * Plays queued steps and answers in place of a user, sends mouse clicks to dialog buttons and
 * writes pictures to disk. Steps and answers are used up in the order they were queued.
 */
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/dlg_base.h"

namespace dova::test {

int scripted_runner::run(QDialog& dialog) {
    if (steps_.empty()) {
        ADD_FAILURE() << "unexpected modal run of " << dialog.windowTitle().toStdString();
        return ui::id_cancel;
    }
    // Taken off the queue before it is played, so a step that opens another dialog gets the next
    // step and not itself again.
    const step s = std::move(steps_.front());
    steps_.pop_front();
    // Clears the result of an earlier run of the same dialog.
    dialog.setResult(0);
    dialog.show();
    QCoreApplication::processEvents();
    s(dialog);
    QCoreApplication::processEvents();
    // A step must close its dialog; otherwise it is hidden here so that the test can go on after
    // the failure.
    if (dialog.isVisible()) {
        ADD_FAILURE() << "the scripted step left " << dialog.windowTitle().toStdString() << " open";
        dialog.hide();
        return 0;
    }
    return dialog.result();
}

int scripted_box::show(QWidget*, const QString& text, const QString&, ui::box_buttons) {
    // Recorded before the answer is looked up, so an unexpected box is listed too.
    texts.push_back(text);
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        return ui::id_cancel;
    }
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void click(ui::dlg_base& dialog, int id) {
    auto* b = qobject_cast<QAbstractButton*>(dialog.item(id));
    ASSERT_NE(b, nullptr) << "no button " << id;
    QTest::mouseClick(b, Qt::LeftButton);
}

void tick(ui::dlg_base& dialog, int id) {
    auto* b = qobject_cast<QAbstractButton*>(dialog.item(id));
    ASSERT_NE(b, nullptr) << "no button " << id;
    // Six pixels from the left edge at half height, where the box is drawn in a left-to-right
    // layout.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

void save_screenshot(QWidget& widget, const std::string& name) { save_picture(widget.grab().toImage(), name); }

void save_picture(const QImage& picture, const std::string& name) {
    // A name may hold a folder of its own ("first_hour/...").
    const QString file = QStringLiteral(DOVA_SCREENSHOTS_DIR) + QLatin1Char('/') + QString::fromStdString(name) + ".png";
    // Made first because saving an image does not create missing folders.
    QDir().mkpath(QFileInfo(file).absolutePath());
    EXPECT_TRUE(picture.save(file));
}

}  // namespace dova::test
