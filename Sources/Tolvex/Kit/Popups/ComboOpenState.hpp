#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kit/DS/DSOption.hpp"

namespace tolvex {

// The list a search combo's popup shows. No window builds a search combo yet: these records are what one keeps.
struct ComboListModel {
    struct Row {
        int id = 0;
        DSOption<std::string> option;
    };
    std::vector<Row> rows;
    std::optional<int> highlighted;
    std::optional<std::string> selected;
    std::function<void(const std::string&)> onPick;
};

// The owner of one open search combo popup.
struct ComboPopup {
    QPointer<QWidget> panel;       // while shown
    QPointer<QWidget> anchorView;  // the control it opens under
    ComboListModel model;
    std::string query;
    std::optional<std::string> picked;
};

// Whether a search combo's popup is open anywhere in the app: while it is, Escape belongs to the popup rather than
// to the window's cancel button. Whatever opens such a popup sets it, and clears it on close. Main thread only.
class ComboOpenState : public QObject {
    Q_OBJECT

public:
    // The one instance, made closed on first use.
    static ComboOpenState& shared();

    bool isOpen() const { return open_; }
    // Notifies only a real change.
    void setOpen(bool open);

    // The popup that holds the flag open.
    std::weak_ptr<ComboPopup> owner;

Q_SIGNALS:
    void isOpenChanged(bool open);

private:
    ComboOpenState() = default;

    bool open_ = false;
};

}  // namespace tolvex
