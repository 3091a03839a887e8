#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Books/Formats/BookXMLReader.hpp"
#include "Books/Formats/EPUBContents.hpp"
#include "Books/Formats/EPUBPackage.hpp"

// The receivers of the XML documents of an EPUB book, one per document read.
namespace tolvex::BookParsers {

// The container: the first rootfile's full path.
class ContainerXMLDelegate final : public XMLReceiver {
public:
    XMLNext elementStarted(std::string_view name, const XMLAttributes& attributes) override;
    XMLNext charactersFound(std::string_view) override { return XMLNext::goOn; }
    XMLNext elementEnded(std::string_view) override { return XMLNext::goOn; }

    std::optional<std::string> fullPath;
};

// The package document: metadata, manifest, spine, guide and the cover meta.
class OPFXMLDelegate final : public XMLReceiver {
public:
    // The element text kept stops growing once it passes this many UTF-16 code units.
    static constexpr std::size_t maxBufferUnits = 10'000;

    XMLNext elementStarted(std::string_view name, const XMLAttributes& attributes) override;
    XMLNext charactersFound(std::string_view text) override;
    XMLNext elementEnded(std::string_view name) override;

    // The record read, its texts trimmed and an empty author absent.
    OPF opf() const;

private:
    void addItem(const XMLAttributes& attributes);
    void addItemref(const XMLAttributes& attributes);

    std::string title_;
    std::string author_;
    std::string language_;
    OPF opf_;
    std::string buffer_;
    std::size_t bufferUnits_ = 0;
};

// The NCX table of contents: its titled entries outside its page list and its other lists (of figures, …) in
// document order, at most EPUBContents::maxEntries of them and
// `maxTitleBytes` of their titles (one title serves every content element after it).
class NCXXMLDelegate final : public XMLReceiver {
public:
    // An entry title stops growing once it holds this many UTF-16 code units.
    static constexpr std::size_t maxTitleUnits = 2'000;
    static constexpr std::size_t maxTitleBytes = 16 * 1024 * 1024;

    explicit NCXXMLDelegate(std::string baseDir) : baseDir_(std::move(baseDir)) {}

    XMLNext elementStarted(std::string_view name, const XMLAttributes& attributes) override;
    XMLNext charactersFound(std::string_view text) override;
    XMLNext elementEnded(std::string_view name) override;

    std::vector<EPUBContentsEntry> entries;

private:
    std::string baseDir_;
    std::string currentTitle_;
    std::size_t currentTitleUnits_ = 0;
    std::size_t titleBytes_ = 0;  // of the entries' titles
    bool inText_ = false;
    bool inOtherList_ = false;
};

}  // namespace tolvex::BookParsers
