// Why brindle says the plug-in refused a file: each message held to its
// cause in every command and input form, and each fix it suggests run on the
// file and proven to give the same pixels in a file the plug-in reads.
#include "diagnosis.h"

#include <algorithm>
#include <string>
#include <vector>

#include "program_run.h"
#include "scratch_directory.h"

namespace {

// Prefix that the info and decode forms put before every cause; probe lines leave it out and write
// "not supported: " instead, as lineFor below shows.
constexpr char kRefused[] = "not a picture this plug-in reads: ";
// Fix chains as brindle prints them. FixCommand splits each at its first " |": the first program
// reads the file through "<", and any later ones follow in the pipe.
constexpr char kRewrite[] = "ppmtoppm";
constexpr char kFromPam[] = "pamtopnm | ppmtoppm";
constexpr char kFromFloat[] = "pfmtopam | pamtopnm | ppmtoppm";

// 29 x 24 pixels: more than the 2,048 bytes that info's file input reads.
constexpr size_t kPixelBytes = 29 * 24 * 3;

// Pixel bytes with no control byte among them, so a header line that runs
// on into them is never cut short by one.
std::string Pixels(size_t count) {
  std::string bytes;
  // i * 37 % 0xBF runs from 0 to 190, so each byte lies between 0x40 and 0xFE. None is below 0x20,
  // and none is a line feed. For example, i = 0 gives 0x40 and i = 1 gives 0x65.
  for (size_t i = 0; i < count; ++i) bytes += static_cast<char>(0x40 + i * 37 % 0xBF);
  return bytes;
}

// A binary PPM picture: the header as Netpbm reads it, up to and with the
// one byte after the maximum, then its pixel bytes.
std::string Ppm(const std::string& header, size_t pixelBytes = kPixelBytes) {
  // The header is joined to the pixels with nothing between them. It must already end with the one
  // byte after the maximum, or that byte would be taken from the pixels.
  return header + Pixels(pixelBytes);
}

// The picture every fix for a 29 x 24, maximum 255 case must write, compared byte for byte with
// the fixed file.
const std::string kPlainHeader = "P6\n29 24\n255\n";

// Every place a CR can stand in a header gets the same cause.
constexpr char kCrLineEnds[] =
    "a binary PPM with CR LF or CR line ends; the plug-in takes LF alone as a line end";

// Name is also the file's name in the scratch directory. The order of kCases matters, because
// probe and info output lines are matched to it index by index.
struct Case {
  const char* Name;
  std::string File;
  const char* Cause;  // what brindle says after "not a picture this plug-in reads: "
  const char* Fix;    // the netpbm programs it suggests, if any
  // Empty when Fix is null. Only cases with a fix have it compared.
  std::string Fixed;  // the picture in the layout the plug-in takes, if known
};

// Each case is written to disk under its Name, and all are passed together to probe and info. The
// Explanation test also feeds each file's first 64 bytes directly to ExplainRefusal.
const Case kCases[] = {
    // Binary PPM in a layout the plug-in does not take: the first rule it breaks.
    {"crlf.ppm", Ppm("P6\r\n29 24\r\n255\r"), kCrLineEnds, kRewrite, Ppm(kPlainHeader)},
    {"crlf_after_comment.ppm", Ppm("P6\n# made on Windows\r\n29 24\n255\n"), kCrLineEnds, kRewrite,
     Ppm(kPlainHeader)},
    {"cr_with_comment.ppm", Ppm("P6\r# comment\r29 24\r255\r"), kCrLineEnds, kRewrite,
     Ppm(kPlainHeader)},
    {"crlf_after_size.ppm", Ppm("P6\n29 24\r\n255\n"), kCrLineEnds, kRewrite, Ppm(kPlainHeader)},
    {"tab_after_p6.ppm", Ppm("P6\t\n29 24\n255\n"),
     "a binary PPM with a tab or other control byte within a header line (0x09 at offset 2); "
     "every byte below 0x20 ends a line for the plug-in",
     kRewrite, Ppm(kPlainHeader)},
    {"tab_in_comment.ppm", Ppm("P6\n# a\tb\n29 24\n255\n"),
     "a binary PPM with a tab or other control byte within a header line (0x09 at offset 6); "
     "every byte below 0x20 ends a line for the plug-in",
     kRewrite, Ppm(kPlainHeader)},
    {"tab_in_long_comment.ppm", Ppm("P6\n#" + std::string(100, 'c') + "\tb\n29 24\n255\n"),
     "a binary PPM with a tab or other control byte within a header line (0x09 at offset 104); "
     "every byte below 0x20 ends a line for the plug-in",
     kRewrite, Ppm(kPlainHeader)},
    {"tab_before_size.ppm", Ppm("P6\n\t29 24\n255\n"),
     "a binary PPM with a tab or other control byte within a header line (0x09 at offset 3); "
     "every byte below 0x20 ends a line for the plug-in",
     kRewrite, Ppm(kPlainHeader)},
    {"tab_between_numbers.ppm", Ppm("P6\n29\t24\n255\n"),
     "a binary PPM with a tab or other control byte within a header line (0x09 at offset 5); "
     "every byte below 0x20 ends a line for the plug-in",
     kRewrite, Ppm(kPlainHeader)},
    {"header_on_one_line.ppm", Ppm("P6 29 24 255\n"),
     "a binary PPM with its whole header on one line; the plug-in takes P6, the size and the "
     "maximum on lines of their own",
     kRewrite, Ppm(kPlainHeader)},
    {"size_on_p6_line.ppm", Ppm("P6 29 24\n255\n"),
     "a binary PPM with the size on the P6 line; the plug-in takes P6, the size and the maximum "
     "on lines of their own",
     kRewrite, Ppm(kPlainHeader)},
    {"comment_on_p6_line.ppm", Ppm("P6 # comment\n29 24\n255\n"),
     "a binary PPM with a comment on the P6 line; the plug-in takes one comment line, directly "
     "after P6",
     kRewrite, Ppm(kPlainHeader)},
    {"comment_right_after_p6.ppm", Ppm("P6# comment\n29 24\n255\n"),
     "a binary PPM with a comment on the P6 line; the plug-in takes one comment line, directly "
     "after P6",
     kRewrite, Ppm(kPlainHeader)},
    {"blank_after_p6.ppm", Ppm("P6 \n29 24\n255\n"),
     "a binary PPM with a blank after P6; the plug-in takes LF directly after P6", kRewrite,
     Ppm(kPlainHeader)},
    {"blank_line_after_p6.ppm", Ppm("P6\n\n29 24\n255\n"),
     "a binary PPM with a blank line after P6; the plug-in takes no blank line in the header",
     kRewrite, Ppm(kPlainHeader)},
    {"blanks_line_after_p6.ppm", Ppm("P6\n   \n29 24\n255\n"),
     "a binary PPM with a blank line after P6; the plug-in takes no blank line in the header",
     kRewrite, Ppm(kPlainHeader)},
    {"comment_line_too_long.ppm", Ppm("P6\n#" + std::string(1023, 'c') + "\n29 24\n255\n"),
     "a binary PPM with a comment line too long (1,024 bytes with its #; at most 1,023)", kRewrite,
     Ppm(kPlainHeader)},
    {"blank_line_after_comment.ppm", Ppm("P6\n#vips2ppm - 2024-01-01\n\n29 24\n255\n"),
     "a binary PPM with a blank line after the comment; the plug-in takes no blank line in the "
     "header",
     kRewrite, Ppm(kPlainHeader)},
    {"two_comments.ppm", Ppm("P6\n#written by\n#\n29 24\n255\n"),
     "a binary PPM with more than one comment line; the plug-in takes one comment line, directly "
     "after P6",
     kRewrite, Ppm(kPlainHeader)},
    {"two_comments_16bit.ppm", Ppm("P6\n# one\n# two\n29 24\n65535\n", 2 * kPixelBytes),
     "a binary PPM with more than one comment line; the plug-in takes one comment line, directly "
     "after P6",
     kRewrite, Ppm("P6\n29 24\n65535\n", 2 * kPixelBytes)},
    {"longest_comment_then_another.ppm",
     Ppm("P6\n#" + std::string(1022, 'c') + "\n#\n29 24\n255\n"),
     "a binary PPM with more than one comment line; the plug-in takes one comment line, directly "
     "after P6",
     kRewrite, Ppm(kPlainHeader)},
    {"indented_comment.ppm", Ppm("P6\n # comment\n29 24\n255\n"),
     "a binary PPM with a blank before a comment's #; the plug-in takes one comment line, "
     "directly after P6",
     kRewrite, Ppm(kPlainHeader)},
    {"comment_in_size.ppm", Ppm("P6\n29 # width\n24\n255\n"),
     "a binary PPM with a comment between the width and the height; the plug-in takes one "
     "comment line, directly after P6",
     kRewrite, Ppm(kPlainHeader)},
    {"size_on_two_lines.ppm", Ppm("P6\n29\n24\n255\n"),
     "a binary PPM with the width and the height on separate lines; the plug-in takes the width "
     "and the height on one line",
     kRewrite, Ppm(kPlainHeader)},
    {"numbers_on_one_line.ppm", Ppm("P6\n29 24 255\n"),
     "a binary PPM with the width, the height and the maximum on one line; the plug-in takes P6, "
     "the size and the maximum on lines of their own",
     kRewrite, Ppm(kPlainHeader)},
    {"size_line_too_long.ppm", Ppm("P6\n0000000000000000000029 24\n255\n"),
     "a binary PPM whose line of width and height is too long (25 bytes; at most 24)", kRewrite,
     Ppm(kPlainHeader)},
    {"blank_line_before_maximum.ppm", Ppm("P6\n29 24\n\n255\n"),
     "a binary PPM with a blank line before the maximum; the plug-in takes no blank line in the "
     "header",
     kRewrite, Ppm(kPlainHeader)},
    {"comment_before_maximum.ppm", Ppm("P6\n29 24\n# maximum\n255\n"),
     "a binary PPM with a comment between the size and the maximum; the plug-in takes one "
     "comment line, directly after P6",
     kRewrite, Ppm(kPlainHeader)},
    {"longest_size_line_then_comment.ppm",
     Ppm("P6\n29 24" + std::string(19, ' ') + "\n# maximum\n255\n"),
     "a binary PPM with a comment between the size and the maximum; the plug-in takes one "
     "comment line, directly after P6",
     kRewrite, Ppm(kPlainHeader)},
    {"blank_after_maximum.ppm", Ppm("P6\n29 24\n255 "),
     "a binary PPM with a blank after the maximum, which runs its line on into the pixel data",
     kRewrite, Ppm(kPlainHeader)},
    {"maximum_line_too_long.ppm", Ppm("P6\n29 24\n0000000000255\n"),
     "a binary PPM whose line of the maximum is too long (13 bytes; at most 12)", kRewrite,
     Ppm(kPlainHeader)},

    // Binary PPM that no rewriting makes readable, or Netpbm does not read.
    {"no_pixels.ppm", Ppm("P6\n0 24\n255\n", 0), "a binary PPM with no pixels (0 x 24)", nullptr,
     ""},
    {"no_rows.ppm", Ppm("P6\n29 0" + std::string(20, ' ') + "\n255\n", 0),
     "a binary PPM with no pixels (29 x 0)", nullptr, ""},
    {"too_large.ppm", Ppm("P6\n8192 8192\n255\n", 64),
     "a binary PPM with more pixels than the plug-in takes (8192 x 8192; at most 67,108,863 "
     "pixels)",
     nullptr, ""},
    {"width_past_64_bits.ppm", Ppm("P6\n18446744073709551621 1\n255\n", 64),
     "a binary PPM with more pixels than the plug-in takes (18446744073709551621 x 1; at most "
     "67,108,863 pixels)",
     nullptr, ""},
    {"maximum_0.ppm", Ppm("P6\n# one\n# two\n29 24\n0\n"),
     "a binary PPM with more than one comment line; the plug-in takes one comment line, directly "
     "after P6; no Netpbm program rewrites it: its maximum is 0",
     nullptr, ""},
    {"maximum_70000.ppm", Ppm("P6\n# one\n# two\n29 24\n70000\n", 2 * kPixelBytes),
     "a binary PPM with more than one comment line; the plug-in takes one comment line, directly "
     "after P6; no Netpbm program rewrites it: its maximum is above 65535",
     nullptr, ""},
    {"cut_short.ppm", Ppm("P6\n# one\n# two\n29 24\n255\n", kPixelBytes - 1),
     "a binary PPM with more than one comment line; the plug-in takes one comment line, directly "
     "after P6; no Netpbm program rewrites it: its pixel data is cut short",
     nullptr, ""},
    // Enough bytes for one-byte samples, not for two.
    {"cut_short_two_byte_samples.ppm", Ppm("P6\n# one\n# two\n29 24\n65535\n", kPixelBytes),
     "a binary PPM with more than one comment line; the plug-in takes one comment line, directly "
     "after P6; no Netpbm program rewrites it: its pixel data is cut short",
     nullptr, ""},
    {"ends_early.ppm", "P6\n29\n",
     "a binary PPM whose header Netpbm cannot read either (it ends before the height)", nullptr,
     ""},
    // The explanation reads the first MiB in every form, memory input too.
    {"header_past_the_reach.ppm", Ppm("P6\n" + std::string(1 << 20, '\n') + "29 24\n255\n"),
     "a binary PPM whose header Netpbm cannot read either (its header goes on past the first MiB)",
     nullptr, ""},
    // The line of the maximum measured as far as the first MiB goes, and no further.
    {"maximum_line_past_the_reach.ppm", Ppm("P6\n29 24\n0" + std::string(1 << 20, 'x')),
     "a binary PPM whose line of the maximum is too long (1,048,567 bytes; at most 12); no Netpbm "
     "program rewrites it: its maximum is 0",
     nullptr, ""},
    {"letter_for_height.ppm", Ppm("P6\n29 x\n255\n"),
     "a binary PPM whose header Netpbm cannot read either (no number where the height should be)",
     nullptr, ""},
    {"negative_width.ppm", Ppm("P6\n-29 24\n255\n"),
     "a binary PPM whose header Netpbm cannot read either (no number where the width should be)",
     nullptr, ""},

    // Other kinds of file.
    {"picture.png", "\x89PNG\r\n\x1a\n", "not a Netpbm file", nullptr, ""},
    {"one_byte.ppm", "P", "not a Netpbm file", nullptr, ""},
    {"no_p.ppm", Ppm("Q6\n29 24\n255\n"), "not a Netpbm file", nullptr, ""},
    {"magic_alone.ppm", "P6",
     "a binary PPM whose header Netpbm cannot read either (it ends before the width)", nullptr, ""},
    {"plain_bitmap.pbm", "P1\n2 1\n1 0\n",
     "a plain-text bitmap PBM (P1); the plug-in reads binary PPM (P6) only", kRewrite,
     "P6\n2 1\n255\n" + std::string("\0\0\0\xFF\xFF\xFF", 6)},
    {"plain_grey.pgm", "P2\n2 1\n255\n7 200\n",
     "a plain-text greyscale PGM (P2); the plug-in reads binary PPM (P6) only", kRewrite,
     "P6\n2 1\n255\n\x07\x07\x07\xC8\xC8\xC8"},
    {"plain.ppm", "P3\n2 1\n255\n1 2 3 250 251 252\n",
     "a plain-text PPM (P3); the plug-in reads binary PPM (P6) only", kRewrite,
     "P6\n2 1\n255\n\x01\x02\x03\xFA\xFB\xFC"},
    {"bitmap.pbm", "P4\n2 1\n\x40", "a bitmap PBM (P4); the plug-in reads binary PPM (P6) only",
     kRewrite, "P6\n2 1\n255\n" + std::string("\xFF\xFF\xFF\0\0\0", 6)},
    {"grey.pgm", "P5\n2 1\n255\n\x07\xC8",
     "a greyscale PGM (P5); the plug-in reads binary PPM (P6) only", kRewrite,
     "P6\n2 1\n255\n\x07\x07\x07\xC8\xC8\xC8"},
    {"colour.pam", "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\nabcdef",
     "a PAM (P7); the plug-in reads binary PPM (P6) only", kFromPam, "P6\n2 1\n255\nabcdef"},
    {"alpha.pam",
     "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\nabc\xFF"
     "def\x80",
     "a PAM (P7); the plug-in reads binary PPM (P6) only", kFromPam, "P6\n2 1\n255\nabcdef"},
    // Samples 0.0 and 1.0 (little-endian floats), exact in any 8-bit scale.
    {"float.pfm",
     "PF\n2 1\n-1.0\n" + std::string("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x80?\0\0\x80?\0\0\x80?", 24),
     "a float PFM (PF); the plug-in reads binary PPM (P6) only", kFromFloat,
     "P6\n2 1\n255\n" + std::string("\0\0\0\xFF\xFF\xFF", 6)},
    {"commented_float.pfm",
     "PF\n# vips2ppm\n2 1\n-1.0\n" +
         std::string("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x80?\0\0\x80?\0\0\x80?", 24),
     "a float PFM (PF); the plug-in reads binary PPM (P6) only; no Netpbm program rewrites it: "
     "pfmtopam takes no comment in a PFM header",
     nullptr, ""},
    {"grey_float.pfm", "Pf\n2 1\n-1.0\n" + std::string("\0\0\0\0\0\0\x80?", 8),
     "a greyscale float PFM (Pf); the plug-in reads binary PPM (P6) only", kFromFloat,
     "P6\n2 1\n255\n" + std::string("\0\0\0\xFF\xFF\xFF", 6)},
    {"commented_grey_float.pfm", "Pf\n# made\n2 1\n-1.0\n" + std::string("\0\0\0\0\0\0\x80?", 8),
     "a greyscale float PFM (Pf); the plug-in reads binary PPM (P6) only; no Netpbm program "
     "rewrites it: pfmtopam takes no comment in a PFM header",
     nullptr, ""},
    {"commented_grey.pgm", "P5\n# made\n2 1\n255\n\x07\xC8",
     "a greyscale PGM (P5); the plug-in reads binary PPM (P6) only", kRewrite,
     "P6\n2 1\n255\n\x07\x07\x07\xC8\xC8\xC8"},
};

// Cuts the name at its last '.', so "crlf.ppm" gives "crlf-fixed.ppm". Every name in kCases has an
// extension.
std::string FixedName(const std::string& name) {
  return name.substr(0, name.rfind('.')) + "-fixed.ppm";
}

// photo.ppm gives "ppmtoppm <photo.ppm >photo-fixed.ppm".
std::string FixCommand(const std::string& name, const std::string& chain) {
  // With no " |", find gives npos, so first is the whole chain and rest is empty.
  const std::string fixed = FixedName(name);
  const size_t pipe = chain.find(" |");
  const std::string first = chain.substr(0, pipe);
  const std::string rest = pipe == std::string::npos ? "" : chain.substr(pipe);
  // For "colour.pam" and kFromPam, the pipe is at 8, so this gives "pamtopnm <colour.pam |
  // ppmtoppm >colour-fixed.ppm".
  return first + " <" + name + rest + " >" + fixed;
}

// The cause, then the fix if there is one.
std::string Reason(const Case& c) {
  // The text expected after the refusal prefix. The "; fix: " joiner must match the lead FixIn
  // searches for.
  std::string text = c.Cause;
  if (c.Fix != nullptr) text += "; fix: " + FixCommand(c.Name, c.Fix);
  return text;
}

// The command in a message, after "; fix: ".
std::string FixIn(const std::string& message) {
  // Returns an empty string when the message suggests no fix.
  const std::string lead = "; fix: ";
  const size_t at = message.find(lead);
  if (at == std::string::npos) return "";
  // When no line feed follows, find gives npos. The length then wraps to a huge value, which
  // substr clamps, so the command runs to the end of the message.
  return message.substr(at + lead.size(), message.find('\n', at) - at - lead.size());
}

// Each line of text, without its line end.
std::vector<std::string> Lines(const std::string& text) {
  // Lines are split on '\n' only. A final line feed adds no empty line, so "a\nb\n" gives {"a",
  // "b"}, and empty text gives no lines.
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    // A last piece without a line end is still kept. This sets at to the size so the loop ends.
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

class DiagnosisTest : public ScratchDirectory {
 protected:
  // Runs brindle in the scratch directory, so the bare names that Write used resolve there.
  Outcome Run(const std::vector<std::string>& arguments) const {
    return RunBrindle(Directory(), arguments);
  }

  // Runs a fix and holds the file it writes to the picture in the layout
  // the plug-in takes, byte for byte.
  void ExpectFixWrites(const std::string& fix, const std::string& fixedName,
                       const std::string& fixed) {
    // The fix is run as a shell command in the scratch directory. This checks its quoting and
    // redirections as well as its programs.
    const Outcome ran = RunInDirectory(Directory(), fix);
    // A failing ASSERT returns from this helper only. The caller's loop goes on to the next case.
    ASSERT_EQ(ran.Status, 0) << fix << ": " << ran.Err;
    EXPECT_EQ(Contents(fixedName), fixed) << fix;
  }
};

// probe and info take all the files in one run, with one line for each.
TEST_F(DiagnosisTest, EveryCommandAndFormNamesTheCauseOfARefusal) {
  struct Form {
    std::vector<std::string> Command;
    // Probe reports each file on standard output; info reports each refusal as a problem on
    // standard error.
    bool Probe;  // a line on standard output; else a problem on standard error
  };
  const Form forms[] = {{{"probe"}, true},
                        {{"probe", "--handle"}, true},
                        {{"info"}, false},
                        {{"info", "--memory"}, false}};
  // Builds the exact line a refused case must produce in each form.
  const auto lineFor = [](const Case& c, bool probe) {
    return probe ? std::string(c.Name) + ": not supported: " + Reason(c)
                 : std::string("brindle: ") + c.Name + ": " + kRefused + Reason(c);
  };
  // All files are written before any run, so every form sees the same set.
  for (const Case& c : kCases) Write(c.Name, c.File);
  for (const Form& form : forms) {
    std::vector<std::string> arguments = form.Command;
    // One run takes every case name, so line i of the output must belong to kCases[i].
    for (const Case& c : kCases) arguments.push_back(c.Name);
    const Outcome outcome = Run(arguments);
    // Every case is refused, so each form must end with status 1.
    EXPECT_EQ(outcome.Status, 1);
    const std::vector<std::string> lines = Lines(form.Probe ? outcome.Out : outcome.Err);
    // The count is checked first, so the index loop below never reads past the lines.
    ASSERT_EQ(lines.size(), std::size(kCases)) << outcome.Out << outcome.Err;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i], lineFor(kCases[i], form.Probe)) << form.Command.back();
    }
  }
  // Decode takes one input and one output file, so each case gets a run of its own. The error must
  // be that single line followed by a line feed.
  for (const Case& c : kCases) {
    const Outcome decoded = Run({"decode", c.Name, "out.bmp"});
    EXPECT_EQ(decoded.Status, 1) << c.Name;
    EXPECT_EQ(decoded.Err, lineFor(c, false) + "\n");
  }
}

