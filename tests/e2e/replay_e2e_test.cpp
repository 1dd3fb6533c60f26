// Recording a scripted run and playing it back: the replay gives the same
// trace, frames and sound without the script's input, never touches the
// player's store, and refuses damaged or foreign files before writing
// anything.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/e2e.h"
#include "support/trace_reader.h"

namespace {

namespace fs = std::filesystem;

// Folder, relative to a TempDir, where PutStore puts the Data record and where the tests look for
// what a run saved.
const char* kStoreFolder = "config/zentrova/Software/Shareware/Zentrova/1.2";
// The shots FullRunScript takes; the playback test compares each one between the recording and the
// replay, so a shot added to the script but not here is never compared.
const char* kShots[] = {"prefs.png", "pause.png", "wave2.png", "name.png"};

using Events = std::vector<std::pair<int, std::string>>;

// Appends a press and its release 60 ms later; the events need not arrive in time order because
// FullRunScript sorts them afterwards.
void Press(Events* events, int at, const char* key) {
  events->push_back({at, std::string("key down ") + key});
  events->push_back({at + 60, std::string("key up ") + key});
}

// Preferences (keyboard control, ship model 3, both message boxes, keys J,
// L and K), a game without the introduction that kills with K, a pause that
// fire ends, the skip chord, ESC twice, and the name entry its score earns.
std::string FullRunScript() {
  // Every event carries an absolute time so that Press can append out of order; the three key
  // downs at 32000 share one time, and the stable sort below keeps them in this order.
  Events events = {
      {1000, "mouse move 235 470"}, {1030, "mouse down"}, {1090, "mouse up"},
      {1500, "dialog select 1041 1"}, {1600, "dialog click 1003"},
      {1690, "dialog answer ok"}, {1700, "dialog click 1043"},
      {1790, "dialog answer no"}, {1800, "dialog click 1008"},
      {1900, "dialog click 1009"}, {3000, "dialog click 1006"}, {3500, "shot prefs.png"},
      {4000, "key down SHIFT"}, {4020, "key down SPACE"}, {4100, "key up SPACE"},
      {4120, "key up SHIFT"},
      {9000, "key down L"}, {9400, "key up L"},
      {20000, "key down ESC"}, {20100, "key up ESC"}, {20500, "shot pause.png"},
      {32000, "key down SHIFT"}, {32000, "key down CONTROL"}, {32000, "key down PRIOR"},
      {32100, "key up PRIOR"}, {32100, "key up CONTROL"}, {32100, "key up SHIFT"},
      {36000, "shot wave2.png"},
      {38000, "key down ESC"}, {38100, "key up ESC"}, {38400, "key down ESC"},
      {38500, "key up ESC"},
      {42500, "shot name.png"}, {44000, "close"},
  };
  Press(&events, 2000, "J");
  Press(&events, 2200, "L");
  Press(&events, 2400, "K");
  Press(&events, 21000, "K");
  // Fire every 700 ms from 8000 up to 30600, except inside the pause: 19900 is kept, 20600 falls
  // between 20000 and 21200 and is skipped, and 21300 is kept; the pause itself is ended by the
  // separate press at 21000.
  for (int t = 8000; t < 31000; t += 700)
    if (t < 20000 || t > 21200) Press(&events, t, "K");
  Press(&events, 40000, "A");
  Press(&events, 40300, "B");
  Press(&events, 40800, "RETURN");
  // Sorting compares times only, and stable_sort keeps equal times in list order, so the same
  // script text comes out on every call.
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string script;
  // Each line is written with its absolute time, never the + form relative to the line before.
  for (const auto& [t, command] : events) script += std::to_string(t) + " " + command + "\n";
  return script;
}

// What one run left behind: its result, plus its trace and audio files read whole as bytes, so
// that two runs can be compared byte for byte.
struct RunOutput {
  e2e::RunResult result;
  std::string trace, wav;
};

// The script's run recorded in `dir` (which holds the starting store).
RunOutput Record(const e2e::TempDir& dir, const std::string& script) {
  RunOutput run;
  // The trace and mix written beside the recording are the reference that every replay in this
  // file is compared against.
  run.result = e2e::RunHeadless(dir, script,
                                {"--record", dir.File("run.zrp"), "--trace", dir.File("trace.jsonl"),
                                 "--audio-out", dir.File("mix.wav")});
  run.trace = e2e::ReadFile(dir.File("trace.jsonl"));
  run.wav = e2e::ReadFile(dir.File("mix.wav"));
  return run;
}

// `file` played in `dir`; the script is only there for its shots.
RunOutput Play(const e2e::TempDir& dir, const std::string& file, const std::string& script) {
  RunOutput run;
  // Writes trace.jsonl and mix.wav into `dir` under the same names Record uses, while `file` may
  // lie in another folder.
  run.result = e2e::RunHeadless(dir, script,
                                {"--play", file, "--trace", dir.File("trace.jsonl"),
                                 "--audio-out", dir.File("mix.wav")});
  run.trace = e2e::ReadFile(dir.File("trace.jsonl"));
  run.wav = e2e::ReadFile(dir.File("mix.wav"));
  return run;
}

void PutStore(const e2e::TempDir& dir, const std::string& record) {
  fs::create_directories(dir.File(kStoreFolder));
  // ASSERT_TRUE in a void helper returns only from the helper on failure; the calling test goes on
  // and fails later on its own checks.
  ASSERT_TRUE(e2e::WriteFile(dir.File(kStoreFolder) + "/Data", record));
}

// Returns the first `count` lines with their newlines. For "a\nb\nc", count 2 gives "a\nb\n",
// count 0 gives "", and count 5 leaves pos at npos so substr returns the whole text.
std::string Lines(const std::string& text, size_t count) {
  size_t pos = 0;
  for (size_t i = 0; i < count && pos != std::string::npos; ++i) {
    pos = text.find('\n', pos);
    if (pos != std::string::npos) ++pos;
  }
  return text.substr(0, pos);
}

// The recording is made once per suite and shared by the TEST_Fs, which only read from it; each of
// them asserts its exit code first, so a failed recording fails every test that depends on it.
class ReplayEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Held by pointer so it lives from SetUpTestSuite until TearDownTestSuite, across all the
    // tests in between.
    recorded_ = new e2e::TempDir;
    // Five places scored: any score, even an aborted game's, asks for a name.
    PutStore(*recorded_, e2e::WindowedSettingsRecord(5));
    recording_ = new RunOutput(Record(*recorded_, FullRunScript()));
  }
  static void TearDownTestSuite() {
    delete recording_;
    delete recorded_;
  }
  static e2e::TempDir* recorded_;
  static RunOutput* recording_;
};
e2e::TempDir* ReplayEndToEnd::recorded_ = nullptr;
RunOutput* ReplayEndToEnd::recording_ = nullptr;

