/*
 * Tests three resource helpers. TypeCodeName writes a 32-bit type code as four characters and a
 * terminator. FindResourceData looks up a type name and id in the resource table or in an override
 * of it. CreateMemoryStream makes an in-memory IStream. The stream tests trace reads, seeks,
 * resizes and writes through a five-byte buffer, then check reference counting, interface queries
 * and the out-of-memory path.
 */
#include <gtest/gtest.h>

#include "runtime/resources.h"

namespace {

// The highest byte becomes the first character, so TypeCodeName of MakeTypeCode(name) gives back
// the same name.
TEST(TypeCodeName, MostSignificantByteFirst) {
  struct Case {
    uint32_t code;
    const char* name;
  } cases[] = {{0x53503136, "SP16"}, {0x53503038, "SP08"}, {0x434C5554, "CLUT"},
               {0x534E4458, "SNDX"}, {MakeTypeCode("TEXT"), "TEXT"}};
  for (const Case& c : cases) {
    // The buffer starts with no zero byte, so STREQ passing shows that TypeCodeName wrote the
    // terminator at index 4.
    char name[5] = {'x', 'x', 'x', 'x', 'x'};
    TypeCodeName(c.code, name);
    EXPECT_STREQ(name, c.name);
  }
}

TEST(FindResourceData, MatchesTypeNameAndId) {
  static const uint8_t a[] = {1, 2, 3};
  static const uint8_t b[] = {9};
  // The entries share type names and ids in different combinations, so a lookup must match both of
  // them.
  const ResourceEntry table[] = {{"SP16", 1000, a, 3}, {"SP08", 1000, b, 1}, {"SP16", 7, b, 1}};
  OverrideResourceTable(table, 3);
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(FindResourceData("SP08", 1000, &data, &size), S_OK);
  EXPECT_EQ(data, b);
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(FindResourceData("SP16", 1000, &data, nullptr), S_OK);  // size not asked
  EXPECT_EQ(data, a);
  // Neither an id with no entry nor a type name that is a prefix of a stored name matches.
  EXPECT_EQ(FindResourceData("SP16", 8, &data, &size), E_FAIL);
  EXPECT_EQ(FindResourceData("SP1", 1000, &data, &size), E_FAIL);
  OverrideResourceTable(nullptr, 0);
  // The generated table is back: the title string is in it.
  EXPECT_EQ(FindResourceData("STRING", 0, &data, &size), S_OK);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "Zentrova");
}

TEST(MemoryStream, ReadsStatsAndResizes) {
  const uint8_t bytes[] = {10, 20, 30, 40, 50};
  IStream* stream = nullptr;
  ASSERT_EQ(CreateMemoryStream(bytes, sizeof bytes, &stream), S_OK);
  uint32_t size = 0;
  EXPECT_EQ(GetStreamSize(stream, &size), S_OK);
  EXPECT_EQ(size, 5u);

  // Reads go from position 0 and stop at the end.
  uint8_t out[8] = {};
  uint32_t read = 0;
  // The first read takes 3 of the 5 bytes. The read of 8 then gets only the last 2, putting 40 and
  // 50 in out[0] and out[1]. The third read starts at position 5 and returns 0 bytes with S_OK
  // rather than an error.
  EXPECT_EQ(stream->Read(out, 3, &read), S_OK);
  EXPECT_EQ(read, 3u);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[2], 30);
  EXPECT_EQ(stream->Read(out, 8, &read), S_OK);
  EXPECT_EQ(read, 2u);
  EXPECT_EQ(out[1], 50);
  EXPECT_EQ(stream->Read(out, 8, &read), S_OK);
  EXPECT_EQ(read, 0u);

  // Shrinking keeps the head; growing adds zeros.
  EXPECT_EQ(stream->SetSize(2), S_OK);
  EXPECT_EQ(stream->SetSize(4), S_OK);
  EXPECT_EQ(GetStreamSize(stream, &size), S_OK);
  EXPECT_EQ(size, 4u);
  // Starts at 99 so the test can see Seek write the new position.
  uint64_t position = 99;
  EXPECT_EQ(stream->Seek(0, kSeekSet, &position), S_OK);
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(stream->Read(out, 8, &read), S_OK);
  ASSERT_EQ(read, 4u);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 20);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 0);

  // Writing past the end extends the stream.
  const uint8_t more[] = {7, 8, 9};
  uint32_t written = 0;
  // One byte before the end of the 4-byte stream is position 3. Writing 3 bytes there covers
  // positions 3 to 5, so the size becomes 6. Seek also accepts a null position pointer.
  EXPECT_EQ(stream->Seek(-1, kSeekEnd, nullptr), S_OK);
  EXPECT_EQ(stream->Write(more, 3, &written), S_OK);
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(GetStreamSize(stream, &size), S_OK);
  EXPECT_EQ(size, 6u);
  // Moving back 100 from position 6 would go before the start, so Seek refuses.
  EXPECT_EQ(stream->Seek(-100, kSeekCurrent, nullptr), E_FAIL);
  // The reference given to the creator is the last one.
  EXPECT_EQ(stream->Release(), 0u);
}

TEST(MemoryStream, IdentityAndCounting) {
  IStream* stream = nullptr;
  // A null buffer of size zero gives an empty stream. size starts at 1 to show that it is
  // overwritten.
  ASSERT_EQ(CreateMemoryStream(nullptr, 0, &stream), S_OK);
  uint32_t size = 1;
  EXPECT_EQ(GetStreamSize(stream, &size), S_OK);
  EXPECT_EQ(size, 0u);
  IUnknown* unknown = nullptr;
  EXPECT_EQ(stream->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  // The IUnknown query returns the stream pointer itself and adds a reference, so the first
  // Release leaves 1.
  EXPECT_EQ(unknown, static_cast<IUnknown*>(stream));
  void* other = reinterpret_cast<void*>(1);
  // A refused query also writes null over an out pointer that started non-null.
  EXPECT_EQ(stream->QueryInterface(IID_IMalloc, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(unknown->Release(), 1u);
  EXPECT_EQ(stream->Release(), 0u);
}

TEST(MemoryStream, OutOfMemoryLeavesNothing) {
  const uint8_t bytes[] = {1};
  // Starts non-null to show that a failed creation writes null.
  IStream* stream = reinterpret_cast<IStream*>(1);
  FailNextObjectAllocs(1);
  EXPECT_EQ(CreateMemoryStream(bytes, 1, &stream), E_OUTOFMEMORY);
  EXPECT_EQ(stream, nullptr);
  FailNextObjectAllocs(0);
}

}  // namespace
