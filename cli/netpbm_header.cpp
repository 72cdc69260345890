/*
 * Reads a binary PPM's header the ordinary Netpbm way and judges whether netpbm's programs would
 * rewrite a picture. ReadNetpbmNumbers walks from after the magic through separators and comments
 * to the width, height and maximum, keeping where each one's digits lie. PpmRewriteRefusal checks
 * those values, and the raster that follows the maximum, against head.Total. FloatRewriteRefusal
 * looks only for a comment right after a PFM's magic.
 */
#include "netpbm_header.h"

#include <algorithm>

#include "ppm_file.h"
#include "sample_maxima.h"

namespace {

constexpr BYTE kTab = '\t';

constexpr char kDiagnosisReachText[] = "MiB";
// The wording and the reach must change together, or the build stops here.
static_assert(kDiagnosisReach == 1 << 20, "kDiagnosisReachText names the reach");

constexpr uint64_t kLargestNumber = uint64_t{1} << 40;

bool IsDigit(BYTE byte) { return byte >= '0' && byte <= '9'; }
bool IsBlank(BYTE byte) {
  return byte == kBlank || byte == kTab || byte == kLineFeed || byte == kCarriageReturn;
}
bool IsLineEnd(BYTE byte) { return byte == kLineFeed || byte == kCarriageReturn; }

// Past blanks, line ends and comments from at on.
size_t SkipSeparators(const PictureHead& head, size_t at) {
  while (at < head.Size) {
    if (head.Bytes[at] == kCommentMark) {
      while (at < head.Size && !IsLineEnd(head.Bytes[at])) ++at;
    } else if (IsBlank(head.Bytes[at])) {
      ++at;
    } else {
      break;
    }
  }
  return at;
}

NetpbmNumber ReadDigits(const PictureHead& head, size_t at) {
  NetpbmNumber number = {at, at, 0};
  for (; number.End < head.Size && IsDigit(head.Bytes[number.End]); ++number.End) {
    // Clamping at 2^40 keeps Value * 10 + 9 far from overflowing, however many digits follow: a
    // 30-digit number stops at 2^40.
    number.Value = std::min(number.Value * 10 + (head.Bytes[number.End] - '0'), kLargestNumber);
  }
  return number;
}

}  // namespace

bool ReadNetpbmNumbers(const PictureHead& head, NetpbmNumbers& numbers, std::string& problem) {
  struct Wanted {
    NetpbmNumber* Number;
    const char* Name;
  };
  const Wanted wanted[] = {
      {&numbers.Width, "width"}, {&numbers.Height, "height"}, {&numbers.Maximum, "maximum"}};
  size_t at = kNetpbmMagicSize;
  for (const Wanted& next : wanted) {
    at = SkipSeparators(head, at);
    if (at >= head.Size) {
      // Bytes running out means the header outlasts what was read when the picture has more (Size
      // < Total); otherwise the picture itself ends there.
      problem = head.Size < head.Total
                    ? std::string("its header goes on past the first ") + kDiagnosisReachText
                    : std::string("it ends before the ") + next.Name;
      return false;
    }
    if (!IsDigit(head.Bytes[at])) {
      problem = std::string("no number where the ") + next.Name + " should be";
      return false;
    }
    *next.Number = ReadDigits(head, at);
    at = next.Number->End;
  }
  return true;
}

std::string PpmRewriteRefusal(const PictureHead& head, const NetpbmNumbers& numbers) {
  const uint64_t maximum = numbers.Maximum.Value;
  if (maximum == 0) return "its maximum is 0";
  if (maximum > kLargestWordMax) return "its maximum is above " + std::to_string(kLargestWordMax);
  const uint64_t rowBytes =
      numbers.Width.Value * kSamplesPerPixel * SampleBytesOf(static_cast<unsigned>(maximum));
  const uint64_t rasterStart = numbers.Maximum.End + 1;  // behind one blank or line end
  const uint64_t rasterBytes = head.Total > rasterStart ? head.Total - rasterStart : 0;
  // Dividing rather than multiplying avoids overflow. For example, width 10 with maximum 255 gives
  // 30-byte rows, and 299 raster bytes hold 9 rows, fewer than a height of 10. A width of 0 skips
  // the test.
  if (rowBytes != 0 && rasterBytes / rowBytes < numbers.Height.Value) {
    return "its pixel data is cut short";
  }
  return "";
}

// pfmtopam reads the width right after the magic number's line end, as the
// format has it: a comment there (libvips writes one) stops it.
std::string FloatRewriteRefusal(const PictureHead& head) {
  const BYTE* end = head.Bytes + head.Size;
  const BYTE* text = std::find_if(head.Bytes + std::min(kNetpbmMagicSize, head.Size), end,
                                  [](BYTE byte) { return !IsBlank(byte); });
  return text != end && *text == kCommentMark ? "pfmtopam takes no comment in a PFM header" : "";
}
