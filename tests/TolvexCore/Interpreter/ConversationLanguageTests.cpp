/*
 * Table-driven tests pin down how one of two candidate languages is chosen from a classifier's
 * probabilities, a detected language code, the letters of a text, a recognizer's hypotheses or a
 * pair of rival transcriptions. Most tests declare a local row type, loop over a list of rows,
 * call the function under test and print the row's label or inputs when an expectation fails. The
 * expectations are non-fatal, so one failing row does not hide the ones after it. An empty
 * optional as the expected value means that no choice may be made, which is checked as strictly as
 * a positive answer. The tests share two small builders for decisions and candidates and no
 * mutable state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "Interpreter/ConversationLanguage.hpp"
#include "support/FakeLanguageRecognizer.hpp"

namespace tolvex {
namespace {

namespace CL = ConversationLanguage;
using OptText = std::optional<std::string>;
using Probabilities = std::map<std::string, double>;

// The map is taken by value so that a row can write its probabilities as a braced list, and it is
// then moved into the decision. The label and the map are independent: a row may name a language
// that has no entry, or attach probabilities that favour another label.
std::optional<CloudLanguageDecision> clDecision(const std::string& language, Probabilities probabilities) {
    return CloudLanguageDecision{language, std::move(probabilities)};
}

// Rejection needs three things at once: the exact lower-case label "other", a probability of at
// least 0.65 for it, and a sufficient lead over the runner-up, whichever language that is. With no
// runner-up listed, the probability alone decides.
TEST(ConversationLanguageFacts, RejectsOnlyAConfidentOther) {
    // The members are unpacked by position in the loop below, so their order must match both the
    // names in the brackets and the values in each row.
    struct ClRejectCase {
        const char* label;
        std::optional<CloudLanguageDecision> decision;
        bool rejected;
    };
    // The braced list becomes a std::initializer_list, which needs one common element type; that
    // is why each row spells out the type name. The list lives until the loop ends, so binding by
    // reference is valid.
    for (const auto& [label, decision, rejected] : {
             // The last two rows sit on the edge of the lead of 0.2. In double arithmetic 0.9 -
             // 0.7 comes out slightly above 0.2 and is rejected, while 0.7 - 0.5 comes out
             // slightly below and is not. Adding a tolerance or rearranging the subtraction can
             // flip either row.
             ClRejectCase{"absent", std::nullopt, false},
             ClRejectCase{"labelled en", clDecision("en", {{"other", 0.9}, {"en", 0.05}}), false},
             ClRejectCase{"labelled Other", clDecision("Other", {{"Other", 0.9}, {"en", 0.05}}), false},
             ClRejectCase{"0.9 over 0.05", clDecision("other", {{"other", 0.9}, {"en", 0.05}}), true},
             ClRejectCase{"0.6 is below 0.65", clDecision("other", {{"other", 0.6}, {"en", 0.1}}), false},
             ClRejectCase{"0.7 over 0.6", clDecision("other", {{"other", 0.7}, {"en", 0.6}}), false},
             ClRejectCase{"a lone 0.7", clDecision("other", {{"other", 0.7}}), true},
             ClRejectCase{"a lone 0.65", clDecision("other", {{"other", 0.65}}), true},
             ClRejectCase{"no probabilities", clDecision("other", {}), false},
             ClRejectCase{"no entry for other", clDecision("other", {{"en", 0.1}}), false},
             ClRejectCase{"a third label as runner-up", clDecision("other", {{"other", 0.7}, {"de", 0.6}}), false},
             ClRejectCase{"a lead of 0.9 - 0.7", clDecision("other", {{"other", 0.9}, {"en", 0.7}}), true},
             ClRejectCase{"a lead of 0.7 - 0.5", clDecision("other", {{"other", 0.7}, {"en", 0.5}}), false},
         })
        EXPECT_EQ(CL::isRejectedOther(decision), rejected) << label;
}

// Two sources are combined: the language group of the detected code and the letters of the text.
// If both name a candidate they must name the same one; if only one of them answers, its answer
// stands; if neither does, the result is empty.
TEST(ConversationLanguageFacts, InfersFromADetectedLanguageOrTheText) {
    struct ClInferCase {
        std::optional<std::string> detected;
        std::string text, a, b;
        OptText expected;
    };
    // The text "Это мы" holds э and ы, which Russian has and Ukrainian lacks. Against en it can
    // only mean uk, since just one candidate is Cyrillic, but against ru the same letters point to
    // ru.
    for (const auto& [detected, text, a, b, expected] : {
             // No detection and one language: nothing to choose.
             ClInferCase{std::nullopt, "Привет всем", "ru", "ru", std::nullopt},
             // No detection: the letters tell.
             ClInferCase{std::nullopt, "Привет всем", "en", "ru", "ru"},
             // The group of gl says es, the letters say ru: they disagree.
             ClInferCase{"gl", "Привет всем", "es", "ru", std::nullopt},
             // The group of be says uk and the letters agree.
             ClInferCase{"be", "Это мы", "uk", "en", "uk"},
             // be is grouped with both: the letters answer.
             ClInferCase{"be", "Это мы", "uk", "ru", "ru"},
             // The groups decide nothing (ja is in none): the script answers.
             ClInferCase{"ja", "Привет всем", "en", "ru", "ru"},
             ClInferCase{"ja", "hello there", "en", "es", std::nullopt},
             // The group of gl holds es; the letters of a Latin text say nothing between es and de.
             ClInferCase{"gl", "hola amigos", "es", "de", "es"},
         })
        EXPECT_EQ(CL::inferFromFallback(detected, text, a, b), expected) << text << " " << a << "/" << b;
}

// The lookup ignores case and whatever follows the first two letters, so the subtag in "sr-Latn"
// does not turn the result into Latin. Latin is also what an empty code yields.
TEST(ConversationLanguageFacts, ScriptsByTheFirstTwoLetters) {
    struct ClScriptCase {
        std::string language;
        CL::Script script;
    };
    for (const auto& [language, script] : {
             ClScriptCase{"ZH-Hant", CL::Script::han},
             ClScriptCase{"sr-Latn", CL::Script::cyrillic},
             ClScriptCase{"ne", CL::Script::latin},
             ClScriptCase{"", CL::Script::latin},
             ClScriptCase{"ja", CL::Script::japanese},
             ClScriptCase{"UK", CL::Script::cyrillic},
         })
        EXPECT_EQ(CL::script(language), script) << language;
    // Counted in code points: a lower-cased "Ğ" is two bytes.
    EXPECT_EQ(CL::code("ĞÜz"), "ğü");
    // A string shorter than two code points comes back whole, so the cut must not run past the
    // end.
    EXPECT_EQ(CL::code("p"), "p");
}

// One kana character anywhere in the text is enough, whatever surrounds it.
TEST(ConversationLanguageFacts, KanaIncludesTheProlongedSoundMark) {
    // U+30FC lies in the katakana block but is a length mark, so a test limited to the syllable
    // letters would miss it.
    EXPECT_TRUE(CL::containsKana("abc\u30FC"));
    // Han characters alone must not count, up to U+9FFF at the end of their basic block, because
    // Chinese and Japanese share them.
    EXPECT_FALSE(CL::containsKana("\u4E00\u4E8C\u4E09\u9FFF"));
    EXPECT_TRUE(CL::containsKana("\u4E00\u3042"));
}

// Closeness is judged on the two-letter codes, regardless of case and region. Two variants of one
// language are not a close pair, because there is nothing to tell apart, and a shared script is
// not enough either, as de/fr shows.
TEST(ConversationLanguageMatching, ClosePairsShareAFamily) {
    struct ClPairCase {
        std::string a, b;
        bool close;
    };
    for (const auto& [a, b, close] : {
             ClPairCase{"en-US", "en-GB", false},
             ClPairCase{"pt", "es", true},
             ClPairCase{"uk", "ru", true},
             ClPairCase{"de", "fr", false},
             ClPairCase{"PT-br", "es", true},
             ClPairCase{"ru", "pl", false},
         })
        EXPECT_EQ(CL::isClosePair(a, b), close) << a << "/" << b;
}

// With two languages of one script, only letters that one of them lacks can decide; with different
// scripts, the share of letters in each script does. The answer is the matching candidate,
// whichever position it is passed in.
TEST(ConversationLanguageMatching, ScriptMatchReadsLettersAndScripts) {
    struct ClScriptMatchCase {
        std::string text, a, b;
        OptText expected;
    };
    for (const auto& [text, a, b, expected] : {
             // Three Cyrillic outcomes recur. A letter foreign to one side picks the other: э and
             // ё rule out bg, ъ rules out uk, ї and і rule out ru. Letters common to both, as in
             // "привет", give nothing. Evidence for both sides, as ы next to ї in "мы її", cancels
             // out. Further down, a single letter is too little even between scripts, and Han
             // without kana cannot separate ja from zh.
             ClScriptMatchCase{"это", "ru", "bg", "ru"},
             ClScriptMatchCase{"Ёлка", "bg", "ru", "ru"},
             ClScriptMatchCase{"това е", "ru", "bg", std::nullopt},
             ClScriptMatchCase{"мы її", "ru", "uk", std::nullopt},
             ClScriptMatchCase{"її", "ru", "uk", "uk"},
             ClScriptMatchCase{"объект", "uk", "ru", "ru"},
             ClScriptMatchCase{"привіт", "ru", "uk", "uk"},
             ClScriptMatchCase{"привет", "ru", "uk", std::nullopt},
             ClScriptMatchCase{"Ґанок", "bg", "uk", "uk"},
             ClScriptMatchCase{"това", "bg", "uk", std::nullopt},
             ClScriptMatchCase{"это", "ru", "ru", std::nullopt},
             ClScriptMatchCase{"bonjour", "fr", "es", std::nullopt},
             ClScriptMatchCase{"Привет", "en", "ru", "ru"},
             ClScriptMatchCase{"Привет", "ru", "en", "ru"},
             ClScriptMatchCase{"hello", "en", "ru", "en"},
             ClScriptMatchCase{"П", "en", "ru", std::nullopt},
             // 60 % Latin, 40 % Cyrillic.
             ClScriptMatchCase{"abcПр", "en", "ru", std::nullopt},
             // Seven of ten letters Latin: two Cyrillic ones are too many, one is not (digits are no letters).
             ClScriptMatchCase{"abcdefg ПП ش ١٢", "en", "ru", std::nullopt},
             ClScriptMatchCase{"abcdefg П شص ١٢", "en", "ru", "en"},
             ClScriptMatchCase{"\u4E00\u4E8C", "ja", "zh", std::nullopt},
             ClScriptMatchCase{"\u4E00\u4E8C\u3042", "ja", "zh", "ja"},
             ClScriptMatchCase{"\u4E00\u4E8C\u3042", "zh", "ja", "ja"},
             ClScriptMatchCase{"\u4E00\u4E8C", "zh", "ja", std::nullopt},
             ClScriptMatchCase{"\u4E00\u4E8C\u4E09", "zh", "en", "zh"},
         })
        EXPECT_EQ(CL::scriptMatch(text, a, b), expected) << text << " " << a << "/" << b;
}

// The detected code is normalised before the lookup, but the result is the candidate as the caller
// wrote it: "GL-es" is looked up as gl and answers "pt-BR", not "pt". An answer requires that
// exactly one of the two candidates is in the group.
TEST(ConversationLanguageMatching, GroupMatchStopsAtTheFirstTierHoldingTheDetectedCode) {
    struct ClGroupCase {
        std::string detected, a, b;
        OptText expected;
    };
    for (const auto& [detected, a, b, expected] : {
             // The last row passes de three times: when both candidates are the same language
             // there is no choice to report, even though the detected code equals them.
             ClGroupCase{"gl", "es", "de", "es"},
             ClGroupCase{"GL-es", "de", "pt-BR", "pt-BR"},
             // Tier one groups be with ru and uk: both are named, so no answer, though tier two also names both.
             ClGroupCase{"be", "ru", "uk", std::nullopt},
             // Tier one holds sk with pl only; tier two would name hr as well but is never reached.
             ClGroupCase{"sk", "pl", "hr", "pl"},
             ClGroupCase{"gl", "es", "pt", std::nullopt},
             // Tier one groups mk with neither ru nor uk; tier two with both.
             ClGroupCase{"mk", "ru", "uk", std::nullopt},
             ClGroupCase{"mk", "ru", "en", "ru"},
             ClGroupCase{"ms", "id", "en", "id"},
             ClGroupCase{"ja", "en", "ru", std::nullopt},
             ClGroupCase{"de", "de", "de", std::nullopt},
         })
        EXPECT_EQ(CL::groupMatch(detected, a, b), expected) << detected << " " << a << "/" << b;
}

// The same language goes into the candidate and into its transcription, so the two cannot disagree
// in a row. Mind the positions: the candidate starts with the language, the transcription with the
// text.
CL::Candidate clCandidate(const std::string& lang, const std::string& text, std::optional<double> logprob) {
    return {lang, CloudTranscription{text, lang, logprob}};
}

// Usability comes first: blank text, bare punctuation and the phrase "Thank you for watching!"
// lose to real text whatever their log-probability. Only between two usable texts are the
// log-probabilities compared, and the alternate must then beat the primary by more than the
// margin.
TEST(ConversationLanguageMatching, PickBetterPrefersUsableThenSurerByAMargin) {
    struct ClPickCase {
        const char* label;
        CL::Candidate primary, alternate;
        double margin;
        bool alternateOnTie;
        bool alternateWins;
    };
    // With a margin of 0.05, moving from -0.5 to -0.46 gains 0.04 and keeps the primary, while
    // -0.44 gains 0.06 and switches. If either log-probability is missing the two count as tied
    // and the tie flag decides, even against a primary at -0.1. The flag has no say when both
    // texts are unusable: the primary stays although the flag is set.
    for (const auto& [label, primary, alternate, margin, alternateOnTie, alternateWins] : {
             ClPickCase{"equal", clCandidate("en", "hello there", -0.3), clCandidate("ru", "привет", -0.3), 0, false,
                        false},
             ClPickCase{"0.04 better under a 0.05 margin", clCandidate("en", "hello there", -0.5),
                        clCandidate("ru", "привет", -0.46), 0.05, false, false},
             ClPickCase{"0.06 better", clCandidate("en", "hello there", -0.5), clCandidate("ru", "привет", -0.44), 0.05,
                        false, true},
             ClPickCase{"primary unusable", clCandidate("en", "  ", -0.1), clCandidate("ru", "привет", -0.9), 0.05,
                        false, true},
             ClPickCase{"both unusable", clCandidate("en", "", -0.9),
                        clCandidate("ru", "Thank you for watching!", -0.1), 0, true, false},
             ClPickCase{"alternate unusable", clCandidate("en", "hello there", -0.9), clCandidate("ru", "...", -0.1), 0,
                        true, false},
             ClPickCase{"missing log-probability, tie to the alternate", clCandidate("en", "hello there", std::nullopt),
                        clCandidate("ru", "привет", -0.9), 0, true, true},
             ClPickCase{"missing log-probability, tie to the primary", clCandidate("en", "hello there", -0.1),
                        clCandidate("ru", "привет", std::nullopt), 0, false, false},
         }) {
        const auto picked = CL::pickBetter(primary, alternate, margin, alternateOnTie);
        // The rows always pair en with ru, so comparing whole candidates identifies the side that
        // won even where the log-probabilities are equal.
        EXPECT_EQ(picked.winner, alternateWins ? alternate : primary) << label;
        EXPECT_EQ(picked.loser, alternateWins ? primary : alternate) << label;
    }
}

// The checks run in a fixed order: usability, then whether a text's letters contradict its own
// language, then log-probability. The first candidate wins whenever none of them separates the
// two.
TEST(ConversationLanguageMatching, PickClosePairWeighsUsabilityCoherenceThenSignal) {
    struct ClClosePairCase {
        const char* label;
        CL::Candidate first, second;
        // The two flags differ in meaning. The signal flag is also set when usability or coherence
        // settled the matter, and even when equal log-probabilities left the first candidate in
        // place; it is clear only if both texts are unusable or a log-probability is missing.
        bool secondWins, bySignal, byCoherence;
    };
    // Coherence outranks confidence: "їжак" labelled ru loses at -0.1 to "мама" at -0.9. If both
    // texts contradict their labels the contradictions cancel and log-probability decides. Texts
    // that differ only in case and punctuation need a clear gap, so 0.03 keeps the first and 0.10
    // switches, whereas for texts with different letters 0.01 is enough.
    for (const auto& [label, first, second, secondWins, bySignal, byCoherence] : {
             ClClosePairCase{"both unusable", clCandidate("ru", "", -0.1), clCandidate("uk", " ", -0.1), false, false,
                             false},
             ClClosePairCase{"second unusable", clCandidate("ru", "мама", -0.9), clCandidate("uk", "", -0.1), false,
                             true, false},
             ClClosePairCase{"first unusable", clCandidate("ru", "", -0.1), clCandidate("uk", "мама", -0.9), true, true,
                             false},
             // Short words, so that only their letters tell ru from uk: ї is Ukrainian, э and ы Russian.
             ClClosePairCase{"first reads as second", clCandidate("ru", "їжак", -0.1), clCandidate("uk", "мама", -0.9),
                             true, true, true},
             ClClosePairCase{"second reads as first", clCandidate("ru", "мама", -0.9),
                             clCandidate("uk", "это мы", -0.1), false, true, true},
             ClClosePairCase{"both read as the other", clCandidate("ru", "їжак", -0.9),
                             clCandidate("uk", "это мы", -0.1), true, true, false},
             ClClosePairCase{"no log-probability", clCandidate("ru", "мама", std::nullopt),
                             clCandidate("uk", "мама", -0.1), false, false, false},
             ClClosePairCase{"same letters, close", clCandidate("ru", "Мама!", -0.33), clCandidate("uk", "мама", -0.30),
                             false, true, false},
             ClClosePairCase{"same letters, apart", clCandidate("ru", "Мама!", -0.40), clCandidate("uk", "мама", -0.30),
                             true, true, false},
             ClClosePairCase{"different letters, second surer", clCandidate("ru", "мама", -0.33),
                             clCandidate("uk", "папа", -0.32), true, true, false},
             ClClosePairCase{"different letters, equal", clCandidate("ru", "мама", -0.32),
                             clCandidate("uk", "папа", -0.32), false, true, false},
         }) {
        // The two codes are passed in the order of the candidates, ru for the first and uk for the
        // second.
        const auto pick = CL::pickClosePair(first, second, "ru", "uk");
        EXPECT_EQ(pick.winner, secondWins ? second : first) << label;
        EXPECT_EQ(pick.loser, secondWins ? first : second) << label;
        EXPECT_EQ(pick.decidedBySignal, bySignal) << label;
        EXPECT_EQ(pick.decidedByCoherence, byCoherence) << label;
    }
}

// A choice needs a high enough probability for the named language and a lead over the others, and
// the language must be one of the candidates. A decision for de at 0.99 therefore yields nothing
// for en and ru.
TEST(ConversationLanguageMatching, ConfidenceOfAClassification) {
    struct ClConfidenceCase {
        const char* label;
        std::optional<CloudLanguageDecision> decision;
        OptText choice;    // confidentChoice and acceptedLanguage for en and ru
        bool singleForEn;  // confidentSingle, and acceptedLanguage for en and en
    };
    // 0.7 over 0.45 leads by 0.25 and passes; 0.7 over 0.55 leads by 0.15 and fails; 0.6 over 0.1
    // fails on the probability itself despite its lead of 0.5. 0.7 over 0.5 fails because the
    // difference in doubles falls just short of 0.2.
    for (const auto& [label, decision, choice, singleForEn] : {
             ClConfidenceCase{"0.7 over 0.45", clDecision("en", {{"en", 0.7}, {"ru", 0.45}}), "en", true},
             ClConfidenceCase{"0.7 over 0.55", clDecision("en", {{"en", 0.7}, {"ru", 0.55}}), std::nullopt, false},
             ClConfidenceCase{"0.6 over 0.1", clDecision("en", {{"en", 0.6}, {"ru", 0.1}}), std::nullopt, false},
             ClConfidenceCase{"a lone 0.7", clDecision("en", {{"en", 0.7}}), "en", true},
             ClConfidenceCase{"a lone 0.7 for ru", clDecision("ru", {{"ru", 0.7}}), "ru", false},
             ClConfidenceCase{"a third language", clDecision("de", {{"de", 0.99}}), std::nullopt, false},
             ClConfidenceCase{"0.7 over 0.5", clDecision("en", {{"en", 0.7}, {"ru", 0.5}}), std::nullopt, false},
             ClConfidenceCase{"named but not listed", clDecision("en", {{"ru", 0.1}}), std::nullopt, false},
             ClConfidenceCase{"absent", std::nullopt, std::nullopt, false},
         }) {
        EXPECT_EQ(CL::confidentChoice(decision, "en", "ru"), choice) << label;
        // For two different languages the accepted language must equal the confident choice; given
        // the same language twice, it must follow the single-language check instead. Running both
        // forms on each row keeps the functions in step.
        EXPECT_EQ(CL::acceptedLanguage(decision, "en", "ru"), choice) << label;
        EXPECT_EQ(CL::confidentSingle(decision, "en"), singleForEn) << label;
        EXPECT_EQ(CL::acceptedLanguage(decision, "en", "en"), singleForEn ? OptText("en") : std::nullopt) << label;
    }
}

// The recognizer is consulted only if the text has at least six letters, both languages are
// supported and their codes differ. Its probabilities are then rescaled to the two candidates, and
// the winner needs a share of at least 0.85.
TEST(ConversationLanguageMatching, NlLanguageMatchAsksTheRecognizerOnlyWhenItCanAnswer) {
    const std::string longText = "somewhat longer words";
    struct ClNlCase {
        const char* label;
        std::string text, a, b;
        std::vector<LanguageHypothesis> canned;
        OptText expected;
        // Tells a refusal before the recognizer was asked from an empty answer after it, which the
        // expected value alone cannot do.
        bool asks;
    };
    // Spaces and punctuation do not count as letters, so "a-b c d e!" has five. The share ignores
    // other languages: with es at 0.45 and pt at 0.05, es holds 0.45 / 0.50 = 0.9 and wins
    // although en scored higher than both. With only pt listed at 0.3 its share is 1, and with
    // neither listed there is nothing to divide, so the result is empty.
    for (const auto& [label, text, a, b, canned, expected, asks] : {
             ClNlCase{"five letters", "a-b c d e!", "es", "pt", {{"es", 1.0}}, std::nullopt, false},
             ClNlCase{"six letters", "abc def", "es", "pt", {{"es", 1.0}}, "es", true},
             ClNlCase{"outside the supported", longText, "es", "ca", {{"es", 1.0}}, std::nullopt, false},
             ClNlCase{"same code", longText, "pt-BR", "pt-PT", {{"pt", 1.0}}, std::nullopt, false},
             ClNlCase{"0.85 of the two", longText, "es", "pt", {{"es", 0.85}, {"pt", 0.15}}, "es", true},
             ClNlCase{"0.9 of the two", longText, "es", "pt", {{"en", 0.5}, {"es", 0.45}, {"pt", 0.05}}, "es", true},
             ClNlCase{"0.84 of the two", longText, "es", "pt", {{"es", 0.84}, {"pt", 0.16}}, std::nullopt, true},
             ClNlCase{"b wins", longText, "es", "pt-BR", {{"pt", 0.9}, {"es", 0.1}}, "pt-BR", true},
             ClNlCase{"one unlisted", longText, "es", "pt", {{"pt", 0.3}, {"en", 0.7}}, "pt", true},
             ClNlCase{"neither listed", longText, "es", "pt", {{"en", 0.9}}, std::nullopt, true},
         }) {
        // A new fake for each row starts its call count at zero, which the check on calls below
        // relies on.
        test::FakeLanguageRecognizer recognizer({{text, canned}});
        EXPECT_EQ(CL::nlLanguageMatch(text, a, b, recognizer), expected) << label;
        EXPECT_EQ(recognizer.calls() > 0, asks) << label;
    }
}

// No recognizer is passed here, so these rows run the real default on full sentences rather than
// canned hypotheses.
TEST(ConversationLanguageMatching, NlLanguageMatchWithCld2OnLongPlainSentences) {
    const std::string russian =
        "Вчера вечером мы долго гуляли по старому парку, разговаривали о работе и планах на лето, а потом зашли в "
        "маленькое кафе, где подавали очень вкусный чай с вареньем.";
    const std::string ukrainian =
        "Учора ввечері ми довго гуляли старим парком, розмовляли про роботу й плани на літо, а потім зайшли до "
        "маленької кав'ярні, де подавали дуже смачний чай із варенням.";
    const std::string spanish =
        "Ayer por la tarde paseamos durante mucho tiempo por el parque antiguo, hablamos del trabajo y de los planes "
        "para el verano, y luego entramos en una pequeña cafetería donde servían un té muy rico con mermelada.";
    const std::string portuguese =
        "Ontem à tarde passeamos durante muito tempo pelo parque antigo, conversamos sobre o trabalho e os planos "
        "para o verão, e depois entramos num pequeno café onde serviam um chá muito gostoso com geleia.";
    const std::string german =
        "Gestern Abend sind wir lange durch den alten Park spaziert, haben uns über die Arbeit und unsere Pläne für "
        "den Sommer unterhalten und sind danach in ein kleines Café gegangen, wo es sehr guten Tee mit Marmelade gab.";
    const std::string dutch =
        "Gisteravond hebben we lang door het oude park gewandeld, over het werk en onze plannen voor de zomer "
        "gepraat en zijn we daarna een klein café binnengegaan waar ze heel lekkere thee met jam serveerden.";
    struct ClCld2Case {
        std::string text, a, b;
        OptText expected;
    };
    // Both texts of a pair are tried with the languages in the same order, so the right answer is
    // once the first and once the second argument and a fixed preference would fail. The joined
    // texts hold a full sentence of each language, so neither may reach the share needed for an
    // answer.
    for (const auto& [text, a, b, expected] : {
             ClCld2Case{russian, "ru", "uk", "ru"},
             ClCld2Case{ukrainian, "ru", "uk", "uk"},
             ClCld2Case{spanish, "es", "pt", "es"},
             ClCld2Case{portuguese, "es", "pt", "pt"},
             ClCld2Case{german, "nl", "de", "de"},
             ClCld2Case{dutch, "nl", "de", "nl"},
             ClCld2Case{russian + " " + ukrainian, "ru", "uk", std::nullopt},
             ClCld2Case{german + " " + dutch, "de", "nl", std::nullopt},
         })
        EXPECT_EQ(CL::nlLanguageMatch(text, a, b), expected) << text.substr(0, 40);
}

TEST(ConversationLanguageMatching, TextLanguageMatchUsesTheRecognizerOnlyWithinOneScript) {
    const std::string spanish =
        "Ayer por la tarde paseamos durante mucho tiempo por el parque antiguo, hablamos del trabajo y de los planes "
        "para el verano.";
    // Both candidates are written in Latin letters, so the script cannot decide and the answer has
    // to come from the recognizer.
    EXPECT_EQ(CL::textLanguageMatch(spanish, "es", "pt"), "es");
    // The same language twice offers no choice, even for a text that is plainly in that language.
    EXPECT_EQ(CL::textLanguageMatch(spanish, "es", "es"), std::nullopt);
    // Latin against Cyrillic: the letters decide.
    EXPECT_EQ(CL::textLanguageMatch(spanish, "ru", "es"), "es");
}

}  // namespace
}  // namespace tolvex
