/*
 * Acts as the account, pairing, update-feed and model services on one scripted HTTP server, and
 * checks the form of what the app sends. Account and pairing calls pass through route(), model
 * calls through onModel(); a request that breaks the contract is noted by problem() and answered
 * with 400. Handlers queued by answerNext() and cutNext() go first and bypass those checks.
 * Sessions, accounts, sign-in codes and pairings share mutex_. Helpers such as sessionOf(),
 * scripted() and problem() lock it themselves, so they must be called without it, while
 * newSession() expects its caller to hold it.
 */
#include "support/FakeCloud.hpp"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>

#include "Cloud/AccountSignIn.hpp"
#include "Files/Crypto.hpp"
#include "ModelFiles/DeviceDiagnostics.hpp"
#include "Net/HTTP.hpp"
#include "Text/Base64.hpp"
#include "Text/Graphemes.hpp"
#include "Text/InternetDate.hpp"
#include "Text/Trim.hpp"

namespace tolvex::test {

namespace {

using json = nlohmann::json;

// onModel() and onSpeech() take paths below this prefix, but scripted answers are looked up by the
// full path: answerNext() needs "/model/v1/audio/speech" where onModel() takes "/audio/speech".
constexpr const char* modelPrefix = "/model/v1";
// route() refuses this text as a bearer token and records a problem.
constexpr const char* marker = "keychain";

// How one body key is checked.
enum class Kind { text, device, arch, isTrue };

// An optional key may be missing, but when it is present its value must still fit the kind.
struct Field {
    const char* name;
    Kind kind;
    bool required;
};

// The body keys each endpoint takes; any other key is a problem.
const std::map<std::string, std::vector<Field>>& contracts() {
    // bodyProblem() looks paths up with at(), so each path given to route() needs an entry here,
    // or its requests end in std::out_of_range. An empty list, as for /account/app/linked, accepts
    // only an empty JSON object.
    static const std::map<std::string, std::vector<Field>> table{
        {"/account/app/exchange",
         {{"code", Kind::text, true},
          {"verifier", Kind::text, true},
          {"device", Kind::device, true},
          {"choose", Kind::isTrue, true},
          {"arch", Kind::arch, true},
          {"version", Kind::text, false}}},
        {"/account/app/grants",
         {{"arch", Kind::arch, true}, {"version", Kind::text, false}, {"device", Kind::device, false}}},
        {"/account/app/logout", {{"device", Kind::device, false}}},
        {"/account/app/linked", {}},
        {"/pair/start", {{"device", Kind::device, true}, {"label", Kind::text, true}, {"arch", Kind::arch, true}}},
        {"/pair/poll",
         {{"poll", Kind::text, true},
          {"device", Kind::device, true},
          {"arch", Kind::arch, true},
          {"choose", Kind::isTrue, true},
          {"version", Kind::text, false}}},
        {"/pair/peek", {{"code", Kind::text, true}}},
        {"/pair/approve", {{"code", Kind::text, true}}},
        {"/pair/unlink", {{"id", Kind::text, true}}},
    };
    return table;
}

// A device is exactly 64 lowercase hexadecimal digits; capitals do not pass.
bool isDevice(const json& value) {
    if (!value.is_string()) return false;
    const auto text = value.get<std::string>();
    return text.size() == 64 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool fits(const json& value, Kind kind) {
    switch (kind) {
        case Kind::text:
            return value.is_string();
        case Kind::device:
            return isDevice(value);
        case Kind::arch:
            return value.is_string() &&
                   std::set<std::string>{"arm64", "x86_64", "arm64-rosetta"}.contains(value.get<std::string>());
        // The key has to be true: "choose": false is a bad value, not a way to decline.
        case Kind::isTrue:
            return value.is_boolean() && value.get<bool>();
    }
    return false;
}

// The length must match exactly and '=' is not in the alphabet, so padded base64 fails: 16 bytes
// make 22 characters, 32 bytes make 43.
bool isBase64url(const std::string& text, std::size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_';
           });
}

// A random token of the base64url alphabet: 43 characters from 32 bytes, 32 from 24.
std::string token(std::size_t bytes) { return AccountSignIn::base64url(crypto::randomBytes(bytes)); }

std::string inTenMinutes() {
    return InternetDate::format(std::chrono::system_clock::now() + std::chrono::minutes(10), true);
}

json failure(const std::string& message) { return {{"error", {{"message", message}}}}; }

constexpr unsigned speechRate = 16000;
// The sample 32767 decodes to 1.0 and -32768 to just below -1.0. pcm16() scales by 32768 instead,
// so the two are not exact inverses.
constexpr float fullScale = 32767.0f;

// A FLAC file of 16 kHz mono 16-bit audio as samples; none for anything else.
std::optional<std::vector<float>> decodeFlac(const std::string& bytes) {
    // The decoder's callbacks are plain C function pointers, so the lambdas capture nothing and
    // reach this state through the data pointer.
    struct Reading {
        const std::string& bytes;
        std::size_t at = 0;
        std::vector<float> samples{};
        bool fits = true;
    } reading{bytes};
    // count arrives as the room in the buffer and leaves as the number of bytes delivered. 10000
    // bytes read through an 8192-byte buffer come as 8192, then 1808, then 0, which reports the
    // end of the stream.
    const auto read = [](const FLAC__StreamDecoder*, FLAC__byte buffer[], std::size_t* count, void* data) {
        auto& from = *static_cast<Reading*>(data);
        *count = std::min(*count, from.bytes.size() - from.at);
        if (*count == 0) return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
        std::memcpy(buffer, from.bytes.data() + from.at, *count);
        from.at += *count;
        return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    };
    const auto write = [](const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const channels[],
                          void* data) {
        auto& into = *static_cast<Reading*>(data);
        const auto& header = frame->header;
        // Another format only clears the flag and decoding goes on; the samples gathered from
        // channel 0 are then dropped at the end.
        if (header.channels != 1 || header.sample_rate != speechRate || header.bits_per_sample != 16) into.fits = false;
        for (unsigned i = 0; i < header.blocksize; ++i)
            into.samples.push_back(static_cast<float>(channels[0][i]) / fullScale);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    // The decoder can find its way back after damaged data and still finish successfully, so the
    // error is remembered here to refuse the file.
    const auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
        static_cast<Reading*>(data)->fits = false;
    };
    const std::unique_ptr<FLAC__StreamDecoder, decltype(&FLAC__stream_decoder_delete)> decoder(
        FLAC__stream_decoder_new(), &FLAC__stream_decoder_delete);
    // The null arguments are the seek, tell, length, eof and metadata callbacks, which a decoder
    // that only reads forward can do without.
    if (!decoder || FLAC__stream_decoder_init_stream(decoder.get(), read, nullptr, nullptr, nullptr, nullptr, write,
                                                     nullptr, error, &reading) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return std::nullopt;
    const bool decoded = FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    FLAC__stream_decoder_finish(decoder.get());
    if (!decoded || !reading.fits) return std::nullopt;
    // samples is a member of a local, which a plain return would copy; the move hands the buffer
    // over.
    return std::move(reading.samples);
}

// An empty array passes too.
bool isTexts(const json& value) {
    return value.is_array() &&
           std::all_of(value.begin(), value.end(), [](const json& item) { return item.is_string(); });
}

// The audio file of a speech body's "input_audio"; none when it is missing or malformed.
std::optional<std::vector<float>> audioOf(const json& body) {
    const auto audio = body.find("input_audio");
    // The size check leaves room for "data" and "format" alone, so any extra key makes the audio
    // malformed.
    if (audio == body.end() || !audio->is_object() || audio->size() != 2) return std::nullopt;
    const auto data = audio->find("data");
    const auto format = audio->find("format");
    if (data == audio->end() || format == audio->end() || !data->is_string()) return std::nullopt;
    const auto bytes = text::decodeBase64(data->get<std::string>());
    if (!bytes) return std::nullopt;
    // A format that is no string compares unequal to both names and ends as none, which is why
    // only the type of "data" is checked above.
    if (*format == "flac") return decodeFlac(*bytes);
    if (*format == "wav") return DeviceDiagnostics::samples(*bytes);
    return std::nullopt;
}

}  // namespace

// Registers the endpoints that are always there; model calls other than the list are added by
// onModel(), serveVoice() and onSpeech(). The session routes dereference sessionOf(), relying on
// route() having answered 401 to a request without a known session.
FakeCloud::FakeCloud() {
    route("/account/app/exchange", Auth::optional, [this](const auto&, const json& body) { return exchange(body); });
    route("/account/app/grants", Auth::session,
          [this](const httplib::Request& request, const json&) { return grants(*sessionOf(request)); });
    route("/account/app/logout", Auth::session,
          [this](const httplib::Request& request, const json&) { return logout(*sessionOf(request)); });
    route("/account/app/linked", Auth::session,
          [this](const httplib::Request& request, const json&) { return accountLinked(*sessionOf(request)); });
    route("/pair/start", Auth::none, [this](const auto&, const json& body) { return pairStart(body); });
    route("/pair/poll", Auth::none, [this](const auto&, const json& body) { return pairPoll(body); });
    // Peeking and approving share pairCode(); the last argument tells whether the code is approved
    // as well.
    route("/pair/peek", Auth::session, [this](const httplib::Request& request, const json& body) {
        return pairCode(*sessionOf(request), body, false);
    });
    route("/pair/approve", Auth::session, [this](const httplib::Request& request, const json& body) {
        return pairCode(*sessionOf(request), body, true);
    });
    route("/pair/unlink", Auth::session,
          [this](const httplib::Request& request, const json& body) { return pairUnlink(*sessionOf(request), body); });

    // Both paths serve the same status and body from setFeed(), but each has its own queue of
    // scripted answers. The handler copies its path into a string because it outlives the loop.
    for (const auto* path : {"/updates.json", "/app/updates.json"}) {
        server_.on("GET", path,
                   [this, path = std::string(path)](const httplib::Request& request, httplib::Response& response) {
                       if (auto handler = scripted(path)) return (*handler)(request, response);
                       // The refusal comes before the lock below, since problem() takes mutex_
                       // itself.
                       if (request.get_header_value("Accept") != "application/json") {
                           const auto answer =
                               problem(path, "the feed is asked for without \"Accept: application/json\"");
                           response.status = answer.status;
                           return response.set_content(answer.body.dump(), "application/json");
                       }
                       std::lock_guard lock(mutex_);
                       response.status = feedStatus_;
                       response.set_content(feedBody_, "application/json");
                   });
    }

    server_.on("GET", std::string(modelPrefix) + "/models",
               [this](const httplib::Request& request, httplib::Response& response) {
                   if (auto handler = scripted(std::string(modelPrefix) + "/models"))
                       return (*handler)(request, response);
                   // A missing or unknown session gets 401 without an entry in problems().
                   response.status = sessionOf(request) ? 200 : 401;
                   response.set_content(sessionOf(request) ? R"({"data":[]})" : failure("invalid pass").dump(),
                                        "application/json");
               });
}

// A destructor's body runs before the members are destroyed, so the shared HTTP session is renewed
// while the server still exists.
FakeCloud::~FakeCloud() { HTTP::shared().renewSession(); }

// The path must match exactly; the order of arrival is kept.
std::vector<RecordedRequest> FakeCloud::requests(const std::string& path) const {
    auto all = server_.requests();
    std::erase_if(all, [&](const RecordedRequest& request) { return request.path != path; });
    return all;
}

std::vector<std::string> FakeCloud::problems() const {
    std::lock_guard lock(mutex_);
    return problems_;
}

std::string FakeCloud::addSession(const std::string& email) {
    std::lock_guard lock(mutex_);
    return newSession(email);
}

bool FakeCloud::isActive(const std::string& session) const {
    std::lock_guard lock(mutex_);
    return sessions_.contains(session);
}

void FakeCloud::endSession(const std::string& session) {
    std::lock_guard lock(mutex_);
    sessions_.erase(session);
}

// An email that never had a session gives an empty list, and asking does not create an account.
std::vector<json> FakeCloud::linked(const std::string& email) const {
    std::lock_guard lock(mutex_);
    const auto account = accounts_.find(email);
    return account == accounts_.end() ? std::vector<json>{} : account->second.linked;
}

// Stands in for the browser's part of a sign-in: it checks the address the app opened, issues a
// one-time code for the email and returns the address that leads back to the app. An address of
// the wrong form gives none and an entry in problems(). exchange() later turns the code into a
// session.
std::optional<std::string> FakeCloud::signIn(const std::string& pageAddress, const std::string& email) {
    auto refuse = [&](const std::string& what) -> std::optional<std::string> {
        problem("/account", what + ": " + pageAddress);
        return std::nullopt;
    };
    // The slash after the base makes the port match in full: with a base on port 80, an address on
    // port 8080 is refused.
    if (!pageAddress.starts_with(base() + "/")) return refuse("the account page is not on this site");
    const auto rest = pageAddress.substr(base().size());
    const auto question = rest.find('?');
    const auto path = rest.substr(0, question);
    // Eleven characters are "/account" and a three-character prefix, as in "/de/account". The two
    // characters after the first slash are not checked further.
    const bool languagePath = path.size() == 11 && path.ends_with("/account") && path[0] == '/';
    if (question == std::string::npos || (path != "/account" && !languagePath))
        return refuse("the account page has another path");

    std::vector<std::pair<std::string, std::string>> items;
    std::string query = rest.substr(question + 1);
    // Splits the query at '&' without decoding percent signs. Since start may equal the size, a
    // trailing '&' adds an empty item, and "a=1&" counts as two. After the last item start is one
    // past the size, which ends the loop.
    for (std::size_t start = 0; start <= query.size();) {
        const auto end = std::min(query.find('&', start), query.size());
        const auto item = query.substr(start, end - start);
        const auto equals = item.find('=');
        items.emplace_back(item.substr(0, equals), equals == std::string::npos ? "" : item.substr(equals + 1));
        start = end + 1;
    }
    // The order of the items is part of the check: app=1, state and challenge, then platform if
    // there is a fourth.
    if (items.size() < 3 || items.size() > 4 || items[0] != std::pair<std::string, std::string>{"app", "1"} ||
        items[1].first != "state" || items[2].first != "challenge" ||
        (items.size() == 4 && items[3].first != "platform"))
        return refuse("the account page's query is not app=1, state, challenge (and platform)");
    if (!isBase64url(items[1].second, 22) || !isBase64url(items[2].second, 43))
        return refuse("the state or the challenge has the wrong form");

    // Locked only after the last refusal, because refuse() goes through problem(), which takes the
    // same mutex.
    std::lock_guard lock(mutex_);
    const auto code = token(32);
    // The challenge is kept with the code, so that exchange() can test the verifier against it.
    // Code and state are base64url and need no escaping in the returned address.
    signInCodes_[code] = {items[2].second, email};
    return "tolvex://account?code=" + code + "&state=" + items[1].second;
}

// Marks the pairings that exist now; one started afterwards is not affected. This is how a pairing
// runs out in a test, as pairPoll() and pairCode() do not compare the clock with the "expires"
// time they were announced with.
void FakeCloud::expirePairings() {
    std::lock_guard lock(mutex_);
    for (auto& [poll, pairing] : pairings_) pairing.expired = true;
}

void FakeCloud::setFeed(int status, std::string body) {
    std::lock_guard lock(mutex_);
    feedStatus_ = status;
    feedBody_ = std::move(body);
}

// Each request passes in order through a scripted answer, the session check and the tag check
// before it reaches the handler. A missing session gives a plain 401, while bad tags are recorded
// as a problem.
void FakeCloud::onModel(const std::string& method, const std::string& path, Handler handler) {
    const auto fullPath = std::string(modelPrefix) + path;
    server_.on(
        method, fullPath,
        [this, fullPath, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
            if (auto scriptedHandler = scripted(fullPath)) return (*scriptedHandler)(request, response);
            if (!sessionOf(request)) {
                response.status = 401;
                return response.set_content(failure("invalid pass").dump(), "application/json");
            }
            const auto feature = request.get_header_value("X-Tolvex-Feature");
            const std::set<std::string> features{"interpreter", "translate", "assist", "dictation",
                                                 "interpreter-extra"};
            const auto attempt = request.get_header_value("X-Tolvex-Try");
            const auto slash = attempt.find('/');
            // Both sides of the slash must be non-empty and hold digits, which keeps std::stoi
            // from meeting text without a number.
            bool attemptFits =
                slash != std::string::npos && slash > 0 && slash + 1 < attempt.size() &&
                std::all_of(attempt.begin(), attempt.end(), [](char c) { return c == '/' || (c >= '0' && c <= '9'); });
            if (attemptFits) {
                const int n = std::stoi(attempt.substr(0, slash));
                const int of = std::stoi(attempt.substr(slash + 1));
                // Writing the numbers out again catches what the check above lets through: "1/2/3"
                // reads as 1 and 2 and "01/3" as 1 and 3, and neither comes back the same. "0/3"
                // and "4/3" fail on the range.
                attemptFits = n >= 1 && n <= of && std::to_string(n) + "/" + std::to_string(of) == attempt;
            }
            if (!features.contains(feature) || !attemptFits) {
                const auto answer =
                    problem(fullPath, "tags X-Tolvex-Feature \"" + feature + "\", X-Tolvex-Try \"" + attempt + "\"");
                response.status = answer.status;
                return response.set_content(answer.body.dump(), "application/json");
            }
            handler(request, response);
        });
}

// The rate given to toneSpeech() and the one in the content type have to agree, or a client would
// play the audio at the wrong speed.
void FakeCloud::serveVoice() {
    serveVoice([](const std::string& input) { return toneSpeech(input, 24000); }, "audio/L16; rate=24000; channels=1");
}

void FakeCloud::serveVoice(Speaker speaker, std::string contentType) {
    const std::string path = std::string(modelPrefix) + "/audio/speech";
    onModel("POST", "/audio/speech",
            [this, path, speaker = std::move(speaker), contentType = std::move(contentType)](
                const httplib::Request& request, httplib::Response& response) {
                // Once voiceProblem() returns nothing, the body is known to be an object with a
                // text "input", so the parsing and lookup below need no checks of their own.
                if (const auto what = voiceProblem(request); !what.empty()) {
                    const auto answer = problem(path, what);
                    response.status = answer.status;
                    return response.set_content(answer.body.dump(), "application/json");
                }
                response.status = 200;
                response.set_content(pcm16(speaker(json::parse(request.body)["input"].get<std::string>())),
                                     contentType);
            });
}

// Makes audio whose length follows from the text: 50 ms of a 220 Hz tone per grapheme, 40 ms of
// silence between words, 300 ms after a sentence end, and 200 ms at both ends. "Hi you." takes 200
// + 100 + 40 + 200 + 200 = 740 ms, or 17760 samples at 24000 Hz.
std::vector<float> FakeCloud::toneSpeech(const std::string& text, int rate) {
    std::vector<float> samples;
    const auto silence = [&](int ms) { samples.resize(samples.size() + static_cast<std::size_t>(rate * ms / 1000)); };
    silence(200);
    const auto words = text::whitespaceWords(text);
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The samples per grapheme are computed first and rounded down, 1200 at 24000 Hz, then
        // multiplied by the count, so equal graphemes get equal lengths.
        const auto length = static_cast<std::size_t>(rate) * 50 / 1000 * text::graphemeCount(words[i]);
        for (std::size_t k = 0; k < length; ++k)
            samples.push_back(0.5f * static_cast<float>(std::sin(2 * M_PI * 220 * static_cast<double>(k) / rate)));
        const bool sentenceEnd = words[i].ends_with('.') || words[i].ends_with('!') || words[i].ends_with('?');
        // The last word gets no pause of its own; the closing silence follows it directly.
        if (i + 1 < words.size()) silence(sentenceEnd ? 300 : 40);
    }
    silence(200);
    return samples;
}

