#pragma once

#include <QObject>

namespace tolvex {

// Turns SIGTERM and SIGINT into a quit of the event loop: the handler only writes a byte into a pipe, and the
// loop reads it and quits, so the end of the process runs on the main thread like a quit from the menu.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    int pipe_[2] = {-1, -1};
};

}  // namespace tolvex
