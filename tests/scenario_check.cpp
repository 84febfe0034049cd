// Runs a scenario script through the real executable and checks the facts
// written in it against its dumps.
//
//   scenario_check CONFECTORY FILE.scn
//
// A scenario is a runner script. Lines the runner ignores carry the checks:
//   #> PATH OP JSON          a fact about the latest dump of the current run
//   #>file NAME PATH OP JSON a fact about file NAME in the data directory after the run
//   #! data FIXTURE          before the first run, copy fixtures/FIXTURE to data.json
//   #! run                   the lines after it are the script of a new run (same data directory)
//   #! exit N                the current run must exit with status N (default 0)
//   #! stderr TEXT           the current run's standard error must contain TEXT
//   #! unchanged NAME        file NAME must be byte for byte the same after the last run
//   #! seed N                the seed of every run
// PATH is dot-separated keys and array indices (state.levelData.0.machineCounters),
// "." for the whole value, with an optional "#len" suffix for a length or "#keys"
// for an object's keys in their order. OP is one
// of == != < <= > >= ~ (within 0.1 %) contains !contains.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// One fact to test once its run has ended. The expected value stays as text until Evaluate parses
// it, and line is the scenario line named in a failure message.
struct Check {
    int line = 0;
    int dumpIndex = -1;  // which dump of the run (-1: none yet)
    std::string file;    // for #>file
    std::string path, op, expected;
};

// One start of the executable. The script also receives check lines as they stand, since the
// runner ignores them, and an empty line for each directive.
struct Run {
    std::vector<std::string> script;
    std::vector<Check> checks;
    int expectedExit = 0;
    std::vector<std::string> stderrMust;
};

// Text of nothing but blanks gives an empty string. Otherwise the length is last - first + 1: for
// "  ab " that is 3 - 2 + 1 = 2.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A file that cannot be opened reads as an empty string, so callers see no difference between a
// missing and an empty file. Binary mode keeps the bytes exact for the unchanged test.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Path and operator end at white space, and all that follows is the expected value, so its JSON
// may contain spaces: `a.b == {"x": 1}` gives the path a.b, the operator == and the rest. Returns
// false if one of the three is absent.
bool ParseCheck(const std::string& text, Check& c) {
    std::istringstream in(text);
    if (!(in >> c.path >> c.op)) return false;
    std::getline(in, c.expected);
    c.expected = Trim(c.expected);
    return !c.expected.empty();
}

// Walks from root along the path and returns a pointer into root, valid only as long as root is,
// or nullptr if the path leads nowhere. The suffix is only reported through the two flags;
// Evaluate applies it to the value found.
const Json* Resolve(const Json& root, std::string path, bool& wantLen, bool& wantKeys) {
    wantLen = false;
    wantKeys = false;
    // A suffix counts only at the very end: in "a.list#len" it is found at 6, and 6 + 4 is the
    // whole length of 10.
    if (auto p = path.rfind("#len"); p != std::string::npos && p + 4 == path.size()) {
        wantLen = true;
        path = path.substr(0, p);
    } else if (auto k = path.rfind("#keys"); k != std::string::npos && k + 5 == path.size()) {
        wantKeys = true;
        path = path.substr(0, k);
    }
    const Json* cur = &root;
    // The path is empty when the check gave just a suffix, so "#len" alone measures the whole
    // value.
    if (path == "." || path.empty()) return cur;
    std::vector<std::string> parts;
    std::istringstream in(path);
    for (std::string part; std::getline(in, part, '.');) parts.push_back(part);
    for (size_t i = 0; i < parts.size();) {
        if (cur->is_array()) {
            char* end = nullptr;
            long idx = std::strtol(parts[i].c_str(), &end, 10);
            // strtol stops at the first character that is no digit, so *end rejects a part such as
            // "2a"; the rest keeps the index within the array.
            if (*end || idx < 0 || static_cast<size_t>(idx) >= cur->size()) return nullptr;
            cur = &(*cur)[static_cast<size_t>(idx)];
            ++i;
        } else if (cur->is_object()) {
            // Keys may hold dots themselves ("UI_Controller.sellBtn"): take the longest that
            // exists.
            const Json* next = nullptr;
            size_t used = 0;
            // For the parts A, b, c the keys tried are "A.b.c", "A.b" and "A". If "A.b" is found,
            // used is 2 and the walk goes on at c. The choice is final: a shorter key is not tried
            // later if the rest of the path fails.
            for (size_t j = parts.size(); j > i && !next; --j) {
                std::string key = parts[i];
                for (size_t k = i + 1; k < j; ++k) key += "." + parts[k];
                auto it = cur->find(key);
                if (it != cur->end()) {
                    next = &*it;
                    used = j - i;
                }
            }
            if (!next) return nullptr;
            cur = next;
            i += used;
        } else {
            // A plain value or null has nothing below it, so parts left over mean that the path
            // does not exist.
            return nullptr;
        }
    }
    return cur;
}

