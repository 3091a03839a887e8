/*
 * Checks how ModelMirror turns a hub address into the mirror's and which of the two it puts first.
 * The hub leads until missed reports a failure there or remember reports that the mirror served;
 * the mirror then leads for 1800 seconds or until the hub serves again. This memory can be kept in
 * a file, from which another instance takes it up. A manual clock and scoped environment variables
 * set the time and the mirror's base, so results don't depend on the machine.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "Concurrency/ManualClock.hpp"
#include "ModelFiles/ModelMirror.hpp"
#include "Text/InternetDate.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using test::ScopedDebugEnvironment;

// Forty lower-case hexadecimal digits, the form that isCommit accepts.
const std::string commit = "0123456789abcdef0123456789abcdef01234567";
const std::string hubFile = "https://huggingface.co/owner/model/resolve/" + commit + "/model-q4.gguf";
const std::string mirrorFile = "https://mirror.example/models/owner/model/" + commit + "/model-q4.gguf";

TEST(ModelMirror, MirrorAddresses) {
    const ModelMirror mirrors;
    const std::string base = "https://mirror.example/models";
    const std::string hub = "https://huggingface.co/owner/model/";
    // The mirror's path drops "resolve" but keeps owner, model, commit and file; a query and a
    // fragment are cut off. A commit names fixed content while a branch such as main can move, so
    // only commit addresses have a counterpart. Empty, "." and ".." path parts are refused, as
    // ".." would lead out of the commit's folder. Another scheme or host than the hub's gives no
    // address either.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {hubFile, mirrorFile},
        {hub + "resolve/" + commit + "/sub/folder/file.bin",
         "https://mirror.example/models/owner/model/" + commit + "/sub/folder/file.bin"},
        {hubFile + "?download=true#top", mirrorFile},
        {hub + "resolve/main/model-q4.gguf", std::nullopt},
        {hub + "resolve/0123456789ABCDEF0123456789abcdef01234567/model-q4.gguf", std::nullopt},
        {hub + "resolve/" + commit.substr(1) + "/model-q4.gguf", std::nullopt},
        {hub + "blob/" + commit + "/model-q4.gguf", std::nullopt},
        {hub + "resolve/" + commit + "/sub/", std::nullopt},
        {hub + "resolve/" + commit, std::nullopt},
        {hub + "resolve/" + commit + "//model-q4.gguf", std::nullopt},
        {hub + "resolve/" + commit + "/./model-q4.gguf", std::nullopt},
        {hub + "resolve/" + commit + "/../model-q4.gguf", std::nullopt},
        {"http://huggingface.co/owner/model/resolve/" + commit + "/model-q4.gguf", std::nullopt},
        {"https://hf.co/owner/model/resolve/" + commit + "/model-q4.gguf", std::nullopt},
        {"not an address", std::nullopt},
    };
    for (const auto& [address, expected] : cases) EXPECT_EQ(mirrors.address(address, base), expected) << address;
}

TEST(ModelMirror, TheMirrorBaseIsTakenWithoutItsSlashes) {
    const ModelMirror mirrors;
    for (const auto* base :
         {"https://mirror.example/models", "https://mirror.example/models/", "https://mirror.example/models//"}) {
        EXPECT_EQ(mirrors.address(hubFile, base), mirrorFile) << base;
    }
    // An unusable base gives no address at all instead of a malformed one.
    EXPECT_EQ(mirrors.address(hubFile, "no base"), std::nullopt);
    EXPECT_EQ(mirrors.address(hubFile, ""), std::nullopt);
}

TEST(ModelMirror, AnotherHubIsGivenByItsSchemeAndHost) {
    const ModelMirror local("http", "127.0.0.1");
    const std::string path = "/owner/model/resolve/" + commit + "/f.bin";
    EXPECT_EQ(local.address("http://127.0.0.1:8080" + path, "http://127.0.0.1:9090/models"),
              "http://127.0.0.1:9090/models/owner/model/" + commit + "/f.bin");
    EXPECT_EQ(local.address("https://127.0.0.1" + path, "http://127.0.0.1:9090/models"), std::nullopt);
    EXPECT_EQ(local.address(hubFile, "http://127.0.0.1:9090/models"), std::nullopt);
}

// Length and alphabet are both exact: 39 or 41 digits fail, and so do capitals and letters after
// f.
TEST(ModelMirror, IsCommit) {
    EXPECT_TRUE(ModelMirror::isCommit(commit));
    EXPECT_TRUE(ModelMirror::isCommit(std::string(40, 'f')));
    EXPECT_FALSE(ModelMirror::isCommit(std::string(40, 'F')));
    EXPECT_FALSE(ModelMirror::isCommit(std::string(40, 'g')));
    EXPECT_FALSE(ModelMirror::isCommit(commit + "0"));
    EXPECT_FALSE(ModelMirror::isCommit(commit.substr(1)));
    EXPECT_FALSE(ModelMirror::isCommit(""));
}

// Without the variable the built-in base applies. A set value comes back as it is, with its spaces
// or even empty; it is left to address to turn down what it can't use, so an empty value amounts
// to having no mirror.
TEST(ModelMirror, MirrorBaseComesFromTheDebugEnvironment) {
    EXPECT_EQ(ModelMirror::base(), "https://tolvex.app/models");
    {
        ScopedDebugEnvironment environment{{"TOLVEX_MODEL_MIRROR", std::nullopt}};
        EXPECT_EQ(ModelMirror::mirrorBase(), ModelMirror::base());
    }
    {
        ScopedDebugEnvironment environment{{"TOLVEX_MODEL_MIRROR", " http://127.0.0.1:1/m/ "}};
        EXPECT_EQ(ModelMirror::mirrorBase(), " http://127.0.0.1:1/m/ ");
    }
    {
        ScopedDebugEnvironment environment{{"TOLVEX_MODEL_MIRROR", ""}};
        EXPECT_EQ(ModelMirror::mirrorBase(), "");
    }
}

class MirrorSources : public testing::Test {
protected:
    // Declared before mirrors, which is built with it and reads its time from it.
    ManualClock clock;
    ModelMirror mirrors{"https", "huggingface.co", clock};
    // The second variable is explicitly unset, so a value from the surrounding environment can't
    // change the hub's address.
    ScopedDebugEnvironment environment{{"TOLVEX_MODEL_MIRROR", "https://mirror.example/models"},
                                       {"TOLVEX_MODEL_PRIMARY", std::nullopt}};
};

TEST_F(MirrorSources, HubFirstUntilTheMirrorHadToServe) {
    EXPECT_EQ(mirrors.sources(hubFile, clock.date()), (std::vector{hubFile, mirrorFile}));

    // The first argument is the address that served, the second the mirror's. Being equal, they
    // say that the mirror had to step in, which starts its period.
    mirrors.remember(mirrorFile, mirrorFile);
    const auto until = clock.date() + 1800s;
    EXPECT_EQ(mirrors.sources(hubFile, clock.date()), (std::vector{mirrorFile, hubFile}));
    // The end is exclusive: a nanosecond before it the mirror still leads, and at the very moment
    // the hub is back in front.
    EXPECT_EQ(mirrors.sources(hubFile, until - 1ns).front(), mirrorFile);
    EXPECT_EQ(mirrors.sources(hubFile, until).front(), hubFile);

    // A later success of the mirror starts the period anew from that moment.
    clock.advance(1000s);
    mirrors.remember(mirrorFile, mirrorFile);
    // The new period runs from 1000 s to 2800 s after the start, which is 1000 s past the old end;
    // 999 s past it is still inside.
    EXPECT_EQ(mirrors.sources(hubFile, until + 999s).front(), mirrorFile);

    // A success of the hub ends the period at once, although most of it is left.
    mirrors.remember(hubFile, mirrorFile);
    EXPECT_EQ(mirrors.sources(hubFile, clock.date()).front(), hubFile);
}

TEST_F(MirrorSources, AFailedAttemptAtTheHubPutsTheMirrorFirstUntilTheHubServes) {
    mirrors.missed(mirrorFile, mirrorFile);  // the mirror's own failure changes nothing
    EXPECT_EQ(mirrors.sources(hubFile, clock.date()).front(), hubFile);

    mirrors.missed(hubFile, mirrorFile);
    EXPECT_EQ(mirrors.sources(hubFile, clock.date()), (std::vector{mirrorFile, hubFile}));
    EXPECT_EQ(mirrors.sources(hubFile, clock.date() + 1800s).front(), hubFile);

    mirrors.remember(hubFile, mirrorFile);
    EXPECT_EQ(mirrors.sources(hubFile, clock.date()).front(), hubFile);
}

// The memory of one process is the next one's while its period runs: a start soon after a hub that did not answer
// asks the mirror first.
TEST_F(MirrorSources, TheMemoryOutlivesTheProcessInItsFile) {
    const test::TempDir dir;
    const auto file = dir / "cache" / "model-mirror.json";
    mirrors.keepIn(file);
    // Naming the file writes nothing. The file and its missing parent folder appear with the first
    // thing to remember.
    EXPECT_FALSE(std::filesystem::exists(file));
    mirrors.missed(hubFile, mirrorFile);
    ASSERT_TRUE(std::filesystem::exists(file));
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // The mask drops the file type bits; what remains lets only the owner read and write.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    clock.advance(600s);
    ModelMirror next{"https", "huggingface.co", clock};
    next.keepIn(file);
    EXPECT_EQ(next.sources(hubFile, clock.date()).front(), mirrorFile);
    // 600 s have passed and 1200 s more make up the 1800 s since the failure. Had the new instance
    // started a period of its own on reading, the mirror would still lead here.
    EXPECT_EQ(next.sources(hubFile, clock.date() + 1200s).front(), hubFile) << "the period is the first one's";

    // With the hub serving again there is nothing to remember, so the file goes and the third
    // instance starts afresh.
    next.remember(hubFile, mirrorFile);
    EXPECT_FALSE(std::filesystem::exists(file));
    ModelMirror third{"https", "huggingface.co", clock};
    third.keepIn(file);
    EXPECT_EQ(third.sources(hubFile, clock.date()).front(), hubFile);
}

TEST_F(MirrorSources, AMemoryFileThatIsNotOneOfOursCountsAsNone) {
    const test::TempDir dir;
    const auto file = dir / "model-mirror.json";
    // Writes the text of a well-formed memory whose period ends the given time from now; a
    // negative value puts the end in the past.
    const auto at = [&](std::chrono::seconds later) {
        return R"({"mirrorFirstUntil": ")" + InternetDate::format(clock.date() + later, false) + R"("})";
    };
    // Each of these must leave the hub in front without an error reaching the caller. A period
    // lasts 1800 s, so an end 1801 s ahead can't be a real one. The last text is valid JSON with a
    // valid end, as spaces may follow it, so its length alone is what counts against it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not JSON", "{\"mirrorFirstUntil\": "},
        {"another member", R"({"until": "2026-01-01T00:00:00Z"})"},
        {"a number", R"({"mirrorFirstUntil": 1800})"},
        {"not a date", R"({"mirrorFirstUntil": "soon"})"},
        {"past", at(-1s)},
        {"longer than a period from now", at(1801s)},
        {"too long", at(600s) + std::string(300, ' ')},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        test::writeFile(file, text);
        // A new instance for each case, so nothing remembered from an earlier text can affect the
        // result.
        ModelMirror read{"https", "huggingface.co", clock};
        read.keepIn(file);
        EXPECT_EQ(read.sources(hubFile, clock.date()).front(), hubFile);
    }
    std::filesystem::remove(file);
    // A folder in the file's place can't be read as a file, and that too has to count as no
    // memory.
    std::filesystem::create_directory(file);
    ModelMirror folder{"https", "huggingface.co", clock};
    folder.keepIn(file);
    EXPECT_EQ(folder.sources(hubFile, clock.date()).front(), hubFile);

    // The same text within its bounds is taken.
    std::filesystem::remove(file);
    test::writeFile(file, at(600s));
    // Proves that the helper's text is accepted as such, so the cases above were turned down for
    // what sets them apart.
    ModelMirror good{"https", "huggingface.co", clock};
    good.keepIn(file);
    EXPECT_EQ(good.sources(hubFile, clock.date()).front(), mirrorFile);
}

TEST_F(MirrorSources, AnAddressWithoutAMirrorIsTheOnlySource) {
    ScopedDebugEnvironment down{{"TOLVEX_MODEL_MIRROR", "https://mirror.example/models"},
                                {"TOLVEX_MODEL_PRIMARY", "down"}};
    // A branch address has no mirror, so it stays as it is even with the primary set to "down";
    // swapping the host would leave no source that works.
    const std::string branch = "https://huggingface.co/owner/model/resolve/main/model-q4.gguf";
    EXPECT_EQ(mirrors.sources(branch, clock.date()), std::vector{branch});
}

TEST_F(MirrorSources, AnUnusableMirrorBaseLeavesTheHubAlone) {
    // The text has no scheme or host, so no mirror address can be formed from it.
    ScopedDebugEnvironment broken{{"TOLVEX_MODEL_MIRROR", "nowhere"}};
    EXPECT_EQ(mirrors.sources(hubFile, clock.date()), std::vector{hubFile});
}

// Only the exact text "down" counts, without other capitals or a trailing space. The top-level
// name "invalid" is reserved and never resolves, so an attempt at the first source is bound to
// fail and the mirror has to serve. The order stays hub first.
TEST_F(MirrorSources, PrimaryDownReplacesOnlyTheHubsHost) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"DOWN", hubFile},
        {"down ", hubFile},
        {"", hubFile},
        {"down", "https://huggingface.invalid/owner/model/resolve/" + commit + "/model-q4.gguf"},
    };
    for (const auto& [value, primary] : cases) {
        ScopedDebugEnvironment down{{"TOLVEX_MODEL_MIRROR", "https://mirror.example/models"},
                                    {"TOLVEX_MODEL_PRIMARY", value}};
        EXPECT_EQ(mirrors.sources(hubFile, clock.date()), (std::vector{primary, mirrorFile})) << value;
    }
}

}  // namespace
}  // namespace tolvex
