// The keys added beside the original menu, and every command of the command table, are named
// wherever keys are listed: on the help screen the program shows, in the README and in the
// manual page.
#include <gtest/gtest.h>

#include <string>

#include "commands/command_table.h"
#include "harness.h"

namespace tarvo::e2e {
namespace {

std::string sourceFile(const std::string& name) {
  return support::readBytes(std::string(TARVO_SOURCE_DIR) + "/" + name);
}

// The text stands on its own: not inside a word or a longer name of keys.
bool namesAsAWord(const std::string& text, const std::string& names) {
  const std::string before = " |:(\n", after = " |,.\n";
  for (std::size_t at = text.find(names); at != std::string::npos; at = text.find(names, at + 1)) {
    const std::size_t end = at + names.size();
    if (at > 0 && before.find(text[at - 1]) != std::string::npos && end < text.size() &&
        after.find(text[end]) != std::string::npos)
      return true;
  }
  return false;
}

TEST(KeyDocs, TheHelpScreenTheReadmeAndTheManualNameTheNewKeys) {
  TempDir dir;
  dir.copyFixture("TINY.MAP");
  PtySession s;
  s.start({"tiny"}, dir.path());
  ASSERT_TRUE(s.waitForText(2, "Current Room [Room 1]")) << s.dump();
  s.sendKey("F1");
  ASSERT_TRUE(s.waitForScreen("Keys of Tarvo")) << s.dump();
  const std::string help = s.screenText();
  const std::string readme = sourceFile("README.md");
  const std::string manual = sourceFile("docs/tarvo.1");

  struct Listed {
    const char *help, *readme, *manual;
  } keys[] = {
      {"U Undo the last change", "| U |", "\n.B U\nUndo:"},
      {"Ctrl+Y Redo it", "| Ctrl+Y |", "\n.B Ctrl+Y\nRedo:"},
      {"M Room list", "| M |", "\n.B M\nRoom list:"},
      {"?, F1 These keys", "| ? or F1 |", "\n.BR ? \", \" F1\nKey help:"},
      {"Up, F3 the description or the title", "| Up or F3 |", "the Up arrow or F3 fills the line"},
  };
  for (const Listed& k : keys) {
    EXPECT_NE(help.find(k.help), std::string::npos) << k.help;
    EXPECT_NE(readme.find(k.readme), std::string::npos) << k.readme;
    EXPECT_NE(manual.find(k.manual), std::string::npos) << k.manual;
  }

  // Every command of the table, as the help screen, the README's key section and the manual's
  // entries name it.
  const std::size_t keysAt = readme.find("## Keys");
  const std::string keySection = readme.substr(keysAt, readme.find("\n## ", keysAt + 1) - keysAt);
  for (const Command& c : commandTable()) {
    EXPECT_NE(help.find(keyNames(c, ", ") + " " + c.label), std::string::npos) << c.label;
    EXPECT_TRUE(namesAsAWord(keySection, keyNames(c, " or "))) << c.label;
    const std::string entry =
        c.keys[1] == NoKey ? "\n.B " + keyName(c.keys[0]) + "\n"
                           : "\n.BR " + keyName(c.keys[0]) + " \", \" " + keyName(c.keys[1]) + "\n";
    EXPECT_NE(manual.find(".TP" + entry), std::string::npos) << c.label;
  }
}

}  // namespace
}  // namespace tarvo::e2e
