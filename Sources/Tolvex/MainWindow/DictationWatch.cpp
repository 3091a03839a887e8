/*
 * Wraps the service's callback: the earlier listener runs first, then the signal goes out.
 */
#include "MainWindow/DictationWatch.hpp"

#include "Dictation/DictationService.hpp"

namespace tolvex {

DictationWatch::DictationWatch(DictationService& service, QObject* parent)
    : QObject(parent), service_(service), before_(service.changed) {
    service_.changed = [this] {
        before_();
        Q_EMIT changed();
    };
}

// The lambda holds `this`, so it leaves with the watch.
DictationWatch::~DictationWatch() { service_.changed = before_; }

}  // namespace tolvex
