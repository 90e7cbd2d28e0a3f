#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "commands/fatal_report.h"
#include "core/startup.h"
#include "editor/editor.h"
#include "editor/exit_screen.h"
#include "screen/terminal_device.h"

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += (i > 1 ? " " : "") + std::string(argv[i]);

  auto ed = std::make_unique<tarvo::Editor>();
  tarvo::TerminalDevice term;
  // Unsaved edits survive a closed terminal window or a kill; the line saying where they
  // went stays on the terminal.
  term.onHangup = [&ed] { return tarvo::rescueUnsavedMap(*ed); };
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
