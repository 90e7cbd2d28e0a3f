// tarvo-map: checks, draws and converts Motel Map files without the editor's screen.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/map_check.h"
#include "storage/map_file.h"
#include "storage/safe_write.h"
#include "tools/check_report.h"
#include "tools/graphviz.h"
#include "tools/map_dot.h"
#include "tools/map_json.h"
#include "tools/map_source.h"
#include "tools/output.h"

#ifndef TARVO_VERSION
#define TARVO_VERSION "1.10"
#endif

namespace tarvo::tool {
namespace {

// Exit statuses: check's 1 and 2 say what it found; 2 is also every failure.
constexpr int Clean = 0;
constexpr int WarningsOnly = 1;
constexpr int Trouble = 2;

// A JSON map of 300 rooms of the longest descriptions, each character escaped, stays
// well below this.
constexpr std::size_t MaxJsonBytes = 256u << 20;

constexpr const char* HelpText =
    "Usage: tarvo-map COMMAND [OPTION]... FILE...\n"
    "Checks, draws and converts Motel Map files, the room maps of Kestrel Motel.\n"
    "\n"
    "Commands:\n"
    "  check [--json] [-q] MAP...  report broken and doubtful links, one finding a line\n"
    "  stats [--json] MAP          count rooms and links, and the paths from room 1\n"
    "  dot [-o FILE] MAP           the map as a Graphviz graph (DOT)\n"
    "  svg [-o FILE] MAP           the graph drawn by Graphviz's dot as SVG\n"
    "  png [-o FILE] MAP           the graph drawn by Graphviz's dot as PNG\n"
    "  json [-o FILE] MAP          the whole map as JSON\n"
    "  from-json [-o MAP] FILE     the map file of a map in JSON\n"
    "\n"
    "Options:\n"
    "  -o, --output=FILE  write FILE, replacing it safely, instead of standard output\n"
    "      --json         print the findings or the stats as JSON\n"
    "  -q, --quiet        print no findings; only the exit status tells\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "A MAP or FILE of \"-\" is standard input, an output FILE of \"-\" standard output.\n"
    "\n"
    "Exit status: 0 done (check: nothing found); 1 check found warnings only;\n"
    "2 check found errors, or the command failed: bad usage, a file that cannot be\n"
    "read or written or does not read completely, bad JSON, Graphviz missing or failing.\n";

enum class Option { Json, Quiet, Output };

struct Command {
  const char* name;
  std::set<Option> options;
  bool manyOperands;
};

const std::vector<Command> Commands = {
    {"check", {Option::Json, Option::Quiet}, true},
    {"stats", {Option::Json}, false},
    {"dot", {Option::Output}, false},
    {"svg", {Option::Output}, false},
    {"png", {Option::Output}, false},
    {"json", {Option::Output}, false},
    {"from-json", {Option::Output}, false},
};

struct Invocation {
  const Command* command = nullptr;
  std::vector<std::string> operands;
  std::string output = "-";
  bool json = false;
  bool quiet = false;
};

struct UsageError {
  std::string text;
};

void say(const std::string& text) { std::fprintf(stderr, "tarvo-map: %s\n", text.c_str()); }

int usageFailure(const std::string& text) {
  say(text);
  std::fprintf(stderr, "Try 'tarvo-map --help' for more information.\n");
  return Trouble;
}

std::string shownName(const std::string& name) { return name == "-" ? "<stdin>" : name; }

// Options may stand before, between and after the operands; "--" ends them.
Invocation parseArguments(const Command& command, const std::vector<std::string>& args) {
  Invocation inv;
  inv.command = &command;
  auto allowed = [&](Option o, const std::string& arg) {
    if (!command.options.count(o)) {
      throw UsageError{std::string(command.name) + ": no option " + arg};
    }
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      inv.operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--json") {
      allowed(Option::Json, arg);
      inv.json = true;
    } else if (arg == "-q" || arg == "--quiet") {
      allowed(Option::Quiet, arg);
      inv.quiet = true;
    } else if (arg == "-o" || arg == "--output") {
      allowed(Option::Output, arg);
      if (i + 1 == args.size()) throw UsageError{arg + " needs a file name"};
      inv.output = args[++i];
    } else if (arg.rfind("--output=", 0) == 0 || (arg.size() > 2 && arg.compare(0, 2, "-o") == 0)) {
      allowed(Option::Output, "-o");
      inv.output = arg[1] == 'o' ? arg.substr(2) : arg.substr(9);
      if (inv.output.empty()) throw UsageError{"-o needs a file name"};
    } else {
      throw UsageError{std::string(command.name) + ": unknown option " + arg};
    }
  }
  if (inv.operands.empty()) {
    throw UsageError{std::string(command.name) + ": no " +
                     (std::string(command.name) == "from-json" ? "JSON file" : "map") + " given"};
  }
  if (!command.manyOperands && inv.operands.size() > 1) {
    throw UsageError{std::string(command.name) + ": one file only, not " +
                     std::to_string(inv.operands.size())};
  }
  return inv;
}

// Every finding of one map file: how far it read, then the rooms it holds.
std::vector<Finding> findingsOf(const LoadedMap& loaded) {
  std::vector<Finding> all = loaded.readFindings;
  std::vector<Finding> rooms = checkMap(*loaded.map);
  all.insert(all.end(), rooms.begin(), rooms.end());
  std::stable_sort(all.begin(), all.end(), [](const Finding& a, const Finding& b) {
    if (a.room != b.room) return a.room < b.room;
    return a.severity == Severity::Error && b.severity != Severity::Error;
  });
  return all;
}

bool finish(const std::string& bytes, const std::string& output) {
  Outcome written = writeOutput(output, bytes);
  if (!written.message.empty()) say(written.message);
  return written.ok;
}

int runCheck(const Invocation& inv) {
  int status = Clean;
  std::vector<FileFinding> all;
  for (const std::string& name : inv.operands) {
    LoadedMap loaded;
    if (Outcome read = loadMap(name, loaded); !read.ok) {
      say(shownName(name) + ": " + read.message);
      status = Trouble;
      continue;
    }
    std::string lines;
    for (Finding& f : findingsOf(loaded)) {
      status = std::max(status, f.severity == Severity::Error ? Trouble : WarningsOnly);
      FileFinding ff{shownName(name), std::move(f)};
      lines += findingLine(ff) + "\n";
      all.push_back(std::move(ff));
    }
    if (!inv.quiet && !inv.json && !finish(lines, "-")) return Trouble;
  }
  if (!inv.quiet && inv.json && !finish(findingsJson(all), "-")) return Trouble;
  return status;
}

// The one map of a command that needs all of it; null after saying why not.
std::unique_ptr<LoadedMap> completeMap(const std::string& name) {
  auto loaded = std::make_unique<LoadedMap>();
  if (Outcome read = loadMap(name, *loaded); !read.ok) {
    say(shownName(name) + ": " + read.message);
    return nullptr;
  }
  if (!loaded->complete()) {
    const Finding& f = loaded->readFindings.front();
    say(shownName(name) + ":" + std::to_string(f.room) + ": " + f.text);
    return nullptr;
  }
  return loaded;
}

int runStats(const Invocation& inv) {
  auto loaded = completeMap(inv.operands[0]);
  if (!loaded) return Trouble;
  MapStats stats = mapStats(*loaded->map);
  std::string text = inv.json ? statsJson(*loaded->map, stats) : statsText(*loaded->map, stats);
  return finish(text, "-") ? Clean : Trouble;
}

int runDrawing(const Invocation& inv, const std::string& format) {
  auto loaded = completeMap(inv.operands[0]);
  if (!loaded) return Trouble;
  std::string dot = mapToDot(*loaded->map);
  if (format == "dot") return finish(dot, inv.output) ? Clean : Trouble;
  if (format == "png" && inv.output == "-" && ::isatty(STDOUT_FILENO)) {
    say("png: a picture is no text for the terminal; give -o FILE");
    return Trouble;
  }
  GraphvizResult drawn = runGraphviz(format, dot);
  switch (drawn.run) {
    case GraphvizRun::Done: return finish(drawn.output, inv.output) ? Clean : Trouble;
    case GraphvizRun::NotInstalled:
      say("Graphviz is not installed; apt-get install graphviz");
      return Trouble;
    case GraphvizRun::Failed: say(drawn.error); return Trouble;
  }
  return Trouble;
}

int runJson(const Invocation& inv) {
  auto loaded = completeMap(inv.operands[0]);
  if (!loaded) return Trouble;
  return finish(mapToJson(*loaded->map), inv.output) ? Clean : Trouble;
}

int runFromJson(const Invocation& inv) {
  const std::string& name = inv.operands[0];
  WholeFile json = readWholeFile(name, MaxJsonBytes);
  if (!json.ok) {
    say(shownName(name) + ": " + json.error);
    return Trouble;
  }
  const std::string& text = json.bytes;
  auto map = std::make_unique<MapModel>();
  JsonProblem problem;
  if (!mapFromJson(text, *map, problem)) {
    std::string where = shownName(name);
    if (problem.line > 0) {
      where += ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column);
    }
    say(where + ": " + problem.text);
    return Trouble;
  }
  if (inv.output == "-") return finish(mapFileText(*map), "-") ? Clean : Trouble;
  map->state.mapName = inv.output;
  SafeWrite written = writeFileSafely(map->failure, inv.output,
                                      [&](TextFile& file) { return writeMapFile(*map, file); });
  if (!written.replaced()) {
    say(inv.output + ": " + failureText(map->failure.errorNumber));
    return Trouble;
  }
  if (written.result == WriteResult::ReplacedUnconfirmed) {
    say(unconfirmedWrite(inv.output, map->failure));
  }
  return Clean;
}