// Writes two bytes per sample, low byte first. 0.5 becomes 16384, the bytes 00 40.
std::string FakeCloud::pcm16(const std::vector<float>& samples) {
    // Plain pointers: the ten-minute answers of the tests make this loop hot even in a debug build.
    std::string bytes(samples.size() * 2, '\0');
    const float* in = samples.data();
    char* out = bytes.data();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const long rounded = std::lround(in[i] * 32768.0);
        // 1.0 scales to 32768, one more than 16 bits can hold, and is clamped to 32767. The clamp
        // comes before the cast, which would wrap such a value to -32768. Negative values turn
        // into their two's complement bits: -1 is FFFF.
        const auto value = static_cast<std::uint16_t>(rounded < -32768 ? -32768 : rounded > 32767 ? 32767 : rounded);
        out[2 * i] = static_cast<char>(value & 0xFF);
        out[2 * i + 1] = static_cast<char>(value >> 8);
    }
    return bytes;
}

// Returns what is wrong with a speech request, or an empty string when it fits. The first mismatch
// found is the one reported.
std::string FakeCloud::voiceProblem(const httplib::Request& request) {
    static const std::set<std::string> voices{"nadine", "tabitha", "noelle", "meredith", "sabrina",
                                              "bram",   "gareth",  "lucian", "weston",   "vincent"};
    // The header must match exactly, so a charset added to it is a mismatch.
    if (request.get_header_value("Content-Type") != "application/json")
        return "Content-Type \"" + request.get_header_value("Content-Type") + "\"";
    const auto body = json::parse(request.body, nullptr, false);
    if (!body.is_object()) return "a body that is not a JSON object: " + request.body;
    if (!body.contains("input") || !body["input"].is_string()) return "no text \"input\" in " + body.dump();
    if (!body.contains("voice") || !body["voice"].is_string() || !voices.contains(body["voice"].get<std::string>()))
        return "no cloud voice as \"voice\" in " + body.dump();
    if (body.contains("language")) {
        // A language that is no string becomes empty here and then fails the length check, with
        // the same message as a malformed one.
        const auto language = body["language"].is_string() ? body["language"].get<std::string>() : std::string();
        if (language.size() != 2 ||
            !std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            return "a bad \"language\" in " + body.dump();
    }
    for (const auto& [key, value] : body.items())
        if (key != "input" && key != "voice" && key != "language")
            return "an unexpected \"" + key + "\" in " + body.dump();
    return {};
}

void FakeCloud::onSpeech(const std::string& path, SpeechHandler handler) {
    onModel("POST", path,
            [this, path, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
                const auto body = json::parse(request.body, nullptr, false);
                // The conditions run in this order, so speechProblem() is called only with a body
                // that is an object.
                const auto what = request.get_header_value("Content-Type") != "application/json"
                                      ? "Content-Type \"" + request.get_header_value("Content-Type") + "\""
                                  : !body.is_object() ? std::string("a body that is not a JSON object")
                                                      : speechProblem(path, body);
                if (!what.empty()) {
                    const auto answer = problem(std::string(modelPrefix) + path, what);
                    response.status = answer.status;
                    return response.set_content(answer.body.dump(), "application/json");
                }
                // speechProblem() has decoded the same audio successfully, so the optional holds a
                // value here. The audio is decoded a second time to hand the samples over.
                handler(request, *audioOf(body), response);
            });
}

// A body without readable audio gives an empty list, the same as audio without samples.
std::vector<float> FakeCloud::speechAudio(const std::string& body) {
    return audioOf(json::parse(body, nullptr, false)).value_or(std::vector<float>{});
}

// The path decides which keys are allowed. A transcription may carry "language" and "terms"; any
// other path must carry "languages" and may add "allow_other", whose only valid value is true.
std::string FakeCloud::speechProblem(const std::string& path, const json& body) {
    const bool transcription = path == "/audio/transcriptions";
    for (const auto& [key, value] : body.items()) {
        const bool fitting =
            key == "input_audio" ||
            (transcription ? (key == "language" && value.is_string()) || (key == "terms" && isTexts(value))
                           : (key == "languages" && isTexts(value)) || (key == "allow_other" && value == true));
        if (!fitting) return "an unexpected or malformed \"" + key + "\"";
    }
    if (!transcription && !body.contains("languages")) return "no \"languages\"";
    if (!audioOf(body)) return "no \"input_audio\" of 16 kHz mono audio in base64 and the format it is in";
    return {};
}

// Queues the same answer for the next requests to a full path, behind those queued before it. Each
// request takes one, and once the queue is empty the normal handler answers again.
void FakeCloud::answerNext(const std::string& path, int status, std::string body, int times, httplib::Headers headers) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < times; ++i)
        scripted_[path].push_back(ScriptedHttpServer::reply(status, body, headers, "application/json"));
}

