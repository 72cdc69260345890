// brindle as a user runs it: arguments, messages, exit status and files.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "scratch_directory.h"
#include "version.h"

namespace {

// A 2 x 2 picture: red, green on top; blue, white below.
const std::string kSmallPicture = std::string("P6\n2 2\n255\n") +
                                  std::string("\xFF\x00\x00\x00\xFF\x00", 6) +
                                  std::string("\x00\x00\xFF\xFF\xFF\xFF", 6);

// 32 x 32: large enough that info reads its 2,048 bytes from the file.
std::string LargePicture() { return "P6\n32 32\n255\n" + std::string(32 * 32 * 3, '\x40'); }

// Bytes of 'j' put before a picture in inside.bin and inside_small.bin; the tests pass the offset
// 512 by hand, so changing this value also means changing those literals.
constexpr size_t kJunkBeforePicture = 512;

class ProgramTest : public ScratchDirectory {
 protected:
  // Each test starts from the same four files in its own scratch directory. small.ppm is 11 header
  // bytes plus 12 pixel bytes, 23 in all, under 2,048. large.ppm is 13 plus 3,072, or 3,085 bytes,
  // over 2,048.
  void SetUp() override {
    // The base fixture's SetUp runs before any Write, so its own setup comes ahead of the files
    // added here.
    ScratchDirectory::SetUp();
    Write("small.ppm", kSmallPicture);
    Write("large.ppm", LargePicture());
    // 4,096 bytes that are not a picture, enough for file input to read and then refuse as "not a
    // Netpbm file".
    Write("text.txt", std::string(4096, 't'));
    // From offset 512 on, this holds the whole 3,085-byte large picture, so both file and memory
    // input can read it there.
    Write("inside.bin", std::string(kJunkBeforePicture, 'j') + LargePicture());
  }

  // Runs brindle with the scratch directory as its working directory, so the test file names above
  // work as plain relative names.
  Outcome Run(const std::vector<std::string>& arguments) const {
    return RunBrindle(Directory(), arguments);
  }
};

// The arguments, followed by --memory when asked for.
std::vector<std::string> Arguments(std::vector<std::string> arguments, bool memory) {
  // The vector is taken by value, so appending changes only the copy. --memory goes last, which
  // works because options may follow the file names, as in "info small.ppm --offset".
  if (memory) arguments.push_back("--memory");
  return arguments;
}

// Every case must give status 2, exactly its one problem line followed by the help hint on
// standard error, and nothing on standard output.
TEST_F(ProgramTest, UsageErrorsExitWith2AndPointToTheHelp) {
  struct Case {
    std::vector<std::string> arguments;
    const char* problem;
  };
  // The offset cases test the range 0 to 2147483647 at its edges and just outside them: a negative
  // number, one past the top, a number with a trailing letter, an empty value after '=', and a
  // number too large for 64 bits.
  const Case cases[] = {
      {{}, "brindle: missing command\n"},
      {{"fly"}, "brindle: unknown command 'fly'\n"},
      {{"about", "small.ppm"}, "brindle: 'about' takes no files\n"},
      {{"probe"}, "brindle: 'probe' needs at least one file\n"},
      {{"info"}, "brindle: 'info' needs at least one file\n"},
      {{"decode", "small.ppm"}, "brindle: 'decode' needs a picture file and an output file\n"},
      {{"decode", "a", "b", "c"}, "brindle: 'decode' needs a picture file and an output file\n"},
      {{"info", "--bogus", "small.ppm"}, "brindle: unknown option '--bogus'\n"},
      {{"probe", "--memory", "small.ppm"}, "brindle: 'probe' takes no option '--memory'\n"},
      {{"info", "--handle", "small.ppm"}, "brindle: 'info' takes no option '--handle'\n"},
      {{"info", "small.ppm", "--offset"}, "brindle: option '--offset' needs a number\n"},
      {{"info", "small.ppm", "--offset", "-1"},
       "brindle: invalid offset '-1': give a number from 0 to 2147483647\n"},
      {{"info", "small.ppm", "--offset=2147483648"},
       "brindle: invalid offset '2147483648': give a number from 0 to 2147483647\n"},
      {{"info", "small.ppm", "--offset", "12x"},
       "brindle: invalid offset '12x': give a number from 0 to 2147483647\n"},
      {{"info", "small.ppm", "--offset="},
       "brindle: invalid offset '': give a number from 0 to 2147483647\n"},
      // 2^64 + 5: summed in 64 bits, its digits would wrap round to 5.
      {{"info", "small.ppm", "--offset", "18446744073709551621"},
       "brindle: invalid offset '18446744073709551621': give a number from 0 to 2147483647\n"},
      {{"info", "-x", "small.ppm"}, "brindle: unknown option '-x'\n"},
      {{"info", "--memory=yes", "small.ppm"}, "brindle: option '--memory' takes no value\n"},
#ifdef BRINDLE_MODULE_OPTION
      {{"about", "--module"}, "brindle: option '--module' needs a file\n"},
#else
      {{"about", "--module", "brindle.spi"}, "brindle: unknown option '--module'\n"},
#endif
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.arguments);
    SCOPED_TRACE(c.problem);
    EXPECT_EQ(outcome.Status, 2);
    // The problem text is compared whole, so any second message, or a reworded one, fails the
    // case.
    EXPECT_EQ(outcome.Err, std::string(c.problem) + "Try 'brindle --help' for more information.\n");
    EXPECT_EQ(outcome.Out, "");
  }
}