int run(const std::vector<std::string>& args) {
  if (args.empty()) return usageFailure("no command given");
  const std::string& first = args[0];
  if (first == "-h" || first == "--help" || first == "help") {
    return writeStandardOutput(HelpText).ok ? Clean : Trouble;
  }
  if (first == "--version") {
    return writeStandardOutput("tarvo-map (Tarvo) " TARVO_VERSION "\n").ok ? Clean : Trouble;
  }
  auto command = std::find_if(Commands.begin(), Commands.end(),
                              [&](const Command& c) { return first == c.name; });
  if (command == Commands.end()) {
    return usageFailure(first[0] == '-' ? "no command given before " + first
                                        : "unknown command " + first);
  }
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (std::find(rest.begin(), rest.end(), "--help") != rest.end() ||
      std::find(rest.begin(), rest.end(), "-h") != rest.end()) {
    return writeStandardOutput(HelpText).ok ? Clean : Trouble;
  }
  Invocation inv;
  try {
    inv = parseArguments(*command, rest);
  } catch (const UsageError& e) {
    return usageFailure(e.text);
  }
  const std::string name = command->name;
  if (name == "check") return runCheck(inv);
  if (name == "stats") return runStats(inv);
  if (name == "json") return runJson(inv);
  if (name == "from-json") return runFromJson(inv);
  return runDrawing(inv, name);
}

}  // namespace
}  // namespace tarvo::tool

int main(int argc, char** argv) {
  try {
    return tarvo::tool::run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    tarvo::tool::say(e.what());
    return tarvo::tool::Trouble;
  }
}
