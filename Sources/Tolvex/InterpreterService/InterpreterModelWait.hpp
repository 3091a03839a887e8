#pragma once

#include <string>

namespace tolvex {

class InterpreterObserved;
class KitContext;
class ModelsState;

// A start that found a model of the run missing waits for it: while it waits, the service's message follows that
// model's download as the model manager tells it (connecting, the share received, the mirror, another attempt, or
// why it failed), and once the file is there the start is to be made again. Only the manager's status is read, so
// the words never say more than the download does. Main thread.
class InterpreterModelWait {
public:
    InterpreterModelWait(InterpreterObserved& shown, const KitContext& kit, ModelsState& models)
        : shown_(shown), kit_(kit), models_(models) {}

    // The start found the model missing: the message says where its download stands, and for cloud recognition the
    // download of the voice-activity model starts.
    void begin(bool cloud);
    // The model's download told something new: while a start waits, the message follows it. Answers whether the
    // file the start waits for is there now, so that the start is to be made again.
    bool follow();
    // Whether the waiting start's download ended in a failure, which can be tried again. A reader of the model and
    // the models alone, so a view asks it without the service.
    static bool failed(const InterpreterObserved& shown, const ModelsState& models);
    // Starts the download the start waits for once more.
    void retry();

private:
    static bool waiting(const InterpreterObserved& shown);
    std::string text() const;
    std::string progress() const;

    InterpreterObserved& shown_;
    const KitContext& kit_;
    ModelsState& models_;
    bool cloud_ = false;  // the start waits for the voice-activity model alone
};

}  // namespace tolvex
