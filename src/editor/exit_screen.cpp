#include "editor/exit_screen.h"

#include <string>

#include "screen/prompt_rows.h"

namespace tarvo {

void showExitScreen(Editor& ed) {
  Console& con = ed.console;
  // The shell goes on below in the terminal's own colours, a white terminal staying white.
  con.terminalColours = true;
  clearScreen(con);
  setCursor(con, 1, 1);
  writeCentred(con, 1, std::string("Thank you for using Tarvo version ") + VersionText, false,
               true);
  writeLine(con, "");
  setCursor(con, 7, 1);
  throw ProgramEnd{0};
}

}  // namespace tarvo