// The client sees status 200 and the start of a JSON object, then loses the connection, so it
// meets a failure after a good status.
void FakeCloud::cutNext(const std::string& path, int times) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < times; ++i)
        scripted_[path].push_back(ScriptedHttpServer::chunked(
            200, {Chunk{"{\"email\":"}}, ScriptedHttpServer::BodyEnd::cut, {}, "application/json"));
}

// Checks run from the method to the session, and handle() sees only requests that passed them.
// Auth::none refuses any Authorization header, Auth::session demands a known session, and
// Auth::optional looks at neither.
void FakeCloud::route(const std::string& path, Auth auth, Route handle) {
    auto handler = [this, path, auth, handle = std::move(handle)](const httplib::Request& request,
                                                                  httplib::Response& response) {
        if (auto scriptedHandler = scripted(path)) return (*scriptedHandler)(request, response);
        // Called on the spot, the lambda lets every check return early while the response is
        // written in one place below.
        const auto answer = [&]() -> Answer {
            if (request.method != "POST") return problem(path, request.method + " instead of POST");
            if (request.get_header_value("Content-Type") != "application/json")
                return problem(path, "Content-Type \"" + request.get_header_value("Content-Type") + "\"");
            const auto body = json::parse(request.body, nullptr, false);
            if (!body.is_object()) return problem(path, "a body that is not a JSON object: " + request.body);
            if (auto what = bodyProblem(path, body); !what.empty()) return problem(path, what);
            const auto authorization = request.get_header_value("Authorization");
            if (authorization == std::string("Bearer ") + marker) return problem(path, "the keychain marker as bearer");
            if (auth == Auth::none && !authorization.empty())
                return problem(path, "a session on a call that takes none");
            // An unknown session is answered with 401 but not entered in problems(), unlike the
            // refusals before it.
            if (auth == Auth::session && !sessionOf(request)) return {401, failure("unknown session")};
            return handle(request, body);
        }();
        response.status = answer.status;
        response.set_content(answer.body.dump(), "application/json");
    };
    // The handler is registered for GET as well, so that a GET request is recorded as a wrong
    // method. Both copies draw on the same scripted queue through this.
    server_.on("POST", path, handler);
    server_.on("GET", path, handler);
}

