#pragma once

#include "Text/Regex.hpp"

// The compiled patterns of the interpreter logic. Each is compiled on its first use and shared, read-only, by every
// thread for the life of the process.
namespace tolvex::Interpreter::Patterns {

// A sound note: text in square brackets, in parentheses or between two asterisks, or a musical-note sign.
const text::Regex& soundDescription();

// One whole word that is a hesitation or assent sound in one of many scripts ("mm", "uh", "угу", "음"), with any
// letter stretched.
const text::Regex& backchannelToken();

// One or more Japanese or Korean fillers written together without spaces ("えーと", "うーんえっと").
const text::Regex& backchannelRun();

// A run of white space (ECMAScript's set).
const text::Regex& spaces();

// A run of ".", "!", "?" and "…" with any closing quotes or parentheses, before white space or the end; or a run
// of "。", "！" and "？" with any closing brackets.
const text::Regex& sentenceEnd();

// ",", ";" or ":" and one white-space character; a dash or hyphen with one white-space character on each side;
// or "、", "，" or "；".
const text::Regex& clauseBoundary();

// ",", ";" or ":" before white space or the end; white space and a dash or hyphen before white space or the end;
// or "、", "，", "；" or "：".
const text::Regex& localClauseBoundary();

// The clean-up of a translation for speech: what a voice would read aloud or stumble over.

// A backslash and "n", "r" or "t": a line break or tab written out as an escape.
const text::Regex& ttsEscapes();

// A backslash and a straight quote, an apostrophe, a guillemet or another backslash: an escaped quote written out.
const text::Regex& ttsEscapedQuotes();

// One double quote, guillemet, double prime, grave or acute accent, in any of their forms.
const text::Regex& ttsQuotes();

// A run of single quotes at the start of a word, with the character before it (or nothing at the start of the
// text) as group 1; or such a run at the end of a word. A quote between two letters is an apostrophe: no match.
const text::Regex& ttsSingleQuotes();

// One markup symbol: a backslash or one of / * _ # [ ] { } < > | ~ ^.
const text::Regex& ttsSymbols();

// A run of dashes and hyphens with white space on both sides. Like ttsSpaceBeforePunct(), it is tried from the start
// of a run of white space only, so that a long run costs its length once, not its square.
const text::Regex& ttsDash();

// A comma followed, after optional white space, by more commas.
const text::Regex& ttsCommas();

// White space before ",", ".", ";", "!" or "?", the mark as group 1.
const text::Regex& ttsSpaceBeforePunct();

// Patterns of the speech chunker.

// A place where a spoken sentence may be cut: a Latin comma, semicolon or colon (with closing quotes or brackets)
// before white space or the end; white space and dashes before white space or the end; a CJK comma, enumeration
// comma, semicolon or colon with CJK closers; an Arabic comma or semicolon before white space or the end; a run of
// ".", "!", "?" and "…" with closers before white space or the end, unless it follows a common abbreviation, an
// initial or the Cyrillic year letters "г" and "р"; or a run of CJK sentence marks with CJK closers. A run of white
// space is tried for a dash from its start only, so a long run costs its length once, not its square.
const text::Regex& boundary();

// A run of letters and digits.
const text::Regex& letterRun();

// White space and dashes at the very end of a text (ECMAScript's white-space set), tried from the start of a run of
// white space only, so that a long run inside the text costs its length once.
const text::Regex& trailingDash();

}  // namespace tolvex::Interpreter::Patterns