// Help wins over the version; either is written whole, whatever else is asked.
TEST_F(ProgramTest, HelpAndVersionGoToStandardOutputWhereverTheyAreAsked) {
  // Only the start of the help is pinned, since its full text is not fixed here. The version line,
  // by contrast, is compared whole.
  const std::string helpStart = "Usage: brindle COMMAND";
  const std::string version = "brindle " BRINDLE_VERSION_TEXT "\n";
  struct Case {
    std::vector<std::string> Arguments;
    bool Help;  // else the version
  };
  // The cases put the flag after a command, after an unknown command, after files and after the
  // other flag. Each must still give status 0, so help or version is answered before the command
  // or its files are checked. For example, "--version -h" must print help.
  const Case cases[] = {
      {{"--help"}, true},
      {{"-h"}, true},
      {{"decode", "--help"}, true},
      {{"fly", "-h"}, true},
      {{"--version", "-h"}, true},
      {{"--version"}, false},
      {{"info", "--version"}, false},
      {{"fly", "--version", "a"}, false},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.Arguments);
    EXPECT_EQ(outcome.Status, 0);
    // For help, only the first helpStart.size() bytes of standard output are compared; for the
    // version, all of it.
    EXPECT_EQ(c.Help ? outcome.Out.substr(0, helpStart.size()) : outcome.Out,
              c.Help ? helpStart : version);
    EXPECT_EQ(outcome.Err, "");
  }
}

TEST_F(ProgramTest, AfterADoubleDashEveryArgumentIsAFileName) {
  // Only the first "--" ends option parsing. "--help", the second "--" and "--version" are then
  // three file names, each reported missing in order, so the status is 1 and no help is printed.
  const Outcome outcome = Run({"probe", "--", "--help", "--", "--version"});
  EXPECT_EQ(outcome.Status, 1);
  EXPECT_EQ(outcome.Err,
            "brindle: --help: cannot open file (No such file or directory)\n"
            "brindle: --: cannot open file (No such file or directory)\n"
            "brindle: --version: cannot open file (No such file or directory)\n");
}

// A full disk: what was printed did not arrive, so the run fails and says so.
TEST_F(ProgramTest, OutputThatCannotBeWrittenFailsTheRun) {
  // RunInDirectory is used here so the shell can send standard output to /dev/full, where every
  // write fails. Standard error is still captured by the outer redirection.
  const Outcome outcome =
      RunInDirectory(Directory(), Quoted(BRINDLE_PROGRAM) + " about >/dev/full");
  EXPECT_EQ(outcome.Status, 1);
  EXPECT_EQ(outcome.Err, "brindle: cannot write to standard output\n");
}

TEST_F(ProgramTest, AboutShowsTheFourIdentificationTexts) {
  const Outcome outcome = Run({"about"});
  EXPECT_EQ(outcome.Status, 0);
  // rfind with position 0 only matches at the start, so this checks that standard output begins
  // with the interface and title lines.
  EXPECT_EQ(outcome.Out.rfind("interface: 00IN\ntitle: Brindle ", 0), 0u) << outcome.Out;
  EXPECT_NE(outcome.Out.find("\nfilter: *.PPM\nformat: "), std::string::npos) << outcome.Out;
}

