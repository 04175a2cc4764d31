/*
 * Turns shape library names into what the user sees. Names travel as UTF-16 and become QString
 * only for a locale-aware comparison or for the message box. The verdict on a name comes from
 * CheckLibraryName; the code here only puts a refusal into words.
 */
#include "dialogs/pads/shape_library_names.h"

#include <QString>

#include "ui/seams.h"

namespace {

QString qt_text(std::u16string_view s) {
    // The view need not end in a null, so its length goes along; without it fromUtf16 would read
    // on to the first zero.
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

library_collation LocaleLibraryCollation() {
    return [](const std::u16string& a, const std::u16string& b) {
        return QString::localeAwareCompare(qt_text(a), qt_text(b));
    };
}

bool CheckLibraryNameOrTell(QWidget* parent, std::u16string_view name) {
    const library_name_check check = CheckLibraryName(name);
    if (check == library_name_check::ok) return true;
    QString why;
    switch (check) {
    case library_name_check::empty: why = QStringLiteral("The name is empty."); break;
    case library_name_check::too_long: why = QStringLiteral("The name is longer than 64 bytes."); break;
    case library_name_check::leading_dot: why = QStringLiteral("The name starts with '.'."); break;
    case library_name_check::dot_dot: why = QStringLiteral("The name holds \"..\"."); break;
    default: why = QStringLiteral("The name holds a character a library name cannot take."); break;
    }
    ui::current_message_box().show(
        parent,
        QStringLiteral("\"%1\": %2\nA library name takes letters, digits, blanks, '-', '_', '.' and Chinese "
                       "characters.")
            .arg(qt_text(name), why),
        QStringLiteral("Shape library"), ui::box_buttons::ok);
    return false;
}
