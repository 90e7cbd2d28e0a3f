#include "model/map_names.h"

namespace tarvo {
namespace {

// Where the file's own name starts, after the last "/".
std::size_t leafStart(const std::string& name) {
  std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string withMapExtension(const std::string& name) {
  return name.find('.') == std::string::npos ? name + ".MAP" : name;
}

std::string backupName(const std::string& name) {
  std::size_t dot = name.find('.', leafStart(name));
  if (dot == std::string::npos) return name + ".BAK";
  return name.substr(0, dot + 1) + "BAK";
}

std::string rescueName(const std::string& mapName, int attempt) {
  std::string base = mapName.empty() ? "TARVO.MAP" : mapName;
  std::size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot >= leafStart(base)) base.erase(dot);
  std::string name = base + ".SAV";
  if (attempt > 0) name += std::to_string(attempt);
  return name;
}

}  // namespace tarvo
