#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "files.h"
#include "temp_dir.h"

extern char** environ;

namespace tarvo::testing {

using namespace support;

struct ToolRun {
  int status = -1;  // the exit status; 128 + the signal when a signal ended it
  std::string out, err;
};

struct ToolCall {
  ToolCall(std::vector<std::string> args, std::string folder = ".", std::string input = "",
           std::vector<std::string> environment = {})
      : args(std::move(args)),
        folder(std::move(folder)),
        input(std::move(input)),
        environment(std::move(environment)) {}
  std::vector<std::string> args;
  std::string folder;                    // the working folder of the program
  std::string input;                     // a file for standard input; /dev/null when empty
  std::vector<std::string> environment;  // replaces the whole environment when given
};

// Runs a program with an argument vector (no shell) and collects what it wrote.
inline ToolRun runProgram(const std::string& program, const ToolCall& call) {
  TempDir scratch;
  const std::string outPath = scratch / "out", errPath = scratch / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(
      &actions, 0, call.input.empty() ? "/dev/null" : call.input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addchdir_np(&actions, call.folder.c_str());
  std::vector<std::string> args = call.args;
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = call.environment;
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(),
                            call.environment.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
  int status = 0;
  waitpid(pid, &status, 0);
  ToolRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = readBytes(outPath);
  run.err = readBytes(errPath);
  return run;
}

inline ToolRun runTool(const ToolCall& call) { return runProgram(TARVO_MAP_BINARY, call); }

// Whether Graphviz's dot can be started from PATH.
inline bool graphvizInstalled() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && ::access((dir + "/dot").c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace tarvo::testing
