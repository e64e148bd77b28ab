// Fresh mapped memory made resident on a thread of its own, ahead of its
// first use: where the system is slow to give pages (a huge page is zeroed
// whole at its first touch, and a virtual machine's host may have to back
// it first), the thread that fills a big table would otherwise wait there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/worker_thread.h"

namespace vorn {

class PageFiller {
 public:
  PageFiller() = default;
  ~PageFiller() { stop(); }
  PageFiller(const PageFiller&) = delete;
  PageFiller& operator=(const PageFiller&) = delete;

  // False where the system gives no thread: the memory is then faulted in
  // where it is used, as without a filler.
  bool start();
  // Ends the thread once every request is through.
  void stop();

  // Makes [p, p + bytes) resident, writable, its contents as they are (the
  // owner may write to it meanwhile); then sets *done where given. The
  // range must stay mapped until then, or be unmapped only by its owner,
  // whose later use of the range is all the request serves. Nothing is
  // made resident without a thread.
  void fill(void* p, std::size_t bytes, std::atomic<bool>* done);

 private:
  struct Request {
    void* p;
    std::size_t bytes;
    std::atomic<bool>* done;
  };
  void serve();

  WorkerThread thread_;
  bool running_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Request> queue_;
  bool stopping_ = false;
};

}  // namespace vorn
