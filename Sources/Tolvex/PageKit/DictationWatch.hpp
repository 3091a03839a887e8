#pragma once

#include <QObject>

namespace tolvex {

class DictationService;

// Tells a window's views when the dictation service's phase or message changes. The service has one listener
// slot: the first watch of a service takes it over, calling whoever listened before and then every watch of that
// service; the last one to go gives it back. Watches may go in any order. Main thread only.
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
};

}  // namespace tolvex
