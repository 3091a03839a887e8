#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <iterator>
#include <ostream>
#include <string_view>
#include <type_traits>

// A value of ours that a test compares and that has neither an operator<< nor a PrintTo would appear in a failure
// as its bytes ("16-byte object <01-00 …>"). The tests of the foundation, the platform layer, the core and the
// helpers see this header first (their precompiled header, tests/CMakeLists.txt), so there such a comparison does
// not compile: the error names the type, and the fix is a printer next to it.
//
// It works through the lookup gtest itself uses: gtest prints with an unqualified PrintTo(value, &out), which finds
// this PrintTo by argument-dependent lookup in the value's namespace, where it wins over gtest's own general one by
// being more constrained, and loses to any PrintTo written for the type. Only values are held to it (PlainValue).
namespace tolvex {

namespace rawBytesGuard {

template <class Value>
concept ClassOrEnum = std::is_class_v<Value> || std::is_enum_v<Value>;
template <class Value>
concept Complete = requires {
    sizeof(Value);
};
template <class Value>
concept Container = requires {
    typename Value::iterator;
    typename Value::const_iterator;
};
template <class Value>
concept Streamed = requires(std::ostream& out, const Value& value) {
    out << value;
};
template <class Value>
concept Converted =
    std::is_convertible_v<const Value&, long long> || std::is_convertible_v<const Value&, std::string_view>;
// A value, not a service, an exception or a place: copyable, not polymorphic, and no iterator (one into a sequence
// of ours is looked up in its element's namespace too).
template <class Value>
concept PlainValue =
    std::copy_constructible<Value> && !std::is_polymorphic_v<Value> && !std::input_or_output_iterator<Value>;

}  // namespace rawBytesGuard

// What gtest 1.12 would print as bytes: a complete class or enumeration that is no container and that converts
// neither to an integer nor to a text, with no operator<< that argument-dependent lookup finds.
template <class Value>
concept PrintedAsBytes = rawBytesGuard::ClassOrEnum<Value> && rawBytesGuard::Complete<Value> &&
                         rawBytesGuard::PlainValue<Value> && !rawBytesGuard::Container<Value> &&
                         !rawBytesGuard::Streamed<Value> && !rawBytesGuard::Converted<Value>;

template <class Value>
requires PrintedAsBytes<Value>
void PrintTo(const Value&, std::ostream*) {
    static_assert(sizeof(Value) == 0,
                  "a test compares a value that has no printer: give its type an operator<< (enumerations by "
                  "name, structs by their fields), declared next to it");
}

}  // namespace tolvex

