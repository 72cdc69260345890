#include "diagnosis.h"

#include <algorithm>
#include <optional>

#include "fix_command.h"
#include "number_text.h"
#include "ppm_file.h"

namespace {

// What a refused picture is, the plug-in's rule it breaks (if one is worth
// naming) and the netpbm programs that fix it (if any do).
struct Cause {
  const char* What;
  const char* Rule;
  const char* Fix;
};

// The rules of the plug-in that a cause names as broken.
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

// Every reason a picture can be refused for, with its messages, in the order
// of the header's bytes where the layout is concerned.
constexpr Cause kEmptyFile = {"an empty file", nullptr, nullptr};
constexpr Cause kNothingAtOffset = {"nothing from the offset on", nullptr, nullptr};
constexpr Cause kNotNetpbm = {"not a Netpbm file", nullptr, nullptr};
constexpr Cause kPlainBitmap = {"a plain-text bitmap PBM (P1)", kOnlyP6, kFromPnm};
constexpr Cause kPlainGreyscale = {"a plain-text greyscale PGM (P2)", kOnlyP6, kFromPnm};
constexpr Cause kPlainPpm = {"a plain-text PPM (P3)", kOnlyP6, kFromPnm};
constexpr Cause kBitmap = {"a bitmap PBM (P4)", kOnlyP6, kFromPnm};
constexpr Cause kGreyscale = {"a greyscale PGM (P5)", kOnlyP6, kFromPnm};
constexpr Cause kPam = {"a PAM (P7)", kOnlyP6, kFromPam};
constexpr Cause kColourFloat = {"a float PFM (PF)", kOnlyP6, kFromFloat};
constexpr Cause kGreyscaleFloat = {"a greyscale float PFM (Pf)", kOnlyP6, kFromFloat};
constexpr Cause kBrokenHeader = {"a binary PPM whose header Netpbm cannot read either", nullptr,
                                 nullptr};
constexpr Cause kCrLineEnds = {"a binary PPM with CR LF or CR line ends", kLineFeedOnly, kFromPnm};
constexpr Cause kControlByte = {
    "a binary PPM with a tab or other control byte within a header line", kControlEndsLine,
    kFromPnm};
constexpr Cause kHeaderOnOneLine = {"a binary PPM with its whole header on one line", kOwnLines,
                                    kFromPnm};
constexpr Cause kSizeOnMagicLine = {"a binary PPM with the size on the P6 line", kOwnLines,
                                    kFromPnm};
constexpr Cause kCommentOnMagicLine = {"a binary PPM with a comment on the P6 line", kOneComment,
                                       kFromPnm};
constexpr Cause kBlankAfterMagic = {"a binary PPM with a blank after P6", kMagicAlone, kFromPnm};
constexpr Cause kBlankLineAfterMagic = {"a binary PPM with a blank line after P6", kNoBlankLine,
                                        kFromPnm};
constexpr Cause kCommentTooLong = {"a binary PPM with a comment line too long", nullptr, kFromPnm};
constexpr Cause kBlankLineAfterComment = {"a binary PPM with a blank line after the comment",
                                          kNoBlankLine, kFromPnm};
constexpr Cause kSecondComment = {"a binary PPM with more than one comment line", kOneComment,
                                  kFromPnm};
constexpr Cause kIndentedComment = {"a binary PPM with a blank before a comment's #", kOneComment,
                                    kFromPnm};
constexpr Cause kCommentInSize = {"a binary PPM with a comment between the width and the height",
                                  kOneComment, kFromPnm};
constexpr Cause kSizeOnTwoLines = {"a binary PPM with the width and the height on separate lines",
                                   kSizeOnOneLine, kFromPnm};
constexpr Cause kNumbersOnOneLine = {
    "a binary PPM with the width, the height and the maximum on one line", kOwnLines, kFromPnm};
constexpr Cause kSizeLineTooLong = {"a binary PPM whose line of width and height is too long",
                                    nullptr, kFromPnm};
constexpr Cause kNoPixels = {"a binary PPM with no pixels", nullptr, nullptr};
constexpr Cause kTooLarge = {"a binary PPM with more pixels than the plug-in takes", nullptr,
                             nullptr};
constexpr Cause kBlankLineBeforeMaximum = {"a binary PPM with a blank line before the maximum",
                                           kNoBlankLine, kFromPnm};
constexpr Cause kCommentBeforeMaximum = {
    "a binary PPM with a comment between the size and the maximum", kOneComment, kFromPnm};
constexpr Cause kBlankAfterMaximum = {
    "a binary PPM with a blank after the maximum, which runs its line on into the pixel data",
    nullptr, kFromPnm};
constexpr Cause kMaximumLineTooLong = {"a binary PPM whose line of the maximum is too long",
                                       nullptr, kFromPnm};

// The Netpbm kinds by the second byte of their magic number, "P" first.
struct KindEntry {
  char Mark;
  const Cause* Why;
};

constexpr char kMagicStart = 'P';
constexpr char kBinaryPpmMark = '6';
constexpr KindEntry kOtherKinds[] = {
    {'1', &kPlainBitmap}, {'2', &kPlainGreyscale}, {'3', &kPlainPpm},
    {'4', &kBitmap},      {'5', &kGreyscale},      {'7', &kPam},
    {'F', &kColourFloat}, {'f', &kGreyscaleFloat},
};

// The longest comment line, with its "#", that the plug-in takes: it keeps
// at most kCommentSize - 1 bytes after the "#", and must reach the line end.
constexpr size_t kLongestCommentLine = kCommentSize - 1;

constexpr char kFixLead[] = "; fix: ";
constexpr char kNoFixLead[] = "; no Netpbm program rewrites it: ";

std::string Hex(BYTE byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
}

std::string Measure(size_t length, size_t longest) {
  return Grouped(length) + " bytes; at most " + Grouped(longest);
}

// Whether the rule is one of the line of the maximum. Every rule is named,
// so that one added to the header reader cannot go unexplained.
bool OnMaximumLine(HeaderRule rule) {
  switch (rule) {
    case HeaderRule::MaximumLineLength:
    case HeaderRule::MaximumNumber:
      return true;
    case HeaderRule::None:
    case HeaderRule::Magic:
    case HeaderRule::SizeLineLength:
    case HeaderRule::SizeNumbers:
    case HeaderRule::PixelCount:
      break;
  }
  return false;
}

struct Finding {
  const Cause* Why;
  std::string Detail;  // figures that show the cause, if any
};

// A header line from its start to its first control byte, where the
// plug-in ends it: for a line its reader cut, further than it looked.
struct LineSpan {
  size_t Start;
  size_t End;
};

// The first departure of a binary PPM header from the layout the plug-in
// takes, in the header's byte order: the plug-in's reading of the header
// tells the rule it breaks and the lines it read, Netpbm's reading where
// the numbers lie.
class LayoutCause {
 public:
  LayoutCause(const PictureHead& head, const TPPMFile& reading, HeaderRule broken,
              const NetpbmNumbers& numbers)
      : Head_(head), Reading_(reading), Broken_(broken), Numbers_(numbers) {}

