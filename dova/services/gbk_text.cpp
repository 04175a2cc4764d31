/*
 * Passes both conversions straight on to the platform's text functions.
 */
#include "services/gbk_text.h"

#include "text/text.h"

std::u16string GbkToWide(std::string_view gbk) { return dova::platform::gbk_to_utf16(gbk); }

std::string WideToGbk(std::u16string_view wide) { return dova::platform::utf16_to_gbk(wide); }
