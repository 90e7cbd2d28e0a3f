#pragma once
#include <string>

namespace tarvo::tool {

enum class GraphvizRun { Done, NotInstalled, Failed };

struct GraphvizResult {
  GraphvizRun run = GraphvizRun::Failed;
  std::string output;  // what dot wrote, when Done
  std::string error;   // what went wrong, when Failed
};

// Runs Graphviz's dot -T<format> (found on PATH, never through a shell) on the DOT text
// and collects what it writes. dot's own messages go to our standard error.
GraphvizResult runGraphviz(const std::string& format, const std::string& dot);

}  // namespace tarvo::tool
