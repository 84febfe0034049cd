// The guards at the game's boundaries: bounded JSON, decimal numbers, safe
// text, whole-file I/O, the data directory's lock, and the dispatch guard.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/engine/dispatch.h"
#include "platform/engine/engine.h"
#include "platform/engine/files.h"
#include "platform/engine/log.h"
#include "platform/engine/numbers.h"
#include "platform/engine/safe_json.h"
#include "platform/engine/ui.h"
#include "platform/services/services.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Wraps inner in depth arrays, so Nested(2) gives "[[1]]". The text is well-formed at any depth,
// which leaves the depth limit as the only ground for refusing it.
std::string Nested(size_t depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(OutsideJsonTest, NestingAndSizeAreBoundedBeforeParsing) {
    EXPECT_TRUE(ParseOutsideJson(Nested(64)).ok());
    for (const std::string& text :
         {Nested(65), Nested(100000), "{\"unknown\": " + Nested(50000) + "}"}) {
        auto r = ParseOutsideJson(text);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "line 1: nested more than 64 levels deep");
    }
    // Brackets inside texts are not nesting.
    EXPECT_TRUE(ParseOutsideJson("{\"a\": \"" + std::string(1000, '[') + "\\\"\"}").ok());
    // The text is 102 bytes of valid JSON, an empty array padded with spaces, so only the 50-byte
    // limit can refuse it.
    auto big = ParseOutsideJson("[" + std::string(100, ' ') + "]", 50);
    ASSERT_FALSE(big.ok());
    EXPECT_NE(big.error().find("more than the 50 allowed"), std::string::npos);
}

TEST(OutsideJsonTest, BadBytesAreQuotedEscaped) {
    // The byte 0xFF never occurs in UTF-8. The error quotes the input, so the byte has to be
    // escaped there for the message itself to stay valid UTF-8.
    auto r = ParseOutsideJson("{\"a\": \"\xff\"}");
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(IsValidUtf8(r.error())) << r.error();
    EXPECT_NE(r.error().find("\\xFF"), std::string::npos) << r.error();

    // The valid two-byte character passes through whole, while the stray byte and the control
    // character are spelled out as \xFF and \x01.
    EXPECT_EQ(EscapeBytes("caf\xc3\xa9 \xff\x01"), "caf\xc3\xa9 \\xFF\\x01");
    // With false the tab stays as it is. ED A0 80 would encode U+D800, so each of its three bytes
    // is escaped separately.
    EXPECT_EQ(EscapeBytes("a\tb\xed\xa0\x80", false), "a\tb\\xED\\xA0\\x80");  // no surrogates
    EXPECT_FALSE(IsValidUtf8("\xc0\xaf"));                                     // overlong
    EXPECT_TRUE(IsValidUtf8("\xf0\x9f\x8d\xac"));

    // The capture has to exist before the line is logged in order to collect it.
    LogCapture log;
    Log::Info("network \xfe");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "network \\xFE");
}

TEST(OutsideNumbersTest, OnlyDecimalFiniteAndWithinBounds) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // The bounds are inclusive: "1e3" is exactly 1000 and passes, while "2000" and "-1001" are
    // well-formed but outside. "1e999" is too large for a double. A bare point at either end is
    // accepted, but a leading plus, spaces, hex and a decimal comma are not.
    const Case cases[] = {
        {"1", true, 1},      {"-2.5", true, -2.5}, {".5", true, 0.5},   {"5.", true, 5},
        {"1e3", true, 1000}, {"1E+2", true, 100},  {"0x10", false, 0},  {"nan", false, 0},
        {"inf", false, 0},   {"1e18", false, 0},   {"", false, 0},      {" 1", false, 0},
        {"1 ", false, 0},    {"+1", false, 0},     {"1e", false, 0},    {"-", false, 0},
        {"1e999", false, 0}, {"2000", false, 0},   {"-1001", false, 0}, {"1,5", false, 0},
    };
    for (const auto& c : cases) {
        auto r = ParseDecimal(c.text, -1000, 1000);
        EXPECT_EQ(r.ok(), c.ok) << c.text;
        // EXPECT_EQ above doesn't stop the test, so r is checked again before it is dereferenced.
        if (c.ok && r.ok()) {
            EXPECT_EQ(*r, c.value) << c.text;
        }
        if (!r.ok()) {
            EXPECT_NE(r.error().find("expected a decimal number from -1000 to 1000"),
                      std::string::npos);
        }
    }
    // One above INT32_MAX is refused, while INT32_MIN itself is accepted on the next line.
    EXPECT_FALSE(ParseDecimalInteger("2147483648", INT32_MIN, INT32_MAX).ok());
    EXPECT_EQ(*ParseDecimalInteger("-2147483648", INT32_MIN, INT32_MAX), INT32_MIN);
    EXPECT_FALSE(ParseDecimalInteger("0x10", 0, 100).ok());
    EXPECT_FALSE(ParseDecimalUnsigned("-1", UINT64_MAX).ok());
    // This is 2^64, one past the largest value. It must fail and not wrap round to 0.
    EXPECT_FALSE(ParseDecimalUnsigned("18446744073709551616", UINT64_MAX).ok());
    EXPECT_EQ(*ParseDecimalUnsigned("18446744073709551615", UINT64_MAX), UINT64_MAX);
}

