// Turns packed DIALOG resources into the platform's dialog templates.
#include "settings/dialog_template.h"

#include <string>

#include "runtime/resources.h"

namespace {

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool U8(uint8_t* v) {
    // The subtraction cannot underflow because pos_ never passes size_: every advance is checked
    // against the remaining bytes first.
    if (size_ - pos_ < 1) return false;
    *v = data_[pos_++];
    return true;
  }
  bool U16(uint16_t* v) {
    if (size_ - pos_ < 2) return false;
    *v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool I16(int32_t* v) {
    uint16_t u;
    if (!U16(&u)) return false;
    *v = static_cast<int16_t>(u);
    return true;
  }
  bool Str(std::string* v) {
    uint8_t n;
    // The length byte allows up to 255 characters. A length larger than the bytes left fails, and
    // callers then abandon the whole parse.
    if (!U8(&n) || size_ - pos_ < n) return false;
    v->assign(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return true;
  }
  // ParseDialogResource uses this to reject bytes left over after the last control.
  bool AtEnd() const { return pos_ == size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

constexpr int kIconSide = 32;

}  // namespace

bool DecodeIconResource(const uint8_t* data, size_t size, platform::Icon* out) {
  // Only exactly 32 × 32 × 4 = 4096 bytes are accepted. Any other size fails and leaves out
  // untouched.
  if (!data || size != size_t(kIconSide) * kIconSide * 4) return false;
  out->width = kIconSide;
  out->height = kIconSide;
  out->rgba.assign(data, data + size);
  return true;
}

bool ParseDialogResource(const uint8_t* data, size_t size, platform::DialogTemplate* out) {
  Reader r(data, size);
  uint16_t width, height, fontSize, count;
  platform::DialogTemplate t;
  if (!r.U16(&width) || !r.U16(&height) || !r.U16(&fontSize) || !r.U16(&count) ||
      !r.Str(&t.caption) || !r.Str(&t.fontName)) {
    return false;
  }
  t.width = width;
  t.height = height;
  t.fontSize = fontSize;
  for (uint16_t i = 0; i < count; ++i) {
    platform::DialogControl c;
    uint8_t kind, flags;
    uint16_t iconId;
    if (!r.I16(&c.id) || !r.U8(&kind) || !r.U8(&flags) || !r.I16(&c.x) || !r.I16(&c.y) ||
        !r.I16(&c.width) || !r.I16(&c.height) || !r.U16(&iconId) || !r.Str(&c.text)) {
      return false;
    }
    // Any kind byte above the numeric value of ControlKind::Icon is rejected before the cast.
    if (kind > static_cast<uint8_t>(platform::ControlKind::Icon)) return false;
    c.kind = static_cast<platform::ControlKind>(kind);
    c.flags = flags;
    if (iconId != 0) {
      const uint8_t* icon = nullptr;
      uint32_t iconSize = 0;
      // A missing ICON resource is not an error, and neither is a failed decode (its result is
      // ignored): the control is still added.
      if (Succeeded(FindResourceData("ICON", iconId, &icon, &iconSize))) {
        DecodeIconResource(icon, iconSize, &c.icon);
      }
    }
    t.controls.push_back(std::move(c));
  }
  // Trailing bytes make the resource malformed. Because out is assigned only after every check, a
  // failed parse leaves it unchanged.
  if (!r.AtEnd()) return false;
  *out = std::move(t);
  return true;
}

bool LoadDialogTemplate(uint16_t id, platform::DialogTemplate* out) {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  if (Failed(FindResourceData("DIALOG", id, &data, &size))) return false;
  return ParseDialogResource(data, size, out);
}