// An expected object is a pattern: its keys must be present and match, and further keys in the
// actual one are ignored, at each level of nested objects. Thus {"a": 1} matches {"a": 1, "b": 2}.
// Arrays go to the plain == at the end, so objects inside them get no such leeway.
bool Matches(const Json& actual, const Json& expected) {
    if (expected.is_object() && actual.is_object()) {
        for (auto& [k, v] : expected.items()) {
            auto it = actual.find(k);
            if (it == actual.end() || !Matches(*it, v)) return false;
        }
        return true;
    }
    // Numbers are equal only when they are the same number (`~` allows a
    // tolerance); a whole number and the same fraction-free float are equal.
    if (expected.is_number() && actual.is_number()) {
        // Integers are not compared through double, which cannot tell 9007199254740992 from
        // 9007199254740993.
        if (expected.is_number_integer() && actual.is_number_integer()) return expected == actual;
        return actual.get<double>() == expected.get<double>();
    }
    return actual == expected;
}

// Returns an empty string if the fact holds and otherwise the message to print; RunChecks counts
// passes and failures by that.
std::string Evaluate(const Json& root, const Check& c) {
    bool wantLen = false, wantKeys = false;
    const Json* found = Resolve(root, c.path, wantLen, wantKeys);
    if (!found) return "no value at " + c.path;
    // size() counts the elements of an array or object. The library gives 1 for a string, whatever
    // its length, and 0 for null.
    Json actual = wantLen ? Json(found->size()) : *found;
    if (wantKeys) {
        // For a value that is not an object the list of keys stays empty.
        actual = Json::array();
        if (found->is_object())
            for (auto& [k, v] : found->items()) actual.push_back(k);
    }
    Json expected;
    try {
        // The expected text must be full JSON, so a string needs its quotes. Text that does not
        // parse becomes a failed check and does not stop the remaining ones.
        expected = Json::parse(c.expected);
    } catch (const std::exception& ex) {
        return "expected value is not JSON: " + c.expected;
    }
    bool ok = false;
    // The tolerance of ~ is a thousandth of the expected value but at least 0.001: an expected
    // 5000 allows 5 either way, an expected 0 allows 0.001.
    const std::string& op = c.op;
    // For an object, == also wants the same number of keys, which Matches alone does not ask. This
    // holds for the outermost object only.
    if (op == "==")
        ok = Matches(actual, expected) &&
             (!expected.is_object() || actual.size() == expected.size());
    else if (op == "!=")
        ok = !Matches(actual, expected);
    else if (op == "~")
        ok = actual.is_number() && expected.is_number() &&
             std::fabs(actual.get<double>() - expected.get<double>()) <=
                 1e-3 * std::max(1.0, std::fabs(expected.get<double>()));
    else if (op == "<" || op == "<=" || op == ">" || op == ">=") {
        if (!actual.is_number() || !expected.is_number())
            return c.path + " is not a number: " + actual.dump();
        double a = actual.get<double>(), e = expected.get<double>();
        ok = op == "<" ? a < e : op == "<=" ? a <= e : op == ">" ? a > e : a >= e;
    } else if (op == "contains" || op == "!contains") {
        // Array elements are tried with Matches, so a few keys are enough to find an object in a
        // list. A string is searched for a substring. With other types has stays false, so
        // !contains holds for them.
        bool has = false;
        if (actual.is_array()) {
            for (auto& el : actual)
                if (Matches(el, expected)) has = true;
        } else if (actual.is_string() && expected.is_string()) {
            has = actual.get<std::string>().find(expected.get<std::string>()) != std::string::npos;
        }
        ok = op == "contains" ? has : !has;
    } else {
        return "unknown operator " + op;
    }
    if (ok) return {};
    std::string shown = actual.dump();
    if (shown.size() > 600) shown = shown.substr(0, 600) + "...";
    return c.path + " " + op + " " + c.expected + " does not hold: it is " + shown;
}

}  // namespace