// The first test holds each message to its fix; this one runs them.
TEST_F(DiagnosisTest, EachSuggestedFixWritesThePictureInTheLayoutThePluginTakes) {
  // Collects the fixed files, each after "probe", for one final run.
  std::vector<std::string> probe = {"probe"};
  for (const Case& c : kCases) {
    // Cases no rewriting helps have no fix to run, and their Fixed is empty.
    if (c.Fix == nullptr) continue;
    SCOPED_TRACE(c.Name);
    Write(c.Name, c.File);
    ExpectFixWrites(FixCommand(c.Name, c.Fix), FixedName(c.Name), c.Fixed);
    probe.push_back(FixedName(c.Name));
  }
  // Status 0 means the plug-in supports every fixed file, which is the proof that each fix
  // produced a readable picture.
  const Outcome probed = Run(probe);
  EXPECT_EQ(probed.Status, 0) << probed.Out;
}

// File input hands an empty file over as no memory (result 4); the other
// ways say what it is.
TEST_F(DiagnosisTest, AnEmptyFileIsCalledSo) {
  // Probe reports on standard output, so its message is read from Out. The other forms report on
  // Err.
  Write("empty.ppm", "");
  EXPECT_EQ(Run({"probe", "empty.ppm"}).Out, "empty.ppm: not supported: an empty file\n");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"info", "empty.ppm"},
        {"info", "--memory", "empty.ppm"},
        {"decode", "--memory", "empty.ppm", "out.bmp"}}) {
    EXPECT_EQ(Run(arguments).Err,
              std::string("brindle: empty.ppm: ") + kRefused + "an empty file\n");
  }
  // With an offset past the end, the cause changes from an empty file to nothing from the offset
  // on.
  EXPECT_EQ(Run({"info", "--offset=1", "empty.ppm"}).Err,
            std::string("brindle: empty.ppm: ") + kRefused + "nothing from the offset on\n");
}

