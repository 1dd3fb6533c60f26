// Process entry: command line, backend, then the entry routine.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

void PrintUsage(FILE* out) {
  std::fprintf(out,
               "usage: zentrova [--help] [--version] [--headless] [--script FILE]\n"
               "                [--audio-out FILE.wav] [--trace FILE] [--max-frames N]\n");
}

}  // namespace

int main(int argc, char** argv) {
  platform::Options options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help") {
      PrintUsage(stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("zentrova %s\n", ZT_VERSION);
      return 0;
    } else if (a == "--headless") {
      options.headless = true;
    } else {
      PrintUsage(stderr);
      return 2;
    }
  }
  std::string error;
  if (!platform::Init(options, &error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return 1;
  }
  platform::Shutdown();
  return 0;
}
