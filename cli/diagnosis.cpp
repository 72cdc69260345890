#include "diagnosis.h"

#include <algorithm>
#include <optional>

#include "fix_command.h"
#include "header_rules.h"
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

// The longest comment line, with its "#", that the plug-in takes: it keeps
// at most kCommentSize - 1 bytes after the "#", and must reach the line end.
constexpr size_t kLongestCommentLine = kCommentSize - 1;

constexpr char kFixLead[] = "; fix: ";
constexpr char kNoFixLead[] = "; no Netpbm program rewrites it: ";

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

std::string Measure(size_t length, size_t longest) {
  return Grouped(length) + " bytes; at most " + Grouped(longest);
}

struct Finding {
  Cause Why;
  std::string Detail;  // figures that show the cause, if any
};

// The first departure of a binary PPM header from the layout the plug-in
// takes, in the header's byte order: the plug-in's reading tells which line
// it refuses, Netpbm's where the numbers lie.
class LayoutCause {
 public:
  LayoutCause(const PictureHead& head, const HeaderReading& reading, const NetpbmNumbers& numbers)
      : Head_(head), Reading_(reading), Numbers_(numbers) {}

  Finding Find() const {
    if (Reading_.Broken == HeaderRule::Magic) return MagicLine();
    if (Reading_.Commented) {
      const HeaderLine& comment = Reading_.Comment;
      if (comment.Cut) {
        return {Cause::CommentTooLong, Grouped(comment.End - comment.Start + 1) +
                                           " bytes with its #; at most " +
                                           Grouped(kLongestCommentLine)};
      }
      if (At(comment.End) != kLineFeed) return LineEndCause(comment.End);
    }
    if (Numbers_.Maximum.Start < Reading_.SizeLine.End) return {Cause::NumbersOnOneLine, ""};
    const bool onMaximumLine = Reading_.Broken == HeaderRule::MaximumLineLength ||
                               Reading_.Broken == HeaderRule::MaximumNumber;
    return onMaximumLine ? MaximumLine() : SizeLine();
  }

 private:
  // Past the end every byte reads as zero, as for the plug-in.
  BYTE At(size_t at) const { return at < Head_.Size ? Head_.Bytes[at] : 0; }

  bool Holds(size_t from, size_t to, BYTE byte) const {
    return std::find(Head_.Bytes + from, Head_.Bytes + to, byte) != Head_.Bytes + to;
  }

  // A number as it is written.
  std::string Digits(const NetpbmNumber& number) const {
    return std::string(Head_.Bytes + number.Start, Head_.Bytes + number.End);
  }

  // A line the plug-in ends at the byte at: CR, or another control byte.
  Finding LineEndCause(size_t at) const {
    if (At(at) == kCarriageReturn) return {Cause::CrLineEnds, ""};
    return {Cause::ControlByte, Hex(At(at)) + " at offset " + Grouped(at)};
  }

  // "P6" not followed by LF.
  Finding MagicLine() const {
    if (At(kNetpbmMagicSize) == kCarriageReturn) return {Cause::CrLineEnds, ""};
    const size_t end = LineEnd(Head_.Bytes, Head_.Size, kNetpbmMagicSize);
    if (Numbers_.Maximum.Start < end) return {Cause::HeaderOnOneLine, ""};
    if (Numbers_.Width.Start < end) return {Cause::SizeOnMagicLine, ""};
    if (end == kNetpbmMagicSize) return LineEndCause(end);
    if (Holds(kNetpbmMagicSize, end, kCommentMark)) return {Cause::CommentOnMagicLine, ""};
    return {Cause::BlankAfterMagic, ""};
  }

  // A line where the next number should start that holds blanks alone, or
  // a comment.
  std::optional<Finding> LineWithoutNumber(const HeaderLine& line, Cause blankLine,
                                           Cause commentLine) const {
    size_t at = line.Start;
    while (at < line.End && At(at) == kBlank) ++at;
    if (at == line.End) {
      if (At(at) == kLineFeed) return Finding{blankLine, ""};
      return LineEndCause(at);
    }
    if (At(at) == kCommentMark) return Finding{commentLine, ""};
    return std::nullopt;
  }

