// What a backend is to the rest of the platform: the services it provides
// (its own, or shared ones it holds) and how it ends. Only the backends,
// startup.cpp and the replay include this.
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

// What a whole desktop provides, every service but the per-user store,
// which is shared between desktops (the files of store.h, the browser's).
class DesktopServices : public ClockService,
                        public QueueService,
                        public WindowService,
                        public ScreenService,
                        public AudioService,
                        public InputService,
                        public DialogService {
 public:
  // The table of a backend that is such a desktop, with `store`.
  Platform ServicesWith(StoreService* store) {
    return Platform{this, this, this, this, this, this, store, this};
  }
};

// Makes `backend` the program's (replacing and destroying any other).
// platform::Init does it; tests start a headless backend this way.
void Install(std::unique_ptr<Backend> backend);

}  // namespace platform
