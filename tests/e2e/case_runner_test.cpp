// Every folder under tests/e2e/cases is a test of its own: the files to start from, the keys to
// send, and the screen and the files there must be at the end. tests/e2e/cases/README.md gives
// the format; adding a case is adding a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"

#ifndef TARVO_E2E_CASES
#define TARVO_E2E_CASES "tests/e2e/cases"
#endif

namespace tarvo::e2e {
namespace {

namespace fs = std::filesystem;

// Every case runs on a terminal of this size.
constexpr int Rows = 25;
constexpr int Cols = 80;

// A mistake in a case folder, named by file and line.
struct CaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
  throw CaseError(file + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what);
}

std::string bytesOf(const fs::path& path) {
  if (!support::exists(path.string())) throw CaseError("cannot read " + path.string());
  return support::readBytes(path.string());
}

struct Line {
  int number;
  std::string text;
};

// The lines of a text file; a final line end makes no empty line after it, and a CR before
// the LF is dropped.
std::vector<Line> linesOf(const fs::path& path) {
  std::string text = bytesOf(path);
  std::vector<Line> lines;
  std::size_t at = 0;
  for (int n = 1; at < text.size(); ++n) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back({n, line});
    at = end + 1;
  }
  return lines;
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool isComment(const std::string& line) { return line.empty() || line[0] == '#'; }

// Control bytes written out, so a message shows what a file really holds.
std::string visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// ---- what the screen must show

struct ScreenCheck {
  enum class Kind { Stretch, Cursor, Anywhere } kind = Kind::Stretch;
  int row = 0;
  int first = 1;
  int last = 0;  // 0: the last column
  int col = 0;   // of the cursor
  std::string text;
  std::string where;  // file:line, for messages

  int lastColumn(const PtySession& s) const { return last == 0 ? s.cols() : last; }

  std::string actual(const PtySession& s) const {
    switch (kind) {
      case Kind::Stretch: return trimmed(s.rowText(row, first, lastColumn(s)));
      case Kind::Cursor: {
        auto [r, c] = s.cursor();
        return std::to_string(r) + "," + std::to_string(c);
      }
      case Kind::Anywhere: return "";
    }
    return "";
  }

  bool holds(const PtySession& s) const {
    if (kind == Kind::Anywhere) return s.screenText().find(text) != std::string::npos;
    return actual(s) == text;
  }

  std::string place(const PtySession& s) const {
    switch (kind) {
      case Kind::Stretch:
        if (first == 1 && last == 0) return "row " + std::to_string(row);
        return "row " + std::to_string(row) + ", columns " + std::to_string(first) + "-" +
               std::to_string(lastColumn(s));
      case Kind::Cursor: return "the cursor";
      case Kind::Anywhere: return "the screen";
    }
    return "";
  }

