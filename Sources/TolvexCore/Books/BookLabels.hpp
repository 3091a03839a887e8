#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tolvex {

// The labels readers write into books.
struct BookLabels {
    std::string untitled;                              // title of a book without a title or a usable file name
    std::string text;                                  // title of the one chapter of a book without chapters
    std::function<std::string(std::int64_t)> section;  // the n-th untitled section
    std::function<std::string(std::int64_t, std::int64_t)> pages;  // a chapter of a page range

    // "Без названия", "Текст", "Раздел 3", "Страницы 11–25".
    static const BookLabels& russian();
    // The set readers use; Russian until a host replaces it, before any reader runs (it has no lock).
    static BookLabels& current();
};

}  // namespace tolvex
