// A small self-checking harness for the programs that run under Wine, where
// GoogleTest cannot go (it needs std::mutex, which mingw-w64's win32 thread
// model lacks). Checks are grouped; each group prints one line, PASS, FAIL
// with every check that failed, or SKIP with why, and the run ends with
// "N passed, N failed, N skipped".
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace check_table {

inline std::vector<std::string> failures;  // of the group being run
inline std::string skipped;

}  // namespace check_table

// Notes a failed check; returns whether it held, so a group can stop early.
inline bool Check(bool holds, const std::string& what) {
  if (!holds) check_table::failures.push_back(what);
  return holds;
}

template <typename Actual, typename Expected>
bool CheckEqual(const Actual& actual, const Expected& expected, const std::string& what) {
  return Check(actual == expected,
               what + ": got " + std::to_string(actual) + ", expected " + std::to_string(expected));
}

// Marks the group being run as not applicable here.
inline void Skip(const std::string& why) { check_table::skipped = why; }

struct CheckGroup {
  const char* Name;
  void (*Run)();
};

// Runs every group; the exit status: 0 when none failed.
template <size_t Count>
int RunCheckGroups(const CheckGroup (&groups)[Count]) {
  int passed = 0, failed = 0, skippedGroups = 0;
  for (const CheckGroup& group : groups) {
    check_table::failures.clear();
    check_table::skipped.clear();
    group.Run();
    if (!check_table::failures.empty()) {
      std::printf("FAIL %s\n", group.Name);
      for (const std::string& failure : check_table::failures)
        std::printf("     %s\n", failure.c_str());
      ++failed;
    } else if (!check_table::skipped.empty()) {
      std::printf("SKIP %s: %s\n", group.Name, check_table::skipped.c_str());
      ++skippedGroups;
    } else {
      std::printf("PASS %s\n", group.Name);
      ++passed;
    }
  }
  std::printf("%d passed, %d failed, %d skipped\n", passed, failed, skippedGroups);
  return failed == 0 ? 0 : 1;
}
