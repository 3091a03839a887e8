#pragma once

#include <QWidget>

class QScrollArea;

namespace tolvex {

class KitContext;

// The gallery on screen: the pages in a list, switches of skin and appearance, the chosen page beside them.
class GalleryWindow : public QWidget {
    Q_OBJECT

public:
    explicit GalleryWindow(KitContext& context, QWidget* parent = nullptr);

    void showPage(int index);

private:
    KitContext& context_;
    QScrollArea* area_;
};

}  // namespace tolvex