TEST_F(ReplayEndToEnd, AScriptedRunPlaysBackWithTheSameTraceFramesAndSound) {
  ASSERT_EQ(recording_->result.exitCode, 0) << recording_->result.err;
  const std::string file = e2e::ReadFile(recorded_->File("run.zrp"));
  // rfind with position 0 only matches at the start, so this checks that the file begins with the
  // header line.
  ASSERT_EQ(file.rfind("zentrova-replay 1\n", 0), 0u);
  EXPECT_NE(file.find(" end\n"), std::string::npos) << "a finished run ends with `end`";
  // The run did what the script meant: kills, two waves, a name.
  std::vector<TraceLine> trace = ReadTrace(recorded_->File("trace.jsonl"));
  ASSERT_FALSE(trace.empty());
  EXPECT_GT(trace.back().score, 0);
  EXPECT_EQ(trace.back().wave, 2);
  // AB, typed at 40000 and 40300, is in the saved record, so the name entry was reached and saved.
  EXPECT_NE(e2e::ReadFile(recorded_->File(kStoreFolder) + "/Data").find("AB"), std::string::npos);

  // The player's own store holds something else; the replay neither uses it
  // nor writes it.
  e2e::TempDir dir;
  // A record that differs from the one the recording started with, so a replay that used it or
  // wrote to it would show up in the trace or in these bytes.
  const std::string players = e2e::WindowedSettingsRecord(20);
  PutStore(dir, players);
  // The full script is passed again only for its shot commands; the replay's input comes from the
  // recording.
  RunOutput replay = Play(dir, recorded_->File("run.zrp"), FullRunScript());
  ASSERT_EQ(replay.result.exitCode, 0) << replay.result.err;
  EXPECT_EQ(replay.result.err, "");
  EXPECT_EQ(replay.trace, recording_->trace);
  // EXPECT_TRUE on == keeps a failure from printing both whole audio files.
  EXPECT_TRUE(replay.wav == recording_->wav) << "the sound differs";
  for (const char* shot : kShots) {
    e2e::Image a = e2e::ReadPng(recorded_->File(shot)), b = e2e::ReadPng(dir.File(shot));
    ASSERT_TRUE(a.ok() && b.ok()) << shot;
    // Only the pixels are compared, not the PNG bytes.
    EXPECT_TRUE(a.rgb == b.rgb) << shot;
  }
  EXPECT_EQ(e2e::ReadFile(dir.File(kStoreFolder) + "/Data"), players);
  EXPECT_EQ(fs::directory_iterator(dir.File(kStoreFolder))->path().filename(), "Data");
}

