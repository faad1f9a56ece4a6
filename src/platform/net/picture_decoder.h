#pragma once
// Decodes downloaded pictures on a thread of its own: a large picture takes tens of
// milliseconds to decode, which the frame cannot spare. One picture at a time, in order.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/web_image.h"

namespace pf {

class PictureDecoder {
 public:
  // One decode: poll isDone() (a sequence waits with WaitUntil), then read the result.
  class Job {
   public:
    bool isDone() const { return done_.load(std::memory_order_acquire); }
    // Valid once done.
    const PicturePtr& picture() const { return picture_; }
    const std::string& error() const { return error_; }

   private:
    friend class PictureDecoder;
    std::string bytes_;
    int maxWidth_ = kMaxPictureSide, maxHeight_ = kMaxPictureSide;
    PicturePtr picture_;
    std::string error_;
    std::atomic<bool> done_{false};
  };
  using JobPtr = std::shared_ptr<Job>;

  static PictureDecoder& Get();
  ~PictureDecoder();

  // Queues `bytes` for decoding, scaled to fit maxWidth x maxHeight.
  JobPtr Decode(std::string bytes, int maxWidth, int maxHeight);
  // Decodes queued or under way.
  size_t Pending() const { return pending_.load(std::memory_order_acquire); }
  // Finishes what is queued and ends the thread (a later Decode starts it again).
  void Stop();

 private:
  PictureDecoder() = default;
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<JobPtr> queue_;
  bool stop_ = false;
  std::atomic<size_t> pending_{0};
  std::thread thread_;
};

}  // namespace pf
