/*
 * Checks the measured speeds of models on devices: how one record converts from JSON, and how the
 * store keeps, replaces, forgets, saves and announces records. File tests usually write or record
 * through one store and then open a second one on the same path, so that they see what reached the
 * disk and not what is in memory. Stores built without a path serve the tests of forgetting and
 * observers. Records share a fixed time and version so that they can be compared whole.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "ModelFiles/DeviceSpeedStore.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::TempDir;

const auto march4 = std::chrono::sys_days{std::chrono::year{2025} / 3 / 4};

// A failed record gets 0 runs, any other 3. The figure is taken as given, so a caller can build
// records that are not usable.
DeviceSpeed speed(ModelEngine engine, std::string model, EngineDevice device, double figure, bool failed = false) {
    return {engine, std::move(model), device, figure, failed, march4 + 5h + 6min + 7s, "1.2.0", 2.0, failed ? 0 : 3};
}

// The temporary stream closes at the end of the statement, so the text is on disk before a store
// opens the file. The folder must already exist.
void writeText(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

// A record object as the file holds it, with `changes` applied (a null value removes the key).
json recordObject(const json& changes = json::object()) {
    json object = {{"appVersion", "1.2.0"},
                   {"at", "2025-03-04T05:06:07Z"},
                   {"device", "cpu"},
                   {"engine", "recognition"},
                   {"failed", false},
                   {"figure", 0.5},
                   {"loadSeconds", 1.25},
                   {"model", "base"},
                   {"runs", 3}};
    for (const auto& [key, value] : changes.items()) {
        if (value.is_null())
            object.erase(key);
        else
            object[key] = value;
    }
    return object;
}

TEST(DeviceSpeed, Names) {
    EXPECT_EQ(ModelEngines::settingKey(ModelEngine::translation), "translationDevice");
    EXPECT_EQ(ModelEngines::settingKey(ModelEngine::recognition), "recognitionDevice");
    EXPECT_EQ(ModelEngines::settingKey(ModelEngine::voice), "voiceDevice");
    EXPECT_EQ(ModelEngines::timedRuns(ModelEngine::translation), 5);
    EXPECT_EQ(ModelEngines::timedRuns(ModelEngine::recognition), 3);
    EXPECT_EQ(ModelEngines::timedRuns(ModelEngine::voice), 5);
    EXPECT_EQ(ModelEngines::fromRawValue("voice"), ModelEngine::voice);
    // Raw values match by exact case.
    EXPECT_EQ(ModelEngines::fromRawValue("Voice"), std::nullopt);
    EXPECT_EQ(EngineDevices::fromRawValue("gpu"), EngineDevice::gpu);
}

// A record is usable if it has not failed and its figure is finite and above zero. Each line after
// the first breaks one of these conditions.
TEST(DeviceSpeed, Usable) {
    EXPECT_TRUE(speed(ModelEngine::voice, "v", EngineDevice::cpu, 0.4).usable());
    EXPECT_FALSE(speed(ModelEngine::voice, "v", EngineDevice::cpu, 0.4, true).usable());
    EXPECT_FALSE(speed(ModelEngine::voice, "v", EngineDevice::cpu, 0).usable());
    EXPECT_FALSE(speed(ModelEngine::voice, "v", EngineDevice::cpu, -1).usable());
    EXPECT_FALSE(speed(ModelEngine::voice, "v", EngineDevice::cpu, std::numeric_limits<double>::infinity()).usable());
    EXPECT_FALSE(speed(ModelEngine::voice, "v", EngineDevice::cpu, std::nan("")).usable());
}

TEST(DeviceSpeed, DatesAreInternetDateTimes) {
    struct Case {
        const char* text;
        std::optional<std::chrono::system_clock::time_point> at;
    };
    const auto base = march4 + 5h + 6min + 7s;
    // The offset is subtracted to reach UTC: 00:36:07-04:30 is 00:36:07 plus 4:30, which is
    // 05:06:07. A missing zone, a fraction of a second, a day the month lacks and hour 24 are all
    // refused.
    const Case cases[] = {
        {"2025-03-04T05:06:07Z", base},
        {"2025-03-04T06:06:07+01:00", base},
        {"2025-03-04T00:36:07-04:30", base},
        {"2025-03-04T06:06:07+0100", base},
        {"2025-03-04 05:06:07Z", std::nullopt},
        {"2025-03-04T05:06:07", std::nullopt},
        {"2025-03-04T05:06:07.500Z", std::nullopt},
        {"2025-02-30T05:06:07Z", std::nullopt},
        {"2025-03-04T24:00:00Z", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const auto& c : cases) {
        auto object = recordObject({{"at", c.text}});
        if (c.at)
            EXPECT_EQ(object.get<DeviceSpeed>().at, *c.at) << c.text;
        else
            EXPECT_THROW(object.get<DeviceSpeed>(), json::exception) << c.text;
    }
}

TEST(DeviceSpeedStore, WritesSortedKeysAndWholeSecondDatesWithMode0600) {
    TempDir dir;
    // Neither "data" nor "Tolvex" exists yet, so the store has to create the folders before it can
    // write.
    auto file = dir / "data" / "Tolvex" / std::string(DeviceSpeedStore::fileName);
    DeviceSpeedStore store(file);
    auto measured = speed(ModelEngine::recognition, "base", EngineDevice::gpu, 0.5);
    // With 900 ms added, rounding would give 05:06:08, so the expected :07 proves that the date is
    // cut off.
    measured.at += 900ms;
    store.record(measured);

    // Comparing the whole text also fixes the two-space indent, the order of the keys and the lack
    // of a final newline.
    EXPECT_EQ(test::readFile(file), R"({
  "speeds": [
    {
      "appVersion": "1.2.0",
      "at": "2025-03-04T05:06:07Z",
      "device": "gpu",
      "engine": "recognition",
      "failed": false,
      "figure": 0.5,
      "loadSeconds": 2.0,
      "model": "base",
      "runs": 3
    }
  ]
})");
    // Only the owner may read and write the file.
    EXPECT_EQ(test::fileMode(file), 0600u);

    // A new store reads the record back, its date truncated to whole seconds.
    DeviceSpeedStore reread(file);
    auto expected = measured;
    expected.at = march4 + 5h + 6min + 7s;
    EXPECT_EQ(reread.all(), std::vector<DeviceSpeed>{expected});
}

TEST(DeviceSpeedStore, DropsBadRecordsOneByOne) {
    TempDir dir;
    auto file = dir / "device-speed.json";
    // Good records stand first, near the end and last, so a bad one must neither stop the reading
    // nor take its neighbours with it. Types are not coerced: 2.5 runs, a failed flag of 0 and a
    // figure in quotes each drop the record. A figure of 0 is accepted when the record says it
    // failed, and an unknown key does no harm.
    json list = json::array({
        recordObject({{"model", "first"}}),
        recordObject({{"runs", nullptr}}),  // a missing key
        recordObject({{"figure", 0}}),      // not failed, yet no figure
        recordObject({{"figure", -1.5}}),
        recordObject({{"model", ""}}),
        recordObject({{"engine", "vision"}}),
        recordObject({{"device", "npu"}}),
        recordObject({{"at", "2025-03-04"}}),
        recordObject({{"runs", 2.5}}),
        recordObject({{"failed", 0}}),
        recordObject({{"figure", "0.5"}}),
        recordObject({{"model", 7}}),
        json(42),
        json::array(),
        recordObject({{"model", "failed"}, {"failed", true}, {"figure", 0}, {"runs", 0}}),
        recordObject({{"model", "last"}, {"extra", "ignored"}}),
    });
    writeText(file, json{{"speeds", list}}.dump());

    DeviceSpeedStore store(file);
    std::vector<std::string> models;
    for (const auto& kept : store.all()) models.push_back(kept.model);
    EXPECT_EQ(models, (std::vector<std::string>{"first", "failed", "last"}));
    // A failed record still counts as measured, but only for its own engine.
    EXPECT_TRUE(store.measured(ModelEngine::recognition, "failed"));
    EXPECT_FALSE(store.measured(ModelEngine::voice, "failed"));
    EXPECT_EQ(store.of(ModelEngine::recognition, "first", EngineDevice::cpu)->loadSeconds, 1.25);
}

TEST(DeviceSpeedStore, UnreadableFilesGiveAnEmptyStoreAndAreReplacedOnlyByAChange) {
    // These are an empty file, text that is not JSON, and valid JSON of the wrong shape.
    const std::string contents[] = {"", "not json", "[]", R"({"speed": []})", R"({"speeds": {}})", "null"};
    for (const auto& text : contents) {
        TempDir dir;
        auto file = dir / "device-speed.json";
        writeText(file, text);
        DeviceSpeedStore store(file);
        EXPECT_TRUE(store.all().empty()) << text;
        // There is nothing to forget, so nothing may be written: the file must keep its text
        // exactly. The record below is a real change and replaces it.
        store.forget(ModelEngine::voice, "v");
        EXPECT_EQ(test::readFile(file), text);
        store.record(speed(ModelEngine::voice, "v", EngineDevice::cpu, 0.7));
        EXPECT_EQ(DeviceSpeedStore(file).all().size(), 1u) << text;
    }
}

TEST(DeviceSpeedStore, LaterDuplicateWinsAndRecordReplacesBoth) {
    TempDir dir;
    auto file = dir / "device-speed.json";
    // The first and third records share engine, model and device, and differ only in their figure.
    writeText(
        file,
        json{{"speeds",
              {recordObject({{"figure", 0.9}}), recordObject({{"model", "other"}}), recordObject({{"figure", 0.4}})}}}
            .dump());
    DeviceSpeedStore store(file);
    EXPECT_EQ(store.of(ModelEngine::recognition, "base", EngineDevice::cpu)->figure, 0.4);
    EXPECT_EQ(store.of(ModelEngine::recognition, "base", EngineDevice::gpu), std::nullopt);

    store.record(speed(ModelEngine::recognition, "base", EngineDevice::cpu, 0.3));
    auto all = DeviceSpeedStore(file).all();
    // Recording drops both old entries and appends the new one, so "other" moves to the front.
    // Three records become two.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].model, "other");
    EXPECT_EQ(all[1].figure, 0.3);
}

TEST(DeviceSpeedStore, ForgetRemovesEveryDeviceOfTheModelOnly) {
    DeviceSpeedStore store;
    store.record(speed(ModelEngine::voice, "v", EngineDevice::cpu, 0.7));
    store.record(speed(ModelEngine::voice, "v", EngineDevice::gpu, 0.2));
    store.record(speed(ModelEngine::translation, "v", EngineDevice::cpu, 0.9));
    int calls = 0;
    // The observer is added after the three records, so it counts only what forgetting causes.
    store.observe([&] { ++calls; });

    store.forget(ModelEngine::voice, "v");
    // Two records went, one for each device, yet observers are told once per call.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(store.measured(ModelEngine::voice, "v"));
    EXPECT_TRUE(store.measured(ModelEngine::translation, "v"));

    // A second call finds nothing to remove and must not notify.
    store.forget(ModelEngine::voice, "v");
    EXPECT_EQ(calls, 1);
}

TEST(DeviceSpeedStore, UnusableRecordsLastOnlyForThisRun) {
    TempDir dir;
    auto file = dir / "device-speed.json";
    DeviceSpeedStore store(file);
    // A figure of 0 without the failed flag is not usable. This store still answers for it, but a
    // new store on the same file does not.
    store.record(speed(ModelEngine::voice, "v", EngineDevice::cpu, 0));
    EXPECT_TRUE(store.measured(ModelEngine::voice, "v"));
    EXPECT_FALSE(DeviceSpeedStore(file).measured(ModelEngine::voice, "v"));
}

TEST(DeviceSpeedStore, AFailedWriteKeepsTheRecords) {
    TempDir dir;
    // A plain file stands where the parent folder belongs, so creating the folder fails whatever
    // rights the user running the tests has.
    writeText(dir / "blocker", "a file where the folder should be");
    DeviceSpeedStore store(dir / "blocker" / "device-speed.json");
    // The failed write must not throw, and the record must stay in memory.
    store.record(speed(ModelEngine::voice, "v", EngineDevice::cpu, 0.7));
    EXPECT_TRUE(store.measured(ModelEngine::voice, "v"));
}

TEST(DeviceSpeedStore, ObserversRunOutsideTheLockUntilRemoved) {
    DeviceSpeedStore store;
    // Another thread reads the store while the observer runs: it would block for good if the lock were held.
    std::vector<std::size_t> seen;
    auto id = store.observe([&] {
        // The promise is shared with the detached thread, so it stays alive if the observer gives
        // up waiting. A future from std::async would block in its destructor and hang the test
        // instead of failing it.
        auto answer = std::make_shared<std::promise<std::size_t>>();
        auto reader = answer->get_future();
        std::thread([&store, answer] { answer->set_value(store.all().size()); }).detach();
        // ASSERT returns from this lambda only. The sizes below are then not added, and the
        // comparison after the record fails as well.
        ASSERT_EQ(reader.wait_for(10s), std::future_status::ready) << "observer called under the store's lock";
        seen.push_back(reader.get());
        seen.push_back(store.all().size());  // and the observer may call back on its own thread
    });
    int otherCalls = 0;
    auto other = store.observe([&] { ++otherCalls; });
    EXPECT_NE(id, other);

    store.record(speed(ModelEngine::voice, "v", EngineDevice::cpu, 0.7));
    // Both reads give 1: the record is already in the store when observers run, and they have
    // finished by the time record() returns.
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(otherCalls, 1);

    store.stopObserving(id);
    store.stopObserving(id + 1000);  // unknown: ignored
    store.record(speed(ModelEngine::voice, "v", EngineDevice::gpu, 0.2));
    // The removed observer added nothing for the second record, while the other one was still
    // called.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(otherCalls, 2);
}

}  // namespace
}  // namespace tolvex
