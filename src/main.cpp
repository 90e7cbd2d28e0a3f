#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "commands/fatal_report.h"
#include "core/startup.h"
#include "editor/editor.h"
#include "editor/exit_screen.h"
#include "screen/terminal_device.h"
#include "text/cp437.h"
#include "text/version.h"

namespace {

constexpr const char* Usage =
    "Usage: tarvo NAME\n"
    "       tarvo ['?' | /?]\n"
    "       tarvo --help | --version\n"
    "Full-screen editor for Motel Map files. Opens the map NAME, or offers to create\n"
    "it; \".MAP\" is added when the file's own name (after the last /) has no dot.\n"
    "Without NAME, or with ? or /?, shows a short help screen. A NAME that begins\n"
    "with - goes after --: tarvo -- -x.\n"
    "\n"
    "  -h, --help     print this text and exit\n"
    "  -V, --version  print the version and exit\n"
    "\n"
    "Keys and commands: man tarvo\n";

// Prints text for --help or --version; these never take the terminal. Status 1 when the
// text could not be written, so `tarvo --help > /dev/full` does not pass for success.
int printAndEnd(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "tarvo: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

enum class Asked { Edit, Help, Version, Unknown };

struct CommandLine {
  Asked asked = Asked::Edit;
  std::string tail;     // the words of the map name, joined by blanks
  std::string unknown;  // the option not understood
};

// GNU rules: options anywhere, short ones grouped, long ones abbreviated, "--" ending them;
// "-" alone is a word like any other. The first option that asks for something decides.
CommandLine readCommandLine(int argc, char** argv) {
  CommandLine line;
  bool optionsEnded = false;
  int words = 0;
  auto ask = [&line](Asked what) {
    if (line.asked == Asked::Edit) line.asked = what;
  };
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      line.tail += (words++ > 0 ? " " : "") + arg;
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg[1] == '-') {
      std::string name = arg.substr(2);
      bool help = std::string("help").rfind(name, 0) == 0;
      bool version = std::string("version").rfind(name, 0) == 0;
      if (help) {
        ask(Asked::Help);
      } else if (version) {
        ask(Asked::Version);
      } else if (line.asked == Asked::Edit) {
        line.asked = Asked::Unknown;
        line.unknown = arg;
      }
    } else {
      for (std::size_t k = 1; k < arg.size(); ++k) {
        if (arg[k] == 'h') {
          ask(Asked::Help);
        } else if (arg[k] == 'V') {
          ask(Asked::Version);
        } else if (line.asked == Asked::Edit) {
          line.asked = Asked::Unknown;
          line.unknown = std::string("-") + arg[k];
        }
      }
    }
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line = readCommandLine(argc, argv);
  switch (line.asked) {
    case Asked::Help: return printAndEnd(Usage);
    case Asked::Version:
      return printAndEnd(std::string("tarvo ") + tarvo::VersionNumber + "\n" +
                         tarvo::VersionNotice);
    case Asked::Unknown:
      std::fprintf(stderr, "tarvo: unknown option '%s'\nTry 'tarvo --help'.\n",
                   line.unknown.c_str());
      return 2;
    case Asked::Edit: break;
  }
  const std::string& tail = line.tail;

  auto ed = std::make_unique<tarvo::Editor>();
  // Beside the editor rather than in this frame: a key then finds the few fields it reads
  // on a page or two, and the calls it makes on the stack's first pages.
  auto device = std::make_unique<tarvo::TerminalDevice>();
  tarvo::TerminalDevice& term = *device;
  // Unsaved edits survive a closed terminal window or a kill; the line saying where they
  // went stays on the terminal.
  term.onHangup = [&ed] {
    tarvo::RescueNote note = tarvo::rescueEditedMap(*ed);
    tarvo::releaseMapLock(ed->lock);
    return tarvo::TerminalDevice::Farewell{note.line, note.failed ? 1 : 0};
  };
  term.unsavedChanges = [&ed] { return ed->state.changedFlag; };
  if (const std::string refused = term.start(); !refused.empty()) {
    std::fprintf(stderr, "tarvo: %s\n", refused.c_str());
    return 1;
  }
  try {
    ed->console.device = &term;
    tarvo::runTarvo(*ed, tail);
  } catch (const tarvo::ProgramEnd& end) {
    // The map is settled now: a hangup while the last screen goes out writes no rescue file.
    term.onHangup = nullptr;
    tarvo::releaseMapLock(ed->lock);
    term.present(ed->console);
    term.restore();
    return end.status;
  } catch (const std::exception& e) {
    // Nothing is thrown on purpose but ProgramEnd: this is the net for what the library
    // throws (memory running out), so that the edits still reach a rescue file.
    tarvo::RescueNote note = tarvo::rescueEditedMap(*ed);
    tarvo::releaseMapLock(ed->lock);
    term.restore();
    std::fprintf(stderr, "tarvo: %s\n", e.what());
    if (!note.line.empty()) std::fprintf(stderr, "%s\n", tarvo::cp437Text(note.line).c_str());
    return 1;
  }
  return 0;
}
