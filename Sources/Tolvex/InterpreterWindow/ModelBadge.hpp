#pragma once

#include <QAbstractButton>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

#include "Concurrency/Task.hpp"

class QHBoxLayout;

namespace tolvex {

class AccountState;
class InterfaceState;
class InterpreterObserved;
class InterpreterView;
class Localizer;
class ModelsState;
class SettingsState;

// The header's capsule that says whether the interpreter works on this machine or in the cloud, whether its
// translation provider answered a connection test, and whether recognition or translation is busy. A click opens
// the interpreter's settings. It keeps the view's `badge` (the provider in use, read again after every settings
// save, forced provider, sign-in or sign-out and change of the local models) and `online` (tested again whenever the
// provider or its model label changes); a test answer comes back on the main queue and is dropped when the badge is
// gone or has moved on.
class ModelBadge : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double height = 26;
    static constexpr double padding = 10;
    static constexpr double spacing = 6;

    // What the badge shows for where the work runs and how the connection stands.
    struct Look {
        std::string symbol;  // "cloud.fill" or "lock.laptopcomputer"
        std::string name;    // the source's name
        bool cloudTone = false;
        std::string anchor;
        std::string toolTip;
        bool warning = false;  // the provider did not answer
        bool operator==(const Look&) const = default;
    };
    static Look look(bool inCloud, std::optional<bool> online, const Localizer& t);

    // `view` keeps the badge's fields and must outlive it; `open` runs on a click.
    ModelBadge(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models,
               const AccountState& account, const InterpreterObserved& observed, InterpreterView& view,
               std::function<void()> open, QWidget* parent = nullptr);
    ~ModelBadge() override;

    Look currentLook() const;
    bool spinning() const;
    // The connection tests started so far by this badge.
    int testsStarted() const { return testsStarted_; }

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& point) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool currentlyInCloud() const;
    void readProvider();
    void testConnection();
    void rebuild();

    const InterfaceState& ui_;
    const SettingsState& settings_;
    const ModelsState& models_;
    const InterpreterObserved& observed_;
    InterpreterView& view_;
    std::optional<std::string> providerKey_;
    std::optional<std::string> connectionKey_;
    int testsStarted_ = 0;
    Task<void> test_;
    QHBoxLayout* row_ = nullptr;
};

}  // namespace tolvex
