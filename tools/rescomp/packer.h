// The resource packer's plumbing: a packing kind turns one line of
// resources.txt into one or more packed resources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

struct Line {
  std::string type;    // four-character type, or STRING, BITMAP, DIALOG, ICON
  std::string id;      // decimal id, or "-" where the kind makes its own ids
  std::string source;  // file relative to the resources folder, or "-"
  std::string packing;
  int lineNumber = 0;
};

struct Packed {
  std::string type;
  uint16_t id = 0;
  std::vector<uint8_t> bytes;
};

struct Context {
  std::string resourceDir;  // folder of resources.txt
  std::string reviewDir;    // where review pictures go (may be empty)
};

using PackFn = bool (*)(const Context& context, const Line& line, std::vector<Packed>* out,
                        std::string* error);

// Registers a packing kind; call from a static initializer in the kind's file.
struct Register {
  Register(const char* packing, PackFn fn);
};

PackFn FindPacker(const std::string& packing);

// Helpers shared by the kinds.
bool ReadFile(const std::string& path, std::string* text, std::string* error);
bool ParseId(const Line& line, uint16_t* id, std::string* error);
// A resource of the line's type and id, still empty.
bool StartPacked(const Line& line, Packed* p, std::string* error);
// The line's source file, relative to the resources folder.
bool ReadSource(const Context& context, const Line& line, std::string* text, std::string* error);
std::vector<std::string> SplitLines(const std::string& text);  // without line ends

// Renders review pictures of the packed resources into context.reviewDir.
bool WriteReviewPictures(const Context& context, const std::vector<Packed>& all,
                         std::string* error);

}  // namespace rescomp
