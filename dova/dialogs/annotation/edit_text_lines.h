#pragma once

#include <QString>

#include <string>
#include <string_view>

// Multi-line edits show lines ended by LF; the texts kept in files and
// handed to placeholders and outlines end their lines with CR LF.
std::u16string CrLfText(const QString& plain);
QString PlainEditText(std::u16string_view crlf);
