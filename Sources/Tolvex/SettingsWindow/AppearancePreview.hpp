#pragma once

#include <QWidget>

class QBoxLayout;

namespace tolvex {

class KitContext;
class SettingsDraft;

// A live sample of the two opacities the appearance tab edits: the quick panel and the grammar card drawn in the
// current skin on a coloured backdrop, each at the draft's opacity ("hudOpacity", default 0.95; "cardOpacity",
// default 1). Side by side where they have 460 points, else one over the other. It reads the draft when it paints.
class AppearancePreview : public QWidget {
    Q_OBJECT

public:
    AppearancePreview(const KitContext& ui, const SettingsDraft& draft, QWidget* parent = nullptr);

    QWidget* quickPanel() const { return quick_; }
    QWidget* grammarCard() const { return grammar_; }
    bool stacked() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);

    QBoxLayout* pair_;
    QWidget* quick_;
    QWidget* grammar_;
};

}  // namespace tolvex
