// Downloaded pictures are decoded on the decoder's thread, scaled to the size they are shown at,
// and all of them together stay within a memory budget.
#include "platform/net/picture_decoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace pf;

namespace {

// A PNG of w x h: the left half red, the right half blue.
std::string Png(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Rect left{0, 0, w / 2, h}, right{w / 2, 0, w - w / 2, h};
  SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 200, 30, 30, 255));
  SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 20, 40, 220, 255));
  std::vector<char> buf(4 << 20);
  SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
  IMG_SavePNG_RW(s, rw, 0);
  size_t n = static_cast<size_t>(SDL_RWtell(rw));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return std::string(buf.data(), n);
}

PictureDecoder::JobPtr DecodeAndWait(const std::string& bytes, int maxW, int maxH) {
  PictureDecoder::JobPtr job = PictureDecoder::Get().Decode(bytes, maxW, maxH);
  for (int i = 0; i < 2000 && !job->isDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return job;
}

TEST(PictureDecoder, AHugePictureIsScaledToTheSizeShown) {
  const std::string big = Png(2048, 2048);
  ASSERT_LT(big.size(), kMaxPictureBytes);
  PictureDecoder::JobPtr job = DecodeAndWait(big, 256, 256);
  ASSERT_TRUE(job->isDone());
  ASSERT_TRUE(job->picture()) << job->error();
  const Picture& p = *job->picture();
  EXPECT_EQ(p.width, 256);
  EXPECT_EQ(p.height, 256);
  EXPECT_EQ(p.rgba.size(), 256u * 256 * 4);
  // The halves keep their colours (area average: no pixel of the other half leaks in).
  auto at = [&](int x, int y, int c) { return int(p.rgba[(size_t(y) * 256 + size_t(x)) * 4 + size_t(c)]); };
  EXPECT_EQ(at(10, 100, 0), 200);
  EXPECT_EQ(at(245, 100, 2), 220);
  EXPECT_EQ(at(10, 100, 3), 255);
  EXPECT_EQ(PictureDecoder::Get().Pending(), 0u);

  // A wide picture keeps its shape; a small one is left as it is.
  job = DecodeAndWait(Png(400, 100), 256, 256);
  ASSERT_TRUE(job->picture());
  EXPECT_EQ(job->picture()->width, 256);
  EXPECT_EQ(job->picture()->height, 64);
  job = DecodeAndWait(Png(64, 32), 256, 256);
  ASSERT_TRUE(job->picture());
  EXPECT_EQ(job->picture()->width, 64);
  PictureDecoder::Get().Stop();
}

TEST(PictureDecoder, DownloadedPicturesStayWithinTheMemoryBudget) {
  const size_t before = PictureMemoryInUse();
  const std::string big = Png(2048, 2048);
  std::vector<PicturePtr> kept;
  std::string lastError;
  for (int i = 0; i < 10; ++i) {
    PictureDecoder::JobPtr job = DecodeAndWait(big, 1024, 1024);  // 4 MB each
    if (job->picture()) kept.push_back(job->picture());
    else lastError = job->error();
  }
  EXPECT_EQ(kept.size(), (kPictureMemoryBudget - before) / (1024u * 1024 * 4));
  EXPECT_LE(PictureMemoryInUse(), kPictureMemoryBudget);
  EXPECT_NE(lastError.find("no room for another picture"), std::string::npos) << lastError;
  kept.clear();
  EXPECT_EQ(PictureMemoryInUse(), before) << "a picture let go gives its memory back";
  EXPECT_TRUE(DecodeAndWait(big, 1024, 1024)->picture());
  PictureDecoder::Get().Stop();
}

}  // namespace