TEST_F(ReplayEndToEnd, TheTimedemoPlaysTheRunAndPrintsItsSpeed) {
  ASSERT_EQ(recording_->result.exitCode, 0) << recording_->result.err;
  e2e::TempDir dir;
  e2e::RunOptions options;
  options.args = {"--timedemo", recorded_->File("run.zrp")};
  e2e::RunResult r = e2e::RunProgram(dir, options);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  long long frames = 0;
  double seconds = 0, fps = 0;
  // sscanf returns how many fields it converted; 3 means all three numbers were read from the
  // start of the output.
  ASSERT_EQ(std::sscanf(r.out.c_str(), "%lld frames, %lf seconds, %lf frames per second", &frames,
                        &seconds, &fps),
            3)
      << r.out;
  EXPECT_GT(frames, static_cast<long long>(ReadTrace(recorded_->File("trace.jsonl")).size()));
  EXPECT_GT(fps, 0);
  // The Software folder never appears, so the timedemo wrote no store under `dir`.
  EXPECT_FALSE(fs::exists(dir.File("config/zentrova/Software"))) << "the store was written";
}

TEST_F(ReplayEndToEnd, ARecordingCutAtALineEndPlaysUpToWhereItStops) {
  ASSERT_EQ(recording_->result.exitCode, 0) << recording_->result.err;
  // What a crash leaves: whole lines, no `end`.
  const std::string file = e2e::ReadFile(recorded_->File("run.zrp"));
  // The cut keeps two thirds of the lines and ends at a line end: a 300-line file keeps its first
  // 200 lines.
  const size_t lines = static_cast<size_t>(std::count(file.begin(), file.end(), '\n'));
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::WriteFile(dir.File("prefix.zrp"), Lines(file, lines * 2 / 3)));
  RunOutput replay = Play(dir, dir.File("prefix.zrp"), "");
  ASSERT_EQ(replay.result.exitCode, 0) << replay.result.err;
  EXPECT_NE(replay.result.err.find("did not finish"), std::string::npos) << replay.result.err;
  // Up to its cut, the same run.
  ASSERT_FALSE(replay.trace.empty());
  // The replay's last trace line is dropped before comparing, so only lines both runs completed
  // are compared; a 50-line trace is compared on its first 49.
  const std::string cut = Lines(replay.trace, std::count(replay.trace.begin(), replay.trace.end(), '\n') - 1);
  EXPECT_EQ(recording_->trace.compare(0, cut.size(), cut), 0);
}