// Takes one queued handler out and returns it for the caller to run after the lock is released. A
// queue that has been used up stays in the map, hence the second test.
std::optional<FakeCloud::Handler> FakeCloud::scripted(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto queue = scripted_.find(path);
    if (queue == scripted_.end() || queue->second.empty()) return std::nullopt;
    auto handler = std::move(queue->second.front());
    queue->second.pop_front();
    return handler;
}

// Records the mismatch and builds the 400 answer in one step. It locks mutex_, so a caller must
// not hold it.
FakeCloud::Answer FakeCloud::problem(const std::string& path, const std::string& what) {
    std::lock_guard lock(mutex_);
    problems_.push_back(path + ": " + what);
    return {400, failure(what)};
}

std::string FakeCloud::bodyProblem(const std::string& path, const json& body) const {
    const auto& fields = contracts().at(path);
    for (const auto& field : fields) {
        const auto value = body.find(field.name);
        if (value == body.end()) {
            if (field.required) return std::string("no \"") + field.name + "\" in " + body.dump();
        } else if (!fits(*value, field.kind)) {
            return std::string("a bad \"") + field.name + "\" in " + body.dump();
        }
    }
    // With the known keys checked, anything left over in the body is reported too, so a new key in
    // the app's request needs an entry in contracts().
    for (const auto& [key, value] : body.items())
        if (std::none_of(fields.begin(), fields.end(), [&](const Field& field) { return key == field.name; }))
            return "an unexpected \"" + key + "\" in " + body.dump();
    return {};
}

