#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace tolvex {

class KitContext;
class KitText;

// The transcript of the session page: a spinner while the session loads, a line saying it could not be read, the
// progress of a whole-session translation, or one selectable row per display line with its original under it. Rows
// are made a batch at a time as the reader scrolls towards the end, so a long session opens at once; the last tenth
// of the height fades out.
class SessionTranscript : public QWidget {
    Q_OBJECT

public:
    struct Row {
        std::string text;
        std::string original;
        bool lost = false;  // a lost phrase's line, set apart in italics, its original always shown
        bool operator==(const Row&) const = default;
    };
    struct Content {
        enum class Kind { loading, unreadable, translating, rows };
        Kind kind = Kind::loading;
        int percent = 0;  // of a translation
        std::vector<Row> rows;
        bool showOriginal = true;
        bool operator==(const Content&) const = default;
    };

    static constexpr int batch = 40;

    explicit SessionTranscript(const KitContext& ui, QWidget* parent = nullptr);

    // Shows the content; the same content again changes nothing, so a reload keeps the reader's place.
    void show(Content content);
    const Content& content() const { return content_; }
    // The text of each row made so far.
    std::vector<KitText*> rowTexts() const;
    QScrollArea* scrollArea() const { return area_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void addRows();
    QWidget* makeRow(const Row& row);

    const KitContext& ui_;
    Content content_;
    bool built_ = false;
    QScrollArea* area_;
    QWidget* body_;
    QVBoxLayout* stack_;
    std::size_t made_ = 0;  // rows made of content_.rows
};

}  // namespace tolvex