TEST_F(ReplayEndToEnd, AReplayWhoseGameStatePartsSaysWhereAndExitsThree) {
  ASSERT_EQ(recording_->result.exitCode, 0) << recording_->result.err;
  std::string file = e2e::ReadFile(recorded_->File("run.zrp"));
  // The third check of the game's state, with one more life than the run had.
  size_t at = 0;
  // Each search starts one past the previous match, so after three rounds `at` is the third "
  // check ".
  for (int i = 0; i < 3; ++i) at = file.find(" check ", at + 1);
  ASSERT_NE(at, std::string::npos);
  // start is just past the newline before the match and end is the line's own newline, so the
  // substring is that whole line without its newline.
  const size_t start = file.rfind('\n', at) + 1, end = file.find('\n', at);
  std::vector<std::string> words;
  std::string line = file.substr(start, end - start), word;
  // The appended space flushes the last word; a double space would yield an empty word, so the
  // count of 9 also checks single spacing.
  for (char c : line + " ") {
    if (c != ' ') {
      word += c;
    } else {
      words.push_back(word);
      word.clear();
    }
  }
  ASSERT_EQ(words.size(), 9u) << line;  // frame read ms check playFrame wave score lives shipX
  // Index 7 is lives in the field list above; one life more makes that check disagree with the
  // replayed state.
  words[7] = std::to_string(std::stoi(words[7]) + 1);
  std::string changed;
  for (const std::string& w : words) changed += (changed.empty() ? "" : " ") + w;
  file.replace(start, end - start, changed);
  e2e::TempDir dir;
  ASSERT_TRUE(e2e::WriteFile(dir.File("changed.zrp"), file));
  RunOutput replay = Play(dir, dir.File("changed.zrp"), "");
  EXPECT_EQ(replay.result.exitCode, 3) << replay.result.err;
  // words[0] is the changed line's frame, so the message must name exactly the frame whose check
  // was altered.
  EXPECT_NE(replay.result.err.find("parts from its recording at frame " + words[0]),
            std::string::npos)
      << replay.result.err;
}

// A recording the disk has no more room for: one line and exit 1, and what
// was written is whole lines, a prefix that plays.
TEST(ReplayRecording, ARecordingThatCannotBeWrittenSaysSoAndStaysPlayable) {
  e2e::TempDir dir;
  PutStore(dir, e2e::WindowedSettingsRecord(5));
  std::string script = FullRunScript(), noShots;
  // Copies each line except those containing " shot ", newline included, so the run writes no PNG
  // that could meet the size limit.
  for (size_t at = 0, end; at < script.size(); at = end + 1) {
    end = script.find('\n', at);
    const std::string line = script.substr(at, end - at + 1);
    if (line.find(" shot ") == std::string::npos) noShots += line;
  }
  ASSERT_TRUE(e2e::WriteFile(dir.File("script.txt"), noShots));
  e2e::RunOptions options;
  options.args = {"--headless", "--script", dir.File("script.txt"), "--record", dir.File("run.zrp")};
  options.fileSizeLimit = 6000;  // the whole recording is larger; the record is not
  e2e::RunResult r = e2e::RunProgram(dir, options);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(r.err, "zentrova: cannot write recording file " + dir.File("run.zrp") + ": " +
                       std::strerror(EFBIG) + "\n");
  const std::string file = e2e::ReadFile(dir.File("run.zrp"));
  // More than 5000 of the 6000 allowed bytes were written, so writing stopped near the limit and
  // not at the start.
  ASSERT_GT(file.size(), 5000u);
  // The file ends with a newline, so it holds only whole lines.
  EXPECT_EQ(file.back(), '\n');
  EXPECT_EQ(file.find(" end\n"), std::string::npos);

  e2e::TempDir other;
  // Played in a fresh folder that has no store.
  RunOutput replay = Play(other, dir.File("run.zrp"), "");
  EXPECT_EQ(replay.result.exitCode, 0) << replay.result.err;
  EXPECT_NE(replay.result.err.find("did not finish"), std::string::npos) << replay.result.err;
}

// One damaged or foreign file: its text, the 1-based line the error must name after "bad.zrp:",
// and a piece of the expected message.
struct BadFile {
  const char* name;
  std::string text;
  int line;
  const char* message;
};

