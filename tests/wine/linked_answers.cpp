// The native library's answers to what the declared host asks the real
// module under Wine (declared_host.cpp), over the same pictures, in the same
// lines (host_answers.h): the two outputs must be equal.
//
//   linked_answers [LIST]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_answers.h"
#include "plugin_api.h"

namespace {

// Counted across every picture by Fail; main exits with 1 when it is nonzero.
int failures = 0;

void Fail(const std::string& label, const std::string& what) {
  std::fprintf(stderr, "linked_answers: %s: %s\n", label.c_str(), what.c_str());
  ++failures;
}

// The file's bytes from its start, up to limit of them; false when it
// cannot be read.
bool ReadFileStart(const std::string& path, size_t limit, std::vector<char>& bytes) {
  // The whole file is read and then cut to limit, so a file shorter than limit comes back whole;
  // only a bad stream counts as a read failure.
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), {});
  if (file.bad()) return false;
  if (bytes.size() > limit) bytes.resize(limit);
  return true;
}

class Driver {
 public:
  explicit Driver(const PluginApi& api) : Api_(api) {}

  std::string Answers(const PictureFile& picture) const {
    const char* name = picture.Path.c_str();
    std::vector<char> bytes;
    std::vector<char> head;
    // The whole file feeds memory input; its first kHostHeadBytes feed the probe by address.
    if (!ReadFileStart(picture.Path, SIZE_MAX, bytes) ||
        !ReadFileStart(picture.Path, kHostHeadBytes, head)) {
      Fail(picture.Label, "the host cannot read the file");
      return picture.Label;
    }
    // Padded to the full buffer with zeros, as a host's fixed buffer would be: a 100-byte file
    // gets 1948 zero bytes.
    head.resize(kHostHeadBytes);  // zeros after a short file
    const LONG size = static_cast<LONG>(bytes.size());
    // The parts come in a fixed order (probe, info by memory and by file, then picture by memory
    // and by file), so the line can equal the one the Wine run prints.
    return picture.Label + Probe(picture.Label, name, head) +
           Info("memory", bytes.data(), size, kInputMemory) + Info("file", name, 0, kInputFile) +
           Picture(picture.Label, "memory", bytes.data(), size, kInputMemory) +
           Picture(picture.Label, "file", name, 0, kInputFile);
  }

 private:
  std::string Probe(const std::string& label, const char* name,
                    const std::vector<char>& head) const {
    // IsSupported is called twice with one parameter: first the head buffer's address, then an
    // open file handle, both passed as UINT_PTR.
    const int byAddress = Api_.IsSupported(name, reinterpret_cast<UINT_PTR>(head.data()));
    const HANDLE file =
        Api_.CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      Fail(label, "the host cannot open the file");
      return "";
    }
    const int byHandle = Api_.IsSupported(name, reinterpret_cast<UINT_PTR>(file));
    // The position after the probe goes into the answer, so whether IsSupported moved the file
    // pointer is compared too.
    const DWORD position = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    Api_.CloseHandle(file);
    return ProbeAnswer(byAddress, byHandle, position);
  }

  std::string Info(const char* input, LPCSTR source, LONG offsetOrSize, UINT flags) const {
    PictureInfoRecord record{};
    const int result = Api_.GetPictureInfo(source, offsetOrSize, flags, &record);
    // Reserved1 and Reserved2 fill Left and Top, Reserved3 and Reserved4 the two densities, in the
    // order RecordFields declares them.
    return InfoAnswer(input, result,
                      {record.Reserved1, record.Reserved2, record.Width, record.Height,
                       record.Reserved3, record.Reserved4, record.BitsPerPixel});
  }

  std::string Picture(const std::string& label, const char* input, LPCSTR source, LONG offsetOrSize,
                      UINT flags) const {
    HGLOBAL info = nullptr;
    HGLOBAL bits = nullptr;
    const int result = Api_.GetPicture(source, offsetOrSize, flags, &info, &bits, 0, 0);
    // No blocks are taken on failure; PictureAnswer prints the result alone when it is nonzero.
    if (result != ResultSuccess) return PictureAnswer(input, result, nullptr, 0, nullptr, 0);
    const std::string what = std::string("picture ") + input + ": ";
    const std::vector<BYTE> header = Take(label, what + "header block", info);
    const std::vector<BYTE> pixels = Take(label, what + "pixel block", bits);
    return PictureAnswer(input, result, header.data(), header.size(), pixels.data(), pixels.size());
  }

  // A block handed over, copied, then freed.
  std::vector<BYTE> Take(const std::string& label, const std::string& what, HGLOBAL block) const {
    // Take owns the block and frees it on both paths, including when the lock fails.
    const BYTE* bytes = static_cast<const BYTE*>(Api_.GlobalLock(block));
    if (bytes == nullptr) {
      Fail(label, what + ": GlobalLock failed");
      Api_.GlobalFree(block);
      return {};
    }
    // Copied before unlocking and freeing, since the address cannot be used afterwards.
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
  // LoadPlugin gets an empty module name; a usage error leaves problem empty, and that decides
  // which message is printed.
  if (argc > 2 || !LoadPlugin("", api, problem)) {
    std::fprintf(stderr, "linked_answers: %s\n",
                 problem.empty() ? "usage: linked_answers [LIST]" : problem.c_str());
    return 1;
  }
  const ScratchFolder scratch("linked_answers");
  // The transcript's pictures come first, then any that LIST names.
  std::vector<PictureFile> pictures = WriteTranscriptPictures(scratch);
  if (pictures.empty() || (argc == 2 && !AddListedPictures(argv[1], pictures))) {
    std::fprintf(stderr, "linked_answers: cannot write the pictures or read the list\n");
    return 1;
  }
  // The listing line comes before the picture lines, so both runs print their lines in the same
  // order.
  std::printf("%s\n", PluginListing(api.GetPluginInfo).c_str());
  const Driver driver(api);
  for (const PictureFile& picture : pictures) std::printf("%s\n", driver.Answers(picture).c_str());
  std::printf("end of transcript\n");
  return failures == 0 ? 0 : 1;
}
