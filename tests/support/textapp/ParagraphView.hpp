#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

#include <functional>

// A document of one paragraph that the window paints itself, as a word processor does, read over the accessibility
// bus through accessible objects of its own: the document, which manages its descendants, and the paragraph below
// it, which has the focus and the text. Each key that changes the text replaces the paragraph's object by a new one
// and says nothing of it, as word processors may do; the focus events name the paragraph when the window takes the
// focus, or with `namesDocument` the document alone, as a word processor does after another program's keyboard grab.
class ParagraphView : public QWidget {
public:
    ParagraphView(const QString& text, bool namesDocument, std::function<void(const ParagraphView&)> changed);
    ~ParagraphView() override;

    const QString& text() const { return text_; }
    int cursor() const { return cursor_; }
    // The paragraph's present object.
    QAccessibleInterface* paragraph();
    // Where the character at `offset` is drawn, in the screen's coordinates.
    QRect characterRect(int offset) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void replaceParagraph();

    QString text_;
    int cursor_;
    bool namesDocument_;
    std::function<void(const ParagraphView&)> changed_;
    QAccessible::Id paragraph_ = 0;
};
