/*
 * Finds the words shown for a key, first from the installed function and then from a built-in
 * Russian table. The installed function is shared state behind a mutex, while the table is built
 * once and then only read. Messages travel the other way round: message looks a Russian text up
 * among the table's values to recover its key, then asks text for that key's words.
 */
#include "Books/BookTexts.hpp"

#include <algorithm>
#include <mutex>

namespace tolvex::BookTexts {

namespace {

std::mutex interfaceWordsLock;
Words installedWords;

// The Russian words of a key with every "{name}" of `params` filled.
std::string russianWords(const std::string& words, const Params& params) {
    std::string filled = words;
    for (const auto& [name, value] : params) {
        const std::string placeholder = "{" + name + "}";
        // The search resumes after the inserted value, so a value that contains its own
        // placeholder cannot loop forever. With hours 2 and minutes 5, "~{hours} ч {minutes} мин"
        // becomes "~2 ч 5 мин".
        for (std::size_t at = filled.find(placeholder); at != std::string::npos;
             at = filled.find(placeholder, at + value.size()))
            filled.replace(at, placeholder.size(), value);
    }
    return filled;
}

}  // namespace

void setInterfaceWords(Words words) {
    std::lock_guard guard(interfaceWordsLock);
    installedWords = std::move(words);
}

const std::map<std::string, std::string, std::less<>>& russian() {
    // Built on the first call, which the language makes safe between threads, and constant
    // afterwards, so readers take no lock and may keep the reference.
    static const std::map<std::string, std::string, std::less<>> table{
        {"books.error.tooLarge", "Книга слишком большая для Tolvex (больше 16 млн знаков текста)."},
        {"books.error.noReadableText", "В файле не найден читаемый текст."},
        {"books.error.unsupportedFormat", "Формат не поддерживается. Выберите EPUB, PDF, FB2, DOCX, TXT, MD или RTF."},
        {"books.error.pdfAsFile",
         "Tolvex не открывает здесь файлы PDF. Сохраните книгу как EPUB, DOCX или TXT в программе, где она создана, "
         "или скопируйте её текст в файл TXT и откройте его."},
        {"books.error.rtfAsFile",
         "Tolvex не открывает здесь файлы RTF. Сохраните документ как DOCX или TXT в текстовом редакторе и откройте "
         "его."},
        {"books.error.drmProtected", "Книга защищена DRM и не может быть прочитана."},
        {"books.error.epubPackage", "Не удалось открыть структуру EPUB (OPF)."},
        {"books.error.fb2NoBook", "В ZIP-архиве не найден FB2-файл."},
        {"books.error.fb2Entities", "FB2 содержит недопустимые XML-сущности."},
        {"books.error.docxNoText", "Не найден текст внутри DOCX."},
        {"books.error.docxEntities", "DOCX содержит недопустимые XML-сущности."},
        {"books.error.pdfEmpty", "PDF пустой."},
        {"books.error.pdfNoTextLayer", "В этом PDF нет текстового слоя (похоже на скан без распознанного текста)."},
        {"books.error.zipDamaged", "Архив повреждён."},
        {"books.error.zipNoStructure", "Не найдена структура ZIP."},
        {"books.error.zipDirectory", "Повреждён каталог ZIP."},
        {"books.error.zip64", "Архив ZIP64 не поддерживается."},
        {"books.error.zipTooManyFiles", "В архиве слишком много файлов."},
        {"books.duration.minutes", "~{minutes} мин"},
        {"books.duration.hours", "~{hours} ч"},
        {"books.duration.hoursMinutes", "~{hours} ч {minutes} мин"},
    };
    return table;
}

std::string text(std::string_view key, const Params& params) {
    // The function is copied under the lock and called outside it, so it may itself call text or
    // setInterfaceWords without deadlocking, and a replacement installed meanwhile cannot destroy
    // it in mid-call.
    Words words;
    {
        std::lock_guard guard(interfaceWordsLock);
        words = installedWords;
    }
    if (words) {
        if (auto shown = words(key, params)) return *std::move(shown);
    }
    const auto entry = russian().find(key);
    return entry == russian().end() ? std::string(key) : russianWords(entry->second, params);
}

std::string message(std::string_view raised) {
    // The match is on the whole text, byte for byte: wording changed in the table but not where it
    // is raised is no longer found, and neither is a text whose placeholders are already filled.
    // If two keys shared the same words, the first in key order would win.
    const auto& table = russian();
    const auto entry =
        std::ranges::find(table, raised, [](const auto& pair) -> std::string_view { return pair.second; });
    return entry == table.end() ? std::string(raised) : text(entry->first);
}

}  // namespace tolvex::BookTexts
