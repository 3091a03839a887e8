#include "Cloud/PendingReleases.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <utility>

#include "Files/FileBytes.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/InternetDate.hpp"

namespace tolvex {

namespace {

const std::string pendingKey(PendingReleases::pendingEntry);

// Puts `release` at the end of `list`, in place of every entry with the same kind and secret.
void queue(std::vector<PendingRelease>& list, const PendingRelease& release) {
    std::erase_if(list, [&](const PendingRelease& queued) {
        return queued.kind == release.kind && queued.secret == release.secret;
    });
    list.push_back(release);
}

}  // namespace

namespace PendingReleaseFormat {

std::optional<std::string> encode(const std::vector<PendingRelease>& list) {
    auto json = nlohmann::json::array();
    for (const auto& release : list)  // the object's keys come out sorted: kind, secret, service, since
        json.push_back({{"kind", "session"},
                        {"secret", release.secret},
                        {"service", release.service},
                        {"since", InternetDate::format(release.since, false)}});
    try {
        return json.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<PendingRelease>> decode(std::string_view text) {
    try {
        const auto json = nlohmann::json::parse(text);
        if (!json.is_array()) return std::nullopt;
        std::vector<PendingRelease> list;
        for (const auto& item : json) {
            if (item.at("kind").get<std::string>() != "session") return std::nullopt;
            const auto since = InternetDate::parse(item.at("since").get<std::string>(), false);
            if (!since) return std::nullopt;
            list.push_back({PendingRelease::Kind::session, item.at("secret").get<std::string>(),
                            item.at("service").get<std::string>(), *since});
        }
        return list;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace PendingReleaseFormat

ReleaseAnswer ReleaseRequest::send(std::stop_token stop) const {
    return AccountClient::signOut(secret, std::nullopt, service, std::move(stop));
}

PendingReleases::PendingReleases(std::shared_ptr<SecretStorage> secrets, std::optional<std::filesystem::path> file)
    : secrets_(std::move(secrets)), file_(std::move(file)) {}

std::vector<PendingRelease> PendingReleases::all() {
    std::lock_guard lock(lock_);
    return read().list;
}

void PendingReleases::add(const PendingRelease& release) {
    std::lock_guard lock(lock_);
    auto listing = read();
    if (!listing.whole) {
        // Writing now would drop the stored list: hold the entry until the list can be read again.
        queue(unsaved_, release);
        return;
    }
    queue(listing.list, release);
    if (write(listing.list)) unsaved_.clear();
}

bool PendingReleases::removeAll() {
    std::lock_guard lock(lock_);
    unsaved_.clear();
    return write({});
}

void PendingReleases::retry(std::string_view service, std::chrono::system_clock::time_point now, const Sender& send) {
    const auto snapshot = all();
    for (const auto& release : snapshot) {
        if (release.service != service) continue;
        if (now - release.since > keep) {
            remove(release);
            continue;
        }
        if (send(release.request()) == ReleaseAnswer::unreachable) return;
        remove(release);
    }
}

PendingReleases::Listing PendingReleases::read() const {
    Listing listing;
    auto& list = listing.list;
    if (secrets_) {
        const auto stored = secrets_->all();
        if (!stored) {
            listing.whole = false;
        } else if (const auto item = stored->find(pendingKey); item != stored->end()) {
            list = PendingReleaseFormat::decode(item->second).value_or(std::vector<PendingRelease>{});
        }
    }
    if (file_) {
        std::optional<std::vector<PendingRelease>> older;
        try {
            older = PendingReleaseFormat::decode(readFileBytes(*file_));
        } catch (const std::exception&) {
            // A missing or unreadable older file adds nothing.
        }
        for (auto& release : older.value_or(std::vector<PendingRelease>{}))
            if (std::find(list.begin(), list.end(), release) == list.end()) list.push_back(std::move(release));
    }
    for (const auto& release : unsaved_) queue(list, release);
    return listing;
}

bool PendingReleases::write(const std::vector<PendingRelease>& list) const {
    if (list.empty()) {
        const bool deleted = !secrets_ || secrets_->remove(pendingKey);
        deleteFile();
        return deleted;
    }
    const auto text = PendingReleaseFormat::encode(list);
    if (!text) return false;
    // A refused write loses the change: the older list stays where it was, and nothing goes to a file.
    if (!secrets_ || !secrets_->set(*text, pendingKey)) return false;
    deleteFile();
    return true;
}

void PendingReleases::deleteFile() const {
    if (!file_) return;
    std::error_code ignored;
    std::filesystem::remove(*file_, ignored);
}

void PendingReleases::remove(const PendingRelease& release) {
    std::lock_guard lock(lock_);
    std::erase(unsaved_, release);
    auto listing = read();
    if (!listing.whole) return;  // the stored entry stays and is sent again by a later pass
    std::erase(listing.list, release);
    if (write(listing.list)) unsaved_.clear();
}

// Secrets only as their lengths.
std::ostream& operator<<(std::ostream& out, const PendingRelease& pendingRelease) {
    return FieldPrinter(out)("kind", pendingRelease.kind)("secret bytes", pendingRelease.secret.size())(
               "service", pendingRelease.service)("since", pendingRelease.since)
        .done();
}

std::ostream& operator<<(std::ostream& out, const ReleaseRequest& releaseRequest) {
    return FieldPrinter(out)("kind", releaseRequest.kind)("secret bytes", releaseRequest.secret.size())(
               "service", releaseRequest.service)
        .done();
}

}  // namespace tolvex
