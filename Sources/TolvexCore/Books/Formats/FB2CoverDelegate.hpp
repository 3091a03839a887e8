#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Books/Formats/BookXMLReader.hpp"

namespace tolvex::BookParsers {

// Collects the Base64 text of the pictures an FB2 cover may be: the binary the cover page names and the book's
// first picture, each at most `maxBinaryBytes`; the reading stops once the named one is complete. One instance
// reads one document.
class FB2CoverDelegate final : public XMLReceiver {
public:
    static constexpr std::size_t maxBinaryBytes = 20 * 1024 * 1024;

    XMLNext elementStarted(std::string_view name, const XMLAttributes& attributes) override;
    XMLNext charactersFound(std::string_view text) override;
    XMLNext elementEnded(std::string_view name) override;

    // The Base64 text of the cover: the named binary when it was read, else the first picture; none without either.
    std::optional<std::string> coverText() const;

private:
    void takeCoverLink(const XMLAttributes& attributes);
    void startBinary(const XMLAttributes& attributes);
    XMLNext endBinary();

    std::optional<std::string> coverBinaryId_;
    std::map<std::string, std::string> binaries_;
    std::optional<std::string> firstImageBinary_;
    bool inCoverpage_ = false;
    std::optional<std::string> activeBinaryId_;
    std::string binaryBuffer_;
    bool tooBig_ = false;
};

}  // namespace tolvex::BookParsers
