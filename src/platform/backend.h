// What a backend is to the rest of the platform: the services it provides
// (its own, or shared ones it holds) and how it ends. Only the backends,
// platform.cpp and the replay include this.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

class Backend {
 public:
  virtual ~Backend() = default;
  const Platform& Services() const { return services_; }
  // The run is over: outputs the backend writes (shots, an audio capture)
  // are finished. False with one line for the first that could not be.
  virtual bool FinishOutputs(std::string* error) { return true; }

 protected:
  Platform services_;
};

// Makes `backend` the program's (replacing and destroying any other).
// platform::Init does it; tests start a headless backend this way.
void Install(std::unique_ptr<Backend> backend);

}  // namespace platform
