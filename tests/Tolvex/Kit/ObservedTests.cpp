/*
 * Checks when a value wrapped in Observed tells its watchers of a write, and what they read when
 * told. set compares and stays silent on an equal value, while assign and edit tell regardless.
 * Watchers connect through Qt signals, so a connection ends with its receiver, and a watcher must
 * be connected before a write to hear of it.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kit/Base/Observed.hpp"

namespace tolvex {
namespace {

// A watcher whose slot is a member function, as views connect theirs.
class CountingWatcher : public QObject {
public:
    // Connecting by member function pointer needs no slot declaration, and unlike a lambda it can
    // be recognised again for a unique connection.
    void seen() { ++count; }
    int count = 0;
};

// Whoever holds the value as const can read and follow it, never write it.
template <class Value>
concept Writable = requires(Value& value) {
    value.set(1);
    value.assign(1);
};
template <class Value>
concept Followable = requires(Value& value, const QObject* receiver) {
    value();
    value.onChange(receiver, [] {});
};
// A const value offers no writing calls, which is checked when this compiles rather than when the
// tests run.
static_assert(Writable<Observed<int>> && !Writable<const Observed<int>>);
static_assert(Followable<const Observed<int>>);

TEST(Observed, SetTellsOnlyAValueThatDiffers) {
    struct Case {
        std::optional<std::string> first;
        std::optional<std::string> second;
        int told;  // changes told for the two writes
    };
    for (const Case& entry : std::vector<Case>{{std::nullopt, std::nullopt, 0},
                                               {"a", "a", 1},
                                               {"a", "b", 2},
                                               {"a", std::nullopt, 2},
                                               {std::nullopt, "", 1}}) {
        Observed<std::optional<std::string>> value;
        // The spy listens before the first write, so both writes count: "a" then "a" gives 1, "a"
        // then "b" gives 2.
        QSignalSpy spy(&value.changes(), &ObservedSignal::changed);
        value.set(entry.first);
        value.set(entry.second);
        EXPECT_EQ(spy.count(), entry.told) << entry.first.value_or("-") << " then " << entry.second.value_or("-");
        EXPECT_EQ(value(), entry.second);
    }
}

TEST(Observed, AssignAndEditTellEveryTime) {
    Observed<std::vector<int>> value(std::vector<int>{1});
    std::vector<std::vector<int>> seen;
    QObject receiver;
    // The watcher reads the value back through value(), so what it records also proves that the
    // write is in place before the signal.
    value.onChange(&receiver, [&] { seen.push_back(value()); });
    value.assign({1});
    value.edit([](std::vector<int>& items) { items.push_back(2); });
    // An edit that changes nothing still tells, hence {1, 2} twice in the result.
    value.edit([](std::vector<int>&) {});
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1}, {1, 2}, {1, 2}}));
}

TEST(Observed, WatchersReadTheNewValueAndStopWithTheirReceiver) {
    Observed<int> value;
    std::vector<int> seen;
    auto receiver = std::make_unique<QObject>();
    value.onChange(receiver.get(), [&] { seen.push_back(value()); });
    value.set(3);
    // Destroying the receiver drops the connection: 4 is stored but not seen.
    receiver.reset();
    value.set(4);
    EXPECT_EQ(seen, std::vector<int>{3});
    EXPECT_EQ(value(), 4);
}

TEST(Observed, AMemberSlotConnectsOnceWhenUnique) {
    Observed<bool> value;
    CountingWatcher watcher;
    value.onChange(&watcher, &CountingWatcher::seen, Qt::UniqueConnection);
    value.onChange(&watcher, &CountingWatcher::seen, Qt::UniqueConnection);
    value.set(true);
    EXPECT_EQ(watcher.count, 1);
}

TEST(Observed, AnyChangeFollowsEachValue) {
    Observed<int> number;
    Observed<std::string> name;
    Observed<bool> flag;
    CountingWatcher watcher;
    onAnyChange(&watcher, &CountingWatcher::seen, number, name, flag);
    number.set(1);
    name.set("x");
    flag.set(false);  // equal: not told
    // One change each from number, name and this assign make 3.
    flag.assign(true);
    EXPECT_EQ(watcher.count, 3);
}

}  // namespace
}  // namespace tolvex