// The namespaces inside ours that declare types: the lookup searches the value's own namespace only, so each needs
// the guard too (scripts/code-shape printers fails when one is missing or one listed is gone).
// clang-format off
namespace tolvex::AccountClient { using tolvex::PrintTo; }
namespace tolvex::AccountSignIn { using tolvex::PrintTo; }
namespace tolvex::AudioDevices { using tolvex::PrintTo; }
namespace tolvex::AudioProcesses { using tolvex::PrintTo; }
namespace tolvex::BookHTML { using tolvex::PrintTo; }
namespace tolvex::BookParsers { using tolvex::PrintTo; }
namespace tolvex::BookParsers::MarkdownLine { using tolvex::PrintTo; }
namespace tolvex::BookSearch { using tolvex::PrintTo; }
namespace tolvex::BookSegmenter { using tolvex::PrintTo; }
namespace tolvex::BoundedWork { using tolvex::PrintTo; }
namespace tolvex::CJK { using tolvex::PrintTo; }
namespace tolvex::CapacityOffer { using tolvex::PrintTo; }
namespace tolvex::ClipboardBudget { using tolvex::PrintTo; }
namespace tolvex::ClipboardPrivacy { using tolvex::PrintTo; }
namespace tolvex::CloudSpeech { using tolvex::PrintTo; }
namespace tolvex::CloudVoice { using tolvex::PrintTo; }
namespace tolvex::CommandLine { using tolvex::PrintTo; }
namespace tolvex::ConversationLanguage { using tolvex::PrintTo; }
namespace tolvex::CorrectionList { using tolvex::PrintTo; }
namespace tolvex::CpuCheck { using tolvex::PrintTo; }
namespace tolvex::DateText { using tolvex::PrintTo; }
namespace tolvex::DeviceDiagnostics { using tolvex::PrintTo; }
namespace tolvex::Dictation { using tolvex::PrintTo; }
namespace tolvex::ElementChain { using tolvex::PrintTo; }
namespace tolvex::HistorySearch { using tolvex::PrintTo; }
namespace tolvex::Interpreter { using tolvex::PrintTo; }
namespace tolvex::InterpreterSpeechChunker { using tolvex::PrintTo; }
namespace tolvex::InterpreterViews { using tolvex::PrintTo; }
namespace tolvex::InterpreterWindowRules { using tolvex::PrintTo; }
namespace tolvex::JSCompat { using tolvex::PrintTo; }
namespace tolvex::LicenseDocument { using tolvex::PrintTo; }
namespace tolvex::ModelFeatures { using tolvex::PrintTo; }
namespace tolvex::OverlayPlacement { using tolvex::PrintTo; }
namespace tolvex::PairingClient { using tolvex::PrintTo; }
namespace tolvex::PanelPlacement { using tolvex::PrintTo; }
namespace tolvex::PhoneWhisperAudio { using tolvex::PrintTo; }
namespace tolvex::PortListeners { using tolvex::PrintTo; }
namespace tolvex::QueryMarks { using tolvex::PrintTo; }
namespace tolvex::RecordingDecoder { using tolvex::PrintTo; }
namespace tolvex::ReplaceEdges { using tolvex::PrintTo; }
namespace tolvex::SecureField { using tolvex::PrintTo; }
namespace tolvex::ServerPort { using tolvex::PrintTo; }
namespace tolvex::SessionDates { using tolvex::PrintTo; }
namespace tolvex::Sessions { using tolvex::PrintTo; }
namespace tolvex::SettingsKeys { using tolvex::PrintTo; }
namespace tolvex::SettingsNumber { using tolvex::PrintTo; }
namespace tolvex::SettingsSecrets { using tolvex::PrintTo; }
namespace tolvex::SettingsSections { using tolvex::PrintTo; }
namespace tolvex::SkinContrast { using tolvex::PrintTo; }
namespace tolvex::SpeechLine { using tolvex::PrintTo; }
namespace tolvex::SpeechText { using tolvex::PrintTo; }
namespace tolvex::SpeechUnits { using tolvex::PrintTo; }
namespace tolvex::SpeechVoices { using tolvex::PrintTo; }
namespace tolvex::SpeechWav { using tolvex::PrintTo; }
namespace tolvex::SpeedRatings { using tolvex::PrintTo; }
namespace tolvex::TeleprompterFocus { using tolvex::PrintTo; }
namespace tolvex::TextAssist { using tolvex::PrintTo; }
namespace tolvex::TranscriptTraces { using tolvex::PrintTo; }
namespace tolvex::UILanguages { using tolvex::PrintTo; }
namespace tolvex::Updates { using tolvex::PrintTo; }
namespace tolvex::WelcomeSnapshots { using tolvex::PrintTo; }
namespace tolvex::detail { using tolvex::PrintTo; }
namespace tolvex::ffmpeg { using tolvex::PrintTo; }
namespace tolvex::fieldwatch { using tolvex::PrintTo; }
namespace tolvex::helpers { using tolvex::PrintTo; }
namespace tolvex::kit { using tolvex::PrintTo; }
namespace tolvex::kit::Symbols { using tolvex::PrintTo; }
namespace tolvex::kit::metrics { using tolvex::PrintTo; }
namespace tolvex::outsound { using tolvex::PrintTo; }
namespace tolvex::platform { using tolvex::PrintTo; }
namespace tolvex::platform::MemoryMaps { using tolvex::PrintTo; }
namespace tolvex::platform::ProcessTable { using tolvex::PrintTo; }
namespace tolvex::platform::PulseSources { using tolvex::PrintTo; }
namespace tolvex::platform::PulseStreams { using tolvex::PrintTo; }
namespace tolvex::printing { using tolvex::PrintTo; }
namespace tolvex::test { using tolvex::PrintTo; }
namespace tolvex::text { using tolvex::PrintTo; }
namespace tolvex::voicegen { using tolvex::PrintTo; }
namespace tolvex::wordDiff { using tolvex::PrintTo; }
// clang-format on
