#pragma once

#include <QFileDialog>
#include <QString>

#include <span>
#include <string>

namespace ui {

// One entry of a file-type list: what the user reads and the name patterns,
// separated by ';' ("*.gbr;*.gtl").
struct file_filter {
    std::u16string description;
    std::u16string patterns;
};

// The filter text of Qt's file dialog: "description (p1 p2)" per entry, one
// entry a line. "*.*" becomes "*", since Qt's dialog would show only names
// with a dot.
QString file_filter_text(std::span<const file_filter> filters);

// Qt's own file dialog (never the desktop's), which asks through the
// program's message box before an existing file is chosen for saving; No
// keeps the dialog open.
class save_file_dialog final : public QFileDialog {
    Q_OBJECT
public:
    save_file_dialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
    void accept() override;
};

}  // namespace ui
