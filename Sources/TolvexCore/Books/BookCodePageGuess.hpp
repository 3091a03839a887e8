#pragma once

#include <string>
#include <string_view>

namespace tolvex::BookParsers {

// The code page that bytes which are not UTF-8 were most likely written in, as an ICU converter name. ICU's
// detector decides for the Chinese, Japanese and Korean multi-byte encodings, which it tells apart reliably; a
// text whose words come out Cyrillic is read in whichever of windows-1251, KOI8-R, IBM866 and ISO-8859-5 gives
// the most usual Cyrillic letters (the detector confuses them on short texts), windows-1251 on a tie, unless
// ISO-8859-7 gives more usual Greek letters; any other text in the single-byte code page, among the detector's
// best guesses and the usual Latin ones, whose letters sit most plausibly in words. Looks at the first 64 KiB.
std::string likelyCodePage(std::string_view bytes);

}  // namespace tolvex::BookParsers
