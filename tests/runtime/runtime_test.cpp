/*
 * Tests the COM-style surface of the Runtime. Every interface it answers shares one identity and
 * one reference count. A StdWindow refuses the Runtime's interfaces. CreateInstance builds both
 * built-in and registered classes and cleans up after a failure. CreateRuntime fails cleanly when
 * memory runs out, and the IMalloc allocator keeps block contents when a block is resized. The
 * Loader fixture swaps in a three-entry resource table and checks the streams that IResourceLoader
 * returns, including run-length expansion and the failure cases.
 */
#include <cstring>

#include "runtime/resources.h"
#include "runtime/runtime_fixture.h"

namespace {

using rt::Query;
using rt::RuntimeTest;

// {D9441546-5083-11D0-8419-00AA006150CB}: IRuntime but for the last byte.
constexpr Guid kAlmostIRuntime = {0xD9441546, 0x5083, 0x11D0,
                                  {0x84, 0x19, 0x00, 0xAA, 0x00, 0x61, 0x50, 0xCB}};

// Pairs an interface id with a printable name for traces and failure messages.
struct Named {
  const char* name;
  Guid iid;
};
// Every interface the Runtime is expected to answer, IUnknown included.
const Named kRuntimeInterfaces[] = {
    {"IUnknown", IID_IUnknown},           {"IRuntime", IID_IRuntime},
    {"IMalloc", IID_IMalloc},             {"IApplication", IID_IApplication},
    {"IResourceLoader", IID_IResourceLoader}, {"ISoundService", IID_ISoundService},
    {"IVideoModes", IID_IVideoModes},
};

TEST_F(RuntimeTest, EveryInterfaceSharesOneIdentityAndOneCount) {
  IUnknown* identity = Query<IUnknown>(runtime, IID_IUnknown);
  ASSERT_EQ(identity, root->Identity());
  // The creator's reference plus the one added by this query.
  EXPECT_EQ(root->refCount, 2);
  int32_t count = root->refCount;
  for (const Named& n : kRuntimeInterfaces) {
    SCOPED_TRACE(n.name);
    IUnknown* p = Query<IUnknown>(identity, n.iid);
    ASSERT_NE(p, nullptr);
    // Each successful query adds exactly one to the shared count, whichever interface pointer it
    // went through.
    EXPECT_EQ(root->refCount, ++count);
    // Any interface leads back to the identity, and to itself.
    EXPECT_EQ(Query<IUnknown>(p, IID_IUnknown), identity);
    EXPECT_EQ(Query<IUnknown>(p, n.iid), p);
    // Two more queries add two more references, giving count + 2. AddRef then reports count + 3
    // and Release reports count + 2, showing that every interface reports the shared count.
    EXPECT_EQ(root->refCount, count + 2);
    // A failed query stores null and leaves the count alone.
    void* out = reinterpret_cast<void*>(1);
    // This id differs from IRuntime only in its last byte, so the comparison must cover the whole
    // id.
    EXPECT_EQ(p->QueryInterface(kAlmostIRuntime, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(p->AddRef(), static_cast<uint32_t>(count + 3));
    EXPECT_EQ(p->Release(), static_cast<uint32_t>(count + 2));
    // Of the three references this pass took, two are released here. One reference per interface
    // is left, and the loop below gives those back through identity, which works only because all
    // interfaces share one count.
    identity->Release();
    p->Release();
  }
  // Every pointer obtained is given back: the count returns to where it was.
  for (size_t i = 0; i < std::size(kRuntimeInterfaces); ++i) identity->Release();
  EXPECT_EQ(root->refCount, 2);
  identity->Release();
  // What is left is the creator's reference, which TearDown releases.
  EXPECT_EQ(root->refCount, 1);
}

TEST_F(RuntimeTest, IStdWindowAndIDisplayHostAreOneObjectThatAnswersNothingElse) {
  MakeWindow();
  StdWindow* object = StdWindowObject(window);
  IDisplayHost* host = Query<IDisplayHost>(window, IID_IDisplayHost);
  IUnknown* identity = Query<IUnknown>(host, IID_IUnknown);
  EXPECT_EQ(identity, object->Identity());
  EXPECT_EQ(Query<IStdWindow>(host, IID_IStdWindow), window);
  // Four references: the creator's, plus one each from the IDisplayHost, IUnknown and IStdWindow
  // queries.
  EXPECT_EQ(object->refCount, 4);
  for (const Named& n : kRuntimeInterfaces) {
    // IUnknown is skipped because the window answers it too.
    if (n.iid == IID_IUnknown) continue;
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(window->QueryInterface(n.iid, &out), E_NOINTERFACE) << n.name;
    EXPECT_EQ(out, nullptr);
  }
  // Refused queries add no reference.
  EXPECT_EQ(object->refCount, 4);
  // Releasing the three query references leaves 1, which TearDown gives back.
  window->Release();
  identity->Release();
  EXPECT_EQ(host->Release(), 1u);
}

TEST_F(RuntimeTest, CreateInstanceByClass) {
  // A window: the caller holds the only reference; the Runtime counts it.
  IStdWindow* w = nullptr;
  // A new window registers itself with the Runtime: the window count becomes 1 and the window
  // becomes mainWindow.
  ASSERT_EQ(runtime->CreateInstance(CLSID_StdWindow, IID_IStdWindow, reinterpret_cast<void**>(&w)),
            S_OK);
  EXPECT_EQ(w->AddRef(), 2u);
  EXPECT_EQ(w->Release(), 1u);
  EXPECT_EQ(root->windowCount, 1);
  EXPECT_EQ(root->mainWindow, StdWindowObject(w));

  // An unknown class.
  void* out = reinterpret_cast<void*>(1);
  // IID_IRuntime is passed here as a class id that no class has, so creation fails with E_FAIL and
  // stores null.
  EXPECT_EQ(runtime->CreateInstance(IID_IRuntime, IID_IUnknown, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);

  // An interface the new object lacks: it is made and gone again, and the
  // window bookkeeping is as before.
  out = reinterpret_cast<void*>(1);
  // The window class exists but lacks IRuntime. The new object is destroyed, and neither
  // windowCount nor mainWindow changes.
  EXPECT_EQ(runtime->CreateInstance(CLSID_StdWindow, IID_IRuntime, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(root->windowCount, 1);
  EXPECT_EQ(root->mainWindow, StdWindowObject(w));

  // No memory for the object.
  out = reinterpret_cast<void*>(1);
  // A failed object allocation gives E_OUTOFMEMORY, stores null and counts no window.
  FailNextObjectAllocs(1);
  EXPECT_EQ(runtime->CreateInstance(CLSID_StdWindow, IID_IStdWindow, &out), E_OUTOFMEMORY);
  FailNextObjectAllocs(0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(root->windowCount, 1);

  EXPECT_EQ(w->Release(), 0u);  // never shown: the count goes with it
  EXPECT_EQ(root->windowCount, 0);
  EXPECT_EQ(root->mainWindow, nullptr);
}

// A class of the test's own, registered from above as the display registers
// its class: a bare object that counts the live ones.
constexpr Guid kBareClass = {0x1C0FFEE0, 0x0000, 0x11D0,
                             {0xA8, 0xE8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x01}};
// Counts BareObject instances that are alive, so the tests can see whether CreateInstance
// destroyed an object it could not return.
int liveBareObjects = 0;

// Answers only IUnknown. It deletes itself when its count, which starts at 1, reaches zero.
class BareObject final : public IUnknown {
 public:
  BareObject() { ++liveBareObjects; }
  ~BareObject() { --liveBareObjects; }
  Status QueryInterface(const Guid& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  uint32_t refs_ = 1;
};

// A factory in the form Runtime::RegisterClass takes. It ignores the Runtime pointer and returns
// the object holding its creator's reference.
Status MakeBareObject(Runtime*, IUnknown** out) {
  *out = new BareObject();
  return S_OK;
}
// Fails with null and E_OUTOFMEMORY.
Status FailBareObject(Runtime*, IUnknown** out) {
  *out = nullptr;
  return E_OUTOFMEMORY;
}

TEST_F(RuntimeTest, CreateInstanceMakesTheClassesRegisteredWithIt) {
  void* out = reinterpret_cast<void*>(1);
  // Before it is registered, the class id is unknown.
  EXPECT_EQ(runtime->CreateInstance(kBareClass, IID_IUnknown, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);

  ASSERT_TRUE(root->RegisterClass(kBareClass, MakeBareObject));
  ASSERT_EQ(runtime->CreateInstance(kBareClass, IID_IUnknown, &out), S_OK);
  EXPECT_EQ(liveBareObjects, 1);
  // One Release destroys the object, so CreateInstance gave back the factory's reference after its
  // query.
  EXPECT_EQ(static_cast<IUnknown*>(out)->Release(), 0u);

  // An interface the object lacks: made and gone again.
  out = reinterpret_cast<void*>(1);
  // The object lacks IRuntime, so CreateInstance releases it and the live count returns to 0.
  EXPECT_EQ(runtime->CreateInstance(kBareClass, IID_IRuntime, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(liveBareObjects, 0);

  // Registering again replaces the factory; its failure is passed on.
  ASSERT_TRUE(root->RegisterClass(kBareClass, FailBareObject));
  out = reinterpret_cast<void*>(1);
  EXPECT_EQ(runtime->CreateInstance(kBareClass, IID_IUnknown, &out), E_OUTOFMEMORY);
  EXPECT_EQ(out, nullptr);

  // The table is small and says so when full.
  Guid other = kBareClass;
  // Bumps data1 to get new ids until RegisterClass refuses. The class count then equals
  // kClassCapacity.
  do {
    ++other.data1;
  } while (root->RegisterClass(other, MakeBareObject));
  EXPECT_EQ(root->classCount, Runtime::kClassCapacity);
  // The built-in window class still works with the table full. The window is kept in the fixture
  // member so TearDown releases it.
  ASSERT_EQ(runtime->CreateInstance(CLSID_StdWindow, IID_IStdWindow,
                                    reinterpret_cast<void**>(&window)),
            S_OK);  // the classes known before are still there
}

TEST_F(RuntimeTest, CreateRuntimeWithoutMemory) {
  // Starts non-null so the test can see CreateRuntime store null on failure.
  IRuntime* other = reinterpret_cast<IRuntime*>(1);
  FailNextObjectAllocs(1);
  EXPECT_EQ(CreateRuntime(&other), E_OUTOFMEMORY);
  FailNextObjectAllocs(0);
  EXPECT_EQ(other, nullptr);
}

TEST_F(RuntimeTest, AllocatorBlocks) {
  IMalloc* malloc = Query<IMalloc>(runtime, IID_IMalloc);
  auto* block = static_cast<uint8_t*>(malloc->Alloc(10));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(malloc->GetSize(block), 10u);
  EXPECT_EQ(malloc->DidAlloc(block), 0);
  std::memcpy(block, "0123456789", 10);
  // Growing the block to 1000 keeps its first 10 bytes, and shrinking it to 4 keeps the first 4.
  block = static_cast<uint8_t*>(malloc->Realloc(block, 1000));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(malloc->GetSize(block), 1000u);
  EXPECT_EQ(std::memcmp(block, "0123456789", 10), 0);
  block = static_cast<uint8_t*>(malloc->Realloc(block, 4));
  EXPECT_EQ(std::memcmp(block, "0123", 4), 0);
  // A failed resize keeps the old block.
  FailNextObjectAllocs(1);
  // A failed Realloc returns null and leaves the block untouched at 4 bytes, so the caller must
  // keep the old pointer.
  EXPECT_EQ(malloc->Realloc(block, 50), nullptr);
  FailNextObjectAllocs(1);
  EXPECT_EQ(malloc->Alloc(8), nullptr);
  FailNextObjectAllocs(0);
  EXPECT_EQ(malloc->GetSize(block), 4u);
  malloc->Free(block);
  // Free accepts null.
  malloc->Free(nullptr);
  malloc->HeapMinimize();
  malloc->Release();
}

// ---------------------------------------------------------------------------
class Loader : public RuntimeTest {
 protected:
  // The table is overridden before the loader is queried. TearDown releases the loader first and
  // then restores the table, so other tests see the built-in table.
  void SetUp() override {
    RuntimeTest::SetUp();
    OverrideResourceTable(kTable, std::size(kTable));
    loader = Query<IResourceLoader>(runtime, IID_IResourceLoader);
  }
  void TearDown() override {
    SafeRelease(loader);
    OverrideResourceTable(nullptr, 0);
    RuntimeTest::TearDown();
  }
  // Asks for four bytes more than the reported size to show that the read stops at the end, then
  // cuts the vector to the bytes read.
  std::vector<uint8_t> ReadAll(IStream* stream) {
    uint32_t size = 0;
    EXPECT_EQ(GetStreamSize(stream, &size), S_OK);
    std::vector<uint8_t> bytes(size + 4);
    uint32_t read = 0;
    EXPECT_EQ(stream->Read(bytes.data(), size + 4, &read), S_OK);
    EXPECT_EQ(read, size);
    bytes.resize(read);
    return bytes;
  }

  // An odd length checks that the bytes come back exactly as stored.
  static constexpr uint8_t kOdd[] = {1, 2, 3, 4, 5, 6, 7};
  // The packed form of 41 42 43 5A 5A: a 3-byte literal packet followed by a 2-byte repeat packet.
  static constexpr uint8_t kPacked[] = {0x02, 0x41, 0x42, 0x43, 0x81, 0x5A};
  // Its size in the table is 0, so this byte is never read.
  static constexpr uint8_t kEmpty[] = {0};
  static constexpr ResourceEntry kTable[] = {
      {"CLUT", 1000, kOdd, 7}, {"SP16", 1000, kPacked, 6}, {"SP08", 1000, kEmpty, 0}};
  IResourceLoader* loader = nullptr;
};

// Flags 0xFFFFFFFE leave the bytes packed, so ResourceRunLength needs bit 0. The id 0x10000 + 1000
// finds entry 1000, because only its low 16 bits are used.
TEST_F(Loader, StreamsHoldTheBytesFromPositionZero) {
  struct Case {
    const char* name;
    uint32_t type, id, flags;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"odd size, as stored", MakeTypeCode("CLUT"), 1000, 0, {1, 2, 3, 4, 5, 6, 7}},
      {"run-length expanded", MakeTypeCode("SP16"), 1000, ResourceRunLength,
       {0x41, 0x42, 0x43, 0x5A, 0x5A}},
      {"packed bytes without the flag", MakeTypeCode("SP16"), 1000, 0,
       {0x02, 0x41, 0x42, 0x43, 0x81, 0x5A}},
      {"other flag bits ignored", MakeTypeCode("SP16"), 1000, 0xFFFFFFFE,
       {0x02, 0x41, 0x42, 0x43, 0x81, 0x5A}},
      {"empty with run-length", MakeTypeCode("SP08"), 1000, ResourceRunLength, {}},
      {"only the low 16 bits of the id", MakeTypeCode("CLUT"), 0x10000 + 1000, 0,
       {1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IStream* stream = nullptr;
    ASSERT_EQ(loader->LoadResourceStream(c.type, c.id, c.flags, &stream), S_OK);
    EXPECT_EQ(ReadAll(stream), c.bytes);
    // The loader keeps no reference to the stream, so the test's Release is the last.
    EXPECT_EQ(stream->Release(), 0u);
  }
}

TEST_F(Loader, FailuresLeaveNoStream) {
  IStream* stream = reinterpret_cast<IStream*>(1);
  // An unknown id or an unknown type fails with E_FAIL, and a failed allocation gives
  // E_OUTOFMEMORY. Each failure writes null over the out pointer, which started non-null.
  EXPECT_EQ(loader->LoadResourceStream(MakeTypeCode("CLUT"), 1001, 0, &stream), E_FAIL);
  EXPECT_EQ(stream, nullptr);
  stream = reinterpret_cast<IStream*>(1);
  EXPECT_EQ(loader->LoadResourceStream(MakeTypeCode("TEXT"), 1000, 0, &stream), E_FAIL);
  EXPECT_EQ(stream, nullptr);
  stream = reinterpret_cast<IStream*>(1);
  FailNextObjectAllocs(1);
  EXPECT_EQ(loader->LoadResourceStream(MakeTypeCode("CLUT"), 1000, 0, &stream), E_OUTOFMEMORY);
  FailNextObjectAllocs(0);
  EXPECT_EQ(stream, nullptr);
}

}  // namespace
