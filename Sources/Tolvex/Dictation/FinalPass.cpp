/*
 * Takes the samples of a stopped recording on a worker through recognition, clean-up and
 * insertion, then shows a notice or returns to idle. Settings, phase and pieces are read in short
 * main-queue jobs whose answers travel back as values. The run number is compared again after the
 * slow steps, so a cancelled or newer run is not touched by an older one. Recognition reuses what
 * was recognised during recording and fills in the rest. A cancellation leaves as an exception,
 * while other recognition failures become messages.
 */
#include "Dictation/FinalPass.hpp"

#include <span>

#include "App/DebugEnvironment.hpp"
#include "App/DebugLog.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/OnMain.hpp"
#include "Dictation/DictationChecks.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Recognition/DictationText.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"
#include "Text/CJK.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

namespace {

using Phase = DictationContext::Phase;

// Under TOLVEX_DICTATE_LIVE: one line per collected text, so a developer sees what each piece gave.
void printPieces(const std::vector<std::string>& texts, std::size_t shown) {
    if (!DebugEnvironment::value("TOLVEX_DICTATE_LIVE")) return;
    for (std::size_t i = 0; i < texts.size(); ++i)
        DictationChecks::livePrint("[dictation] piece " + std::to_string(i + 1) + ": " +
                                   std::to_string(text::graphemeCount(texts[i])) + " characters, " +
                                   text::graphemePrefix(texts[i], shown) + "…");
}

// How the recognised text is cleaned up, as the settings ask.
struct Cleanup {
    // The default, none, makes an empty Cleanup mean that the recognised text stays as it is. The
    // proofread kind alone fills the two fields below.
    enum class Kind { none, proofread, dictation } kind = Kind::none;
    std::string provider;
    // Not owned, and null for the other kinds, so it may be followed only in the proofread case.
    AssistEngine* engine = nullptr;
};

}  // namespace

// Rethrowing is how the type behind the pointer is found. The pointer must not be null: callers
// pass a caught exception or test it first.
std::string FinalPass::describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return DictationContext::messageOf(failure);
    } catch (...) {
        return "?";
    }
}

void FinalPass::run(std::vector<float> samples, std::int64_t run, std::stop_token stop) {
    const std::weak_ptr<FinalPass>& life = life_;
    // Too short a recording ends quietly: the session closes and the phase goes back to idle,
    // without recognition or an error.
    if (samples.size() < shortestRecording) {
        onMain(life, stop, [run](FinalPass& pass) {
            if (pass.context_.run() != run) return false;
            pass.endSession();
            pass.backToIdle();
            return true;
        });
        return;
    }
    Transcript transcript;
    try {
        transcript = transcribeAll(samples, stop);
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        // The exception is captured here on the worker, because inside the main-thread job there
        // is no current exception to ask for.
        onMain(life, stop, [run, error = std::current_exception()](FinalPass& pass) {
            if (pass.context_.run() != run || pass.context_.phase() != Phase::transcribing) return false;
            pass.fail(describe(error));
            return true;
        });
        return;
    }
    // The session ends as soon as the text is back: nothing more of this dictation is recognised.
    const auto proceed = onMain(life, stop, [run, empty = transcript.text.empty()](FinalPass& pass) {
        if (pass.context_.run() != run) return false;
        // Comes before the phase test, so the session is ended even when the phase has already
        // moved on.
        pass.endSession();
        if (pass.context_.phase() != Phase::transcribing) return false;
        if (empty) {
            pass.showError(pass.context_.ui.t()("voice.failed"), DictationContext::errorSeconds);
            return false;
        }
        return true;
    });
    if (!proceed || !*proceed) return;
    const Cleaned cleaned = cleanedUp(transcript, stop);
    // Clean-up can take long enough for the user to cancel, so run and phase are asked again just
    // before the text is inserted.
    const auto inserting = onMain(life, stop, [run](FinalPass& pass) {
        return pass.context_.run() == run && pass.context_.phase() == Phase::transcribing;
    });
    if (!inserting || !*inserting) return;
    parts_.insertion.insert(cleaned.text, stop);
    onMain(life, stop, [run, failure = transcript.failure, cutOff = cleaned.cutOff](FinalPass& pass) {
        if (pass.context_.run() != run) return false;
        // One message at most is shown, the insertion's own notice first. If the second of three
        // pieces failed, the other two are already inserted when its error appears.
        if (auto notice = pass.parts_.insertion.takeNotice())
            pass.showError(*notice, noticeSeconds);
        else if (failure)
            pass.showError(describe(failure), DictationContext::errorSeconds);
        else if (cutOff)
            pass.showError(pass.context_.ui.t()("voice.cleanupCutOff"), noticeSeconds);
        else
            pass.backToIdle();
        return true;
    });
}