// gtest builds a new fixture object for each test, so every test starts with a temporary directory
// of its own.
struct FilesTest : ::testing::Test {
    TempDirectory temp{"confectory-files"};
    const fs::path& dir() const { return temp.path(); }
    // Sorted, because directory_iterator gives entries in no specified order and the tests compare
    // whole lists.
    std::vector<std::string> Entries(const fs::path& d) const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(d)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FilesTest, ReadErrorsAreReadErrorsAndLargeFilesAreRefusedUnread) {
    // Reading this file at its start fails with an I/O error.
    auto r = ReadAllText("/proc/self/mem");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("read error"), std::string::npos) << r.error();

    // The unnamed stream closes at the end of this statement, so all 1000 bytes are written before
    // the file is read.
    std::ofstream(dir() / "big") << std::string(1000, 'x');
    auto big = ReadAllText(dir() / "big", 999);
    ASSERT_FALSE(big.ok());
    EXPECT_NE(big.error().find("1000 bytes, more than the 999 allowed; not read"),
              std::string::npos);
    EXPECT_EQ(*ReadAllText(dir() / "big", 1000), std::string(1000, 'x'));
}

TEST_F(FilesTest, AtomicWriteFollowsALinkAndNamesTheTargetInErrors) {
    fs::create_directories(dir() / "real");
    fs::create_directories(dir() / "data");
    // A relative link target is resolved from the folder that holds the link, so this leads to
    // real/save.json. That file doesn't exist until the first write creates it.
    fs::create_symlink("../real/save.json", dir() / "data" / "data.json");
    ASSERT_TRUE(WriteAllTextAtomic(dir() / "data" / "data.json", "one").ok());
    ASSERT_TRUE(WriteAllTextAtomic(dir() / "data" / "data.json", "two").ok());
    // Replacing the path by a plain rename would turn the link into an ordinary file and leave the
    // real save untouched.
    EXPECT_TRUE(fs::is_symlink(dir() / "data" / "data.json"));
    EXPECT_EQ(*ReadAllText(dir() / "real" / "save.json"), "two");
    // Only the target is left in its folder, so no temporary file remains after two writes.
    EXPECT_EQ(Entries(dir() / "real"), std::vector<std::string>{"save.json"});

    // Root ignores permission bits, so the write would succeed and there would be no error to
    // check.
    if (::geteuid() != 0) {
        fs::create_directories(dir() / "ro");
        ::chmod((dir() / "ro").c_str(), 0500);
        // The folder is made writable again before the assertions, since a failing ASSERT returns
        // at once and would leave it read-only for the cleanup.
        Status s = WriteAllTextAtomic(dir() / "ro" / "data.json", "x");
        ::chmod((dir() / "ro").c_str(), 0700);
        ASSERT_FALSE(s.ok());
        // rfind from position 0 tests for a prefix: the message must begin with the path the
        // caller gave.
        EXPECT_EQ(s.error().rfind((dir() / "ro" / "data.json").string() + ": ", 0), 0u)
            << s.error();
    }
}

TEST_F(FilesTest, StaleTemporariesGoAndNothingElse) {
    // The first two names end in six letters or digits after ".data.json." and are removed.
    // "long-name" has nine characters and a hyphen, and the last two names belong to other files.
    for (const char* name : {".data.json.a1B2c3", ".data.json.zzzzzz", ".data.json.long-name",
                             "data.json", ".other.json.a1B2c3"})
        std::ofstream(dir() / name) << "x";
    EXPECT_EQ(RemoveStaleTemporaries(dir() / "data.json"), 2);
    EXPECT_EQ(Entries(dir()), (std::vector<std::string>{".data.json.long-name",
                                                        ".other.json.a1B2c3", "data.json"}));
}

TEST_F(FilesTest, OneLockPerDataDirectory) {
    auto first = DataDirectoryLock::Acquire(dir());
    ASSERT_TRUE(first.ok()) << first.error();
    // The first lock is still held here, and a second attempt is refused even within the same
    // process.
    auto second = DataDirectoryLock::Acquire(dir());
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(),
              dir().string() + ": another Confectory game is using this data directory");
    { DataDirectoryLock released = std::move(*first); }
    // The lock moved into a local that has gone out of scope. The directory is free although first
    // still exists, so a moved-from lock holds nothing.
    EXPECT_TRUE(DataDirectoryLock::Acquire(dir()).ok());
}

class Thrower : public Component {
    CONFECTORY_COMPONENT(Thrower)
  public:
    int calls = 0;
    // Counts before throwing, so a call that fails still shows up in calls.
    void Boom() {
        ++calls;
        throw std::runtime_error("boom");
    }
    void Take(int) { ++calls; }
};

