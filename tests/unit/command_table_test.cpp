#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "editor/main_screen.h"
#include "test_editor.h"

namespace tarvo {
namespace {

using namespace keys;
using testing::TestEditor;

// The menu is fixed text; every command it shows must be one the table runs, by the same keys.
TEST(CommandTable, TheMenuShowsEveryMenuCommandWithItsKeys) {
  TestEditor t;
  drawCommandMenu(t.ed);
  std::string menu;
  for (int row = 17; row <= 20; ++row) menu += rowText(t.con(), row) + "\n";
  int shown = 0;
  for (const Command& c : commandTable()) {
    const std::string entry = "[" + keyNames(c, "/") + "] " + c.label;
    EXPECT_EQ(menu.find(entry) != std::string::npos, c.onMenu) << entry;
    shown += c.onMenu;
  }
  EXPECT_EQ(static_cast<std::size_t>(shown), std::count(menu.begin(), menu.end(), '['));
}

TEST(CommandTable, KeysRunTheirCommandInEitherCaseOfALetter) {
  struct Case {
    Key key;
    const char* label;  // nullptr: no command
  } cases[] = {
      {'g', "Goto Room Number"},
      {'G', "Goto Room Number"},
      {Esc, "Quit to DOS"},
      {'q', "Quit to DOS"},
      {ctrl('Y'), "Redo it"},
      {'?', "These keys"},
      {F1, "These keys"},
      {'y', nullptr},
      {Key::extended('G'), nullptr},
      {ctrl('L'), nullptr},
      {'8', nullptr},
      {Key::ordinary(0), nullptr},
      {fn(2), nullptr},
      {'/', nullptr},
      {Key::pasted('g'), nullptr},
  };
  for (const Case& c : cases) {
    const Command* command = commandFor(c.key);
    EXPECT_STREQ(command ? command->label : nullptr, c.label) << c.key;
  }
  // Every key of the table, and nothing else that a keyboard sends.
  int keysThatRun = 0;
  for (int code = 0; code < 512; ++code) {
    const Key key = code < 256 ? Key::ordinary(code) : Key::extended(code - 256);
    const Command* command = commandFor(key);
    if (!command) continue;
    ++keysThatRun;
    EXPECT_TRUE(command->runsOn(key)) << key;
  }
  int tableKeys = 0;
  for (const Command& c : commandTable()) {
    for (Key k : c.keys) {
      if (k == NoKey) continue;
      const bool letter = k.isOrdinary() && k.code() >= 'A' && k.code() <= 'Z';
      tableKeys += letter ? 2 : 1;
    }
  }
  EXPECT_EQ(keysThatRun, tableKeys);
}

}  // namespace
}  // namespace tarvo
