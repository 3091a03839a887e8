#pragma once

#include <QWidget>

#include <string>

#include "TextEngine/Assist/AssistStatus.hpp"

namespace tolvex {

class Clock;
class KitContext;
class ServiceLinks;
class WorkspaceRoute;

// The translate and correct pages' warning that the inline assistant is held back: a pill "main.rateLimited" or
// "main.assistError" whose tooltip says why and whose click opens the models settings. Hidden while the assistant
// is fine or there is none.
class AssistBadge : public QWidget {
    Q_OBJECT

public:
    AssistBadge(const KitContext& ui, const ServiceLinks& links, WorkspaceRoute& workspace, QWidget* parent = nullptr);

    // The tooltip of a status: the time a rate limit ends, in the interface language's medium time of day, or the
    // error's message as it came; empty when all is well. `clock` places the limit's end on the wall clock.
    static std::string helpText(const AssistStatus& status, const KitContext& ui, const Clock& clock);

private:
    void follow();

    const KitContext& ui_;
    const ServiceLinks& links_;
    WorkspaceRoute& workspace_;
    QWidget* pill_ = nullptr;
};

}  // namespace tolvex
