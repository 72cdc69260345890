// A small Windows program that shows what the real module decodes: it loads
// brindle.spi as every Win32 host of ours does (LoadPlugin), has GetPicture
// read a file and paints the bitmap in a window. scripts/screenshot.sh runs it under Wine.
//   usage: picture_window MODULE PICTURE READY_FILE
// Once the picture is on the screen it writes where, in screen pixels, to
// READY_FILE ("left top width height"); it closes when that file is removed,
// so a caller can take a screenshot in between and check it.
#include <cstdio>
#include <cstring>
#include <string>

#include "plugin_api.h"

namespace {

constexpr char kWindowClass[] = "BrindlePictureWindow";
constexpr int32_t kTitleInfoNumber = 1;  // GetPluginInfo's title text
constexpr int kLargestScale = 3;         // a small picture is shown this many times its size
constexpr int kLargestClientWidth = 560;
constexpr int kLargestClientHeight = 400;
constexpr UINT_PTR kReadyTimer = 1;
constexpr UINT kReadyPollMilliseconds = 100;
constexpr int kReportSize = 64;  // one line: left top width height

// The decoded picture, locked for as long as the window shows it.
struct Picture {
  HGLOBAL InfoHandle = nullptr;
  HGLOBAL BitsHandle = nullptr;
  const BITMAPINFO* Info = nullptr;
  const void* Bits = nullptr;
  int Scale = 1;
};

Picture shown;
const char* readyFile = nullptr;
bool readyFileMade = false;

int Fail(const char* what, const char* name) {
  std::fprintf(stderr, "picture_window: %s: %s\n", name, what);
  return 1;
}

const char* BaseName(const char* path) {
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '/' || *c == '\\') name = c + 1;
  }
  return name;
}

int Width() { return shown.Info->bmiHeader.biWidth; }
int Height() { return shown.Info->bmiHeader.biHeight; }

// The largest whole factor, up to kLargestScale, at which the picture fits.
int ScaleFor(int width, int height) {
  int scale = kLargestScale;
  while (scale > 1 &&
         (width * scale > kLargestClientWidth || height * scale > kLargestClientHeight)) {
    --scale;
  }
  return scale;
}

// Writes where the picture is on the screen to the ready file, which a caller
// takes as the sign that it is shown.
void ReportShown(HWND window) {
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  char line[kReportSize];
  const int length = std::snprintf(line, sizeof line, "%ld %ld %d %d\n", origin.x, origin.y,
                                   Width() * shown.Scale, Height() * shown.Scale);
  HANDLE file = CreateFileA(readyFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written;
  WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, 0, 0, Width() * shown.Scale, Height() * shown.Scale, 0, 0, Width(), Height(),
                shown.Bits, shown.Info, DIB_RGB_COLORS, SRCCOPY);
  EndPaint(window, &paint);
  if (!readyFileMade) {
    GdiFlush();
    ReportShown(window);
    readyFileMade = true;
  }
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_TIMER:
      if (readyFileMade && GetFileAttributesA(readyFile) == INVALID_FILE_ATTRIBUTES) {
        DestroyWindow(window);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// With no window manager on the X display, Wine draws a window's title bar
// and border itself only when its X11 driver is told so for the program, and
// the driver reads that as the program starts. So under Wine, a start without
// the setting makes it and runs the program again.
constexpr char kFramesSetting[] = "Decorated";
constexpr char kFramesByWine[] = "N";

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Opens this program's X11 driver settings under Wine's per-program settings.
HKEY OpenWineSettings() {
  char program[MAX_PATH];
  if (GetModuleFileNameA(nullptr, program, MAX_PATH) == 0) return nullptr;
  char keyName[2 * MAX_PATH];
  std::snprintf(keyName, sizeof keyName, "Software\\Wine\\AppDefaults\\%s\\X11 Driver",
                BaseName(program));
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

// True when the setting was missing and is made now: it takes effect on the next start.
bool AskWineToDrawFrames() {
  HKEY key = OpenWineSettings();
  if (key == nullptr) return false;
  char value[sizeof kFramesByWine] = "";
  DWORD size = sizeof value;
  const bool present = RegQueryValueExA(key, kFramesSetting, nullptr, nullptr,
                                        reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
                       std::strcmp(value, kFramesByWine) == 0;
  const bool made = !present && RegSetValueExA(key, kFramesSetting, 0, REG_SZ,
                                               reinterpret_cast<const BYTE*>(kFramesByWine),
                                               sizeof kFramesByWine) == ERROR_SUCCESS;
  RegCloseKey(key);
  return made;
}

// Runs this program again with the same command line and returns its exit status.
int RunAgain() {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(nullptr, GetCommandLineA(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "picture_window: cannot start itself again\n");
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

HWND OpenWindow(const char* title) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassA(&windowClass)) return nullptr;

  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION;
  RECT frame = {0, 0, Width() * shown.Scale, Height() * shown.Scale};
  AdjustWindowRect(&frame, kStyle, FALSE);
  HWND window = CreateWindowA(kWindowClass, title, kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
  if (window == nullptr) return nullptr;
  ShowWindow(window, SW_SHOWNORMAL);
  SetTimer(window, kReadyTimer, kReadyPollMilliseconds, nullptr);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: picture_window MODULE PICTURE READY_FILE\n");
    return 2;
  }
  if (UnderWine() && AskWineToDrawFrames()) return RunAgain();
  const char* modulePath = argv[1];
  const char* picturePath = argv[2];
  readyFile = argv[3];

  PluginApi api;
  std::string problem;
  if (!LoadPlugin(modulePath, api, problem)) return Fail(problem.c_str(), modulePath);

  const int32_t result =
      api.GetPicture(picturePath, 0, kInputFile, &shown.InfoHandle, &shown.BitsHandle, 0, 0);
  if (result != ResultSuccess) return Fail("GetPicture did not succeed", picturePath);
  shown.Info = static_cast<const BITMAPINFO*>(GlobalLock(shown.InfoHandle));
  shown.Bits = GlobalLock(shown.BitsHandle);
  if (shown.Info == nullptr || shown.Bits == nullptr) return Fail("cannot be locked", picturePath);
  shown.Scale = ScaleFor(Width(), Height());

  char pluginTitle[kInfoTextBufferSize] = "";
  api.GetPluginInfo(kTitleInfoNumber, pluginTitle, kInfoTextBufferSize);
  char title[MAX_PATH + 2 * kInfoTextBufferSize];
  std::snprintf(title, sizeof title, "%s, %d x %d - %s", BaseName(picturePath), Width(), Height(),
                pluginTitle);
  if (OpenWindow(title) == nullptr) return Fail("cannot open a window", picturePath);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  GlobalUnlock(shown.BitsHandle);
  GlobalUnlock(shown.InfoHandle);
  GlobalFree(shown.BitsHandle);
  GlobalFree(shown.InfoHandle);
  return 0;
}