  // Expected against actual, for a check that does not hold.
  std::string difference(const PtySession& s) const {
    std::string out = where + ": " + place(s) + "\n";
    if (kind == Kind::Anywhere) return out + "  nowhere shows |" + text + "|\n";
    return out + "  expected |" + text + "|\n" + "  actual   |" + actual(s) + "|\n";
  }
};

int number(const std::string& text, const std::string& file, int line) {
  if (text.empty() || text.size() > 4 ||
      !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
    fail(file, line, "\"" + text + "\" is not a row or column number");
  }
  return std::stoi(text);
}

// "ROW: text", "ROW,COL: text", "ROW,FIRST-LAST: text" or "cursor: ROW,COL"; one blank after
// the colon is dropped.
ScreenCheck parseCheck(const std::string& line, const std::string& file, int lineNo) {
  ScreenCheck check;
  check.where = file + ":" + std::to_string(lineNo);
  std::size_t colon = line.find(':');
  if (colon == std::string::npos) {
    fail(file, lineNo, "expected \"ROW: text\" or \"cursor: ROW,COL\", got \"" + line + "\"");
  }
  std::string place = line.substr(0, colon);
  std::string text = line.substr(colon + 1);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  if (place == "cursor") {
    check.kind = ScreenCheck::Kind::Cursor;
    std::size_t comma = text.find(',');
    if (comma == std::string::npos) fail(file, lineNo, "the cursor is given as ROW,COL");
    check.row = number(text.substr(0, comma), file, lineNo);
    check.col = number(text.substr(comma + 1), file, lineNo);
    if (check.row < 1 || check.row > Rows || check.col < 1 || check.col > Cols) {
      fail(file, lineNo, "no such place on the screen: \"" + text + "\"");
    }
    check.text = std::to_string(check.row) + "," + std::to_string(check.col);
    return check;
  }
  std::size_t comma = place.find(',');
  check.row = number(place.substr(0, comma), file, lineNo);
  if (comma != std::string::npos) {
    std::string columns = place.substr(comma + 1);
    std::size_t dash = columns.find('-');
    check.first = number(columns.substr(0, dash), file, lineNo);
    if (dash != std::string::npos) check.last = number(columns.substr(dash + 1), file, lineNo);
  }
  if (check.row < 1 || check.row > Rows || check.first < 1 || check.first > Cols ||
      check.last > Cols || (check.last != 0 && check.last < check.first)) {
    fail(file, lineNo, "no such place on the screen: \"" + place + "\"");
  }
  check.text = trimmed(text);
  return check;
}

// ---- the keys

struct Step {
  std::string bytes;                // sent when there is no wait
  std::optional<ScreenCheck> wait;  // or waited for
};

std::vector<Step> parseKeys(const fs::path& path) {
  std::vector<Step> steps;
  for (const auto& [n, line] : linesOf(path)) {
    if (isComment(line)) continue;
    Step step;
    if (line.rfind("text:", 0) == 0) {
      step.bytes = line.substr(line.rfind("text: ", 0) == 0 ? 6 : 5);
    } else if (line.rfind("wait:", 0) == 0) {
      ScreenCheck check;
      check.kind = ScreenCheck::Kind::Anywhere;
      check.where = "keys:" + std::to_string(n);
      check.text = line.substr(line.rfind("wait: ", 0) == 0 ? 6 : 5);
      if (check.text.empty()) fail("keys", n, "wait: needs the text to wait for");
      step.wait = check;
    } else if (line.rfind("wait ", 0) == 0) {
      step.wait = parseCheck(line.substr(5), "keys", n);
    } else {
      step.bytes = keyBytes(line);
      bool named = step.bytes != line;
      if (!named && (line.rfind("Ctrl+", 0) == 0 || line.rfind("Shift+", 0) == 0)) {
        fail("keys", n, "no key is called \"" + line + "\" (use text: to type it)");
      }
    }
    if (!steps.empty() && steps.back().bytes == "\x1b" && !steps.back().wait && !step.wait) {
      fail("keys", n, "a key straight after Esc makes Alt+key; wait for what Esc shows before it");
    }
    steps.push_back(step);
  }
  return steps;
}

// ---- files

// "NAME" or "NAME as OTHER": a fixture and the name it has in the test's folder.
std::vector<std::pair<std::string, std::string>> parseFixtures(const fs::path& path,
                                                               const std::string& file) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [n, line] : linesOf(path)) {
    if (isComment(line)) continue;
    std::size_t as = line.find(" as ");
    if (as == std::string::npos) {
      out.emplace_back(line, line);
    } else {
      out.emplace_back(line.substr(0, as), line.substr(as + 4));
    }
    if (out.back().first.empty() || out.back().second.empty()) fail(file, n, "no name given");
  }
  return out;
}

std::vector<std::string> namesIn(const fs::path& path) {
  std::vector<std::string> out;
  for (const auto& [n, line] : linesOf(path)) {
    if (!isComment(line)) out.push_back(line);
  }
  return out;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "(nothing)" : out;
}

