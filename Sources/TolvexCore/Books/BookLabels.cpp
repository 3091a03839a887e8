/*
 * Holds the Russian label set and the replaceable current one, both built on first use; the
 * current set starts as a copy, so changing it leaves the Russian one intact.
 */
#include "Books/BookLabels.hpp"

namespace tolvex {

const BookLabels& BookLabels::russian() {
    static const BookLabels labels{"Без названия", "Текст",
                                   [](std::int64_t n) { return "Раздел " + std::to_string(n); },
                                   [](std::int64_t first, std::int64_t last) {
                                       return "Страницы " + std::to_string(first) + "\u2013" + std::to_string(last);
                                   }};
    return labels;
}

BookLabels& BookLabels::current() {
    static BookLabels labels = russian();
    return labels;
}

}  // namespace tolvex
