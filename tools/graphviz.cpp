#include "tools/graphviz.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace tarvo::tool {
namespace {

// dot may stop reading before all of the graph is written (a syntax error): the write
// then fails with EPIPE instead of ending the program.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old_);
  }
  ~SigpipeIgnored() { sigaction(SIGPIPE, &old_, nullptr); }

 private:
  struct sigaction old_ {};
};

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Feeds input to toChild while collecting fromChild, so neither pipe can fill and stall.
bool exchange(int& toChild, int& fromChild, const std::string& input, std::string& output,
              std::string& error) {
  std::size_t written = 0;
  if (input.empty()) closeFd(toChild);
  char buffer[65536];
  while (fromChild >= 0) {
    pollfd fds[2];
    nfds_t count = 0;
    fds[count++] = {fromChild, POLLIN, 0};
    if (toChild >= 0) fds[count++] = {toChild, POLLOUT, 0};
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      error = std::string("poll: ") + std::strerror(errno);
      closeFd(toChild);
      closeFd(fromChild);
      return false;
    }
    if (toChild >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = ::write(toChild, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EINTR && errno != EAGAIN) || written == input.size()) {
        closeFd(toChild);
      }
    }
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
      ssize_t n = ::read(fromChild, buffer, sizeof buffer);
      if (n > 0) {
        output.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        closeFd(fromChild);
      }
    }
  }
  closeFd(toChild);
  return true;
}

}  // namespace

GraphvizResult runGraphviz(const std::string& format, const std::string& dot) {
  GraphvizResult result;
  std::string& error = result.error;
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return result;
  }
  if (::pipe2(out, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    ::close(in[0]);
    ::close(in[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::string type = "-T" + format;
  std::vector<char*> argv = {const_cast<char*>("dot"), type.data(), nullptr};
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "dot", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(in[1]);
    ::close(out[0]);
    if (spawned == ENOENT) result.run = GraphvizRun::NotInstalled;
    if (spawned != ENOENT) error = std::string("cannot run dot: ") + std::strerror(spawned);
    return result;
  }
  ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
  bool exchanged = false;
  {
    SigpipeIgnored quiet;
    exchanged = exchange(in[1], out[0], dot, result.output, error);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!exchanged) return result;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    result.run = GraphvizRun::Done;
    return result;
  }
  error = WIFEXITED(status) ? "dot ended with status " + std::to_string(WEXITSTATUS(status))
                            : "dot was ended by signal " + std::to_string(WTERMSIG(status));
  return result;
}

}  // namespace tarvo::tool
