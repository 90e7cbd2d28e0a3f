// The keys added beside the original menu are named wherever keys are listed: on the help
// screen the program shows, in the README and in the manual page.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace tarvo::e2e {
namespace {

std::string sourceFile(const std::string& name) {
  return support::readBytes(std::string(TARVO_SOURCE_DIR) + "/" + name);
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
}

}  // namespace
}  // namespace tarvo::e2e
