// The per-user store: named binary values under a key path, where the game
// keeps its settings record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class StoreService {
 public:
  virtual ~StoreService() = default;

  // Tells a value that is not there (kErrNotFound) from one that is there
  // but cannot be read (any other failure), which must never be written
  // over with what a run made up without it.
  virtual int32_t StoreRead(const std::string& keyPath, const std::string& valueName,
                            std::vector<uint8_t>* data) = 0;
  // Replaces the value whole, atomically.
  virtual int32_t StoreWrite(const std::string& keyPath, const std::string& valueName,
                             const uint8_t* data, size_t size) = 0;
  // Read, change and write back under the value's lock, so that two programs
  // sharing the store never lose each other's writes. `merge` gets the read
  // status and the bytes (empty unless S_OK) and fills `next`; when it returns
  // false nothing is written and the result is S_FALSE.
  using StoreMerge = std::function<bool(int32_t readStatus, const std::vector<uint8_t>& current,
                                        std::vector<uint8_t>* next)>;
  virtual int32_t StoreUpdate(const std::string& keyPath, const std::string& valueName,
                              const StoreMerge& merge) = 0;
  // After a call that failed: one line saying what could not be done to
  // which file and the system's reason ("cannot write FILE: No space left on
  // device"); empty when the store cannot tell.
  virtual std::string StoreFailure() const { return {}; }
};

// A store made of three functions, as a backend's own store module has them.
class StoreOf final : public StoreService {
 public:
  using Reader = int32_t (*)(const std::string& keyPath, const std::string& valueName,
                             std::vector<uint8_t>* data);
  using Writer = int32_t (*)(const std::string& keyPath, const std::string& valueName,
                             const uint8_t* data, size_t size);
  using Updater = int32_t (*)(const std::string& keyPath, const std::string& valueName,
                              const StoreMerge& merge);
  using Teller = std::string (*)();  // StoreFailure
  StoreOf(Reader read, Writer write, Updater update, Teller failure = nullptr)
      : read_(read), write_(write), update_(update), failure_(failure) {}

  int32_t StoreRead(const std::string& keyPath, const std::string& valueName,
                    std::vector<uint8_t>* data) override {
    return read_(keyPath, valueName, data);
  }
  int32_t StoreWrite(const std::string& keyPath, const std::string& valueName,
                     const uint8_t* data, size_t size) override {
    return write_(keyPath, valueName, data, size);
  }
  int32_t StoreUpdate(const std::string& keyPath, const std::string& valueName,
                      const StoreMerge& merge) override {
    return update_(keyPath, valueName, merge);
  }
  std::string StoreFailure() const override { return failure_ ? failure_() : std::string(); }

 private:
  Reader read_;
  Writer write_;
  Updater update_;
  Teller failure_;
};

// The per-user store of the system the program runs on: a file a value
// under the configuration folder, or the registry on Windows.
StoreOf SystemStore();

}  // namespace platform
