#include "cad_text.h"

#include "text/text.h"

namespace dova::cad {

std::string utf8_to_cp936_string(std::string_view utf8) { return platform::utf8_to_gbk(utf8); }

}  // namespace dova::cad
