#pragma once

#include <string>
#include <string_view>

#include "Books/Formats/BookXMLReader.hpp"

namespace tolvex::BookParsers {

// The receiver of a document package's core properties: the first non-empty title and creator, trimmed. Any
// element's end closes a capture, and a capture stops growing past about 10,000 UTF-16 units.
class CorePropsXMLDelegate final : public XMLReceiver {
public:
    XMLNext elementStarted(std::string_view name, const XMLAttributes& attributes) override;
    XMLNext charactersFound(std::string_view text) override;
    XMLNext elementEnded(std::string_view name) override;

    const std::string& title() const { return title_; }
    const std::string& creator() const { return creator_; }

private:
    std::string title_;
    std::string creator_;
    std::string buffer_;
    std::size_t bufferUnits_ = 0;
    bool capturing_ = false;
};

}  // namespace tolvex::BookParsers
