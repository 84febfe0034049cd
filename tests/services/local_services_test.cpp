/*
 * Tests the desktop services against real files, folders and signals. Most tests install the
 * services into a folder and an engine of their own, call them through the static Services
 * accessors and then look at the files, log lines and callbacks that result. Advert time and
 * answers due on the game thread move on when a test calls Tick, so the tests set the pace
 * themselves. Crashes happen in child processes whose notes the parent reads afterwards, and the
 * record log is tried directly, without an engine.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "platform/engine/engine.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"
#include "platform/services/ads_config.h"
#include "platform/services/local.h"

namespace fs = std::filesystem;
using services::AdFormat;

namespace {

// A folder for one test, removed with the object. The process id and test name keep tests running
// side by side apart. It has to be created while a test is running, since the name is taken from
// the current test.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() /
               ("confectory-services-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same id may have left a folder behind.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    void Write(const std::string& name, const std::string& text) const {
        // The temporary stream is closed at the end of the statement, so the file is complete when
        // Write returns.
        std::ofstream(path / name) << text;
    }
};

TEST(AdsSettingsTest, DataDirectoryOverridesTheAssetsAndBadFilesKeepTheValues) {
    TempDir dir;
    engine::LogCapture log;
    // The values without a data directory are the yardstick for the cases below.
    auto base = services::LoadAdsSettings({});
    EXPECT_FALSE(base.sdkKey.empty());
    EXPECT_FALSE(base.rewardedAdUnitId.empty());

    dir.Write("ads.json", R"({"rewardedAdUnitId": "my-rewarded"})");
    auto s = services::LoadAdsSettings(dir.path);
    EXPECT_EQ(s.rewardedAdUnitId, "my-rewarded");
    // A key that the file does not mention keeps its value.
    EXPECT_EQ(s.sdkKey, base.sdkKey);

    // The third text has a usable bannerAdUnitId beside an sdkKey of the wrong type. The file is
    // refused as a whole, so "x" must not be taken either.
    const char* bad[] = {"{not json", "[1, 2]", R"({"sdkKey": 5, "bannerAdUnitId": "x"})"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        log.Clear();
        dir.Write("ads.json", text);
        auto b = services::LoadAdsSettings(dir.path);
        EXPECT_EQ(b.sdkKey, base.sdkKey);
        EXPECT_EQ(b.bannerAdUnitId, base.bannerAdUnitId);
        auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
        EXPECT_NE(lines[0].text.find((dir.path / "ads.json").string()), std::string::npos);
        // The message names the file but must not give away the key.
        EXPECT_EQ(lines[0].text.find(base.sdkKey), std::string::npos);
    }
}

// The note names the signal and holds a backtrace: a line per frame, the
// signal handler's own among them.
void ExpectCrashNote(const fs::path& note, int sig) {
    auto text = engine::ReadAllText(note);
    ASSERT_TRUE(text.ok()) << text.error();
    const std::string head =
        "Confectory stopped on fatal signal " + std::to_string(sig) + "\nBacktrace:\n";
    // rfind with position 0 looks at the beginning only, so this asks whether the note starts with
    // the head.
    ASSERT_EQ(text->rfind(head, 0), 0u) << *text;
    const std::string trace = text->substr(head.size());
    EXPECT_GE(std::count(trace.begin(), trace.end(), '\n'), 3) << *text;
    EXPECT_NE(trace.find("[0x"), std::string::npos) << *text;  // frame addresses
}

// Members are destroyed in reverse order, so the folder goes last, after the log capture and the
// engine. The services a test installs are locals and end before all of them.
struct DesktopServicesTest : ::testing::Test {
    TempDir dir;
    engine::Engine engine;
    engine::LogCapture log;
};

TEST_F(DesktopServicesTest, RemoteConfigFileGivesValuesAndAMalformedOneTheDefaults) {
    // Well-formed JSON, but nested 100000 deep, enough to exhaust the stack of a reader that calls
    // itself for each level. The setting before the nesting is dropped too: the expected value is
    // the default, true.
    const std::string deep = R"({"sendAdmobeRevData": false, "unknown": )" +
                             std::string(100000, '[') + std::string(100000, ']') + "}";
    struct Case {
        const char* file;  // nullptr: no file
        bool expected;
        bool errorLine;
    } cases[] = {{nullptr, true, false},
                 {R"({"sendAdmobeRevData": false})", false, false},
                 {R"({"sendAdmobeRevData": "false"})", false, false},
                 {"{oops", true, true},
                 {deep.c_str(), true, true},
                 {"{\"sendAdmobeRevData\": \"\xff\"}", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        fs::remove(dir.path / services::kRemoteConfigFile);
        if (c.file) dir.Write(services::kRemoteConfigFile, c.file);
        log.Clear();
        // Installed anew for each case, after its file is written, so no case inherits values from
        // the one before.
        auto s = services::InstallDesktop(engine, dir.path);
        auto& rc = services::Services::RemoteConfig();
        (void)rc.SetDefaultsAsync({{"sendAdmobeRevData", "true"}}, nullptr);
        bool faulted = false;
        (void)rc.FetchAsync(std::chrono::seconds(0),
                            [&](const services::PendingTask& t) { faulted = t.IsFaulted(); });
        (void)rc.ActivateAsync(nullptr);
        // The fetch callback must have run by the end of this tick, since faulted is read right
        // after it.
        s->Tick(0.016);
        EXPECT_EQ(rc.GetBoolean("sendAdmobeRevData"), c.expected);
        EXPECT_EQ(faulted, c.errorLine);
        bool named = false;
        for (auto& l : log.Lines())
            named |=
                l.level == engine::LogLevel::Error &&
                l.text.find((dir.path / services::kRemoteConfigFile).string()) != std::string::npos;
        // Checked both ways: a missing file is normal and must not produce an error line that
        // names it.
        EXPECT_EQ(named, c.errorLine);
    }
}

TEST_F(DesktopServicesTest, AnalyticsAreWrittenAsJsonLinesToTheStateFolder) {
    const fs::path state = dir.path / "state";
    fs::create_directory(state);
    auto s = services::InstallDesktop(engine, dir.path, state);
    services::Services::EventAnalytics().LogEvent("MaxAds", "OnClicked", "BannerAds");
    services::Services::DesignAnalytics().NewDesignEvent("MachineAdded:CashBased", 2.0f);
    EXPECT_FALSE(fs::exists(dir.path / services::kEventAnalyticsFile));  // not beside the save
    // Read while the services are still alive, so a record has to reach the file without waiting
    // for shutdown.
    auto events = engine::ReadAllText(state / services::kEventAnalyticsFile);
    auto design = engine::ReadAllText(state / services::kDesignAnalyticsFile);
    ASSERT_TRUE(events.ok());
    ASSERT_TRUE(design.ok());
    EXPECT_EQ(*events, R"({"service":"event","name":"MaxAds","params":{"OnClicked":"BannerAds"}})"
                       "\n");
    EXPECT_EQ(*design, R"({"service":"design","id":"MachineAdded:CashBased","value":2.0})"
                       "\n");
}

TEST_F(DesktopServicesTest, SandboxAdvertCountsDownAndRewardsOnlyWhenWatchedToTheEnd) {
    auto s = services::InstallDesktop(engine, dir.path);
    auto& ads = s->Sandbox();
    int rewards = 0, hidden = 0;
    ads.Callbacks(AdFormat::Rewarded).onReceivedReward = [&](auto&, auto&, auto&) { ++rewards; };
    ads.Callbacks(AdFormat::Rewarded).onHidden = [&](auto&, auto&) { ++hidden; };
    ads.Callbacks(AdFormat::Interstitial).onHidden = [&](auto&, auto&) { ++hidden; };
    ads.LoadRewardedAd("r");
    // Loaded together with the rewarded advert but not shown until the end of the test; it has to
    // stay ready until then.
    ads.LoadInterstitial("i");
    s->Tick(0.5);
    EXPECT_FALSE(ads.IsRewardedAdReady("r"));  // loads take a moment
    // The load is unfinished after 0.5 s and finished after 0.5 + 0.6 = 1.1 s, which is why the
    // later load is given a tick of 1.1.
    s->Tick(0.6);
    ASSERT_TRUE(ads.IsRewardedAdReady("r"));

    // Left early: no reward.
    ads.ShowRewardedAd("r");
    ASSERT_TRUE(ads.OnScreen());
    EXPECT_TRUE(engine.Paused());
    EXPECT_TRUE(ads.OnScreen()->closeAvailable);
    s->Tick(3.0);
    EXPECT_TRUE(s->CloseAdvert());
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(engine.Paused());

    // Watched to the end: rewarded once.
    ads.LoadRewardedAd("r");
    s->Tick(1.1);
    ads.ShowRewardedAd("r");
    // After 9 s one second is left, so the advert runs for 10. The next tick goes to 11, past the
    // end, and must still give a single reward.
    s->Tick(9.0);
    EXPECT_NEAR(ads.OnScreen()->secondsLeft, 1.0, 1e-9);
    s->Tick(2.0);
    EXPECT_EQ(rewards, 1);
    // A finished advert stays on screen until it is closed.
    EXPECT_TRUE(s->CloseAdvert());

    // An interstitial can be closed only once it has run.
    ads.ShowInterstitial("i");
    ASSERT_TRUE(ads.OnScreen());
    EXPECT_FALSE(s->CloseAdvert());
    s->Tick(5.0);
    EXPECT_TRUE(s->CloseAdvert());
    // Two rewarded adverts, one of them left early, and one interstitial.
    EXPECT_EQ(hidden, 3);
}

// Deep enough to overflow any stack; the volatile buffer keeps each frame.
int Recurse(int n) {
    volatile char frame[512];
    frame[0] = static_cast<char>(n);
    // The addition after the call leaves work for each frame, so the call cannot be turned into a
    // loop. At 512 bytes or more a level, 1 << 30 levels would need at least 512 GiB.
    return n == 0 ? frame[0] : Recurse(n - 1) + frame[0];
}

// An overflowed stack has no room for a signal handler, so the note can be written only if the
// handler runs on a stack of its own.
TEST_F(DesktopServicesTest, StackOverflowWritesACrashNoteToo) {
    fs::path note = dir.path / services::kCrashNoteFile;
    // The child must die from the signal itself: a handler that wrote the note and then exited
    // normally would fail here, as would a recursion that returned. The note lies in the fixture's
    // folder, where the parent reads it.
    EXPECT_EXIT(
        {
            engine::Engine e;
            auto s = services::InstallDesktop(e, dir.path);
            services::Services::CrashReporter().SetCrashlyticsCollectionEnabled(true);
            std::exit(Recurse(1 << 30));
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    ExpectCrashNote(note, SIGSEGV);
}

TEST_F(DesktopServicesTest, TheDependencyAnswerArrivesOnTheGameThread) {
    auto s = services::InstallDesktop(engine, dir.path);
    std::thread::id answeredOn;
    services::Services::EventAnalytics().CheckAndFixDependenciesAsync(
        [&](const services::DependencyStatus&) { answeredOn = std::this_thread::get_id(); });
    // The worker is finished after this, so an answer still missing is waiting for Tick and not
    // for the worker.
    s->workers.JoinAll();
    EXPECT_EQ(answeredOn, std::thread::id());  // not yet: it waits for the game thread
    s->Tick(0.016);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
}

TEST(RecordingHapticsTest, KeepsOnlyTheNewestUntilTaken) {
    services::RecordingHaptics haptics;
    // The last index, 99999, is odd, so the last kind played is Success. Finding it at the back
    // shows that the oldest entries were dropped; the total still counts them.
    for (int i = 0; i < 100000; ++i)
        haptics.Play(i % 2 ? services::HapticKind::Success : services::HapticKind::Selection);
    EXPECT_EQ(haptics.Pending(), services::RecordingHaptics::kKept);
    EXPECT_EQ(haptics.TotalPlayed(), 100000u);
    auto kinds = haptics.TakeKinds();
    ASSERT_EQ(kinds.size(), services::RecordingHaptics::kKept);
    EXPECT_EQ(kinds.back(), services::HapticKind::Success);  // the last one played
    EXPECT_EQ(haptics.Pending(), 0u);
}

TEST_F(DesktopServicesTest, FatalSignalWritesACrashNoteWhileCollectionIsOn) {
    fs::path note = dir.path / services::kCrashNoteFile;
    EXPECT_EXIT(
        {
            engine::Engine e;
            auto s = services::InstallDesktop(e, dir.path);
            services::Services::CrashReporter().SetCrashlyticsCollectionEnabled(true);
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    ExpectCrashNote(note, SIGSEGV);
}

}  // namespace

TEST(RecordLogTest, RecordsNobodyReadsAreNotKeptButAFileStillGetsThem) {
    services::RecordLog kept;
    kept.Add(services::Json{{"n", 1}});
    // This affects later records only: the one added before is still handed out by Take below.
    kept.SetKept(false);
    EXPECT_FALSE(kept.Wanted());
    kept.Add(services::Json{{"n", 2}});
    EXPECT_EQ(kept.Take().size(), 1u);

    engine::TempDirectory dir("records");
    services::RecordLog filed(dir.path() / "events.jsonl");
    filed.SetKept(false);
    // A file alone is enough to make records wanted, even if none are kept in memory.
    EXPECT_TRUE(filed.Wanted());
    filed.Add(services::Json{{"n", 3}});
    EXPECT_EQ(filed.Take().size(), 0u);
    EXPECT_EQ(*engine::ReadAllText(dir.path() / "events.jsonl"), "{\"n\":3}\n");
}

// Only a regular file is appended to: a FIFO (never waited on), a device, a
// folder or a link there gets one error line and is left as it was.
TEST(RecordLogTest, AppendsOnlyToARegularFileAndNeverWaits) {
    engine::TempDirectory dir("records");
    const fs::path target = dir.path() / "target.jsonl";
    std::ofstream(target) << "kept\n";
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> make;  // false: cannot be made here
    };
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
        {"folder", [](const fs::path& p) { return fs::create_directory(p); }},
        {"link", [&](const fs::path& p) { return ::symlink(target.c_str(), p.c_str()) == 0; }},
        {"device",
         [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path() / (std::string(c.name) + ".jsonl");
        if (!c.make(file)) {
            // Only the device may be impossible to make; for the other kinds a failure here is a
            // failure of the test.
            EXPECT_STREQ(c.name, "device") << "could not make it";  // mknod needs root
            continue;
        }
        // lstat describes a link itself, where stat would describe its target.
        struct stat before {};
        ASSERT_EQ(::lstat(file.c_str(), &before), 0);
        engine::LogCapture log;
        services::RecordLog filed(file);
        // Opening a FIFO for writing normally blocks until somebody reads from it. The appends
        // therefore run on another thread, and a wait of ten seconds becomes a failure instead of
        // a hung test.
        auto added = std::async(std::launch::async, [&] {
            filed.Add(services::Json{{"n", 1}});
            filed.Add(services::Json{{"n", 2}});
        });
        if (added.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "appending waited on " << c.name;
            // A reader releases the blocked writer. Without it the wait below would not end.
            int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);  // lets it go
            added.wait();
            ::close(reader);
        }
        const auto lines = log.Lines();
        // Two records were added, so the second must not repeat the error.
        ASSERT_EQ(lines.size(), 1u) << "one error line";
        EXPECT_NE(lines[0].text.find(file.string() + ": is a"), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find("not a regular file"), std::string::npos) << lines[0].text;
        EXPECT_EQ(filed.Take().size(), 2u) << "the records are kept all the same";
        struct stat after {};
        ASSERT_EQ(::lstat(file.c_str(), &after), 0);
        // The same mode and inode show that the entry was neither altered nor replaced by a new
        // file.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    // Nothing was written through the link.
    EXPECT_EQ(*engine::ReadAllText(target), "kept\n");
}

// Past 1 MiB the file becomes FILE.1 (one old copy) and a new one is begun.
TEST(RecordLogTest, TheFileIsRotatedAtOneMebibyteKeepingOneOldCopy) {
    engine::TempDirectory dir("records");
    const fs::path file = dir.path() / "events.jsonl";
    services::RecordLog filed(file);
    filed.SetKept(false);
    const std::string filler(1000, 'x');
    // The extra byte is the newline. A line is 1008 + 1 = 1009 bytes, so 1039 of them fit into 1
    // MiB (1048576).
    const size_t line = services::Json{{"f", filler}}.dump().size() + 1;
    const size_t perFile = services::RecordLog::kRotateBytes / line;
    // 2 * 1039 + 10 lines fill two files and begin a third. The second rotation replaces the first
    // old copy, leaving 1039 lines in FILE.1 and 10 in the current file.
    for (size_t i = 0; i < 2 * perFile + 10; ++i) filed.Add(services::Json{{"f", filler}});
    std::error_code ec;
    // If the file were missing, file_size would set ec and return the largest possible value,
    // which fails this check.
    EXPECT_LE(fs::file_size(file, ec), services::RecordLog::kRotateBytes);
    EXPECT_EQ(fs::file_size(file, ec), 10 * line);
    fs::path old = file;
    old += ".1";
    EXPECT_EQ(fs::file_size(old, ec), perFile * line);
    EXPECT_FALSE(fs::exists(dir.path() / "events.jsonl.2"));
}