std::optional<std::string> FakeCloud::sessionOf(const httplib::Request& request) const {
    const auto authorization = request.get_header_value("Authorization");
    if (!authorization.starts_with("Bearer ")) return std::nullopt;
    // "Bearer " is 7 characters long; what follows must be a session exactly as it was issued.
    auto session = authorization.substr(7);
    std::lock_guard lock(mutex_);
    if (!sessions_.contains(session)) return std::nullopt;
    return session;
}

// bodyProblem() has established that "code" and "verifier" are there as strings, which the lookups
// on a const JSON object depend on.
FakeCloud::Answer FakeCloud::exchange(const json& body) {
    std::lock_guard lock(mutex_);
    const auto code = signInCodes_.find(body["code"].get<std::string>());
    if (code == signInCodes_.end()) return {400, failure("unknown code")};
    // A copy, because erasing the entry would leave a reference dangling.
    const auto signIn = code->second;
    signInCodes_.erase(code);  // a code is good for one exchange, right or wrong
    if (AccountSignIn::challenge(body["verifier"].get<std::string>()) != signIn.challenge)
        return {400, failure("the verifier does not fit the challenge")};
    const auto session = newSession(signIn.email);
    return {200, {{"email", signIn.email}, {"session", session}, {"paired", accounts_[signIn.email].linked}}};
}

