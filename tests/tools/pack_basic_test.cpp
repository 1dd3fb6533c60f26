/*
 * Tests of the resource packers looked up by name through rescomp::FindPacker: raw copying,
 * line-end conversion, a strings file split into one resource per entry, and the error messages
 * each one gives. A fixture makes a fresh folder per test and uses it as the context's resource
 * directory. It writes source files there and calls the packer with a Line built from the type,
 * id, source and packing name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "packer.h"

namespace {

namespace fs = std::filesystem;

// A resources folder of its own for each test.
class Packer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test name, so tests and parallel runs never
    // share files.
    dir_ = fs::temp_directory_path() /
           ("zt_pack_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    context_.resourceDir = dir_.string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  bool Pack(const std::string& packing, const std::string& type, const std::string& id,
            const std::string& source, std::vector<rescomp::Packed>* out, std::string* error) {
    rescomp::PackFn fn = rescomp::FindPacker(packing);
    EXPECT_NE(fn, nullptr) << packing;
    // A missing packer has already failed the test; returning false keeps the caller from calling
    // a null function.
    if (!fn) return false;
    rescomp::Line line{type, id, source, packing, 1};
    return fn(context_, line, out, error);
  }
  static std::string Text(const rescomp::Packed& p) {
    return std::string(p.bytes.begin(), p.bytes.end());
  }

  fs::path dir_;
  rescomp::Context context_;
};

TEST_F(Packer, RawKeepsEveryByte) {
  // The length is given because the data holds a zero byte; 0xFF and a CR LF pair must also come
  // through untranslated.
  std::string bytes("\x00\x01\xFF\r\n", 5);
  Write("blob.bin", bytes);
  std::vector<rescomp::Packed> out;
  std::string error;
  ASSERT_TRUE(Pack("raw", "SNDX", "1001", "blob.bin", &out, &error)) << error;
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, "SNDX");
  EXPECT_EQ(out[0].id, 1001);
  EXPECT_EQ(Text(out[0]), bytes);
}

TEST_F(Packer, CrlfMakesEveryLineEndCrLf) {
  // Bare LF, an existing CR LF, an empty line and a last line with no newline: only bare line
  // feeds gain a CR, existing pairs are not doubled and no newline is added at the end.
  Write("screen.txt", "ONE\nTWO\r\nTHREE\n\nEND");
  std::vector<rescomp::Packed> out;
  std::string error;
  ASSERT_TRUE(Pack("crlf", "TEXT", "1002", "screen.txt", &out, &error)) << error;
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(Text(out[0]), "ONE\r\nTWO\r\nTHREE\r\n\r\nEND");

  // UTF-8 bytes are refused, and the message must say non-ASCII.
  Write("bad.txt", "caf\xC3\xA9\n");
  out.clear();
  EXPECT_FALSE(Pack("crlf", "TEXT", "1003", "bad.txt", &out, &error));
  EXPECT_NE(error.find("non-ASCII"), std::string::npos) << error;
}

TEST_F(Packer, StringsBecomeOneResourceEach) {
  // Comments and blank lines are skipped, spaces before an id are allowed, and inside quotes a
  // doubled backslash and a backslash-quote each unescape to one character.
  Write("strings.txt",
        "# comment\n"
        "0  \"Zentrova\"\n"
        "\n"
        "13 \"PREPARE FOR WAVE \"\n"
        "18 \"Shareware\\\\Zentrova\\\\1.2\"\n"
        "  19 \"say \\\"hi\\\"\"\n");
  std::vector<rescomp::Packed> out;
  std::string error;
  // The id argument is '-' because each line of the file supplies its own id.
  ASSERT_TRUE(Pack("strings", "STRING", "-", "strings.txt", &out, &error)) << error;
  ASSERT_EQ(out.size(), 4u);
  struct Expected {
    uint16_t id;
    const char* text;
  } expected[] = {{0, "Zentrova"},
                  {13, "PREPARE FOR WAVE "},
                  {18, "Shareware\\Zentrova\\1.2"},
                  {19, "say \"hi\""}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].type, "STRING");
    EXPECT_EQ(out[i].id, expected[i].id);
    // Text compares the whole byte vector, so a packed trailing zero would make these fail.
    EXPECT_EQ(Text(out[i]), expected[i].text);  // no terminator
  }
}

TEST_F(Packer, ErrorsNameTheLine) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"1 \"ok\"\n2 \"open\n", "strings.txt:2: unterminated string"},
      {"1 \"ok\"\nx \"bad id\"\n", "strings.txt:2: bad id 'x'"},
      {"70000 \"too big\"\n", "strings.txt:1: bad id '70000'"},
      {"3 no quotes\n", "strings.txt:1: expected ID \"TEXT\""},
  };
  for (const Case& c : cases) {
    Write("strings.txt", c.file);
    std::vector<rescomp::Packed> out;
    std::string error;
    EXPECT_FALSE(Pack("strings", "STRING", "-", "strings.txt", &out, &error)) << c.file;
    EXPECT_EQ(error, c.message);
  }
  std::vector<rescomp::Packed> out;
  std::string error;
  EXPECT_FALSE(Pack("raw", "SNDX", "1000", "missing.bin", &out, &error));
  EXPECT_NE(error.find("missing.bin"), std::string::npos);
  // The id is reported even though the file is also missing, and raw id errors carry no file
  // position.
  EXPECT_FALSE(Pack("raw", "SNDX", "12x", "missing.bin", &out, &error));
  EXPECT_EQ(error, "bad id '12x'");
  EXPECT_EQ(rescomp::FindPacker("no-such-kind"), nullptr);
}

}  // namespace
