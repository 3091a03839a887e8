#pragma once

#include <QObject>

namespace tolvex {

// Turns SIGTERM, SIGINT and SIGHUP (the quit of another program) into a quit of the event loop at once, also while
// a question is open: the handler only writes a byte into a pipe, and the loop reads it and quits, so the end of
// the process runs on the main thread like a quit from the menu. The handler also arms the quit's deadline
// (QuitDeadline), which the loop's read tells that the quit is taken: a main thread that does not take it, or does
// not get the process ended, in time is not waited for.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    // Whether one of those signals arrived: such a quit does not wait for unsaved settings edits.
    static bool received();

private:
    int pipe_[2] = {-1, -1};
};

}  // namespace tolvex
