/*
 * Runs the built program as a child process through the shell, one scratch folder per test, and
 * checks its exit code, stdout and stderr. Run changes into that folder and points XDG_CONFIG_HOME
 * at it, so relative file names and the options file land there and TearDown removes them. The
 * cases cover the information options and bad arguments ending in usage and exit 2. They also
 * cover file-name clashes and unreadable scripts caught before anything runs, output failures
 * ending in exit 1, escaped junk in messages, and the options file written once.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  // Stays -1 when the child did not exit normally.
  int code = -1;
  std::string out, err;
};

// Runs the program with the given arguments in a scratch folder.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and separate tests out of each other's
    // folders.
    dir_ = fs::temp_directory_path() /
           ("zt_cli_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  Result Run(const std::string& args) {
    // The folder and binary are single-quoted, but args is pasted in unquoted, so the shell
    // expands it. MessagesShowInputShortAndEscaped relies on this to pass a file's contents as one
    // argument. ZT_BINARY must be a string literal to join the adjacent literals.
    std::string command = "cd '" + dir_.string() + "' && XDG_CONFIG_HOME='" + dir_.string() +
                          "' '" ZT_BINARY "' " + args + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    Result r;
    // WIFEXITED is false when a signal killed the child, and that run reports -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(dir_ / "out.txt");
    r.err = Slurp(dir_ / "err.txt");
    return r;
  }

  fs::path dir_;
};

TEST_F(CommandLine, InformationOptions) {
  Result version = Run("--version");
  EXPECT_EQ(version.code, 0);
  // rfind starting at 0 matches only at position 0, so this checks that stdout begins with the
  // program name.
  EXPECT_EQ(version.out.rfind("zentrova ", 0), 0u) << version.out;
  EXPECT_EQ(version.err, "");
  Result help = Run("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: zentrova"), std::string::npos);
  EXPECT_EQ(help.err, "");
  // -h is --help, and help wins over the version wherever either stands.
  for (const char* args : {"-h", "--version --help", "-h --version --headless"}) {
    Result r = Run(args);
    EXPECT_EQ(r.code, 0) << args;
    EXPECT_EQ(r.out, help.out) << args;
    EXPECT_EQ(r.err, "") << args;
  }
}

TEST_F(CommandLine, BadArgumentsPrintTheUsageAndExit2) {
  // An information option before or after a bad one does not hide it.
  const char* cases[] = {"--bogus",           "--max-frames",         "--max-frames x",
                         "--max-frames -1",   "--max-frames 12x",     "--script",
                         "--script run.txt",  "--audio-out out.wav",  "--headless extra",
                         "--version --bogus", "--bogus --version",    "--help --bogus",
                         "-h -x",             "--version --max-frames", "-hv",
                         "--max-frames ' 5'", "--max-frames '5 '",    "--max-frames +5",
                         "--max-frames ''",   "--max-frames 99999999999999999999",
                         "--headless --script ''", "--headless --trace ''",
                         "--headless --audio-out ''",
                         "--scale",           "--scale 0",            "--scale 9",
                         "--scale two",       "--window --fullscreen", "--fullscreen --window",
                         // Each option once: of two values, neither is sure to be meant.
                         "--max-frames 5 --max-frames 6", "--max-frames 5 --max-frames 5",
                         "--headless --script a --script a", "--headless --headless",
                         "-h --help",         "--window --window",    "--play a --play a"};
  // Covers unknown options and missing or malformed values (signs, spaces, trailing letters,
  // overflow, empty strings). It also covers scales outside the accepted range, clashing window
  // modes, and any option given twice even with equal values.
  for (const char* args : cases) {
    Result r = Run(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_NE(r.err.find("usage: zentrova"), std::string::npos) << args;
    EXPECT_EQ(r.out, "") << args;
  }
}

TEST_F(CommandLine, ScriptProblemsStopBeforeAnythingRuns) {
  Result missing = Run("--headless --script nowhere.txt --audio-out mix.wav");
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("nowhere.txt"), std::string::npos) << missing.err;

  Write("bad.txt", "# fine\n100 key down SPACE\n200 juggle\n");
  Result bad = Run("--headless --script bad.txt --audio-out mix.wav");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("bad.txt:3:"), std::string::npos) << bad.err;
  EXPECT_FALSE(fs::exists(dir_ / "mix.wav")) << "nothing ran";
}

TEST_F(CommandLine, HeadlessRunStartsAndStopsEveryModule) {
  Write("run.txt", "100 key down SPACE\n+50 key up SPACE\n");
  Result r = Run("--headless --script run.txt --audio-out mix.wav --max-frames 600");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::string wav = Slurp(dir_ / "mix.wav");
  ASSERT_GE(wav.size(), 44u);
  // A WAV file opens with a 44-byte header carrying RIFF at offset 0 and WAVE at offset 8.
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 4), "WAVE");
}

// File options that name one file: writing one would destroy the other
// before it is read, or both would write into it.
TEST_F(CommandLine, TwoOptionsNamingOneFileAreRefused) {
  const std::string script = "100 key down SPACE\n+50 key up SPACE\n";
  // The pairs include ./run.txt and a symlink to run.txt, so clashes are caught by the file a name
  // reaches, not by its spelling.
  const struct {
    const char* args;
    const char* names;
  } cases[] = {
      {"--headless --script run.txt --trace run.txt", "--script and --trace"},
      {"--headless --script run.txt --trace ./run.txt", "--script and --trace"},
      {"--headless --script run.txt --audio-out run.txt", "--script and --audio-out"},
      {"--headless --trace both.out --audio-out both.out", "--trace and --audio-out"},
      {"--timedemo run.zrp --trace run.zrp", "--timedemo and --trace"},
      {"--headless --play run.zrp --trace run.zrp", "--play and --trace"},
      {"--headless --play run.zrp --audio-out run.zrp", "--play and --audio-out"},
      {"--headless --script run.txt --record run.txt", "--script and --record"},
      {"--headless --record both.out --trace both.out", "--record and --trace"},
      {"--headless --record both.out --audio-out ./both.out", "--record and --audio-out"},
      {"--headless --script run.txt --play link.txt", "--script and --play"},
  };
  for (const auto& c : cases) {
    Write("run.txt", script);
    Write("run.zrp", "zentrova-replay 1\n");
    // The link is removed and recreated on each pass so create_symlink does not fail on an
    // existing name.
    fs::remove(dir_ / "link.txt");
    fs::create_symlink("run.txt", dir_ / "link.txt");
    Result r = Run(c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_NE(r.err.find(std::string("these options name the same file: ") + c.names),
              std::string::npos)
        << c.args << "\n" << r.err;
    // A clash must leave both inputs as written and create no output file.
    EXPECT_EQ(Slurp(dir_ / "run.txt"), script) << c.args;
    EXPECT_EQ(Slurp(dir_ / "run.zrp"), "zentrova-replay 1\n") << c.args;
    EXPECT_FALSE(fs::exists(dir_ / "both.out")) << c.args;
  }
  // Devices may be shared.
  EXPECT_EQ(Run("--headless --trace /dev/null --audio-out /dev/null --max-frames 5").code, 0);
}

// Anything but a regular file of at most 64 MiB is refused at once.
TEST_F(CommandLine, ScriptsThatAreNotFilesAreRefused) {
  // The cases are a folder, a named pipe, an endless device and an oversized file; each must fail
  // with exit 2 before mix.wav exists.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder");
  std::ofstream(dir_ / "huge.txt") << "0 close\n";
  // 64u << 20 is 67108864 bytes, so the file is one byte past the limit.
  fs::resize_file(dir_ / "huge.txt", (64u << 20) + 1);  // sparse
  const char* cases[] = {"folder", "fifo", "/dev/zero", "huge.txt"};
  for (const char* file : cases) {
    Result r = Run(std::string("--headless --script ") + file + " --audio-out mix.wav");
    EXPECT_EQ(r.code, 2) << file;
    EXPECT_NE(r.err.find(std::string("cannot read ") + file), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "mix.wav")) << "nothing ran";
  }
}

// Output that cannot be written is one line on stderr and exit 1.
TEST_F(CommandLine, OutputThatCannotBeWrittenFailsTheRun) {
  struct Case {
    const char* args;
    const char* script;
    const char* message;
  };
  // Shift+Space: a game without the introduction, so the trace has lines.
  const Case cases[] = {
      {"--trace /dev/full", "100 key down SHIFT\n+0 key down SPACE\n+50 key up SPACE\n",
       "cannot write trace file /dev/full"},
      {"--audio-out /dev/full", "100 key down SPACE\n+50 key up SPACE\n",
       "cannot write /dev/full"},
      {"", "100 key down SPACE\n+50 key up SPACE\n500 shot missing/a.png\n",
       "cannot write missing/a.png"},
      {"--record /dev/full", "100 key down SPACE\n+50 key up SPACE\n",
       "cannot write recording file /dev/full"},
  };
  // /dev/full opens but fails every write, so those cases fail only once output is written. The
  // shot case names a folder that does not exist.
  for (const Case& c : cases) {
    Write("run.txt", c.script);
    Result r = Run(std::string("--headless --script run.txt --max-frames 300 ") + c.args);
    EXPECT_EQ(r.code, 1) << c.args << c.script << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Exactly one newline means stderr holds the single failure line and nothing else.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// Junk on the command line or in a script is shown short and escaped.
TEST_F(CommandLine, MessagesShowInputShortAndEscaped) {
  // An escape sequence and a control byte ahead of 100000 letters. The first stderr line must stay
  // under 200 characters, be cut with ..., and show the control bytes as \x escapes.
  const std::string junk = std::string("\x1b[2J\x01") + std::string(100000, 'Q');
  Write("junk.txt", "100 " + junk + "\n");
  Write("arg.txt", "--" + junk);
  // "$(cat arg.txt)" makes the shell pass the whole file as one argument.
  for (const char* args : {"--headless --script junk.txt", "\"$(cat arg.txt)\"",
                           "--max-frames \"$(cat arg.txt)\""}) {
    Result r = Run(args);
    EXPECT_EQ(r.code, 2) << args;
    const std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_LT(first.size(), 200u) << args;
    EXPECT_NE(first.find("QQQ..."), std::string::npos) << first;
    EXPECT_NE(first.find("\\x1b[2J\\x01"), std::string::npos) << first;
  }
}

// The options file: written on the first run, read (and never rewritten)
// after, its bad lines named on stderr while the run goes on.
TEST_F(CommandLine, OptionsFileIsWrittenOnceAndItsBadLinesAreNamed) {
  Result first = Run("--headless --max-frames 5");
  EXPECT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.err, "");
  // With XDG_CONFIG_HOME set to the scratch folder, the options file lives at
  // zentrova/zentrova.conf inside it.
  const fs::path conf = dir_ / "zentrova" / "zentrova.conf";
  std::string written = Slurp(conf);
  EXPECT_NE(written.find("\nmusic_volume = 100\n"), std::string::npos) << written;

  const std::string mine = "scale = 3\nmusic_volume = loud\n";
  Write("zentrova/zentrova.conf", mine);
  Result second = Run("--headless --max-frames 5 --scale 2 --window");
  EXPECT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(second.err, "zentrova: " + conf.string() +
                            ":2: bad value \"loud\" for music_volume (0 to 100); using 100\n");
  EXPECT_EQ(Slurp(conf), mine);
}

}  // namespace
