#pragma once

#include <QObject>

#include <functional>

namespace tolvex {

class DictationService;

// Tells a window's views when the dictation service's phase or message changes. The service has one listener
// slot: the watch joins whoever listened before and gives the slot back when it goes. Main thread only.
class DictationWatch : public QObject {
    Q_OBJECT

public:
    explicit DictationWatch(DictationService& service, QObject* parent = nullptr);
    ~DictationWatch() override;

    DictationService& service() const { return service_; }

Q_SIGNALS:
    void changed();

private:
    DictationService& service_;
    std::function<void()> before_;
};

}  // namespace tolvex