  Finding Find() const {
    if (Broken_ == HeaderRule::Magic) return MagicLine();
    if (Commented()) {
      const LineSpan comment = Span(Reading_.CommentLine);
      if (Reading_.CommentLine.Cut) {
        return {&kCommentTooLong, Grouped(comment.End - comment.Start + 1) +
                                      " bytes with its #; at most " + Grouped(kLongestCommentLine)};
      }
      if (At(comment.End) != kLineFeed) return LineEndCause(comment.End);
    }
    if (Numbers_.Maximum.Start < Span(Reading_.SizeLine).End) return {&kNumbersOnOneLine, ""};
    return OnMaximumLine(Broken_) ? MaximumLine() : SizeLine();
  }

 private:
  // Past the end every byte reads as zero, as for the plug-in.
  BYTE At(size_t at) const { return at < Head_.Size ? Head_.Bytes[at] : 0; }

  bool Holds(size_t from, size_t to, BYTE byte) const {
    return std::find(Head_.Bytes + from, Head_.Bytes + to, byte) != Head_.Bytes + to;
  }

  // Where the line from start on ends for the plug-in: its first control byte.
  size_t LineEnd(size_t start) const {
    while (start < Head_.Size && Head_.Bytes[start] >= kFirstTextByte) ++start;
    return start;
  }

  LineSpan Span(const HeaderLine& line) const {
    return {line.Start, LineEnd(line.Start + static_cast<size_t>(line.Length))};
  }

  bool Commented() const { return Reading_.CommentLine.Start != 0; }

  // A number as it is written.
  std::string Digits(const NetpbmNumber& number) const {
    return std::string(Head_.Bytes + number.Start, Head_.Bytes + number.End);
  }

  // A line the plug-in ends at the byte at: CR, or another control byte.
  Finding LineEndCause(size_t at) const {
    if (At(at) == kCarriageReturn) return {&kCrLineEnds, ""};
    return {&kControlByte, Hex(At(at)) + " at offset " + Grouped(at)};
  }

  // "P6" not followed by LF.
  Finding MagicLine() const {
    if (At(kNetpbmMagicSize) == kCarriageReturn) return {&kCrLineEnds, ""};
    const size_t end = LineEnd(kNetpbmMagicSize);
    if (Numbers_.Maximum.Start < end) return {&kHeaderOnOneLine, ""};
    if (Numbers_.Width.Start < end) return {&kSizeOnMagicLine, ""};
    if (end == kNetpbmMagicSize) return LineEndCause(end);
    if (Holds(kNetpbmMagicSize, end, kCommentMark)) return {&kCommentOnMagicLine, ""};
    return {&kBlankAfterMagic, ""};
  }

