#pragma once
#include <string>

namespace tarvo::tool {

enum class GraphvizRun { Done, NotInstalled, Failed };

// Runs Graphviz's dot -T<format> (found on PATH, never through a shell) on the DOT text
// and collects what it writes. dot's own messages go to our standard error; on Failed,
// error says what went wrong.
GraphvizRun runGraphviz(const std::string& format, const std::string& dot, std::string& output,
                        std::string& error);

}  // namespace tarvo::tool