// Reads the whole scenario first, then starts the runs one after another on a shared data
// directory, testing each run's facts before the next begins. Returns 0 if everything held, 1 if a
// check failed and 2 if the scenario could not be carried out.
static int RunChecks(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: scenario_check CONFECTORY FILE.scn\n";
        return 2;
    }
    fs::path exe = argv[1], scn = argv[2];
    std::ifstream in(scn);
    if (!in) {
        std::cerr << scn << ": cannot open\n";
        return 2;
    }
    // One run exists from the start, so lines before any "#! run" have a run to belong to and
    // runs.back() is valid.
    std::vector<Run> runs(1);
    // The fixture, the unchanged names and the seed belong to the scenario, not to a run, wherever
    // their directives stand; for fixture and seed the last directive wins.
    std::optional<std::string> fixture;
    std::vector<std::string> unchanged;
    std::string seed = "1";
    std::string line;
    int lineNo = 0, dumps = 0;
    // The counts of the repeats the current line is inside: a dump there is
    // printed as many times as they multiply to.
    std::vector<int> repeats;
    int failures = 0, passes = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string t = Trim(line);
        Run& run = runs.back();
        if (t.rfind("#!", 0) == 0) {
            std::istringstream d(t.substr(2));
            std::string word, rest;
            d >> word;
            std::getline(d, rest);
            rest = Trim(rest);
            if (word == "run") {
                runs.emplace_back();
                // Each run's output is read on its own, so its dumps are numbered from the start
                // again.
                dumps = 0;
                repeats.clear();
                runs.back().script.push_back("");  // keep line numbers readable
                continue;                          // `run` no longer names the current run
            } else if (word == "data")
                fixture = rest;
            else if (word == "exit")
                run.expectedExit = std::atoi(rest.c_str());
            else if (word == "stderr")
                run.stderrMust.push_back(rest);
            else if (word == "unchanged")
                unchanged.push_back(rest);
            else if (word == "seed")
                seed = rest;
            else {
                std::cerr << scn.string() << ':' << lineNo << ": unknown directive '" << word
                          << "'\n";
                return 2;
            }
            run.script.push_back("");
            continue;
        }
        Check c;
        c.line = lineNo;
        // Must be tested before "#>", which is a prefix of it; otherwise "file" would be taken for
        // a path.
        if (t.rfind("#>file", 0) == 0) {
            std::istringstream d(t.substr(6));
            d >> c.file;
            std::string rest;
            std::getline(d, rest);
            if (c.file.empty() || !ParseCheck(rest, c)) {
                std::cerr << scn.string() << ':' << lineNo << ": bad check\n";
                return 2;
            }
            // A file fact needs no dump number, because the file is read after the run; it may
            // therefore stand inside a repeat.
            run.checks.push_back(c);
        } else if (t.rfind("#>", 0) == 0) {
            if (!ParseCheck(t.substr(2), c)) {
                std::cerr << scn.string() << ':' << lineNo << ": bad check\n";
                return 2;
            }
            if (!repeats.empty()) {
                std::cerr << scn.string() << ':' << lineNo
                          << ": a check inside a repeat: put it after the repeat's end\n";
                return 2;
            }
            // The latest dump so far. With none before the check this is -1, which is reported
            // after the run as a missing dump.
            c.dumpIndex = dumps - 1;
            run.checks.push_back(c);
        } else if (t == "dump") {
            // A dump within "repeat 3" and an inner "repeat 2" is printed 3 * 2 = 6 times, so a
            // check after both ends looks at the sixth. A repeat of 0 adds none.
            int times = 1;
            for (int n : repeats) times *= n;
            dumps += times;
        } else if (t.rfind("repeat ", 0) == 0) {
            // Text that is not a number counts as 0, and so does a negative count, which would
            // otherwise lower the number of dumps.
            repeats.push_back(std::max(0, std::atoi(t.c_str() + 7)));
        } else if (t == "end" && !repeats.empty()) {
            repeats.pop_back();
        }
        run.script.push_back(line);
    }

    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char dirTemplate[] = "/tmp/confectory-scn-XXXXXX";
    if (!::mkdtemp(dirTemplate)) {
        std::cerr << "cannot create a temporary directory\n";
        return 2;
    }
    fs::path work = dirTemplate;
    fs::path data = work / "data";
    fs::create_directories(data);
    if (fixture) {
        fs::path src = scn.parent_path() / "fixtures" / *fixture;
        std::error_code ec;
        fs::copy_file(src, data / "data.json", ec);
        if (ec) {
            std::cerr << scn.string() << ": cannot copy fixture " << src << ": " << ec.message()
                      << '\n';
            return 2;
        }
    }
    // Taken after the fixture is in place and before the first run, so the fixture itself can be
    // tested for staying unchanged.
    std::vector<std::string> before;
    before.reserve(unchanged.size());
    for (auto& name : unchanged) before.push_back(ReadFile(data / name));

    for (size_t r = 0; r < runs.size(); ++r) {
        Run& run = runs[r];
        fs::path scriptPath = work / ("run" + std::to_string(r) + ".scn");
        {
            // The block closes the stream, so the script is completely written before the
            // executable opens it.
            std::ofstream out(scriptPath);
            for (auto& l : run.script) out << l << '\n';
        }
        fs::path outPath = work / "stdout", errPath = work / "stderr";
        // The seed passes through atoll, so the shell gets a plain number. Input comes from
        // /dev/null so that the program cannot wait for a terminal. Both output files are
        // overwritten by the next run and have to be read before it.
        std::string cmd = "'" + exe.string() + "' script '" + scriptPath.string() +
                          "' --data-dir '" + data.string() + "' --seed " +
                          std::to_string(std::atoll(seed.c_str())) + " >'" + outPath.string() +
                          "' 2>'" + errPath.string() + "' </dev/null";
        int status = std::system(cmd.c_str());
        // A shell reports a command killed by signal n as 128 + n. The same sum is used if the
        // shell itself is killed, so signal 11 reads as 139 either way.
        int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::string err = ReadFile(errPath);
        std::vector<Json> dumpsOut;
        std::istringstream outLines(ReadFile(outPath));
        std::string l;
        bool badOutput = false;
        // Each line of output is one dump. A line that does not parse takes no place in dumpsOut,
        // and however many there are, they add one failure.
        while (std::getline(outLines, l)) {
            try {
                dumpsOut.push_back(Json::parse(l));
            } catch (const std::exception&) {
                badOutput = true;
                std::cerr << scn.string() << ": run " << r + 1
                          << " printed a line that is not JSON: " << l << '\n';
            }
        }
        if (badOutput) ++failures;
        if (exitCode != run.expectedExit) {
            ++failures;
            std::cerr << scn.string() << ": run " << r + 1 << " exited with " << exitCode
                      << ", expected " << run.expectedExit
                      << "\n--- its standard error (last lines) ---\n"
                      << (err.size() > 3000 ? err.substr(err.size() - 3000) : err) << '\n';
        }
        for (auto& must : run.stderrMust) {
            if (err.find(must) == std::string::npos) {
                ++failures;
                std::cerr << scn.string() << ": run " << r + 1 << ": standard error lacks '" << must
                          << "'\n";
            } else {
                ++passes;
            }
        }
        // File facts see the data directory as this run left it, since the next run has not
        // started.
        for (auto& c : run.checks) {
            std::string why;
            if (!c.file.empty()) {
                Json doc;
                // A missing file also ends up here as invalid JSON, since it reads as an empty
                // string.
                try {
                    doc = Json::parse(ReadFile(data / c.file));
                    why = Evaluate(doc, c);
                } catch (const std::exception& ex) {
                    why = c.file + " is not valid JSON: " + ex.what();
                }
            } else if (c.dumpIndex < 0 || static_cast<size_t>(c.dumpIndex) >= dumpsOut.size()) {
                why = "no dump number " + std::to_string(c.dumpIndex + 1) + " (the run printed " +
                      std::to_string(dumpsOut.size()) + ")";
            } else {
                why = Evaluate(dumpsOut[static_cast<size_t>(c.dumpIndex)], c);
            }
            if (why.empty()) {
                ++passes;
            } else {
                ++failures;
                std::cerr << scn.string() << ':' << c.line << ": " << why << '\n';
            }
        }
    }
    // Compared once, after the last run; a change undone by a later run is not noticed.
    for (size_t i = 0; i < unchanged.size(); ++i) {
        if (ReadFile(data / unchanged[i]) != before[i]) {
            ++failures;
            std::cerr << scn.string() << ": " << unchanged[i] << " changed during the runs\n";
        } else {
            ++passes;
        }
    }
    std::error_code ec;
    // An error while removing the folder is ignored, so it cannot turn a passed scenario into a
    // failed one.
    if (failures == 0)
        fs::remove_all(work, ec);
    else
        std::cerr << "(kept the run's files in " << work.string() << ")\n";
    std::cout << passes << " passed, " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}

// An exception that gets this far means the scenario could not be finished, so it shares status 2
// and is not mistaken for a failed check.
int main(int argc, char** argv) {
    try {
        return RunChecks(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "scenario_check: " << e.what() << '\n';
        return 2;
    }
}