TEST_F(ProgramTest, ProbeAnswersForEveryFileInBothForms) {
  // A header cut before its maximum: refused alike whether the plug-in gets
  // brindle's zero-padded head or the file's bytes alone.
  Write("cut.ppm", "P6\n2 2");
  for (bool handle : {false, true}) {
    std::vector<std::string> arguments = {"probe",       "small.ppm", "text.txt",
                                          "missing.ppm", "large.ppm", "cut.ppm"};
    if (handle) arguments.push_back("--handle");
    const Outcome outcome = Run(arguments);
    SCOPED_TRACE(handle ? "handle" : "bytes");
    // Status 1 comes from the failing files. missing.ppm appears only on standard error, so
    // standard output keeps the order of the other five files without it.
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Out,
              "small.ppm: supported\ntext.txt: not supported: not a Netpbm file\n"
              "large.ppm: supported\ncut.ppm: not supported: a binary PPM whose header Netpbm "
              "cannot read either (it ends before the maximum)\n");
    // Only the start of the message is fixed; the system's reason follows it.
    EXPECT_EQ(outcome.Err.rfind("brindle: missing.ppm: cannot open file", 0), 0u) << outcome.Err;
  }
  // With only readable pictures, both forms exit 0, so the 1 above comes from the failing files
  // and not from the form.
  EXPECT_EQ(Run({"probe", "--handle", "small.ppm", "large.ppm"}).Status, 0);
  EXPECT_EQ(Run({"probe", "small.ppm", "large.ppm"}).Status, 0);
}

// The platform holds 4,096 handles at once: probing a file more often than
// that works only where each handle is closed again.
TEST_F(ProgramTest, ProbeByHandleClosesEveryHandle) {
  // One more than the 4,096 handles the platform allows, so a single handle left open would make
  // the last probe fail.
  constexpr size_t kMoreThanTheHandles = 4097;
  std::vector<std::string> arguments = {"probe", "--handle"};
  arguments.insert(arguments.end(), kMoreThanTheHandles, "small.ppm");
  const Outcome outcome = Run(arguments);
  // Standard error is cut to 200 characters so that thousands of failed probes do not flood the
  // test log.
  EXPECT_EQ(outcome.Status, 0) << outcome.Err.substr(0, 200);
  std::string expected;
  for (size_t i = 0; i < kMoreThanTheHandles; ++i) expected += "small.ppm: supported\n";
  EXPECT_TRUE(outcome.Out == expected) << "not every probe answered yes";
}

TEST_F(ProgramTest, InfoReportsTheSizeOfEachPicture) {
  const Outcome outcome = Run({"info", "large.ppm", "text.txt", "small.ppm"});
  // text.txt makes the run exit 1, yet both pictures are still reported, in the order they were
  // given.
  EXPECT_EQ(outcome.Status, 1);
  EXPECT_EQ(outcome.Out,
            "large.ppm: 32 x 32, 24 bits per pixel\nsmall.ppm: 2 x 2, 24 bits per pixel\n");
  // File input wants exactly 2,048 bytes; small.ppm has fewer, and memory
  // input takes it.
  EXPECT_EQ(outcome.Err,
            "brindle: text.txt: not a picture this plug-in reads: not a Netpbm file\n"
            "brindle: small.ppm: note: fewer than 2048 bytes from the offset on, which file "
            "input refuses; read through memory input instead (--memory)\n");
}

TEST_F(ProgramTest, InfoAsksAgainInMemoryOnlyForAReadableFileUnder2048Bytes) {
  // 512 + 23 = 535 bytes, leaving only 23 from the offset on. File input refuses that, so info
  // reads it again in memory, succeeds with status 0, and adds the note.
  Write("inside_small.bin", std::string(kJunkBeforePicture, 'j') + kSmallPicture);
  const Outcome atOffset = Run({"info", "--offset=512", "inside_small.bin"});
  EXPECT_EQ(atOffset.Status, 0) << atOffset.Err;
  EXPECT_EQ(atOffset.Out, "inside_small.bin: 2 x 2, 24 bits per pixel\n");
  EXPECT_NE(atOffset.Err.find("inside_small.bin: note: fewer than 2048 bytes"), std::string::npos);

  const Outcome missing = Run({"info", "missing.ppm"});
  // A file that cannot be opened gets the file-input message only, with no memory retry and no
  // note.
  EXPECT_EQ(missing.Err,
            "brindle: missing.ppm: cannot open file, or cannot read enough of it "
            "(No such file or directory)\n");
  // 15 bytes that can be read but are not a binary PPM. Standard error holds only the refusal,
  // with its cause and a fix, and no note about fewer than 2,048 bytes.
  Write("tiny.txt", "P5 is greyscale");
  const Outcome refused = Run({"info", "tiny.txt"});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_EQ(refused.Err,
            "brindle: tiny.txt: not a picture this plug-in reads: a greyscale PGM (P5); the "
            "plug-in reads binary PPM (P6) only; fix: ppmtoppm <tiny.txt >tiny-fixed.ppm\n");
}

