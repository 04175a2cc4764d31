/*
 * Converts text between LF line ends and CR LF line ends.
 */
#include "dialogs/annotation/edit_text_lines.h"

// Expects bare LF: an existing CR LF would become CR CR LF.
std::u16string CrLfText(const QString& plain) {
    std::u16string out;
    for (const QChar c : plain) {
        if (c == QLatin1Char('\n')) out.push_back(u'\r');
        out.push_back(c.unicode());
    }
    return out;
}

QString PlainEditText(std::u16string_view crlf) {
    QString out = QString::fromUtf16(crlf.data(), static_cast<qsizetype>(crlf.size()));
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}
