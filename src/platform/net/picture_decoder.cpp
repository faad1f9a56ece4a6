/*
 * Hands jobs from callers to a single worker thread through a queue guarded by mutex_. Decode
 * starts the thread when none is running and wakes it; Loop takes the oldest job, decodes it
 * without the lock and publishes the result through done_.
 */
#include "platform/net/picture_decoder.h"

namespace pf {

PictureDecoder& PictureDecoder::Get() {
  static PictureDecoder decoder;
  return decoder;
}

PictureDecoder::~PictureDecoder() { Stop(); }

PictureDecoder::JobPtr PictureDecoder::Decode(std::string bytes, int maxWidth, int maxHeight) {
  auto job = std::make_shared<Job>();
  job->bytes_ = std::move(bytes);
  job->maxWidth_ = maxWidth;
  job->maxHeight_ = maxHeight;
  std::lock_guard lock(mutex_);
  if (!thread_.joinable()) {
    stop_ = false;
    thread_ = std::thread([this] { Loop(); });
  }
  queue_.push_back(job);
  pending_.fetch_add(1);
  wake_.notify_one();
  return job;
}

void PictureDecoder::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stop_ = true;
  }
  wake_.notify_one();
  // Joined without the lock, which Loop needs to finish the queue.
  thread_.join();
}

void PictureDecoder::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, nothing left
    JobPtr job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job->picture_ = DecodePicture(job->bytes_, job->error_, job->maxWidth_, job->maxHeight_);
    job->bytes_.clear();
    job->bytes_.shrink_to_fit();
    // The release store pairs with the acquire in isDone(), so a caller that sees true also sees
    // picture_ and error_.
    job->done_.store(true, std::memory_order_release);
    pending_.fetch_sub(1, std::memory_order_release);
    lock.lock();
  }
}

}  // namespace pf