// Where two files part, for a message: the line (up to a LF) where they first differ.
std::string fileDifference(const std::string& expected, const std::string& actual) {
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::size_t start = expected.rfind('\n', at == 0 ? 0 : at - 1);
  start = (start == std::string::npos || at == 0) ? 0 : start + 1;
  int line = 1 + static_cast<int>(std::count(expected.begin(), expected.begin() + start, '\n'));
  auto lineFrom = [&](const std::string& text) {
    std::size_t end = text.find('\n', start);
    return visible(text.substr(start, end == std::string::npos ? end : end + 1 - start));
  };
  std::ostringstream out;
  out << "  " << expected.size() << " bytes expected, " << actual.size() << " written; first "
      << "difference at byte " << at << ", line " << line << "\n"
      << "  expected |" << lineFrom(expected) << "|\n"
      << "  actual   |" << (start <= actual.size() ? lineFrom(actual) : "") << "|\n";
  return out.str();
}

// ---- one case

const std::set<std::string> KnownEntries = {
    "args",   "files",  "fixtures", "keys",   "screen",
    "status", "expect", "absent",   "folder", "expect-fixtures",
};

void runCase(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (!KnownEntries.count(name)) {
      throw CaseError("unknown entry \"" + name + "\" in the case folder " + folder.string());
    }
  }
  if (!fs::exists(folder / "screen")) throw CaseError("a case needs a screen file");
  std::vector<ScreenCheck> screen;
  for (const auto& [n, line] : linesOf(folder / "screen")) {
    if (!isComment(line)) screen.push_back(parseCheck(line, "screen", n));
  }
  if (screen.empty()) throw CaseError("screen: nothing to check");
  std::vector<Step> steps;
  if (fs::exists(folder / "keys")) steps = parseKeys(folder / "keys");
  std::optional<int> status;
  if (fs::exists(folder / "status")) {
    auto lines = linesOf(folder / "status");
    if (lines.size() != 1) throw CaseError("status: one line, the exit status");
    status = number(lines[0].text, "status", 1);
  }
  std::vector<std::pair<std::string, std::string>> sameAsFixtures;
  if (fs::exists(folder / "expect-fixtures")) {
    sameAsFixtures = parseFixtures(folder / "expect-fixtures", "expect-fixtures");
  }
  std::optional<std::vector<std::string>> absent, names;
  if (fs::exists(folder / "absent")) absent = namesIn(folder / "absent");
  if (fs::exists(folder / "folder")) {
    names = namesIn(folder / "folder");
    std::sort(names->begin(), names->end());
  }

  TempDir dir;
  if (fs::exists(folder / "files")) {
    fs::copy(folder / "files", dir.path(), fs::copy_options::recursive);
  }
  if (fs::exists(folder / "fixtures")) {
    for (const auto& [name, as] : parseFixtures(folder / "fixtures", "fixtures")) {
      dir.copyFixture(name, as);
    }
  }

  std::vector<std::string> args;
  if (fs::exists(folder / "args")) {
    for (const auto& line : linesOf(folder / "args")) args.push_back(line.text);
  } else {
    args = dir.namesBesideLocks();
    if (args.size() > 1) {
      throw CaseError("the folder starts with " + joined(args) + ": say in args which to open");
    }
  }

  StartOptions options;
  options.args = args;
  options.dir = dir.path();
  options.rows = Rows;
  options.cols = Cols;
  PtySession s;
  s.start(options);
  for (const Step& step : steps) {
    if (!step.wait) {
      s.send(step.bytes);
      continue;
    }
    if (!s.waitFor([&] { return step.wait->holds(s); })) {
      FAIL() << "still waiting at " << step.wait->difference(s) << s.dump();
    }
  }

  if (status) {
    int ended = s.waitExit();
    if (ended == -1) {
      ADD_FAILURE() << "status: expected the program to end with " << *status
                    << "; it is still running";
    } else {
      EXPECT_EQ(ended, *status) << "status: the program's exit status";
      EXPECT_TRUE(s.cooked()) << "the terminal was not given back";
    }
  }
  auto allHold = [&] {
    return std::all_of(screen.begin(), screen.end(),
                       [&](const ScreenCheck& c) { return c.holds(s); });
  };
  if (!s.waitFor(allHold)) {
    std::string differences;
    for (const auto& c : screen) {
      if (!c.holds(s)) differences += c.difference(s);
    }
    ADD_FAILURE() << "the screen is not as expected:\n" << differences << s.dump();
  }
  if (!status) {
    EXPECT_TRUE(s.running()) << "the program ended, status " << s.waitExit();
  }

  if (fs::exists(folder / "expect")) {
    for (const auto& e : fs::recursive_directory_iterator(folder / "expect")) {
      if (!e.is_regular_file()) continue;
      std::string name = fs::relative(e.path(), folder / "expect").string();
      if (!dir.exists(name)) {
        ADD_FAILURE() << "expect/" << name << ": no such file; the folder holds "
                      << joined(dir.namesBesideLocks());
        continue;
      }
      std::string expected = bytesOf(e.path()), actual = dir.read(name);
      if (actual != expected) {
        ADD_FAILURE() << "expect/" << name << " differs from the file written:\n"
                      << fileDifference(expected, actual);
      }
    }
  }
  for (const auto& [fixtureName, name] : sameAsFixtures) {
    if (!dir.exists(name)) {
      ADD_FAILURE() << "expect-fixtures: no file " << name << "; the folder holds "
                    << joined(dir.namesBesideLocks());
      continue;
    }
    std::string expected = fixtureBytes(fixtureName), actual = dir.read(name);
    if (actual != expected) {
      ADD_FAILURE() << "expect-fixtures: " << name << " is not the fixture " << fixtureName << ":\n"
                    << fileDifference(expected, actual);
    }
  }
  if (absent) {
    for (const auto& name : *absent) {
      EXPECT_FALSE(dir.exists(name)) << "absent: " << name << " is there";
    }
  }
  if (names) {
    EXPECT_EQ(joined(dir.namesBesideLocks()), joined(*names)) << "folder: the names in the folder";
  }
}

