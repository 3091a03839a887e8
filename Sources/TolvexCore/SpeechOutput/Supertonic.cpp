/*
 * Holds the fixed facts about the speech model and the watermark model: which files they consist
 * of, with size and SHA-256, which languages are spoken, and where each file is downloaded from.
 * Files come from two repositories, each pinned to a revision, and every entry carries its own, so
 * remoteURL needs nothing but the entry and the base address. The lists are built on first use and
 * handed out by reference.
 */
#include "SpeechOutput/Supertonic.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Net/UrlParts.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex {

namespace {

// For files of the voice model's repository only; it fills in the repository and revision that
// they share. The name is both the file's local name and its path in the repository.
SupertonicFile voiceFile(std::string name, std::int64_t bytes, std::string sha256) {
    return {std::move(name), bytes, std::move(sha256), std::string(Supertonic::repo),
            std::string(Supertonic::revision)};
}

}  // namespace

// Unpacks two bytes into 16 numbers of 0 or 1, the highest bit first: index 0 is the first byte
// shifted right by 7, index 7 its lowest bit, and index 8 the highest bit of the second byte.
const std::array<int, 16>& AudioSeal::message() {
    static const std::array<int, 16> bits = [] {
        std::array<int, 16> result{};
        for (std::size_t i = 0; i < result.size(); ++i) result[i] = (messageBytes[i / 8] >> (7 - i % 8)) & 1;
        return result;
    }();
    return bits;
}

// Size and digest describe a file at the pinned revision, so moving to another revision means
// renewing both for each file that changed there. The last entry is written out in full because it
// comes from the watermark's repository.
const std::vector<SupertonicFile>& Supertonic::files() {
    static const std::vector<SupertonicFile> list{
        voiceFile("onnx/duration_predictor.onnx", 3'700'147,
                  "c3eb91414d5ff8a7a239b7fe9e34e7e2bf8a8140d8375ffb14718b1c639325db"),
        voiceFile("onnx/text_encoder.onnx", 36'416'150,
                  "c7befd5ea8c3119769e8a6c1486c4edc6a3bc8365c67621c881bbb774b9902ff"),
        voiceFile("onnx/vector_estimator.onnx", 256'534'781,
                  "883ac868ea0275ef0e991524dc64f16b3c0376efd7c320af6b53f5b780d7c61c"),
        voiceFile("onnx/vocoder.onnx", 101'424'195, "085de76dd8e8d5836d6ca66826601f615939218f90e519f70ee8a36ed2a4c4ba"),
        voiceFile("onnx/tts.json", 8'253, "42078d3aef1cd43ab43021f3c54f47d2d75ceb4e75f627f118890128b06a0d09"),
        voiceFile("onnx/unicode_indexer.json", 277'676,
                  "9bf7346e43883a81f8645c81224f786d43c5b57f3641f6e7671a7d6c493cb24f"),
        voiceFile("voice_styles/F1.json", 292'046, "bbdec6ee00231c2c742ad05483df5334cab3b52fda3ba38e6a07059c4563dbc2"),
        voiceFile("voice_styles/F2.json", 292'423, "7c722c6a72707b1a77f035d67f0d1351ba187738e06f7683e8c72b1df3477fc6"),
        voiceFile("voice_styles/F3.json", 290'794, "12f6ef2573baa2defa1128069cb59f203e3ab67c92af77b42df8a0e3a2f7c6ab"),
        voiceFile("voice_styles/F4.json", 291'808, "c2fa764c1225a76dfc3e2c73e8aa4f70d9ee48793860eb34c295fff01c2e032b"),
        voiceFile("voice_styles/F5.json", 291'479, "45966e73316415626cf41a7d1c6f3b4c70dbc1ba2bee5c1978ef0ce33244fc8d"),
        voiceFile("voice_styles/M1.json", 291'748, "e35604687f5d23694b8e91593a93eec0e4eca6c0b02bb8ed69139ab2ea6b0a5b"),
        voiceFile("voice_styles/M2.json", 292'055, "b76cbf62bac707c710cf0ae5aba5e31eea1a6339a9734bfae33ab98499534a50"),
        voiceFile("voice_styles/M3.json", 290'198, "ea1ac35ccb91b0d7ecad533a2fbd0eec10c91513d8951e3b25fbba99954e159b"),
        voiceFile("voice_styles/M4.json", 291'522, "ca8eefad4fcd989c9379032ff3e50738adc547eeb5e221b82593a6d7b3bac303"),
        voiceFile("voice_styles/M5.json", 291'469, "dd22b92740314321f8ae11c5e87f8dd60d060f15dd3a632b5adf77f471f77af2"),
        voiceFile("LICENSE", 15'007, "0d944a9110fed9a9602d60e0423a272903e7bd21ab060490774efc77c2275e9f"),
        {std::string(AudioSeal::generatorPath), 58'953'817,
         "3b3211e0fb4cf513c9da0f4e45d523cf434426902ea9a78a16c68b33d224cf32", std::string(AudioSeal::repo),
         std::string(AudioSeal::revision)},
    };
    return list;
}

// Two lower-case letters each, which supports() relies on when it compares the start of a code.
const std::vector<std::string_view>& Supertonic::languages() {
    static const std::vector<std::string_view> codes{"en", "ko", "ja", "ar", "bg", "cs", "da", "de", "el", "es", "et",
                                                     "fi", "fr", "hi", "hr", "hu", "id", "it", "lt", "lv", "nl", "pl",
                                                     "pt", "ro", "ru", "sk", "sl", "sv", "tr", "uk", "vi"};
    return codes;
}

// "en-US" and "EN" both come down to "en" and are found. A missing or empty code is not supported,
// and a single letter matches no entry.
bool Supertonic::supports(const std::optional<std::string>& code) {
    if (!code || code->empty()) return false;
    const auto prefix = text::lowercased(*code).substr(0, 2);
    return std::ranges::find(languages(), prefix) != languages().end();
}

// An explicit remote path wins. Otherwise a voice file keeps its full name, so "onnx/vocoder.onnx"
// ends the address as it stands, and a watermark file keeps only the part after its last slash.
std::optional<std::string> Supertonic::remoteURL(const SupertonicFile& file, std::string_view hubBase) {
    std::string path = file.name;
    if (file.remote) {
        path = *file.remote;
    } else if (file.repo == AudioSeal::repo) {
        // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole name is taken.
        path = file.name.substr(file.name.rfind('/') + 1);
    }
    // No slash is put between the base and the repository, so it has to be part of one of them.
    auto address = std::string(hubBase) + file.repo + "/resolve/" + file.revision + "/" + path;
    // The base comes from the caller, so the joined address is parsed once, and one that does not
    // parse gives nothing.
    if (!UrlParts::parse(address)) return std::nullopt;
    return address;
}

}  // namespace tolvex
