#pragma once

#include <httplib.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/ScriptedHttpServer.hpp"

namespace tolvex::test {

// A stand-in for the Tolvex cloud on 127.0.0.1, all on one server: the account service (sign-in code exchange,
// grants, sign-out), the pairing service, the cloud model API under "/model/v1" and the maker's site (the account
// page's sign-in, the update feed). It keeps accounts, sessions, sign-in codes and pairing codes as the real
// service does, so the clients can be driven through whole flows. Every request is recorded and checked against
// the contract of its endpoint (method, headers, body keys and types); a request that breaks it is answered 400
// and described in problems(). The next answers of a path can be scripted: any status and body, or a connection
// cut in the middle of the answer. Safe from any thread.
class FakeCloud {
public:
    // What a handler of the model API answers.
    using Handler = ScriptedHttpServer::Handler;

    FakeCloud();
    // Makes the shared HTTP session let go of its idle connections first, so that the server stops at once.
    ~FakeCloud();
    FakeCloud(const FakeCloud&) = delete;
    FakeCloud& operator=(const FakeCloud&) = delete;

    // The service base, which is also the site address: http://127.0.0.1:<port>.
    std::string base() const { return server_.baseUrl(); }
    // The cloud model API: base() + "/model/v1".
    std::string modelUrl() const { return base() + "/model/v1"; }

    ScriptedHttpServer& server() { return server_; }
    std::vector<RecordedRequest> requests() const { return server_.requests(); }
    // The requests to one path, in order.
    std::vector<RecordedRequest> requests(const std::string& path) const;
    // How each request that broke its endpoint's contract did so, in order; empty when every request was right.
    std::vector<std::string> problems() const;

    // --- Accounts ---
    // A new session of the account with `email` (made on first use), as if signed in elsewhere.
    std::string addSession(const std::string& email);
    // Whether the service still accepts `session`.
    bool isActive(const std::string& session) const;
    // The service forgets `session`: it is answered 401 from now on.
    void endSession(const std::string& session);
    // The devices linked to the account with `email`.
    std::vector<nlohmann::json> linked(const std::string& email) const;

    // --- The account page of the site ---
    // What the site does when the user opens `pageAddress` and signs in as `email`: it checks the page address
    // (path "/account" or "/<language>/account" on this site; query app=1, a 22-character state and a
    // 43-character challenge) and gives the callback address tolvex://account?code=<43 characters>&state=<state>,
    // the code tied to the challenge for one exchange. None (and a problem noted) for a page address the site
    // would refuse.
    std::optional<std::string> signIn(const std::string& pageAddress, const std::string& email);

    // --- Pairing ---
    // Every pairing code given out so far expires.
    void expirePairings();

    // --- The site's update feed ---
    // The answer of GET "/updates.json" and "/app/updates.json"; 404 until set.
    void setFeed(int status, std::string body);

    // --- Cloud model API ---
    // Answers `method` on modelUrl() + `path` with `handler`, once the request has shown an active session as its
    // bearer pass and valid feature and attempt tags; otherwise it is answered 401 (pass) or 400 (tags). GET
    // "/models" answers 200 with an empty model list out of the box.
    void onModel(const std::string& method, const std::string& path, Handler handler);

    // --- Cloud voice ---
    // What the voice says for an "input" text: float samples.
    using Speaker = std::function<std::vector<float>(const std::string& input)>;
    // Serves POST "/audio/speech" of the model API, with the pass and tags checked as onModel() does. The request
    // must send "Content-Type: application/json" and a JSON object of "input" (text), "voice" (one of the ten cloud
    // voices) and optionally "language" (two lower-case letters), nothing else. The answer is 200 with `speaker`'s
    // samples as pcm16() and the content type `contentType`. Without arguments the voice is toneSpeech() at 24 kHz,
    // labelled "audio/L16; rate=24000; channels=1".
    void serveVoice();
    void serveVoice(Speaker speaker, std::string contentType);
    // A voice of tones that times like speech: 200 ms of silence, then for each word 50 ms of a 220 Hz tone per
    // character, 40 ms of silence between words and 300 ms after a word ending in ".", "!" or "?", then 200 ms of
    // silence.
    static std::vector<float> toneSpeech(const std::string& text, int rate);
    // Samples as 16-bit little-endian PCM: each × 32768, rounded and clamped.
    static std::string pcm16(const std::vector<float>& samples);

