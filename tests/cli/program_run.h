// Runs brindle as a user does, in a directory of the test's, and catches
// what it prints and its exit status.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct Outcome {
  int Status;
  std::string Out;
  std::string Err;
};

// One word for the shell, whatever the text holds.
inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string TakeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string contents(std::istreambuf_iterator<char>(file), {});
  std::remove(path.c_str());
  return contents;
}

// Runs the shell command in directory; standard output and error are caught.
inline Outcome RunInDirectory(const std::string& directory, const std::string& command) {
  const std::string out = directory + "/.out";
  const std::string err = directory + "/.err";
  const std::string line =
      "cd " + Quoted(directory) + " && { " + command + "; } >" + Quoted(out) + " 2>" + Quoted(err);
  const int status = std::system(line.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, TakeFile(out), TakeFile(err)};
}

// Runs brindle in directory, so files can be named plainly.
inline Outcome RunBrindle(const std::string& directory, const std::vector<std::string>& arguments) {
  std::string command = Quoted(BRINDLE_PROGRAM);
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  return RunInDirectory(directory, command);
}
