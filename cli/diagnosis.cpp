#include "diagnosis.h"

#include <algorithm>
#include <cctype>

#include "ppm_file.h"

namespace {

// Every reason a picture can be refused for, in the order of the header's
// bytes where the layout is concerned.
enum class Cause {
  EmptyFile,
  NothingAtOffset,
  NotNetpbm,
  PlainBitmap,
  PlainGreyscale,
  PlainPpm,
  Bitmap,
  Greyscale,
  Pam,
  ColourFloat,
  GreyscaleFloat,
  BrokenHeader,
  CrLineEnds,
  ControlByte,
  HeaderOnOneLine,
  SizeOnMagicLine,
  CommentOnMagicLine,
  BlankAfterMagic,
  BlankLineAfterMagic,
  CommentTooLong,
  BlankLineAfterComment,
  SecondComment,
  IndentedComment,
  CommentInSize,
  SizeOnTwoLines,
  NumbersOnOneLine,
  SizeLineTooLong,
  NoPixels,
  TooLarge,
  BlankLineBeforeMaximum,
  CommentBeforeMaximum,
  BlankAfterMaximum,
  MaximumLineTooLong,
  Unexplained,
};

// The rules of the plug-in that a row names as broken.
constexpr char kOnlyP6[] = "the plug-in reads binary PPM (P6) only";
constexpr char kLineFeedOnly[] = "the plug-in takes LF alone as a line end";
constexpr char kControlEndsLine[] = "every byte below 0x20 ends a line for the plug-in";
constexpr char kOwnLines[] = "the plug-in takes P6, the size and the maximum on lines of their own";
constexpr char kMagicAlone[] = "the plug-in takes LF directly after P6";
constexpr char kNoBlankLine[] = "the plug-in takes no blank line in the header";
constexpr char kOneComment[] = "the plug-in takes one comment line, directly after P6";
constexpr char kSizeOnOneLine[] = "the plug-in takes the width and the height on one line";

// The netpbm programs that turn a file into a binary PPM in the layout the
// plug-in takes ("P6", LF, width, blank, height, LF, maximum, LF), keeping
// its samples; each reads standard input and writes standard output.
constexpr char kFromPnm[] = "ppmtoppm";
constexpr char kFromPam[] = "pamtopnm | ppmtoppm";
constexpr char kFromFloat[] = "pfmtopam | pamtopnm | ppmtoppm";

struct CauseEntry {
  Cause Why;
  const char* What;
  const char* Rule;  // the plug-in's rule the picture breaks, if one is worth naming
  const char* Fix;   // the netpbm programs that fix it, if any do
};

// One table of messages: what the picture is, the rule it breaks, the fix.
constexpr CauseEntry kCauses[] = {
    {Cause::EmptyFile, "an empty file", nullptr, nullptr},
    {Cause::NothingAtOffset, "nothing from the offset on", nullptr, nullptr},
    {Cause::NotNetpbm, "not a Netpbm file", nullptr, nullptr},
    {Cause::PlainBitmap, "a plain-text bitmap PBM (P1)", kOnlyP6, kFromPnm},
    {Cause::PlainGreyscale, "a plain-text greyscale PGM (P2)", kOnlyP6, kFromPnm},
    {Cause::PlainPpm, "a plain-text PPM (P3)", kOnlyP6, kFromPnm},
    {Cause::Bitmap, "a bitmap PBM (P4)", kOnlyP6, kFromPnm},
    {Cause::Greyscale, "a greyscale PGM (P5)", kOnlyP6, kFromPnm},
    {Cause::Pam, "a PAM (P7)", kOnlyP6, kFromPam},
    {Cause::ColourFloat, "a float PFM (PF)", kOnlyP6, kFromFloat},
    {Cause::GreyscaleFloat, "a greyscale float PFM (Pf)", kOnlyP6, kFromFloat},
    {Cause::BrokenHeader, "a binary PPM whose header Netpbm cannot read either", nullptr, nullptr},
    {Cause::CrLineEnds, "a binary PPM with CR LF or CR line ends", kLineFeedOnly, kFromPnm},
    {Cause::ControlByte, "a binary PPM with a tab or other control byte within a header line",
     kControlEndsLine, kFromPnm},
    {Cause::HeaderOnOneLine, "a binary PPM with its whole header on one line", kOwnLines, kFromPnm},
    {Cause::SizeOnMagicLine, "a binary PPM with the size on the P6 line", kOwnLines, kFromPnm},
    {Cause::CommentOnMagicLine, "a binary PPM with a comment on the P6 line", kOneComment,
     kFromPnm},
    {Cause::BlankAfterMagic, "a binary PPM with a blank after P6", kMagicAlone, kFromPnm},
    {Cause::BlankLineAfterMagic, "a binary PPM with a blank line after P6", kNoBlankLine, kFromPnm},
    {Cause::CommentTooLong, "a binary PPM with a comment line too long", nullptr, kFromPnm},
    {Cause::BlankLineAfterComment, "a binary PPM with a blank line after the comment", kNoBlankLine,
     kFromPnm},
    {Cause::SecondComment, "a binary PPM with more than one comment line", kOneComment, kFromPnm},
    {Cause::IndentedComment, "a binary PPM with a blank before a comment's #", kOneComment,
     kFromPnm},
    {Cause::CommentInSize, "a binary PPM with a comment between the width and the height",
     kOneComment, kFromPnm},
    {Cause::SizeOnTwoLines, "a binary PPM with the width and the height on separate lines",
     kSizeOnOneLine, kFromPnm},
    {Cause::NumbersOnOneLine, "a binary PPM with the width, the height and the maximum on one line",
     kOwnLines, kFromPnm},
    {Cause::SizeLineTooLong, "a binary PPM whose line of width and height is too long", nullptr,
     kFromPnm},
    {Cause::NoPixels, "a binary PPM with no pixels", nullptr, nullptr},
    {Cause::TooLarge, "a binary PPM with more pixels than the plug-in takes", nullptr, nullptr},
    {Cause::BlankLineBeforeMaximum, "a binary PPM with a blank line before the maximum",
     kNoBlankLine, kFromPnm},
    {Cause::CommentBeforeMaximum, "a binary PPM with a comment between the size and the maximum",
     kOneComment, kFromPnm},
    {Cause::BlankAfterMaximum,
     "a binary PPM with a blank after the maximum, which runs its line on into the pixel data",
     nullptr, kFromPnm},
    {Cause::MaximumLineTooLong, "a binary PPM whose line of the maximum is too long", nullptr,
     kFromPnm},
    {Cause::Unexplained, "a binary PPM in a header layout the plug-in does not take", nullptr,
     kFromPnm},
};

const CauseEntry& EntryFor(Cause cause) {
  return *std::find_if(std::begin(kCauses), std::end(kCauses),
                       [cause](const CauseEntry& entry) { return entry.Why == cause; });
}

// The Netpbm kinds by the second byte of their magic number, "P" first.
struct KindEntry {
  char Mark;
  Cause Why;
};

constexpr char kMagicStart = 'P';
constexpr char kBinaryPpmMark = '6';
constexpr KindEntry kOtherKinds[] = {
    {'1', Cause::PlainBitmap}, {'2', Cause::PlainGreyscale}, {'3', Cause::PlainPpm},
    {'4', Cause::Bitmap},      {'5', Cause::Greyscale},      {'7', Cause::Pam},
    {'F', Cause::ColourFloat}, {'f', Cause::GreyscaleFloat},
};

constexpr BYTE kLineFeed = '\n';
constexpr BYTE kCarriageReturn = '\r';
constexpr BYTE kTab = '\t';
constexpr size_t kMagicSize = kMagicBytes - 1;  // "P6" without its line end

// The plug-in's limits, as its header reader counts them: a comment line
// with its "#" fills at most the comment buffer less its terminator and the
// line end that must still fit.
constexpr size_t kLongestCommentLine = kCommentSize - 1;

// Netpbm's limits on a binary PPM.
constexpr uint64_t kNetpbmLargestMaximum = 65535;
constexpr uint64_t kLargestByteSample = 255;
constexpr uint64_t kSamplesPerPixel = 3;
constexpr uint64_t kLargestNumber = uint64_t{1} << 40;  // any larger saturates: all too large

constexpr char kFixLead[] = "; fix: ";
constexpr char kNoFixLead[] = "; no Netpbm program rewrites it: ";
constexpr char kFixedSuffix[] = "-fixed.ppm";

bool IsControl(BYTE byte) { return byte < kFirstTextByte; }
bool IsDigit(BYTE byte) { return byte >= '0' && byte <= '9'; }
bool IsNetpbmBlank(BYTE byte) {
  return byte == kBlank || byte == kTab || byte == kLineFeed || byte == kCarriageReturn;
}

// 67108863 as 67,108,863.
std::string Grouped(uint64_t value) {
  std::string digits = std::to_string(value);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string Hex(BYTE byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
}

struct Finding {
  Cause Why;
  std::string Detail;  // figures that show the cause, if any
};

// One of the three numbers of a binary PPM header: where it lies and its value.
struct Number {
  size_t Start;
  size_t End;
  uint64_t Value;  // saturates at kLargestNumber
};

enum NumberIndex { kWidth, kHeight, kMaximum, kNumberCount };
constexpr const char* kNumberNames[kNumberCount] = {"width", "height", "maximum"};

// A binary PPM header read twice: the Netpbm way, for where its numbers lie,
// then line by line as the plug-in reads it, for the first rule it breaks.
class PpmHeader {
 public:
  explicit PpmHeader(const PictureHead& head) : Head_(head) {}

  // Netpbm's reading: blanks, tabs, line ends and comments (from "#" to a
  // line end) before each number, then its digits. False, with why, where
  // Netpbm gives up.
  bool ReadNumbers(std::string& problem) {
    size_t at = kMagicSize;
    for (int index = kWidth; index < kNumberCount; ++index) {
      at = SkipSeparators(at);
      if (at >= Head_.Size) {
        problem = Head_.Size < Head_.Total
                      ? "its header goes on past the first " + Grouped(kDiagnosisReach) + " bytes"
                      : std::string("it ends before the ") + kNumberNames[index];
        return false;
      }
      if (!IsDigit(Head_.Bytes[at])) {
        problem = std::string("no number where the ") + kNumberNames[index] + " should be";
        return false;
      }
      Numbers_[index] = ReadDigits(at);
      at = Numbers_[index].End;
    }
    return true;
  }

  // The first rule of the plug-in's line-by-line reading that the header
  // breaks: the P6 line, the comment line, the size line, the maximum line.
  Finding FirstBrokenRule() const {
    if (At(kMagicSize) != kLineFeed) return MagicLine();
    size_t at = kMagicSize + 1;
    bool comment = false;
    if (At(at) == kCommentMark) {
      const size_t end = LineEnd(at);
      if (end - at > kLongestCommentLine) {
        return {Cause::CommentTooLong,
                Grouped(end - at) + " bytes with its #; at most " + Grouped(kLongestCommentLine)};
      }
      if (At(end) != kLineFeed) return LineEndCause(end);
      at = end + 1;
      comment = true;
    }
    const Cause blankLine = comment ? Cause::BlankLineAfterComment : Cause::BlankLineAfterMagic;
    const Cause commentLine = comment ? Cause::SecondComment : Cause::IndentedComment;
    if (const Finding found = LineWithoutNumber(at, blankLine, commentLine); Found(found)) {
      return found;
    }
    const size_t sizeEnd = LineEnd(at);
    if (const Finding found = SizeLine(at, sizeEnd); Found(found)) return found;

    at = sizeEnd + 1;
    const Finding found =
        LineWithoutNumber(at, Cause::BlankLineBeforeMaximum, Cause::CommentBeforeMaximum);
    if (Found(found)) return found;
    if (LineEnd(at) - at > kLongestMaxValueLine) {
      if (At(Numbers_[kMaximum].End) == kBlank) return {Cause::BlankAfterMaximum, ""};
      return {Cause::MaximumLineTooLong, Measure(LineEnd(at) - at, kLongestMaxValueLine)};
    }
    return {Cause::Unexplained, ""};
  }

  // Why no netpbm program would rewrite the picture; empty when one would.
  std::string NetpbmRefusal() const {
    const uint64_t maximum = Numbers_[kMaximum].Value;
    if (maximum == 0) return "its maximum is 0";
    if (maximum > kNetpbmLargestMaximum) {
      return "its maximum is above " + std::to_string(kNetpbmLargestMaximum);
    }
    const uint64_t sampleBytes = maximum > kLargestByteSample ? 2 : 1;
    const uint64_t pixelBytes = Pixels() * kSamplesPerPixel * sampleBytes;
    const uint64_t rasterStart = Numbers_[kMaximum].End + 1;  // behind one blank or line end
    if (Head_.Total < rasterStart || Head_.Total - rasterStart < pixelBytes) {
      return "its pixel data is cut short";
    }
    return "";
  }

 private:
  static bool Found(const Finding& finding) { return finding.Why != Cause::Unexplained; }

  // Past the end every byte reads as zero, as for the plug-in.
  BYTE At(size_t at) const { return at < Head_.Size ? Head_.Bytes[at] : 0; }

  // Where the plug-in's line that starts at from ends: its first control byte.
  size_t LineEnd(size_t from) const {
    while (!IsControl(At(from))) ++from;
    return from;
  }

  size_t SkipSeparators(size_t at) const {
    while (at < Head_.Size) {
      if (Head_.Bytes[at] == kCommentMark) {
        while (at < Head_.Size && Head_.Bytes[at] != kLineFeed &&
               Head_.Bytes[at] != kCarriageReturn) {
          ++at;
        }
      } else if (IsNetpbmBlank(Head_.Bytes[at])) {
        ++at;
      } else {
        break;
      }
    }
    return at;
  }

  Number ReadDigits(size_t at) const {
    Number number = {at, at, 0};
    for (; number.End < Head_.Size && IsDigit(Head_.Bytes[number.End]); ++number.End) {
      number.Value = std::min(number.Value * 10 + (Head_.Bytes[number.End] - '0'), kLargestNumber);
    }
    return number;
  }

  // Width x height; a count too large for the plug-in stays too large.
  uint64_t Pixels() const {
    const uint64_t width = std::min(Numbers_[kWidth].Value, kMostPixels + 1);
    return width * std::min(Numbers_[kHeight].Value, kMostPixels + 1);
  }

  static std::string Measure(size_t length, size_t longest) {
    return Grouped(length) + " bytes; at most " + Grouped(longest);
  }

  // A line the plug-in ends at the byte at: CR, or another control byte.
  Finding LineEndCause(size_t at) const {
    if (At(at) == kCarriageReturn) return {Cause::CrLineEnds, ""};
    return {Cause::ControlByte, Hex(At(at)) + " at offset " + Grouped(at)};
  }

  // "P6" not followed by LF.
  Finding MagicLine() const {
    if (At(kMagicSize) == kCarriageReturn) return {Cause::CrLineEnds, ""};
    const size_t end = LineEnd(kMagicSize);
    if (Numbers_[kMaximum].Start < end) return {Cause::HeaderOnOneLine, ""};
    if (Numbers_[kWidth].Start < end) return {Cause::SizeOnMagicLine, ""};
    if (end == kMagicSize) return LineEndCause(end);
    if (std::find(Head_.Bytes + kMagicSize, Head_.Bytes + end, kCommentMark) != Head_.Bytes + end) {
      return {Cause::CommentOnMagicLine, ""};
    }
    return {Cause::BlankAfterMagic, ""};
  }

  // A line from at on where the next number should start: one that holds
  // blanks alone, or a comment, breaks a rule.
  Finding LineWithoutNumber(size_t at, Cause blankLine, Cause commentLine) const {
    const size_t end = LineEnd(at);
    while (at < end && At(at) == kBlank) ++at;
    if (at == end) {
      if (At(end) == kLineFeed) return {blankLine, ""};
      return LineEndCause(end);
    }
    if (At(at) == kCommentMark) return {commentLine, ""};
    return {Cause::Unexplained, ""};
  }

  // The line from start to end, which begins with the width.
  Finding SizeLine(size_t start, size_t end) const {
    const Number& width = Numbers_[kWidth];
    const Number& height = Numbers_[kHeight];
    if (height.Start > end) {
      if (At(end) != kLineFeed) return LineEndCause(end);
      const BYTE* between = Head_.Bytes + width.End;
      if (std::find(between, Head_.Bytes + height.Start, kCommentMark) !=
          Head_.Bytes + height.Start) {
        return {Cause::CommentInSize, ""};
      }
      return {Cause::SizeOnTwoLines, ""};
    }
    if (Numbers_[kMaximum].Start < end) return {Cause::NumbersOnOneLine, ""};
    if (end - start > kLongestDimensionsLine) {
      return {Cause::SizeLineTooLong, Measure(end - start, kLongestDimensionsLine)};
    }
    const std::string size = std::to_string(width.Value) + " x " + std::to_string(height.Value);
    const uint64_t pixels = Pixels();
    if (pixels == 0) return {Cause::NoPixels, size};
    if (pixels > kMostPixels) {
      return {Cause::TooLarge, size + "; at most " + Grouped(kMostPixels) + " pixels"};
    }
    if (At(end) != kLineFeed) return LineEndCause(end);
    return {Cause::Unexplained, ""};
  }

  const PictureHead& Head_;
  Number Numbers_[kNumberCount] = {};
};

// pfmtopam reads the width right after the magic number's line end, as the
// format has it: a comment there (libvips writes one) stops it.
std::string FloatRefusal(const PictureHead& head) {
  const BYTE* end = head.Bytes + head.Size;
  const BYTE* text =
      std::find_if(head.Bytes + kMagicSize, end, [](BYTE byte) { return !IsNetpbmBlank(byte); });
  return text != end && *text == kCommentMark ? "pfmtopam takes no comment in a PFM header" : "";
}

Finding Diagnose(const PictureHead& head, const PictureSource& source, std::string& netpbmRefusal) {
  if (head.Size == 0) return {source.Offset > 0 ? Cause::NothingAtOffset : Cause::EmptyFile, ""};
  if (head.Size < kMagicSize || head.Bytes[0] != kMagicStart) return {Cause::NotNetpbm, ""};
  for (const KindEntry& kind : kOtherKinds) {
    if (head.Bytes[1] != kind.Mark) continue;
    if (kind.Why == Cause::ColourFloat || kind.Why == Cause::GreyscaleFloat) {
      netpbmRefusal = FloatRefusal(head);
    }
    return {kind.Why, ""};
  }
  if (head.Bytes[1] != kBinaryPpmMark) return {Cause::NotNetpbm, ""};

  PpmHeader header(head);
  std::string problem;
  if (!header.ReadNumbers(problem)) return {Cause::BrokenHeader, problem};
  netpbmRefusal = header.NetpbmRefusal();
  return header.FirstBrokenRule();
}

// A file name as one word for a POSIX shell, never taken for an option.
std::string ShellWord(const std::string& name) {
  const std::string safe = name.rfind('-', 0) == 0 ? "./" + name : name;
  const bool plain = !safe.empty() && std::all_of(safe.begin(), safe.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string("_./+,:=@%-").find(c) != std::string::npos;
  });
  if (plain) return safe;
  std::string quoted = "'";
  for (char c : safe) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// photo.ppm gives photo-fixed.ppm, beside it.
std::string FixedName(const std::string& file) {
  const size_t nameStart = file.rfind('/') + 1;  // 0 without a directory
  const size_t dot = file.rfind('.');
  const bool extension = dot != std::string::npos && dot > nameStart;
  return (extension ? file.substr(0, dot) : file) + kFixedSuffix;
}

// The programs of chain, the first reading the picture and the last
// writing the fixed file.
std::string FixCommand(const std::string& chain, const PictureSource& source) {
  const std::string in = ShellWord(source.File);
  const std::string out = " >" + ShellWord(FixedName(source.File));
  if (source.Offset > 0) {
    return "tail -c +" + std::to_string(static_cast<uint64_t>(source.Offset) + 1) + " " + in +
           " | " + chain + out;
  }
  const size_t pipe = chain.find(" |");
  if (pipe == std::string::npos) return chain + " <" + in + out;
  return chain.substr(0, pipe) + " <" + in + chain.substr(pipe) + out;
}

}  // namespace

std::string ExplainRefusal(const PictureHead& head, const PictureSource& source) {
  std::string netpbmRefusal;
  const Finding finding = Diagnose(head, source, netpbmRefusal);
  const CauseEntry& entry = EntryFor(finding.Why);
  std::string text = entry.What;
  if (!finding.Detail.empty()) text += " (" + finding.Detail + ")";
  if (entry.Rule != nullptr) text += std::string("; ") + entry.Rule;
  if (entry.Fix == nullptr) return text;
  if (!netpbmRefusal.empty()) return text + kNoFixLead + netpbmRefusal;
  return text + kFixLead + FixCommand(entry.Fix, source);
}
