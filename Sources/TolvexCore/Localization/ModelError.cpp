/*
 * Carries a failure as a key with parameters or as a ready text, and words it only when asked.
 * message() passes a key to ModelErrors::text, which tries the installed localizer and then the
 * English table below. what() has to return a pointer that stays valid, so it keeps its first
 * wording in a cache shared by copies. After a change of language message() can therefore read
 * differently from what().
 */
#include "Localization/ModelError.hpp"

#include <mutex>

#include "Localization/InstalledLocalizer.hpp"

namespace tolvex {

// A once_flag can be neither copied nor moved. Behind a shared pointer it leaves ModelError
// copyable.
struct ModelError::WhatCache {
    std::once_flag once;
    std::string message;
};

ModelError::ModelError(std::string text, bool transient) : ModelError(std::nullopt, {}, std::move(text), transient) {}

// Each error built here gets a cache of its own; copying an error copies only the pointer to it.
ModelError::ModelError(std::optional<std::string> key, TextParams params, std::string text, bool transient)
    : key_(std::move(key)),
      params_(std::move(params)),
      text_(std::move(text)),
      transient_(transient),
      what_(std::make_shared<WhatCache>()) {}

// A key and a ready text are both strings, so the name of this function is what tells them apart
// for the caller.
ModelError ModelError::keyed(std::string key, TextParams params, bool transient) {
    return ModelError(std::move(key), std::move(params), {}, transient);
}

std::string ModelError::message() const {
    if (!key_) return text_;
    // get() hands over a copy, so the lock is no longer held while the text is looked up and
    // filled.
    return ModelErrors::text(*key_, params_, InstalledLocalizer::get());
}

const char* ModelError::what() const noexcept {
    try {
        // Threads that ask at the same time wait for one wording. If message() throws, the flag
        // stays unset and the next call tries again. The pointer returned below lives as long as
        // the error or any copy of it.
        std::call_once(what_->once, [this] { what_->message = message(); });
        return what_->message.c_str();
    } catch (...) {
        // An exception leaving a noexcept function would end the process. The key and the ready
        // text are already stored, so returning one of them needs no memory.
        return key_ ? key_->c_str() : text_.c_str();
    }
}

namespace ModelErrors {

// Holds "err." keys only: a "net." key that the installed localizer does not know is shown as the
// key itself.
const UITextTable& english() {
    // The names in braces must match the parameters the error is created with, or they stay in the
    // text. With status = "503", "err.http" reads "The server answered with an error (HTTP 503)."
    static const UITextTable table{
        {"err.emptyAnswer", "The model returned no text for a part of the request."},
        {"err.cutOff", "The model\u2019s answer was cut off at its length limit. Make the text shorter."},
        {"err.answerCutOff", "The model\u2019s answer was cut off before it was complete. Try again."},
        {"err.failedMidAnswer", "The model failed in the middle of the answer."},
        {"err.failedToAnswer", "The model failed to answer."},
        {"err.invalidUrl", "The model\u2019s address is not valid."},
        {"err.cloudStatus", "Tolvex Cloud answered with an error ({status}): {message}"},
        {"err.cloudSignIn", "Sign in to use Tolvex Cloud: Settings \u2192 Account."},
        {"err.http", "The server answered with an error (HTTP {status})."},
        {"err.modelFileChanged",
         "{file} of the local model was changed on disk. Delete the model and download it again."},
        {"err.downloadIncomplete", "The download is incomplete. Try again."},
        {"err.downloadPartial", "The download is incomplete: {got} of {size} bytes. Try again."},
        {"err.checksum", "{file} is damaged (its checksum does not match). Download it again."},
        {"err.downloadDamaged", "{file}: the download is damaged. Try again."},
        {"err.diskFull", "There is not enough free disk space for the download. Free some space and try again."},
        {"err.localNotDownloaded",
         "The local model is not downloaded. Download it in Settings \u2192 Models \u2192 Tolvex Offline."},
        {"err.localNotInstruct",
         "The chosen offline model cannot follow instructions, so it cannot correct text. Choose another model in "
         "Settings \u2192 Models \u2192 Tolvex Offline."},
        {"err.localHttp", "The local model answered with an error ({status}): {message}"},
        {"err.localCutOff",
         "The local model stopped before the end of its translation. Try again, or choose another model in "
         "Settings \u2192 Models \u2192 Tolvex Offline."},
        {"err.localStartTimeout", "The local model did not start in time."},
        {"err.localExited", "The local model stopped unexpectedly ({status})."},
        {"err.localPortTaken", "Another program took the local model\u2019s port. Try again."},
        {"err.helperMissing", "{name} is missing from the app. Install Tolvex again."},
        {"err.voiceStart", "The voice could not start."},
        {"err.voiceFailed", "The voice could not speak this sentence."},
        {"err.voiceExited", "The voice stopped unexpectedly ({status})."},
        {"err.voiceTimeout", "The voice took too long to answer."},
        {"err.voiceStopped", "The voice was stopped."},
        {"err.whisperStart", "Speech recognition did not start."},
        {"err.whisperPortTaken", "Another program took the speech recognition\u2019s port. Try again."},
        {"err.whisperExited", "Speech recognition stopped unexpectedly ({status})."},
        {"err.whisperHttp", "Speech recognition answered with an error ({status}): {message}"},
        {"err.sessionNotFound", "The session was not found."},
        {"err.sessionDeleted", "The session was deleted."},
        {"err.noMicInput", "No microphone input."},
        {"err.inputKeepsChanging", "The microphone input keeps changing."},
        {"err.micNotAnswering", "The microphone did not answer. Try again, or choose another input."},
    };
    return table;
}

std::string text(std::string_view key, const TextParams& params, const std::optional<Localizer>& localizer) {
    if (localizer) {
        auto filled = (*localizer)(key, params);
        // A localizer answers an unknown key with the key itself, so an equal result means that it
        // has no text and the built-in table is tried.
        if (filled != key) return filled;
    }
    // Built on the first call that needs it and then shared; the language initializes such a
    // static once, even with several threads.
    static const Localizer builtIn(UITexts{{"en", english()}}, UILanguage::en);
    return builtIn(key, params);
}

}  // namespace ModelErrors

}  // namespace tolvex
