#pragma once

#include <optional>
#include <string>
#include <string_view>

// Output file names of the export commands. Paths are code page 936 text;
// "characters" of the extension rules are its bytes.

// A path "has an extension" when it is longer than three characters and its
// fourth character from the end is '.' (top.gbr, top.art; not ab.c).
bool HasTypedExtension(std::string_view path);
// The path as typed when it has an extension, else path + extension.
std::string WithExtension(std::string_view path, std::string_view extension);

// The extension of a settings value such as ".gbr": its text from the first
// '.' on (the whole text when it has none).
std::string ExtensionFromSaveName(std::string_view save_name);

// The picture export writes a BMP first: a typed extension has its last
// three characters replaced by "bmp", else ".bmp" is appended (board,
// board.png and board.xyz all give board.bmp; a.b gives a.b.bmp).
std::string PictureBmpPath(std::string_view chosen);
// The PNG the BMP becomes: its last three characters replaced by "png".
std::string PicturePngPath(std::string_view bmp_path);

// The text file beside a one-file Gerber output: the path less its last
// four characters plus ".txt".
std::string OutputTextPath(std::string_view output_path);

// Removes every carriage return; the rest closes up.
void RemoveCarriageReturns(std::string& text);
// The text with every line ended by CR LF (as files written in text mode
// end them), carriage returns of its own removed first.
std::string CrLfLines(std::string_view text);

// A file name made from a layer name (imported files may name layers
// "../x" or "a/b"): path separators and control characters become '_';
// nothing for "", "." and "..".
std::optional<std::u16string> LayerFileName(std::u16string_view layer_name);

// True when the path names something that exists and is not a folder.
bool FileExistsCp936(std::string_view path);
