#pragma once

#include <QWidget>

namespace tolvex {

class AppState;

// The offer to move strained local work to the cloud, under a window's content. Stand-in: it never offers, so it
// takes no room.
class CapacityOfferStrip : public QWidget {
    Q_OBJECT

public:
    explicit CapacityOfferStrip(AppState& state, QWidget* parent = nullptr);
};

}  // namespace tolvex
