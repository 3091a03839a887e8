#include "Platform/PulseSources.hpp"

namespace tolvex::platform::PulseSources {

namespace {

struct Listing {
    std::vector<Source> sources;
    bool complete = false;
};

void onSource(pa_context*, const pa_source_info* info, int eol, void* listing) {
    auto& into = *static_cast<Listing*>(listing);
    if (info) {
        into.sources.push_back({info->index, info->name ? info->name : "", info->description ? info->description : "",
                                info->monitor_of_sink != PA_INVALID_INDEX});
    }
    if (eol > 0) into.complete = true;
}

struct ServerFacts {
    std::optional<std::string> defaultSource;
};

void onServer(pa_context*, const pa_server_info* info, void* facts) {
    if (info && info->default_source_name && *info->default_source_name) {
        static_cast<ServerFacts*>(facts)->defaultSource = info->default_source_name;
    }
}

void onEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t, void* changed) {
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SOURCE &&
        (kind == PA_SUBSCRIPTION_EVENT_NEW || kind == PA_SUBSCRIPTION_EVENT_REMOVE)) {
        (*static_cast<std::function<void()>*>(changed))();
    }
}

}  // namespace

std::optional<std::vector<Source>> list(PulseConnection& connection, PulseConnection::Duration limit) {
    Listing listing;
    PulseConnection::Lock lock(connection);
    auto* operation = pa_context_get_source_info_list(connection.context(), onSource, &listing);
    if (!connection.complete(operation, limit) || !listing.complete) return std::nullopt;
    return std::move(listing.sources);
}

std::optional<std::string> defaultName(PulseConnection& connection, PulseConnection::Duration limit) {
    ServerFacts facts;
    PulseConnection::Lock lock(connection);
    connection.complete(pa_context_get_server_info(connection.context(), onServer, &facts), limit);
    return facts.defaultSource;
}

Watch::Watch(std::function<void()> changed, PulseConnection::Duration limit) : changed_(std::move(changed)) {
    if (connection_.connect(limit) != 0) return;
    PulseConnection::Lock lock(connection_);
    pa_context_set_subscribe_callback(connection_.context(), onEvent, &changed_);
    connection_.complete(pa_context_subscribe(connection_.context(), PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr),
                         limit);
}

Watch::~Watch() { connection_.close(); }  // before `changed_` goes

}  // namespace tolvex::platform::PulseSources