  // The plug-in refuses the line of width and height.
  Finding SizeLine() const {
    const HeaderLine& line = Reading_.SizeLine;
    const bool commented = Reading_.Commented;
    const std::optional<Finding> found = LineWithoutNumber(
        line, commented ? Cause::BlankLineAfterComment : Cause::BlankLineAfterMagic,
        commented ? Cause::SecondComment : Cause::IndentedComment);
    if (found) return *found;
    const NetpbmNumber& width = Numbers_.Width;
    const NetpbmNumber& height = Numbers_.Height;
    if (height.Start > line.End) {
      if (At(line.End) != kLineFeed) return LineEndCause(line.End);
      if (Holds(width.End, height.Start, kCommentMark)) return {Cause::CommentInSize, ""};
      return {Cause::SizeOnTwoLines, ""};
    }
    if (line.End - line.Start > kLongestDimensionsLine) {
      return {Cause::SizeLineTooLong, Measure(line.End - line.Start, kLongestDimensionsLine)};
    }
    const std::string size = Digits(width) + " x " + Digits(height);
    if (width.Value == 0 || height.Value == 0) return {Cause::NoPixels, size};
    return {Cause::TooLarge, size + "; at most " + Grouped(kMostPixels) + " pixels"};
  }

  // The plug-in refuses the line of the maximum.
  Finding MaximumLine() const {
    if (At(Reading_.SizeLine.End) != kLineFeed) return LineEndCause(Reading_.SizeLine.End);
    const HeaderLine& line = Reading_.MaximumLine;
    const std::optional<Finding> found =
        LineWithoutNumber(line, Cause::BlankLineBeforeMaximum, Cause::CommentBeforeMaximum);
    if (found) return *found;
    if (At(Numbers_.Maximum.End) == kBlank) return {Cause::BlankAfterMaximum, ""};
    return {Cause::MaximumLineTooLong, Measure(line.End - line.Start, kLongestMaxValueLine)};
  }

  const PictureHead& Head_;
  const HeaderReading& Reading_;
  const NetpbmNumbers& Numbers_;
};

Finding Diagnose(const PictureHead& head, const HeaderReading& reading, LONG offset,
                 std::string& netpbmRefusal) {
  if (head.Size == 0) return {offset > 0 ? Cause::NothingAtOffset : Cause::EmptyFile, ""};
  if (head.Size < kNetpbmMagicSize || head.Bytes[0] != kMagicStart) return {Cause::NotNetpbm, ""};
  for (const KindEntry& kind : kOtherKinds) {
    if (head.Bytes[1] != kind.Mark) continue;
    if (kind.Why == Cause::ColourFloat || kind.Why == Cause::GreyscaleFloat) {
      netpbmRefusal = FloatRewriteRefusal(head);
    }
    return {kind.Why, ""};
  }
  if (head.Bytes[1] != kBinaryPpmMark) return {Cause::NotNetpbm, ""};

  NetpbmNumbers numbers = {};
  std::string problem;
  if (!ReadNetpbmNumbers(head, numbers, problem)) return {Cause::BrokenHeader, problem};
  netpbmRefusal = PpmRewriteRefusal(head, numbers);
  return LayoutCause(head, reading, numbers).Find();
}

}  // namespace

std::string ExplainRefusal(const PictureHead& head, const PictureSource& source) {
  const HeaderReading reading = ReadAsPlugin(head.Bytes, head.Size);
  if (reading.Broken == HeaderRule::None) return "";
  std::string netpbmRefusal;
  const Finding finding = Diagnose(head, reading, source.Offset, netpbmRefusal);
  const CauseEntry& entry = EntryFor(finding.Why);
  std::string text = entry.What;
  if (!finding.Detail.empty()) text += " (" + finding.Detail + ")";
  if (entry.Rule != nullptr) text += std::string("; ") + entry.Rule;
  if (entry.Fix == nullptr) return text;
  if (!netpbmRefusal.empty()) return text + kNoFixLead + netpbmRefusal;
  return text + kFixLead + FixCommand(entry.Fix, source.File, static_cast<uint64_t>(source.Offset));
}