  // A line where the next number should start that holds blanks alone, or
  // a comment.
  std::optional<Finding> LineWithoutNumber(const LineSpan& line, const Cause& blankLine,
                                           const Cause& commentLine) const {
    size_t at = line.Start;
    while (at < line.End && At(at) == kBlank) ++at;
    if (at == line.End) {
      if (At(at) == kLineFeed) return Finding{&blankLine, ""};
      return LineEndCause(at);
    }
    if (At(at) == kCommentMark) return Finding{&commentLine, ""};
    return std::nullopt;
  }

  // The plug-in refuses the line of width and height.
  Finding SizeLine() const {
    const LineSpan line = Span(Reading_.SizeLine);
    const bool commented = Commented();
    const std::optional<Finding> found =
        LineWithoutNumber(line, commented ? kBlankLineAfterComment : kBlankLineAfterMagic,
                          commented ? kSecondComment : kIndentedComment);
    if (found) return *found;
    const NetpbmNumber& width = Numbers_.Width;
    const NetpbmNumber& height = Numbers_.Height;
    if (height.Start > line.End) {
      if (At(line.End) != kLineFeed) return LineEndCause(line.End);
      if (Holds(width.End, height.Start, kCommentMark)) return {&kCommentInSize, ""};
      return {&kSizeOnTwoLines, ""};
    }
    if (line.End - line.Start > kLongestDimensionsLine) {
      return {&kSizeLineTooLong, Measure(line.End - line.Start, kLongestDimensionsLine)};
    }
    const std::string size = Digits(width) + " x " + Digits(height);
    if (width.Value == 0 || height.Value == 0) return {&kNoPixels, size};
    return {&kTooLarge, size + "; at most " + Grouped(kMostPixels) + " pixels"};
  }

  // The plug-in refuses the line of the maximum.
  Finding MaximumLine() const {
    const size_t sizeLineEnd = Span(Reading_.SizeLine).End;
    if (At(sizeLineEnd) != kLineFeed) return LineEndCause(sizeLineEnd);
    const LineSpan line = Span(Reading_.MaximumLine);
    const std::optional<Finding> found =
        LineWithoutNumber(line, kBlankLineBeforeMaximum, kCommentBeforeMaximum);
    if (found) return *found;
    if (At(Numbers_.Maximum.End) == kBlank) return {&kBlankAfterMaximum, ""};
    return {&kMaximumLineTooLong, Measure(line.End - line.Start, kLongestMaxValueLine)};
  }

  const PictureHead& Head_;
  const TPPMFile& Reading_;
  const HeaderRule Broken_;
  const NetpbmNumbers& Numbers_;
};

Finding Diagnose(const PictureHead& head, const TPPMFile& reading, HeaderRule broken, LONG offset,
                 std::string& netpbmRefusal) {
  if (head.Size == 0) return {offset > 0 ? &kNothingAtOffset : &kEmptyFile, ""};
  if (head.Size < kNetpbmMagicSize || head.Bytes[0] != kMagicStart) return {&kNotNetpbm, ""};
  for (const KindEntry& kind : kOtherKinds) {
    if (head.Bytes[1] != kind.Mark) continue;
    if (kind.Why == &kColourFloat || kind.Why == &kGreyscaleFloat) {
      netpbmRefusal = FloatRewriteRefusal(head);
    }
    return {kind.Why, ""};
  }
  if (head.Bytes[1] != kBinaryPpmMark) return {&kNotNetpbm, ""};

  NetpbmNumbers numbers = {};
  std::string problem;
  if (!ReadNetpbmNumbers(head, numbers, problem)) return {&kBrokenHeader, problem};
  netpbmRefusal = PpmRewriteRefusal(head, numbers);
  return LayoutCause(head, reading, broken, numbers).Find();
}

}  // namespace

std::string ExplainRefusal(const PictureHead& head, const PictureSource& source) {
  TPPMFile reading(head.Bytes, head.Size);
  const HeaderRule broken = reading.FirstBrokenRule();
  if (broken == HeaderRule::None) return "";
  std::string netpbmRefusal;
  const Finding finding = Diagnose(head, reading, broken, source.Offset, netpbmRefusal);
  const Cause& cause = *finding.Why;
  std::string text = cause.What;
  if (!finding.Detail.empty()) text += " (" + finding.Detail + ")";
  if (cause.Rule != nullptr) text += std::string("; ") + cause.Rule;
  if (cause.Fix == nullptr) return text;
  if (!netpbmRefusal.empty()) return text + kNoFixLead + netpbmRefusal;
  return text + kFixLead + FixCommand(cause.Fix, source.File, static_cast<uint64_t>(source.Offset));
}