TEST_F(ProgramTest, InfoTakesAnOffsetAndMemoryInput) {
  EXPECT_EQ(Run({"info", "--memory", "small.ppm"}).Out, "small.ppm: 2 x 2, 24 bits per pixel\n");
  for (bool memory : {false, true}) {
    // 3,085 bytes remain from offset 512, so both file and memory input read the large picture.
    const Outcome outcome = Run(Arguments({"info", "--offset", "512", "inside.bin"}, memory));
    EXPECT_EQ(outcome.Status, 0) << outcome.Err;
    EXPECT_EQ(outcome.Out, "inside.bin: 32 x 32, 24 bits per pixel\n");
  }
  // 99,999 is past the end of the 23-byte file, so memory input finds nothing from the offset on.
  const Outcome pastTheEnd = Run({"info", "--memory", "--offset=99999", "small.ppm"});
  EXPECT_EQ(pastTheEnd.Err,
            "brindle: small.ppm: not a picture this plug-in reads: nothing from the offset on\n");
}

// The plug-in's result decides that a file fails; what the system says of
// the file tells the user what to mend.
TEST_F(ProgramTest, AFileThatCannotBeReadGetsTheSystemsReason) {
  // A directory is used where a file is expected, so the system's reason is "Is a directory".
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
  const std::string fileError = "cannot open file, or cannot read enough of it";
  const std::string missing = " (No such file or directory)";
  const std::string folder = " (Is a directory)";
  struct Case {
    std::vector<std::string> Arguments;
    std::string Problem;
  };
  const Case cases[] = {
      {{"info", "missing.ppm"}, "missing.ppm: " + fileError + missing},
      {{"decode", "missing.ppm", "out.bmp"}, "missing.ppm: " + fileError + missing},
      {{"info", "folder"}, "folder: " + fileError + folder},
      {{"decode", "--offset=9", "folder", "out.bmp"}, "folder: " + fileError + folder},
      {{"probe", "--handle", "missing.ppm"}, "missing.ppm: cannot open file" + missing},
      {{"info", "--memory", "missing.ppm"}, "missing.ppm: cannot open file" + missing},
      {{"probe", "--handle", "folder"}, "folder: cannot open file" + folder},
      {{"probe", "folder"}, "folder: cannot read file" + folder},  // opened, then read
      {{"probe", "-"}, "-: cannot open file" + missing},  // a lone dash is a name, no option
  };
  // Every case fails with exactly one line. Its wording shows the input form: file input says "or
  // cannot read enough of it", handle and memory forms do not.
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.Arguments);
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Err, "brindle: " + c.Problem + "\n");
  }
}

// An offset is a signed 32-bit distance from the file's start, as the
// plug-in takes it: any up to the largest is taken, here past the end.
TEST_F(ProgramTest, EveryOffsetUpToTheLargestSigned32BitNumberIsTaken) {
  // The nine- and ten-digit values and 2^31 - 1 are all taken as offsets. Each run fails only
  // because small.ppm has 23 bytes.
  for (const char* offset : {"999999999", "1000000000", "2147483647"}) {
    const Outcome outcome = Run({"info", "--offset", offset, "small.ppm"});
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Err,
              "brindle: small.ppm: not a picture this plug-in reads: nothing from the offset on\n")
        << offset;
  }
}

