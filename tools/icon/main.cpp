// pinfish_icon: draws the icon's SVG (made by tools/levels/icon.py) as square PNGs, one per
// size, at OUT_DIR/NxN/apps/NAME.png: the hicolor layout the install copies as it stands.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: pinfish_icon ICON.svg OUT_DIR NAME SIZE...\n");
    return 2;
  }
  const std::string svg = argv[1], outDir = argv[2], name = argv[3];
  if (IMG_Init(IMG_INIT_PNG) == 0) {
    std::fprintf(stderr, "pinfish_icon: no PNG support: %s\n", IMG_GetError());
    return 1;
  }
  int code = 0;
  for (int i = 4; i < argc; ++i) {
    char* end = nullptr;
    long size = std::strtol(argv[i], &end, 10);
    if (!end || *end || size < 8 || size > 4096) {
      std::fprintf(stderr, "pinfish_icon: bad size \"%s\"\n", argv[i]);
      code = 2;
      break;
    }
    SDL_RWops* in = SDL_RWFromFile(svg.c_str(), "rb");
    if (!in) {
      std::fprintf(stderr, "pinfish_icon: cannot read %s: %s\n", svg.c_str(), SDL_GetError());
      code = 1;
      break;
    }
    // Drawn from the vectors at each size: no size is a blurred copy of another.
    SDL_Surface* s = IMG_LoadSizedSVG_RW(in, static_cast<int>(size), static_cast<int>(size));
    SDL_RWclose(in);
    if (!s || s->w != size || s->h != size) {
      std::fprintf(stderr, "pinfish_icon: cannot draw %s at %ld px: %s\n", svg.c_str(), size, IMG_GetError());
      if (s) SDL_FreeSurface(s);
      code = 1;
      break;
    }
    std::string dir = outDir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string png = dir + "/" + name + ".png";
    if (ec || IMG_SavePNG(s, png.c_str()) != 0) {
      std::fprintf(stderr, "pinfish_icon: cannot write %s: %s\n", png.c_str(), ec ? ec.message().c_str() : IMG_GetError());
      code = 1;
    }
    SDL_FreeSurface(s);
    if (code) break;
  }
  IMG_Quit();
  return code;
}
