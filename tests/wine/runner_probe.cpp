// A Windows program that tests/wine/runner_test.sh runs through
// scripts/wine.sh to hold the runner to its contract.
//   runner_probe report WORDS   prints "[WORDS] in FOLDER" in text mode, exits 7
//   runner_probe echo           copies standard input to standard output
//   runner_probe wait FILE      starts "runner_probe sleep", then writes FILE and sleeps
//   runner_probe sleep          sleeps
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kReportStatus = 7;
constexpr DWORD kSleepMs = 120000;  // far longer than the test waits

int Report(const char* words) {
  char folder[MAX_PATH];
  GetCurrentDirectoryA(sizeof folder, folder);
  std::printf("[%s] in %s\n", words, folder);
  return kReportStatus;
}

int Echo() {
  char buffer[4096];
  DWORD count = 0;
  DWORD written = 0;
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  while (ReadFile(in, buffer, sizeof buffer, &count, nullptr) && count > 0) {
    if (!WriteFile(out, buffer, count, &written, nullptr) || written != count) return 1;
  }
  return 0;
}

// A child that outlives its start, then word on FILE that both are running.
int Wait(const char* self, const char* file) {
  char command[MAX_PATH + 16];
  std::snprintf(command, sizeof command, "\"%s\" sleep", self);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child = {};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &child)) {
    return 1;
  }
  FILE* ready = std::fopen(file, "w");
  if (ready == nullptr) return 1;
  std::fclose(ready);
  Sleep(kSleepMs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "report") == 0) return Report(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "echo") == 0) return Echo();
  if (argc == 3 && std::strcmp(argv[1], "wait") == 0) return Wait(argv[0], argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "sleep") == 0) {
    Sleep(kSleepMs);
    return 0;
  }
  std::fprintf(stderr, "usage: runner_probe report WORDS | echo | wait FILE | sleep\n");
  return 2;
}