// The BMP of the small picture: bottom row first, each pixel blue, green,
// red, each row padded to 8 bytes (the padding's value is not checked).
void ExpectSmallBitmap(const std::string& bmp) {
  // A 14-byte file header plus a 40-byte info header makes 54. Each row's 6 pixel bytes are padded
  // to 8, a multiple of 4, so two rows add 16, for 70 bytes.
  ASSERT_EQ(bmp.size(), 54u + 16u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(bmp.substr(2, 4), std::string("\x46\0\0\0", 4));         // file size 70
  EXPECT_EQ(bmp.substr(10, 4), std::string("\x36\0\0\0", 4));        // pixels at 54
  EXPECT_EQ(bmp.substr(14, 4), std::string("\x28\0\0\0", 4));        // 40-byte header
  // Width 2, then height 2. A positive height means the rows are stored bottom-up.
  EXPECT_EQ(bmp.substr(18, 8), std::string("\2\0\0\0\2\0\0\0", 8));  // 2 x 2, bottom-up
  EXPECT_EQ(bmp.substr(28, 2), std::string("\x18\0", 2));            // 24 bits
  // The bottom row comes first: blue, stored as FF 00 00 in blue-green-red order, then white.
  // Bytes 60 and 61 are padding.
  EXPECT_EQ(bmp.substr(54, 6), std::string("\xFF\x00\x00\xFF\xFF\xFF", 6));
  // The top row starts at 54 + 8 = 62: red, stored as 00 00 FF, then green, stored as 00 FF 00.
  EXPECT_EQ(bmp.substr(62, 6), std::string("\x00\x00\xFF\x00\xFF\x00", 6));
}

TEST_F(ProgramTest, DecodeWritesAStandardBmpFileInEachForm) {
  Write("inside_small.bin", std::string(kJunkBeforePicture, 'j') + kSmallPicture);
  for (bool memory : {false, true}) {
    SCOPED_TRACE(memory ? "memory" : "file");
    const Outcome plain = Run(Arguments({"decode", "small.ppm", "plain.bmp"}, memory));
    EXPECT_EQ(plain.Status, 0) << plain.Err;
    // Empty output is required only for the plain file; the offset case below checks just the
    // status and the BMP.
    EXPECT_EQ(plain.Out + plain.Err, "");
    ExpectSmallBitmap(Contents("plain.bmp"));
    const Outcome inside =
        Run(Arguments({"decode", "--offset=512", "inside_small.bin", "in.bmp"}, memory));
    EXPECT_EQ(inside.Status, 0) << inside.Err;
    ExpectSmallBitmap(Contents("in.bmp"));
  }
}

TEST_F(ProgramTest, AFailedDecodeLeavesTheOutputFileAsItWas) {
  Write("kept.bmp", "an earlier picture");
  const Outcome notAPicture = Run({"decode", "text.txt", "kept.bmp"});
  EXPECT_EQ(notAPicture.Status, 1);
  EXPECT_EQ(notAPicture.Err,
            "brindle: text.txt: not a picture this plug-in reads: not a Netpbm file\n");
  EXPECT_EQ(Contents("kept.bmp"), "an earlier picture");

  const Outcome missing = Run({"decode", "missing.ppm", "kept.bmp"});
  EXPECT_EQ(missing.Err,
            "brindle: missing.ppm: cannot open file, or cannot read enough of it "
            "(No such file or directory)\n");
  // The comma operator makes sure empty.ppm is written before brindle runs.
  const Outcome empty = (Write("empty.ppm", ""), Run({"decode", "empty.ppm", "kept.bmp"}));
  EXPECT_EQ(empty.Err, "brindle: empty.ppm: out of memory, or the file is empty\n");
  // After every failed decode above, kept.bmp must still hold its earlier text.
  EXPECT_EQ(Contents("kept.bmp"), "an earlier picture");

  const Outcome unwritable = Run({"decode", "small.ppm", "no/such/dir/out.bmp"});
  EXPECT_EQ(unwritable.Status, 1);
  EXPECT_EQ(unwritable.Err,
            "brindle: no/such/dir/out.bmp: cannot write file (No such file or directory)\n");
}

TEST_F(ProgramTest, TheShippedSampleDecodes) {
  const Outcome outcome = Run({"decode", BRINDLE_SAMPLE, "sample.bmp"});
  EXPECT_EQ(outcome.Status, 0) << outcome.Err;
  // A row of 128 pixels is 384 bytes, already a multiple of 4, so there is no padding: 54 + 384 ×
  // 96 = 36,918 bytes.
  EXPECT_EQ(Contents("sample.bmp").size(), 54u + 128 * 3 * 96);
}

}  // namespace
