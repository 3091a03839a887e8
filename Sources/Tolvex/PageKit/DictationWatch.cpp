/*
 * Lets several watches share the single `changed` listener of a service. The first watch puts a
 * forwarder in its place, which calls the earlier listener and then each watch; the last one to go
 * restores that listener.
 */
#include "PageKit/DictationWatch.hpp"

#include <QPointer>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "Dictation/DictationService.hpp"

namespace tolvex {

namespace {

struct Watched {
    std::function<void()> before;  // the service's listener before its first watch
    std::vector<DictationWatch*> watches;
};

std::map<DictationService*, Watched>& watched() {
    static std::map<DictationService*, Watched> services;
    return services;
}

// A watch that a listener deletes while the others are told is no longer told.
void tellAll(DictationService* service) {
    const auto found = watched().find(service);
    if (found == watched().end()) return;
    found->second.before();
    std::vector<QPointer<DictationWatch>> told(found->second.watches.begin(), found->second.watches.end());
    for (const auto& watch : told)
        if (watch) Q_EMIT watch->changed();
}

}  // namespace

DictationWatch::DictationWatch(DictationService& service, QObject* parent) : QObject(parent), service_(service) {
    auto& entry = watched()[&service];
    if (entry.watches.empty()) {
        // Done for the first watch only: a later one would save the forwarder itself, and
        // tellAll() would then call itself without end.
        entry.before = service.changed;
        service.changed = [service = &service] { tellAll(service); };
    }
    entry.watches.push_back(this);
}

DictationWatch::~DictationWatch() {
    const auto found = watched().find(&service_);
    auto& watches = found->second.watches;
    std::erase(watches, this);
    if (!watches.empty()) return;
    // Writes to the service, which must therefore outlive its watches, and replaces any listener
    // assigned in the meantime.
    service_.changed = found->second.before;
    watched().erase(found);
}

}  // namespace tolvex