TEST(ReplayFiles, DamagedAndForeignFilesStopTheRunBeforeAnythingIsWritten) {
  const std::string head = "zentrova-replay 1\n0 1 0 store Software\\Shareware\\Zentrova\\1.2 Data none\n";
  const std::vector<BadFile> cases = {
      {"empty", "", 1, "empty file"},
      {"foreign", "\x89PNG\r\n\x1a\n", 1, "not a zentrova replay file"},
      {"a script", "500 key down SPACE\n", 1, "not a zentrova replay file"},
      {"newer version", "zentrova-replay 2\n0 1 0 end\n", 1, "version 2 is not supported"},
      {"cut mid-line", head + "3 7 50 keys 3", 3, "cut short"},
      {"unknown kind", head + "3 7 50 jump 3\n", 3, "unknown kind \"jump\""},
      {"bad number", head + "3 7 5x0 clock\n", 3, "bad clock \"5x0\""},
      {"read goes back", head + "3 7 50 clock\n3 7 60 clock\n", 4, "read number"},
      {"clock goes back", head + "3 7 50 clock\n3 8 40 clock\n", 4, "clock goes back"},
      {"key out of range", head + "3 7 50 keys 16 300\n", 3, "bad key code \"300\""},
      {"keys out of order", head + "3 7 50 keys 33 16\n", 3, "rising order"},
      {"odd hex", "zentrova-replay 1\n0 1 0 store K Data abc\n", 2, "odd number"},
      {"paint is not carried", head + "3 7 50 msg 1 15 0 0\n", 3, "not one a recording carries"},
      {"mouse as msg kind", head + "3 7 50 mouse 1 256 0 5 5\n", 3, "not a mouse message"},
      {"line after the end", head + "3 7 50 end\n3 8 50 clock\n", 4, "after the end"},
      {"missing fields", head + "3 7 50 joy 5 6\n", 3, "missing buttons"},
      {"extra fields", head + "3 7 50 clock 9\n", 3, "too many fields"},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    ASSERT_TRUE(e2e::WriteFile(dir.File("bad.zrp"), c.text));
    e2e::RunOptions options;
    options.args = {"--headless", "--play", dir.File("bad.zrp"), "--trace", dir.File("t.jsonl"),
                    "--audio-out", dir.File("a.wav")};
    e2e::RunResult r = e2e::RunProgram(dir, options);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    // Both the location and the message are checked, since several cases share a message.
    EXPECT_NE(r.err.find("bad.zrp:" + std::to_string(c.line) + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Nothing written anywhere: only the file itself is in the folder.
    std::vector<std::string> left;
    // The walk is recursive, so any trace, audio file or store folder the run created would be
    // listed here.
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
      left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"bad.zrp"});
  }
}

TEST(ReplayFiles, TheOptionsAreCheckedBeforeAnyFileIsRead) {
  e2e::TempDir dir;
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--play", "missing.zrp"}, "cannot read missing.zrp"},
      {{"--play", "a.zrp", "--record", "b.zrp"}, "--record with --play"},
      {{"--play", "a.zrp", "--timedemo", "a.zrp"}, "only one of --play and --timedemo"},
      {{"--record"}, "missing value for --record"},
      {{"--headless", "--record", dir.File("no/such/folder.zrp")}, "cannot write"},
      // Read as it is, a FIFO waits for a writer and /dev/zero never ends.
      {{"--headless", "--play", dir.File("fifo.zrp")}, "not a regular file"},
      {{"--headless", "--play", "/dev/zero"}, "not a regular file"},
      {{"--headless", "--play", dir.Path()}, "it is a folder"},
  };
  // Made before the loop because one case plays it; opening it for reading would block until a
  // writer came, and the 60 second timeout bounds such a wait.
  ASSERT_EQ(::mkfifo(dir.File("fifo.zrp").c_str(), 0600), 0);
  for (const auto& c : cases) {
    e2e::RunOptions options;
    options.args = c.args;
    options.timeoutSeconds = 60;
    e2e::RunResult r = e2e::RunProgram(dir, options);
    // Every case here must be refused with exit status 2.
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
