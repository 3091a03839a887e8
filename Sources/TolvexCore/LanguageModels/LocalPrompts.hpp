#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "LanguageModels/Prompts.hpp"

// The fixed prompts of the small local models and the guards that check their answers more strictly than those
// of cloud models. Target languages are language codes, named in the prompts by their English name from
// `prompts`. Pure functions: any thread may call them.
namespace tolvex::LocalPrompts {

// "Translate the following text into <language>. ..." followed by the text.
std::string translate(std::string_view text, const std::string& target, const Prompts& prompts);

// The interpretation prompt for a model without a chat template: with no background texts exactly translate();
// otherwise the background joined by spaces, the instruction and the source text.
std::string interpret(std::string_view text, const std::string& target, const std::vector<std::string>& context,
                      const Prompts& prompts);

// The system prompt of interpretation for instruction-tuned models.
std::string interpretSystem(const std::string& target, const Prompts& prompts);

// The system prompt and the user message of the pass that edits a draft interpretation.
std::string interpretEditSystem(const std::string& target, const Prompts& prompts);
std::string interpretEditUser(std::string_view original, std::string_view draft);

// Whether a recognised phrase continues the previous one: its first character, after trimming, is a lower-case
// letter.
bool continuesPhrase(std::string_view text);

// Whether the answer contains one of the background texts (each of at least 12 characters once lower-cased and
// reduced to letters and digits between single spaces).
bool echoesContext(std::string_view answer, const std::vector<std::string>& context);

// Whether the end of the answer (its last 800 characters, read within its last 25,600 bytes) is one unit of 1 to 60
// characters, holding a letter, repeated at least 8 times in a row. Looks only at that tail, so asking after every
// streamed piece stays linear in the answer.
bool isLooping(std::string_view text);

// The text with the run at its end of one unit (1 to 60 characters, holding a letter) repeated at least `copies`
// times in a row cut back to the unit's first copy; the text itself without such a run. Linear in the text.
std::string withoutRepeatedTail(std::string_view text, int copies);

// The answer as shown: the reasoning before it removed (withoutReasoning, with the `sent` text), trimmed, one leading
// "Translation:"-style label removed, and one pair of enclosing quotation marks removed when no other mark stands
// inside.
std::string clean(std::string_view text, std::string_view sent = {});

}  // namespace tolvex::LocalPrompts
