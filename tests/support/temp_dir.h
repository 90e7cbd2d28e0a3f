#pragma once
// A fresh folder under the system's temporary folder for one test, removed with everything
// in it at the end, even where the test took the write permission away.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of a name in the folder.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  // Writes the bytes exactly as given (no line-end translation).
  void write(const std::string& name, std::string_view bytes) const;
  // Copies tests/fixtures/NAME in, byte for byte, under its own name or as the one given.
  void copyFixture(const std::string& name, const std::string& as = {}) const;
  // Copies every file of tests/fixtures in.
  void copyAllFixtures() const;
  std::string read(const std::string& name) const;  // "" when missing
  bool exists(const std::string& name) const;
  std::vector<std::string> names() const;  // sorted file names in the folder
  // The same without the lock file that a Tarvo still running on a map holds beside it.
  std::vector<std::string> namesBesideLocks() const;

 private:
  std::filesystem::path path_;
};

}  // namespace tarvo::support
