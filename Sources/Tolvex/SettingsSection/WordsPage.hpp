#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QLineEdit;
class QVBoxLayout;

namespace tolvex {

class KitContext;
class AButton;
class KitLabel;
class SettingsDraft;

// The dictation terms: a field with an add button, a line that says how much room is left (or what does not fit,
// or is cut), a row per term with its remove button, and a note. The list is never kept here: it is read from the
// stored "dictationTerms" at each change, and every add or remove writes the whole list back in its cleaned form,
// joined by ", ". The field drops what the list would drop as it is typed or pasted.
class WordsPage : public QWidget {
    Q_OBJECT

public:
    WordsPage(const KitContext& ui, SettingsDraft& draft, QWidget* parent = nullptr);

    // Adds the field's term, trimmed: a blank one is ignored; one already listed (exact comparison) only clears the
    // field; one that would make the stored text longer than it may be is refused and stays in the field, while the
    // room line says by how much.
    void add();
    // Stores the list without `term`; it writes also when the term was not listed.
    void remove(const std::string& term);

    QLineEdit* field() const { return field_; }
    AButton* addButton() const { return addButton_; }
    KitLabel* roomLine() const { return room_; }
    // The terms as the rows show them.
    std::vector<std::string> shownTerms() const { return shown_; }

private:
    std::vector<std::string> terms() const;
    // The stored terms with the field's new one after them, and the characters left when they are stored.
    std::vector<std::string> withTyped() const;
    std::int64_t room() const;
    void keepTyped();
    void showRoom();
    void store(const std::vector<std::string>& terms);
    QWidget* entryCard();
    void scheduleList();
    void showList();

    const KitContext& ui_;
    SettingsDraft& draft_;
    QLineEdit* field_ = nullptr;
    AButton* addButton_ = nullptr;
    KitLabel* room_ = nullptr;
    QVBoxLayout* listHolder_ = nullptr;
    QWidget* list_ = nullptr;
    std::vector<std::string> shown_;
    bool pending_ = false;
};

}  // namespace tolvex