// The transcript's text after the clean-up the settings ask for; the recognised text when the clean-up gives
// nothing usable or fails.
FinalPass::Cleaned FinalPass::cleanedUp(const Transcript& transcript, std::stop_token stop) {
    const auto cleanup = onMain(life_, stop, [](FinalPass& pass) {
        // Any other mode, or none set, leaves the text untouched.
        if (pass.context_.settings.store().text(SettingsKeys::dictationMode) != "proofread") return Cleanup{};
        if (!pass.parts_.cleanup.cleansUp())
            return Cleanup{Cleanup::Kind::proofread, pass.context_.models.translator().dictationProvider(),
                           &pass.context_.models.assist()};
        return Cleanup{Cleanup::Kind::dictation, {}, nullptr};
    });
    if (!cleanup) throw CancellationError();
    std::optional<std::string> answer;
    bool cutOff = false;
    switch (cleanup->kind) {
        case Cleanup::Kind::none:
            return {transcript.text};
        case Cleanup::Kind::proofread:
            // An ordinary failure leaves the answer empty and so falls back to the recognised
            // text; a cancellation must pass through, or the run would go on to insert.
            try {
                answer = cleanup->engine->proofread(transcript.text, "", RequestPriority::user, false,
                                                    cleanup->provider, stop);
            } catch (const CancellationError&) {
                throw;
            } catch (const std::exception&) {
            }
            break;
        case Cleanup::Kind::dictation: {
            auto whole = parts_.cleanup.cleanedWhole(transcript.text, transcript.language, stop);
            answer = std::move(whole.text);
            cutOff = whole.cutOff;
            break;
        }
    }
    // An answer of mere spaces counts as none, so it cannot replace what the user said.
    const bool used = answer && !text::isBlank(*answer);
    debugLog("dictation", [&] {
        const std::string kind = cleanup->kind == Cleanup::Kind::proofread ? "proofread" : "dictation";
        return "clean-up " + kind + (used ? ": its text is used" : ": nothing usable, the recognised text stays") +
               (cutOff ? ", cut off" : "");
    });
    // The cut-off mark is kept here too, so the user is told even though the recognised text is
    // used.
    if (!used) return {transcript.text, cutOff};
    return {text::trimmed(*answer), cutOff};
}

// The pieces recognised while recording are taken as they are; missing ones and the uncut rest are recognised now,
// one after another in recording order. A failed recognition leaves a gap and is held; it is thrown only when no
// text came at all.
FinalPass::Transcript FinalPass::transcribeAll(const std::vector<float>& samples, std::stop_token stop) {
    const std::weak_ptr<FinalPass>& life = life_;
    struct Start {
        std::int64_t session = 0;
        SharedTask<bool> pieceTask;
    };
    const auto start = onMain(life, stop, [](FinalPass& pass) {
        return Start{pass.context_.session(), pass.parts_.cutting.pieceUnderWay()};
    });
    if (!start) throw CancellationError();
    // The pieces are read after this wait, so a text that the piece under way has delivered
    // meanwhile is not recognised a second time.
    start->pieceTask.wait(stop);
    const auto pieces = onMain(life, stop, [](FinalPass& pass) { return pass.parts_.cutting.pieces(); });
    if (!pieces) throw CancellationError();

    const DictationRecognition::StillWanted stillWanted = [session = start->session](const DictationContext& context) {
        return context.session() == session && context.phase() == Phase::transcribing;
    };
    const auto recorded = std::int64_t(samples.size());
    std::vector<std::string> texts;
    std::vector<std::optional<std::string>> languages;
    std::exception_ptr failure;
    const auto recogniseRange = [&](Dictation::Piece range) {
        try {
            auto [text, language] = DictationRecognition::recognise(
                parts_.recognition.life(), {samples.begin() + range.lower, samples.begin() + range.upper}, stillWanted,
                stop);
            // Text and language are added together, and neither on failure, so equal indexes in
            // both lists belong to the same piece.
            texts.push_back(std::move(text));
            languages.push_back(std::move(language));
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    };
    for (const DictationPieces::Piece& piece : *pieces) {
        // A piece ending beyond these samples cannot be sliced from them: with 40000 samples, one
        // ending at 48000 is skipped, one ending at 40000 is kept.
        if (piece.range.upper > recorded) continue;
        // An empty text still counts as recognised; it is dropped as blank further down.
        if (!piece.text) {
            recogniseRange(piece.range);
            continue;
        }
        texts.push_back(*piece.text);
        languages.push_back(piece.language);
    }

    // The rest after the last cut, read now: a piece cut meanwhile has moved it on.
    const auto cutAt = onMain(life, stop, [](FinalPass& pass) { return pass.parts_.cutting.cutAt(); });
    if (!cutAt) throw CancellationError();
    std::vector<Dictation::Piece> tail;
    // The cut position is handed on as the offset because recogniseRange indexes the whole
    // recording. With 400000 samples and a cut at 320000, the last 80000 are divided.
    if (*cutAt < recorded)
        tail = Dictation::pieces(std::span(samples).subspan(std::size_t(*cutAt)), *cutAt, Dictation::sampleRate);
    // Text recognised ahead stands for the whole tail, so it is asked for only when the tail is a
    // single piece. Clearing the tail keeps it from being recognised twice.
    if (tail.size() == 1) {
        if (auto ahead = parts_.cutting.takeAhead(samples, stop)) {
            texts.push_back(std::move(ahead->first));
            languages.push_back(std::move(ahead->second));
            tail.clear();
        }
    }
    onMain(life, stop, [](FinalPass& pass) {
        pass.parts_.cutting.dropAhead();
        return true;
    });
    // A tail piece exactly as long as the limit is still recognised; shorter ones are left out.
    for (const Dictation::Piece& range : tail)
        if (range.upper - range.lower >= std::int64_t(shortestRecording)) recogniseRange(range);

    // Printed before the loop below moves the texts away, so blank pieces show up as well.
    printPieces(texts, livePrintLength);
    std::vector<std::string> kept;
    std::vector<std::optional<std::string>> keptLanguages;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // A blank text takes its language with it, so silence has no say in the spoken language.
        // Of "Hello", " " and "again", the first and third remain.
        if (text::isBlank(texts[i])) continue;
        kept.push_back(std::move(texts[i]));
        keptLanguages.push_back(std::move(languages[i]));
    }
    // Blank texts count as no text here. Without a failure the result is then empty, and run shows
    // its own message for that.
    if (failure && kept.empty()) std::rethrow_exception(failure);
    const auto language = Dictation::spokenLanguage(keptLanguages);
    return {Dictation::capitalStart(CJK::join(kept), language), failure, language};
}

}  // namespace tolvex
