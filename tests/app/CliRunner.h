// Runs the brastokpas-cli executable as a child process and captures what it prints.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"

extern char** environ;

namespace brastok::testing {

struct CliResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
  std::vector<std::string> lines() const { return SplitLines(out); }
};

// Runs the command line with `args`; TMPDIR is set to `tmpDir` so that its temporary folders land
// where the test can look. Standard output and error go through files in `captureDir`.
inline CliResult RunCli(const std::vector<std::string>& args, const std::string& tmpDir,
                        const std::string& captureDir) {
  const std::string outFile = captureDir + "/cli.stdout";
  const std::string errFile = captureDir + "/cli.stderr";

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
  }
  env.push_back("TMPDIR=" + tmpDir);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string program = BRASTOK_CLI;
  std::vector<std::string> argStore = args;
  std::vector<char*> argv{program.data()};
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));

  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  CliResult result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.out = ReadFileBytes(outFile);
  result.err = ReadFileBytes(errFile);
  ::unlink(outFile.c_str());
  ::unlink(errFile.c_str());
  return result;
}

}  // namespace brastok::testing