TEST_F(DiagnosisTest, AFixForAPictureAtAnOffsetStartsThere) {
  // tail -c +N starts at byte N, counting from 1. So offset + 1 skips exactly the offset bytes: an
  // offset of 1 gives "+2".
  for (const size_t offset : {1, 300}) {
    const std::string fix =
        "tail -c +" + std::to_string(offset + 1) + " inside.bin | ppmtoppm >inside-fixed.ppm";
    // The junk bytes sit before a picture with two comment lines, which is refused with the
    // ppmtoppm fix.
    Write("inside.bin", std::string(offset, 'j') + Ppm("P6\n# one\n# two\n29 24\n255\n"));
    // Both the file form and the memory form must print the same command starting at the offset.
    for (const char* form : {"--", "--memory"}) {
      const std::string offsetOption = "--offset=" + std::to_string(offset);
      EXPECT_EQ(FixIn(Run({"decode", offsetOption, form, "inside.bin", "out.bmp"}).Err), fix)
          << form;
    }
    // Running the fix and getting the plain picture shows the tail count lands on the picture's
    // first byte.
    ExpectFixWrites(fix, "inside-fixed.ppm", Ppm(kPlainHeader));
  }
}

TEST_F(DiagnosisTest, AFixNamesAnyFileAsOneWordThatIsNoOption) {
  struct Naming {
    const char* Name;
    const char* Fix;
    const char* Fixed;  // the file the fix writes
  };
  // One quote is closed, escaped and reopened. Leading dashes get "./" so a program cannot take
  // the name as an option. A name with no extension, or with only a leading dot, gets "-fixed.ppm"
  // on the whole name.
  const Naming namings[] = {
      {"it's mine.ppm", "ppmtoppm <'it'\\''s mine.ppm' >'it'\\''s mine-fixed.ppm'",
       "it's mine-fixed.ppm"},
      {"-dash.ppm", "ppmtoppm <./-dash.ppm >./-dash-fixed.ppm", "-dash-fixed.ppm"},
      {"--dashes.ppm", "ppmtoppm <./--dashes.ppm >./--dashes-fixed.ppm", "--dashes-fixed.ppm"},
      {"no_extension", "ppmtoppm <no_extension >no_extension-fixed.ppm", "no_extension-fixed.ppm"},
      {".hidden", "ppmtoppm <.hidden >.hidden-fixed.ppm", ".hidden-fixed.ppm"},  // no extension
  };
  for (const Naming& naming : namings) {
    // A blank line after P6 is refused with a ppmtoppm fix, so every naming gets a command to
    // check.
    Write(naming.Name, Ppm("P6\n\n29 24\n255\n"));
    // The command is taken from brindle's own message rather than built here, so the quoting
    // tested is the program's.
    const std::string fix = FixIn(Run({"decode", "--", naming.Name, "out.bmp"}).Err);
    EXPECT_EQ(fix, naming.Fix);
    ExpectFixWrites(fix, naming.Fixed, Ppm(kPlainHeader));
  }
  // The fixed names are passed as the fixes spelled them, "./" included, and each must be
  // supported.
  EXPECT_EQ(
      Run({"probe", "it's mine-fixed.ppm", "./-dash-fixed.ppm", "no_extension-fixed.ppm"}).Out,
      "it's mine-fixed.ppm: supported\n./-dash-fixed.ppm: supported\n"
      "no_extension-fixed.ppm: supported\n");
}

