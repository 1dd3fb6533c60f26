#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int code = -1;
  std::string out, err;
};

// Runs the program with the given arguments in a scratch folder.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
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
    std::string command = "cd '" + dir_.string() + "' && XDG_CONFIG_HOME='" + dir_.string() +
                          "' '" ZT_BINARY "' " + args + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    Result r;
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
                         "-h -x",             "--version --max-frames", "-hv"};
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
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 4), "WAVE");
}

}  // namespace