FakeCloud::Answer FakeCloud::grants(const std::string& session) {
    std::lock_guard lock(mutex_);
    // newSession() creates the account along with the session, so this lookup finds an existing
    // one.
    const auto& account = accounts_[sessions_.at(session)];
    return {200, {{"email", account.email}, {"paired", account.linked}}};
}

// Ends this session only; other sessions of the account and its linked computers stay.
FakeCloud::Answer FakeCloud::logout(const std::string& session) {
    std::lock_guard lock(mutex_);
    sessions_.erase(session);
    return {200, json::object()};
}

// Hands out two tokens: the poll token stays with the device that asks, and the code travels in
// the page address for a signed-in user to approve. The code sits behind '#', a part of an address
// that browsers do not send to the server.
FakeCloud::Answer FakeCloud::pairStart(const json& body) {
    std::lock_guard lock(mutex_);
    const auto poll = "poll-" + std::to_string(++counter_) + "-" + token(12);
    const auto code = token(24);
    // Pairings are keyed by the poll token, so pairCode() has to search for its code. The last
    // value is the approving account, none as yet.
    pairings_[poll] = {code, body["device"].get<std::string>(), body["label"].get<std::string>(), std::nullopt};
    return {200, {{"code", code}, {"poll", poll}, {"url", base() + "/pair#" + code}, {"expires", inTenMinutes()}}};
}

