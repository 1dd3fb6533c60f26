// The component object model: identifiers, the identity interface and
// object memory; the status codes are platform/status.h. Interfaces are
// abstract classes whose virtual functions keep the slot order of their
// tables: slot 0 QueryInterface, 1 AddRef, 2 Release, then the interface's
// own operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/status.h"

// A 16-byte identifier in its standard layout. Equal when all four 32-bit
// words are equal.
struct Guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

inline bool operator==(const Guid& a, const Guid& b) {
  return std::memcmp(&a, &b, sizeof(Guid)) == 0;
}
inline bool operator!=(const Guid& a, const Guid& b) { return !(a == b); }

// {00000000-0000-0000-C000-000000000046}
constexpr Guid IID_IUnknown = {0x00000000, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IUnknown {
 public:
  virtual Status QueryInterface(const Guid& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

// Object memory from the platform's fixed memory; null on failure; not zeroed.
void* ObjectAlloc(size_t size);
void ObjectFree(void* block);

// Test hook: make the next `count` ObjectAlloc calls fail.
void FailNextObjectAllocs(int count);

// The identity interface of an object placed in ObjectAlloc memory: it owns
// the object's reference count (`refCount`), and the last Release destroys
// the object and frees its memory. Each object answers QueryInterface itself.
template <class Object>
class CountingIdentity : public IUnknown {
 public:
  explicit CountingIdentity(Object* object) : object_(object) {}
  uint32_t AddRef() override { return static_cast<uint32_t>(++object_->refCount); }
  uint32_t Release() override {
    Object* object = object_;  // this identity goes with the object
    uint32_t count = static_cast<uint32_t>(--object->refCount);
    if (count == 0) {
      object->~Object();
      ObjectFree(object);
    }
    return count;
  }
  Object* object() const { return object_; }

 protected:
  Object* object_;
};

// A non-identity interface pair: QueryInterface, AddRef and Release forward
// to the object's controlling interface (`outer`).
template <class Interface, class Object>
class ForwardingPair : public Interface {
 public:
  explicit ForwardingPair(Object* object) : object_(object) {}
  Status QueryInterface(const Guid& iid, void** out) override {
    return object_->outer->QueryInterface(iid, out);
  }
  uint32_t AddRef() override { return object_->outer->AddRef(); }
  uint32_t Release() override { return object_->outer->Release(); }
  Object* object() const { return object_; }

 protected:
  Object* object_;
};

// One row of an object's QueryInterface: an identifier and the interface
// pair that answers it.
struct InterfaceEntry {
  const Guid* iid;
  IUnknown* pair;
};

// QueryInterface over an object's table, tested in table order: the pair
// with a reference added, or null and E_NOINTERFACE.
template <size_t N>
Status QueryTable(const Guid& iid, const InterfaceEntry (&table)[N], void** out) {
  if (!out) return E_NOINTERFACE;
  for (const InterfaceEntry& entry : table) {
    if (iid == *entry.iid) {
      *out = entry.pair;
      entry.pair->AddRef();
      return S_OK;
    }
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// Releases an interface pointer and nulls it.
template <class T>
inline void SafeRelease(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}
