#pragma once

#include <QTextDocument>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Kit/Style/DynColor.hpp"

class QTextCursor;

namespace tolvex {

// Styled running text: runs written with a QTextCursor (never from markup), wrapped at words, with extra space
// between lines. The runs are written again whenever the skin or the appearance has changed since, so their colours
// are always those of now. A click on a linked run is reported, never opened. Selectable text is selected by
// dragging (a word by a double click) and copied with the copy keys.
// However long the text, a view lays out at most TextCap::limit characters of it: the rest is cut off, and a link at
// the cut's end ("Show all (N characters)") opens the whole text in a viewer. Sizes are kept per width, and the text
// is laid out again only when it, its font or its width changes.
class KitText : public QWidget {
    Q_OBJECT

public:
    // Writes the runs; `colour` gives the colour to use now for a kit colour.
    using Writer = std::function<void(QTextCursor& cursor, const std::function<QColor(const DynColor&)>& colour)>;

    explicit KitText(QWidget* parent = nullptr);

    // `whole`: the runs are a part of it, and the link at their end opens it; none: the runs are the whole text (cut
    // at the cap when longer). A writer of a long text cuts its runs itself (TextCap::cut) rather than write what
    // would be cut off.
    void setWriter(Writer writer, std::shared_ptr<const std::string> whole = nullptr);
    // Writes the runs anew where only their colours and decorations change, never their letters or fonts: the size
    // stays, so only the text is painted again and nothing around it is laid out.
    void restyle(Writer writer);
    // The caller's plain text in one colour; the same text and colour again change nothing.
    void setPlainText(const std::string& text, DynColor colour);
    // Whether the runs shown are a part of the text, with the link to the whole of it at their end.
    bool isCut() const;
    // The text as the viewer shows it: all of it, cut or not.
    std::string wholeText() const;
    // Opens the whole text in a viewer of its own, as the link does.
    void showWhole();

    // A range of the shown text lit over its runs: painted in the colours given, the runs and their layout kept.
    struct Mark {
        int start = 0;  // in UTF-16 units of the shown text
        int length = 0;
        DynColor foreground;
        std::optional<DynColor> background;
        bool underline = false;
        bool operator==(const Mark&) const = default;
    };
    void setMark(std::optional<Mark> mark);
    const std::optional<Mark>& mark() const { return mark_; }
    // The distance from the top of the text to the top of the line that holds `position` (UTF-16 units of the
    // shown text), laid out at `width`: a lookup once the text is laid out at that width.
    double lineTopAt(int position, double width) const;
    void setTextFont(const QFont& font);
    void setLineSpacing(double spacing);
    // Where the lines sit across the width: leading unless set.
    void setAlignment(Qt::Alignment alignment);
    // A heading reads as one to a screen reader; other text reads as a label.
    void setHeading(bool heading);
    void setSelectable(bool selectable);
    // The selected text as plain text, lines apart by "\n".
    QString selectedText() const;

    // The document as it would be painted now; written anew, as a new document, whenever the runs change.
    const QTextDocument& document() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void linkActivated(const QString& address);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void invalidate();
    void write() const;
    void cutAtCap() const;
    QRect markLines() const;
    int idealWidth() const;
    static constexpr int longOnOneLine =
        300;  // characters  // where the mark is painted, none unless laid out at the width
    // Lays the document out at `width` (-1: unwrapped) unless it is laid out so already.
    QTextDocument& laidOut(double width) const;
    QString anchorAt(const QPoint& position) const;
    int positionAt(const QPoint& point) const;
    QTextCursor selection() const;
    void select(int anchor, int position);

    Writer writer_;
    QFont font_;
    double lineSpacing_ = 0;
    Qt::Alignment alignment_;
    bool heading_ = false;
    bool selectable_ = false;
    bool selecting_ = false;  // the left button went down on the text and has not come up
    int selectionAnchor_ = 0;
    int selectionPosition_ = 0;
    std::optional<std::pair<std::string, DynColor>> plain_;  // what setPlainText wrote last
    std::shared_ptr<const std::string> whole_;               // the text the runs are a part of
    std::optional<Mark> mark_;
    mutable std::unique_ptr<QTextDocument> document_ = std::make_unique<QTextDocument>();
    mutable std::optional<std::pair<Appearance, Skin>> writtenFor_;
    mutable std::shared_ptr<const std::string> cutOff_;  // the whole text, when the writer wrote past the cap
    // A whole text and its characters; held, so that another text is never taken for it.
    mutable std::pair<std::shared_ptr<const std::string>, std::int64_t> counted_{nullptr, 0};
    mutable std::optional<double> laidOutAt_;
    mutable std::optional<int> idealWidth_;
    mutable std::map<int, int> heights_;  // by width
};

}  // namespace tolvex
