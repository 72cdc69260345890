// The native library's answers to what the declared host asks the real
// module under Wine (declared_host.cpp), over the same pictures, in the same
// lines (host_answers.h): the two outputs must be equal.
//
//   native_answers [LIST]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_answers.h"
#include "plugin_api.h"

namespace {

// Reads the whole file and then cuts it to limit bytes; a file that cannot be opened yields an
// empty vector.
std::vector<char> FileStart(const std::string& path, size_t limit) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes(std::istreambuf_iterator<char>(file), {});
  if (bytes.size() > limit) bytes.resize(limit);
  return bytes;
}

class Driver {
 public:
  explicit Driver(const PluginApi& api) : Api_(api) {}

  // Builds one line per picture: label, the probe's two verdicts, then GetPictureInfo and
  // GetPicture, each with memory input and then file input.
  std::string Answers(const PictureFile& picture) const {
    const char* name = picture.Path.c_str();
    // Passing SIZE_MAX keeps the whole file, which is the memory input for both functions.
    std::vector<char> bytes = FileStart(picture.Path, SIZE_MAX);
    std::vector<char> head = FileStart(picture.Path, kHostHeadBytes);
    // Pads with zeros to exactly kHostHeadBytes, so the probe's by-address form can read that many
    // bytes even from a short picture.
    head.resize(kHostHeadBytes);
    const LONG size = static_cast<LONG>(bytes.size());
    return picture.Label + Probe(name, head) + Info("memory", bytes.data(), size, kInputMemory) +
           Info("file", name, 0, kInputFile) + Picture("memory", bytes.data(), size, kInputMemory) +
           Picture("file", name, 0, kInputFile);
  }

 private:
  std::string Probe(const char* name, const std::vector<char>& head) const {
    const int byAddress = Api_.IsSupported(name, reinterpret_cast<UINT_PTR>(head.data()));
    const HANDLE file =
        Api_.CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    const int byHandle = Api_.IsSupported(name, reinterpret_cast<UINT_PTR>(file));
    // Moving by 0 from FILE_CURRENT only reports the position, showing where the probe's read left
    // the handle.
    const DWORD position = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    Api_.CloseHandle(file);
    return ProbeAnswer(byAddress, byHandle, position);
  }

  std::string Info(const char* input, LPCSTR source, LONG offsetOrSize, UINT flags) const {
    // Zero-filled, so any field the call leaves unwritten shows as 0 in the answer.
    PictureInfoRecord record{};
    const int result = Api_.GetPictureInfo(source, offsetOrSize, flags, &record);
    return InfoAnswer(input, result,
                      {record.Reserved1, record.Reserved2, record.Width, record.Height,
                       record.Reserved3, record.Reserved4, record.BitsPerPixel});
  }

  std::string Picture(const char* input, LPCSTR source, LONG offsetOrSize, UINT flags) const {
    HGLOBAL info = nullptr;
    HGLOBAL bits = nullptr;
    const int result = Api_.GetPicture(source, offsetOrSize, flags, &info, &bits, 0, 0);
    // On failure no blocks exist, so both are reported as null with size 0.
    if (result != ResultSuccess) return PictureAnswer(input, result, nullptr, 0, nullptr, 0);
    const std::vector<BYTE> header = Take(info);
    const std::vector<BYTE> pixels = Take(bits);
    return PictureAnswer(input, result, header.data(), header.size(), pixels.data(), pixels.size());
  }

  // Copies GlobalSize bytes from the locked block, then unlocks and frees it, since the blocks
  // GetPicture hands over are the caller's to free.
  std::vector<BYTE> Take(HGLOBAL block) const {
    const BYTE* bytes = static_cast<const BYTE*>(Api_.GlobalLock(block));
    const std::vector<BYTE> copy(bytes, bytes + Api_.GlobalSize(block));
    Api_.GlobalUnlock(block);
    Api_.GlobalFree(block);
    return copy;
  }

  const PluginApi& Api_;
};

}  // namespace

int main(int argc, char** argv) {
  PluginApi api{};
  std::string problem;
  // When argc > 2, LoadPlugin is never called, so problem stays empty and the usage text is
  // printed instead.
  if (argc > 2 || !LoadPlugin("", api, problem)) {
    std::fprintf(stderr, "native_answers: %s\n",
                 problem.empty() ? "usage: native_answers [LIST]" : problem.c_str());
    return 1;
  }
  const ScratchFolder scratch("native_answers");
  const std::vector<PictureFile> pictures = HostPictures(scratch, argc == 2 ? argv[1] : nullptr);
  // HostPictures returns nothing when it cannot write the pictures or read the list.
  if (pictures.empty()) {
    std::fprintf(stderr, "native_answers: cannot write the pictures or read the list\n");
    return 1;
  }
  // The transcript opens with the plug-in listing and closes with "end of transcript".
  std::printf("%s\n", PluginListing(api.GetPluginInfo).c_str());
  const Driver driver(api);
  for (const PictureFile& picture : pictures) std::printf("%s\n", driver.Answers(picture).c_str());
  std::printf("end of transcript\n");
  return 0;
}
