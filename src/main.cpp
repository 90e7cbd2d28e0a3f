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
#include "text/version.h"

namespace {

constexpr const char* Usage =
    "Usage: tarvo NAME\n"
    "       tarvo [? | /?]\n"
    "       tarvo --help | --version\n"
    "Full-screen editor for Motel Map files. Opens the map NAME, or offers to create\n"
    "it; \".MAP\" is added when NAME has no dot. Without NAME, or with ? or /?, shows\n"
    "a short help screen.\n"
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

}  // namespace

int main(int argc, char** argv) {
  // Only these exact single words are options: any other command line is a map name, and no
  // map can sensibly be called --HELP.MAP.
  if (argc == 2) {
    std::string arg = argv[1];
    if (arg == "--help" || arg == "-h") return printAndEnd(Usage);
    if (arg == "--version" || arg == "-V")
      return printAndEnd(std::string("tarvo ") + tarvo::VersionNumber + "\n");
  }

  std::string tail;
  for (int i = 1; i < argc; ++i) tail += (i > 1 ? " " : "") + std::string(argv[i]);

  auto ed = std::make_unique<tarvo::Editor>();
  tarvo::TerminalDevice term;
  // Unsaved edits survive a closed terminal window or a kill; the line saying where they
  // went stays on the terminal.
  term.onHangup = [&ed] { return tarvo::rescueUnsavedMap(*ed); };
  term.unsavedChanges = [&ed] { return ed->state.changedFlag; };
  try {
    term.start();
    ed->console.device = &term;
    tarvo::runTarvo(*ed, tail);
  } catch (const tarvo::ProgramEnd& end) {
    // The map is settled now: a hangup while the last screen goes out writes no rescue file.
    term.onHangup = nullptr;
    term.present(ed->console);
    term.restore();
    return end.status;
  } catch (const std::exception& e) {
    std::string note = tarvo::rescueUnsavedMap(*ed);
    term.restore();
    std::fprintf(stderr, "tarvo: %s\n", e.what());
    if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
    return 1;
  }
  return 0;
}