    // --- Cloud speech ---
    // What a speech endpoint answers, given the request and its audio decoded (16 kHz mono samples).
    using SpeechHandler =
        std::function<void(const httplib::Request&, const std::vector<float>& audio, httplib::Response&)>;
    // Answers POST modelUrl() + `path`, "/audio/transcriptions" or "/audio/language", with `handler` once the request
    // has passed the checks of onModel() and its body the endpoint's contract: a JSON object with "input_audio"
    // {"data": standard base64 of a FLAC or WAV file of 16 kHz mono audio, "format": "flac" or "wav" as the file
    // is}, then "language" (text) and "terms" (texts), or "languages" (texts, required) and "allow_other" (true);
    // nothing else. A body that breaks it is answered 400 and noted in problems().
    void onSpeech(const std::string& path, SpeechHandler handler);
    // The audio of a speech request's body, decoded; empty when it has none that decodes.
    static std::vector<float> speechAudio(const std::string& body);

    // --- Scripted failures ---
    // The next `times` requests to `path` get this answer instead of the service's own.
    void answerNext(const std::string& path, int status, std::string body = "", int times = 1,
                    httplib::Headers headers = {});
    // The next `times` requests to `path` see the connection close in the middle of the answer.
    void cutNext(const std::string& path, int times = 1);

private:
    struct Account {
        std::string email;
        std::vector<nlohmann::json> linked;
    };
    struct SignInCode {
        std::string challenge;
        std::string email;
    };
    struct Pairing {
        std::string code;
        std::string device;
        std::string label;
        std::optional<std::string> approvedBy;  // the e-mail of the account that approved it
        bool expired = false;
        bool claimed = false;
    };
    // What a route answers: a status and a JSON body.
    struct Answer {
        int status = 200;
        nlohmann::json body = nlohmann::json::object();
    };
    using Route = std::function<Answer(const httplib::Request&, const nlohmann::json& body)>;
    // Which bearer a route takes: none, the signed-in one if any, or an active session.
    enum class Auth { none, optional, session };

    void route(const std::string& path, Auth auth, Route route);
    // A scripted answer waiting for `path`, taken off its queue.
    std::optional<Handler> scripted(const std::string& path);
    // Notes a problem and gives the 400 answer for it.
    Answer problem(const std::string& path, const std::string& what);
    // The contract checks of one request: a description of what is wrong, or empty.
    std::string bodyProblem(const std::string& path, const nlohmann::json& body) const;
    // The contract checks of a speech request's body: a description of what is wrong, or empty.
    static std::string speechProblem(const std::string& path, const nlohmann::json& body);
    // The session of a request's bearer credential when the service knows it.
    std::optional<std::string> sessionOf(const httplib::Request& request) const;

    Answer exchange(const nlohmann::json& body);
    Answer grants(const std::string& session);
    Answer logout(const std::string& session);
    Answer pairStart(const nlohmann::json& body);
    Answer pairPoll(const nlohmann::json& body);
    Answer pairCode(const std::string& session, const nlohmann::json& body, bool approve);
    Answer accountLinked(const std::string& session);
    Answer pairUnlink(const std::string& session, const nlohmann::json& body);

    std::string newSession(const std::string& email);  // the caller holds mutex_
    // The contract checks of a voice request: a description of what is wrong, or empty.
    static std::string voiceProblem(const httplib::Request& request);

    ScriptedHttpServer server_;
    mutable std::mutex mutex_;
    std::vector<std::string> problems_;
    std::map<std::string, Account> accounts_;              // by e-mail
    std::map<std::string, std::string> sessions_;          // active session → e-mail
    std::map<std::string, SignInCode> signInCodes_;        // by code, until exchanged
    std::map<std::string, Pairing> pairings_;              // by poll token
    std::map<std::string, std::deque<Handler>> scripted_;  // by path
    int counter_ = 0;                                      // makes every token unique
    int feedStatus_ = 404;
    std::string feedBody_;
};

}  // namespace tolvex::test