// Bind finds methods by the names listed here. The 0 and 3 given for Take are the range its bound
// argument must lie in.
const TypeInfo& Thrower::StaticType() {
    static const TypeInfo type{"Thrower",
                               {Op("Boom", &Thrower::Boom), Op("Take", &Thrower::Take, 0, 3)}};
    return type;
}

TEST(DispatchGuardTest, ButtonsQueuesAndListenersLogAndPlayGoesOn) {
    Engine e;
    LogCapture log;
    bool stderrWas = Log::StderrEnabled();
    // The errors below are expected, so they are kept off stderr. The setting is global and is put
    // back after the last guarded call.
    Log::SetStderrEnabled(false);
    GameObject* go = e.CreateObject("b");
    auto* button = go->AddComponent<Button>();
    auto* t = go->AddComponent<Thrower>();
    button->onClick.Bind(t, "Boom");
    button->onClick.Bind(t, "Take", 9);  // outside 0 to 3: refused
    button->onClick.Bind(t, "Take", 2);
    // An int is not a std::exception and carries no message, so its log line can give no reason.
    button->onClick.AddListener([] { throw 7; });
    bool clicked = false;
    EXPECT_NO_THROW(clicked = button->Click());
    EXPECT_TRUE(clicked);
    // Boom and Take(2) ran; Take(9) was refused before the method was entered.
    EXPECT_EQ(t->calls, 2);

    services::MainThreadQueue queue;
    int after = 0;
    queue.Post([] { throw std::logic_error("late"); });
    // Must still run in the same Drain, after the completion before it has thrown.
    queue.Post([&] { ++after; });
    EXPECT_NO_THROW(queue.Drain());
    EXPECT_EQ(after, 1);
    Log::SetStderrEnabled(stderrWas);

    std::vector<std::string> errors;
    for (auto& l : log.Lines())
        if (l.level == LogLevel::Error) errors.push_back(l.text);
    EXPECT_EQ(errors, (std::vector<std::string>{"Bound call Thrower.Boom failed: boom",
                                                "Bound call Thrower.Take(9) outside 0 to 3",
                                                "A bound listener failed",
                                                "A completion on the game thread failed: late"}));
}

}  // namespace

// The per-user folders follow the base directory rules: an XDG_* variable
// counts only when it is an absolute path; else the folder under HOME.
TEST(DataDirectoryTest, ARelativeXdgHomeIsIgnored) {
    // Puts the variable back when the test ends, however it ends. had tells an unset variable from
    // an empty one, and old is a copy because setenv may invalidate the pointer from getenv.
    struct Env {
        const char* name;
        std::string old;
        bool had;
        explicit Env(const char* n) : name(n), had(std::getenv(n) != nullptr) {
            if (had) old = std::getenv(n);
        }
        ~Env() {
            if (had)
                ::setenv(name, old.c_str(), 1);
            else
                ::unsetenv(name);
        }
    } data("XDG_DATA_HOME"), config("XDG_CONFIG_HOME"), state("XDG_STATE_HOME"), home("HOME");
    ::setenv("HOME", "/home/player", 1);
    // An empty variable is set but not absolute, so it falls back to HOME just like a relative
    // one.
    const struct {
        const char* variable;
        std::filesystem::path (*folder)();
        const char* xdg;
        const char* want;
    } cases[] = {
        {"XDG_DATA_HOME", engine::DefaultDataDirectory, "/srv/data", "/srv/data/confectory"},
        {"XDG_DATA_HOME", engine::DefaultDataDirectory, "relative/data",
         "/home/player/.local/share/confectory"},
        {"XDG_DATA_HOME", engine::DefaultDataDirectory, "./data",
         "/home/player/.local/share/confectory"},
        {"XDG_DATA_HOME", engine::DefaultDataDirectory, "", "/home/player/.local/share/confectory"},
        {"XDG_CONFIG_HOME", engine::DefaultConfigDirectory, "/srv/config",
         "/srv/config/confectory"},
        {"XDG_CONFIG_HOME", engine::DefaultConfigDirectory, "config",
         "/home/player/.config/confectory"},
        {"XDG_CONFIG_HOME", engine::DefaultConfigDirectory, "", "/home/player/.config/confectory"},
        {"XDG_STATE_HOME", engine::DefaultStateDirectory, "/srv/state", "/srv/state/confectory"},
        {"XDG_STATE_HOME", engine::DefaultStateDirectory, "../state",
         "/home/player/.local/state/confectory"},
        {"XDG_STATE_HOME", engine::DefaultStateDirectory, "",
         "/home/player/.local/state/confectory"},
    };
    for (const auto& c : cases) {
        ::setenv(c.variable, c.xdg, 1);
        EXPECT_EQ(c.folder(), std::filesystem::path(c.want)) << c.variable << "=" << c.xdg;
    }
}
