// A small Windows program that shows what the real module decodes: it loads
// brindle.spi with LoadLibraryA, has GetPicture read a file and paints the
// bitmap in a window. scripts/screenshot.sh runs it under Wine.
//   usage: picture_window MODULE PICTURE READY_FILE
// Once the picture is on the screen it creates READY_FILE; it closes when
// that file is removed, so a caller can take a screenshot in between.
#include <cstdio>

#include "brindle.h"

namespace {

constexpr char kWindowClass[] = "BrindlePictureWindow";
constexpr int32_t kTitleInfoNumber = 1;  // GetPluginInfo's title text
constexpr int kTitleTextSize = 128;
constexpr int kLargestScale = 3;  // a small picture is shown this many times its size
constexpr int kLargestClientWidth = 560;
constexpr int kLargestClientHeight = 400;
constexpr UINT_PTR kReadyTimer = 1;
constexpr UINT kReadyPollMilliseconds = 100;

using GetPictureFunction = decltype(&GetPicture);
using GetPluginInfoFunction = decltype(&GetPluginInfo);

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

// An export as its own function type; the plain function type in between
// says the cast is meant.
template <typename Function>
Function Export(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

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

void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, 0, 0, Width() * shown.Scale, Height() * shown.Scale, 0, 0, Width(), Height(),
                shown.Bits, shown.Info, DIB_RGB_COLORS, SRCCOPY);
  EndPaint(window, &paint);
  if (!readyFileMade) {
    GdiFlush();
    HANDLE file = CreateFileA(readyFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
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

HWND OpenWindow(const char* title) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassA(&windowClass)) return nullptr;

  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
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
  const char* modulePath = argv[1];
  const char* picturePath = argv[2];
  readyFile = argv[3];

  HMODULE module = LoadLibraryA(modulePath);
  if (module == nullptr) return Fail("cannot be loaded", modulePath);
  auto getPicture = Export<GetPictureFunction>(module, "GetPicture");
  auto getPluginInfo = Export<GetPluginInfoFunction>(module, "GetPluginInfo");
  if (getPicture == nullptr || getPluginInfo == nullptr) {
    return Fail("lacks GetPicture or GetPluginInfo", modulePath);
  }

  const int32_t result =
      getPicture(picturePath, 0, kInputFile, &shown.InfoHandle, &shown.BitsHandle, 0, 0);
  if (result != ResultSuccess) return Fail("GetPicture did not succeed", picturePath);
  shown.Info = static_cast<const BITMAPINFO*>(GlobalLock(shown.InfoHandle));
  shown.Bits = GlobalLock(shown.BitsHandle);
  if (shown.Info == nullptr || shown.Bits == nullptr) return Fail("cannot be locked", picturePath);
  shown.Scale = ScaleFor(Width(), Height());

  char pluginTitle[kTitleTextSize] = "";
  getPluginInfo(kTitleInfoNumber, pluginTitle, kTitleTextSize);
  char title[MAX_PATH + 2 * kTitleTextSize];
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
  FreeLibrary(module);
  return 0;
}