// Each file's first bytes are explained alike whether the file goes on
// after them or zeros do: the explanation reads nothing past the head it is
// given, which no run of the program shows when the bytes past the head are
// out of its reach.
TEST(Explanation, ReadsNothingPastTheHead) {
  // Caps both the longest head tried and the length of the zero tail after it.
  constexpr size_t kLongestHead = 64;
  for (const Case& c : kCases) {
    // Heads run from empty to the whole file, or to 64 bytes for longer files, so every prefix
    // length is tried.
    for (size_t size = 0; size <= std::min(c.File.size(), kLongestHead); ++size) {
      // The same first bytes, then zeros where the rest of the file would be.
      const std::string zeroTailed = c.File.substr(0, size) + std::string(kLongestHead, '\0');
      const auto explain = [size](const std::string& bytes) {
        // Both calls get the same size and the same other arguments, so only the bytes past the
        // head differ between them.
        return ExplainRefusal({reinterpret_cast<const BYTE*>(bytes.data()), size, size},
                              {"picture.ppm", 0});
      };
      // Equal text for the real tail and the zero tail means no byte past the head changed the
      // explanation.
      EXPECT_EQ(explain(c.File), explain(zeroTailed)) << c.Name << ", first " << size << " bytes";
    }
  }
}

}  // namespace
