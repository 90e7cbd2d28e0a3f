#include "temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

#include "files.h"

namespace tarvo::support {
namespace {

namespace fs = std::filesystem;

// Gives the owner back every right on the folders below, so that remove_all can empty them.
void makeRemovable(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(path, ec))) return;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  for (const auto& entry : fs::directory_iterator(path, ec)) makeRemovable(entry.path());
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "tarvo-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  makeRemovable(path_);
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, std::string_view bytes) const {
  writeBytes(*this / name, bytes);
}

void TempDir::copyFixture(const std::string& name, const std::string& as) const {
  write(as.empty() ? name : as, fixtureBytes(name));
}

void TempDir::copyAllFixtures() const {
  fs::copy(TARVO_FIXTURES, path_, fs::copy_options::recursive);
}

std::string TempDir::read(const std::string& name) const { return readBytes(*this / name); }

bool TempDir::exists(const std::string& name) const { return support::exists(*this / name); }

std::vector<std::string> TempDir::names() const { return folderNames(path_.string()); }

std::vector<std::string> TempDir::namesBesideLocks() const {
  std::vector<std::string> kept;
  const std::string lock = "~tarvo-lock";
  for (std::string& name : names()) {
    bool isLock = name.size() > lock.size() && name[0] == '.' &&
                  name.compare(name.size() - lock.size(), lock.size(), lock) == 0;
    if (!isLock) kept.push_back(std::move(name));
  }
  return kept;
}

}  // namespace tarvo::support
