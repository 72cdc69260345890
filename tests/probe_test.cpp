// The format probe, in its address form and its handle form.
#include <fcntl.h>
#include <unistd.h>

#include "support.h"

namespace {

// The probe's address form takes the bytes' location as an integer; the temporary string lives
// until the end of the full expression, so the probe reads it while it still exists.
UINT_PTR AddressOf(const std::string& bytes) { return reinterpret_cast<UINT_PTR>(bytes.data()); }

class Probe : public ReleasesEverything {};

TEST_F(Probe, AddressFormJudgesHeaderAlone) {
  EXPECT_EQ(IsSupported(nullptr, AddressOf(PpmHeader(3, 2))), 1);
  // A file name with another extension does not change the verdict: only the bytes at the address
  // are judged.
  EXPECT_EQ(IsSupported("picture.bmp", AddressOf(PpmPicture(3, 2))), 1);
  // A P3 header answers 0, and so does a P6 header with an empty line where the maximum value
  // belongs.
  EXPECT_EQ(IsSupported(nullptr, AddressOf(std::string("P3\n3 2\n255\n"))), 0);
  EXPECT_EQ(IsSupported(nullptr, AddressOf(std::string("P6\n3 2\n\n"))), 0);
}

// An open handle of the stand-in, positioned, closed with the object.
class ProbeHandle {
 public:
  // The handle is moved to the given byte offset from the file's start, so the probe's read begins
  // there and not at the beginning.
  ProbeHandle(const char* path, LONG position)
      : Handle_(
            CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {
    SetFilePointer(Handle_, position, nullptr, FILE_BEGIN);
  }
  ~ProbeHandle() { CloseHandle(Handle_); }
  UINT_PTR Value() const { return reinterpret_cast<UINT_PTR>(Handle_); }
  // Moving by zero from the current position reports where the handle stands without moving it.
  DWORD Position() const { return SetFilePointer(Handle_, 0, nullptr, FILE_CURRENT); }

 private:
  HANDLE Handle_;
};

struct HandleCase {
  const char* Name;
  std::string Contents;
  LONG Position;
  int32_t Verdict;
};

// Each case gives file contents, the offset the handle is set to before the probe, and the
// expected verdict; an offset past the picture's start, or a header cut short by the file's end,
// answers 0.
const HandleCase kHandleCases[] = {
    {"picture_at_start", PpmPicture(40, 40), 0, 1},
    {"header_only_short_file", PpmHeader(3, 2), 0, 1},
    {"picture_where_handle_stands", std::string(100, 'x') + PpmPicture(3, 2), 100, 1},
    {"not_where_handle_stands", PpmPicture(3, 2), 1, 0},
    {"handle_at_end_of_file", PpmPicture(3, 2), 29, 0},
    {"header_cut_by_file_end", "P6\n3 2\n", 0, 0},
    {"empty_file", "", 0, 0},
};

class ProbeHandleForm : public ReleasesEverything,
                        public ::testing::WithParamInterface<HandleCase> {};

TEST_P(ProbeHandleForm, ReadsFromWhereHandleStandsAndLeavesItThere) {
  const HandleCase& c = GetParam();
  const TempFile file(c.Contents);
  const ProbeHandle handle(file.Path(), c.Position);
  EXPECT_EQ(IsSupported(nullptr, handle.Value()), c.Verdict);
  const DWORD size = static_cast<DWORD>(c.Contents.size());
  // The probe leaves the handle kHeadBytes past where it stood, or at the end of a shorter file:
  // the 7-byte cut-off header read from 0 ends at min(7, kHeadBytes).
  EXPECT_EQ(handle.Position(), std::min(size, static_cast<DWORD>(c.Position) + kHeadBytes));
}

INSTANTIATE_TEST_SUITE_P(Files, ProbeHandleForm, ::testing::ValuesIn(kHandleCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Probe, HandleValuesThatAreNoOpenFileAnswerNo) {
  // Each value is passed as if it were a handle; as none is an open file, the probe must answer 0.
  for (UINT_PTR head : {UINT_PTR{0}, UINT_PTR{4}, kLargestProbeHandle}) {
    EXPECT_EQ(IsSupported(nullptr, head), 0) << "head " << head;
  }
}

// The probe reads; it does not own the handle, so it must not close it.
TEST_F(Probe, LeavesHandleOpen) {
  const TempFile file(PpmPicture(3, 2));
  const ProbeHandle handle(file.Path(), 0);
  EXPECT_EQ(IsSupported(nullptr, handle.Value()), 1);
  // Seeking back to 0 succeeds only while the handle is still open, and the second probe then
  // reads the picture again from the start.
  EXPECT_EQ(SetFilePointer(reinterpret_cast<HANDLE>(handle.Value()), 0, nullptr, FILE_BEGIN), 0u);
  EXPECT_EQ(IsSupported(nullptr, handle.Value()), 1);
}

}  // namespace
