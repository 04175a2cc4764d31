#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/seams.h"

class QImage;
class QWidget;

namespace ui {
class dlg_base;
}

namespace dova::test {

// Runs dialogs without waiting for a user: each run shows the dialog, plays
// the next scripted step on it and gives the dialog's result. A run nobody
// scripted fails the test and answers Cancel.
class scripted_runner final : public ui::modal_runner {
public:
    using step = std::function<void(QDialog&)>;
    void expect(step s) { steps_.push_back(std::move(s)); }
    int run(QDialog& dialog) override;
    bool done() const { return steps_.empty(); }

private:
    std::deque<step> steps_;
};

// Message boxes answered from a list; the texts asked are recorded. A box
// nobody scripted fails the test and answers Cancel.
class scripted_box final : public ui::message_box {
public:
    void expect(int answer) { answers_.push_back(answer); }
    int show(QWidget* parent, const QString& text, const QString& caption, ui::box_buttons buttons) override;
    std::vector<QString> texts;

private:
    std::deque<int> answers_;
};

// Clicks the push button, check box or radio button of the id.
void click(ui::dlg_base& dialog, int id);
// Clicks a check box or radio button on its box: a click in the middle of
// a control wider than its text misses it.
void tick(ui::dlg_base& dialog, int id);

// Saves a picture of the widget into the build's screenshots folder.
void save_screenshot(QWidget& widget, const std::string& name);
// Saves a picture drawn off screen there too.
void save_picture(const QImage& picture, const std::string& name);

}  // namespace dova::test