class FolderCase : public testing::Test {
 public:
  explicit FolderCase(fs::path folder) : folder_(std::move(folder)) {}
  void TestBody() override {
    try {
      runCase(folder_);
    } catch (const std::exception& e) {
      FAIL() << folder_.string() << ": " << e.what();
    }
  }

 private:
  fs::path folder_;
};

// A test whose only work is to report a folder that cannot run.
class BrokenFolder : public testing::Test {
 public:
  explicit BrokenFolder(std::string why) : why_(std::move(why)) {}
  void TestBody() override { FAIL() << why_; }

 private:
  std::string why_;
};

bool validName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(),
                                      [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

std::string sanitised(std::string name) {
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return "Bad_name_" + name;
}

bool registerCases() {
  fs::path root = TARVO_E2E_CASES;
  if (!fs::is_directory(root)) {
    std::string why = "no case folder at " + root.string();
    testing::RegisterTest("Case", "FolderMissing", nullptr, nullptr, __FILE__, __LINE__,
                          [why]() -> testing::Test* { return new BrokenFolder(why); });
    return false;
  }
  std::vector<fs::path> folders;
  for (const auto& e : fs::directory_iterator(root)) {
    if (e.is_directory()) folders.push_back(e.path());
  }
  std::sort(folders.begin(), folders.end());
  for (const auto& folder : folders) {
    std::string name = folder.filename().string();
    if (validName(name)) {
      testing::RegisterTest("Case", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [folder]() -> testing::Test* { return new FolderCase(folder); });
    } else {
      std::string why = folder.string() + ": name a case with letters, digits and _ only";
      testing::RegisterTest("Case", sanitised(name).c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [why]() -> testing::Test* { return new BrokenFolder(why); });
    }
  }
  return true;
}

const bool Registered = registerCases();

}  // namespace
}  // namespace tarvo::e2e