// A pairing reports "waiting" until it is approved, "paired" once, and "expired" from then on.
// Only the device that started it may ask; another one gets 403.
FakeCloud::Answer FakeCloud::pairPoll(const json& body) {
    std::lock_guard lock(mutex_);
    const auto found = pairings_.find(body["poll"].get<std::string>());
    if (found == pairings_.end()) return {404, failure("unknown poll token")};
    auto& pairing = found->second;
    if (pairing.device != body["device"]) return {403, failure("another device polls this code")};
    if (pairing.expired || pairing.claimed) return {200, {{"status", "expired"}}};
    if (!pairing.approvedBy) return {200, {{"status", "waiting"}}};
    // Set before the answer, so a session is given out for one poll only.
    pairing.claimed = true;
    const auto& email = *pairing.approvedBy;
    const auto session = newSession(email);
    return {200, {{"status", "paired"}, {"email", email}, {"session", session}, {"paired", accounts_[email].linked}}};
}

FakeCloud::Answer FakeCloud::pairCode(const std::string& session, const json& body, bool approve) {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(pairings_.begin(), pairings_.end(),
                                    [&](const auto& entry) { return entry.second.code == body["code"]; });
    if (found == pairings_.end()) return {404, failure("unknown code")};
    auto& pairing = found->second;
    if (pairing.expired || pairing.claimed) return {410, failure("the code has expired")};
    const json computer{{"label", pairing.label}, {"platform", "linux"}};
    // Approving again changes nothing: the first account keeps the pairing and no second entry is
    // linked. The caller still gets 200 with the computer.
    if (approve && !pairing.approvedBy) {
        const auto& email = sessions_.at(session);
        pairing.approvedBy = email;
        // The id comes from the shared counter and is not the device value of the pairing;
        // pairUnlink() expects this id.
        accounts_[email].linked.push_back({{"id", "device-" + std::to_string(++counter_)},
                                           {"label", pairing.label},
                                           {"platform", "linux"},
                                           {"created", InternetDate::format(std::chrono::system_clock::now(), true)}});
    }
    return {200, computer};
}

FakeCloud::Answer FakeCloud::accountLinked(const std::string& session) {
    std::lock_guard lock(mutex_);
    return {200, {{"paired", accounts_[sessions_.at(session)].linked}}};
}

// Searches only the list of the session's own account, so an id linked to another account gives
// 404. Sessions the computer already holds are not ended.
FakeCloud::Answer FakeCloud::pairUnlink(const std::string& session, const json& body) {
    std::lock_guard lock(mutex_);
    auto& linked = accounts_[sessions_.at(session)].linked;
    const auto removed = std::erase_if(linked, [&](const json& computer) { return computer["id"] == body["id"]; });
    if (removed == 0) return {404, failure("no such device")};
    return {200, json::object()};
}

// The caller must hold mutex_. The account is created on first use, and its email is set here
// because a new entry starts blank. The counter keeps sessions distinct and numbers them in the
// order they were made.
std::string FakeCloud::newSession(const std::string& email) {
    auto& account = accounts_[email];
    account.email = email;
    const auto session = "session-" + std::to_string(++counter_) + "-" + token(24);
    sessions_[session] = email;
    return session;
}

}  // namespace tolvex::test
