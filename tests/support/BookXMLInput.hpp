#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Books/BookTextDecoding.hpp"
#include "Books/Formats/BookXMLInput.hpp"
#include "Books/Formats/BookXMLReader.hpp"
#include "Text/LossyUtf8.hpp"
#include "Text/Regex.hpp"

namespace tolvex::test {

// The events of one reading as text, "<name a=v>" (up to four attributes), "text" and "</name>", each on its own
// line; it stops the reading after `stopAfter` events when that is not zero.
class XMLEventLog final : public BookParsers::XMLReceiver {
public:
    explicit XMLEventLog(std::size_t stopAfter = 0) : stopAfter_(stopAfter) {}

    BookParsers::XMLNext elementStarted(std::string_view name, const BookParsers::XMLAttributes& attributes) override {
        std::string line = "<" + std::string(name);
        for (std::size_t index = 0; index < attributes.count() && index < 4; ++index)
            line += " " + std::string(attributes.nameAt(index)) + "=" + std::string(attributes.valueAt(index));
        return add(line + ">");
    }
    // Adjacent pieces of text join into one line, however the reader cut them.
    BookParsers::XMLNext charactersFound(std::string_view text) override {
        if (!lastWasText_) return add(std::string(text), true);
        log.insert(log.size() - 1, text);
        return next();
    }
    BookParsers::XMLNext elementEnded(std::string_view name) override { return add("</" + std::string(name) + ">"); }

    std::string log;
    std::size_t events = 0;

private:
    BookParsers::XMLNext add(const std::string& line, bool text = false) {
        log += line + "\n";
        lastWasText_ = text;
        return next();
    }
    BookParsers::XMLNext next() {
        ++events;
        return stopAfter_ != 0 && events >= stopAfter_ ? BookParsers::XMLNext::stop : BookParsers::XMLNext::goOn;
    }

    std::size_t stopAfter_;
    bool lastWasText_ = false;
};

// What is wrong with how the XML preparation took one document, or empty when nothing is: a document the guard
// passes must never show the reader an entity declaration, and a rewritten document is UTF-8 that says so.
inline std::string bookXMLInputProblem(std::string_view document) {
    XMLEventLog log;
    const bool refused = BookParsers::declaresEntities(document);
    const BookParsers::XMLReadEnd end = BookParsers::readXMLUnguarded(document, log);
    if (!refused && end == BookParsers::XMLReadEnd::declaresEntities) return "the guard let an entity declaration by";
    const std::string converted = BookParsers::xmlAsUTF8(document);
    if (converted != document) {
        if (lossyUtf8(converted) != converted) return "the rewritten document is not UTF-8";
        const std::size_t declarationEnd = converted.find("?>");
        if (declarationEnd == std::string::npos) return "the rewritten document lost its declaration";
        static const text::Regex encoding(R"(encoding\s*=\s*["'][^"']*["'])", text::RegexOption::caseInsensitive);
        for (const text::RegexMatch& match : encoding.allMatches(converted, 0, declarationEnd))
            if (match.text() != R"(encoding="utf-8")") return "the rewritten declaration names " + match.text();
    }
    (void)BookParsers::wideText(document);
    return {};
}

}  // namespace tolvex::test
