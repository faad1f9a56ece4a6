#pragma once
// Draws the live scene onto a RenderDevice: the camera's gradient, then the world
// (sprites, lines, particles and merged liquids sorted by sortingOrder, then scene
// order), then the canvases in their order. The same code serves the window and
// offscreen screenshots; sizes come from the device's pixel size.
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/render.h"
#include "platform/render/device/render_device.h"
#include "platform/core/var.h"

namespace pf {

class ParticleSystem;

class SceneRenderer {
 public:
  void Draw(RenderDevice& device);
  // The window's frame: planned first (what would be drawn, where), then only the regions that
  // differ from the picture on screen are drawn and shown; a picture that would not change is
  // neither drawn nor presented. `overlay` draws over the scene in every pass. Returns whether
  // anything was presented.
  bool DrawChanged(RenderDevice& device, const std::function<void()>& overlay = {});
  // Makes what the next Draw will need (text images, the background, tinted pictures) without
  // drawing: called once a scene has loaded, so its first frame is not the slow one.
  void Prepare(RenderDevice& device);
  // Prepare, when a scene has loaded since the last call.
  void PrepareIfLoaded(RenderDevice& device);

  // What a draw moves on (the renderer's clock, the fading of lone drops): saved before
  // drawing one frame more than once (a plan, then changed regions), restored before each.
  struct DrawClock {
    float lastDrawTime = -1, frameDt = 0;
    bool firstDraw = true;
    std::unordered_map<uint64_t, float> aloneFor;  // by drop handle
  };
  DrawClock SaveClock() const { return {lastDrawTime_, frameDt_, firstDraw_, aloneFor_}; }
  void RestoreClock(const DrawClock& c);

  // Every active button and collider with its rect in window pixels (origin top-left)
  // for a w x h window: { "width", "height", "buttons": [...], "colliders": [...] },
  // entries { "name", "path", "x", "y", "w", "h" } (buttons also "interactable").
  static Var DumpScreen(int w, int h);
  // Centre of the named active object (name or path) in window pixels, origin
  // top-left: its interface rect, else its collider, else its position.
  static bool ScreenPointOf(const std::string& objectName, Vec2& topLeftPixel);

  // Liquid colours by group: 0 water, 1 lava, 2 gas.
  static void LiquidColors(int group, Color& body, Color& rim);

 private:
  const Texture* TextureFor(RenderDevice& device, const std::string& assetPath);
  void DrawWorld(RenderDevice& device, const Camera& cam, Vec2 viewport);
  struct PlacedDrop {
    const SpriteRenderer* s;
    Vec2 c;   // centre in pixels
    float r;  // radius in pixels
    bool resting;
  };
  void DrawLiquid(RenderDevice& device, int group, const std::vector<SpriteRenderer*>& drops, const Camera& cam,
                  Vec2 viewport);
  void DrawCloud(RenderDevice& device, const ParticleSystem& ps, const Camera& cam, Vec2 viewport);
  // The marks that tell a hazard by more than its colour: lava's glowing bubbles, poison's spores.
  void AddLavaBubbles(RenderDevice& device, const std::vector<PlacedDrop>& drops, float alpha);
  void AddPoisonSpores(RenderDevice& device, const ParticleSystem& ps, const Camera& cam, Vec2 viewport);
  void FadeLoneDrops(std::vector<PlacedDrop>& drops);
  void DrawSprite(RenderDevice& device, const SpriteRenderer& s, const Camera& cam, Vec2 viewport);
  void DrawLine(RenderDevice& device, const LineRenderer& l, const Camera& cam, Vec2 viewport);
  void DrawParticles(RenderDevice& device, const ParticleSystem& p, const Camera& cam, Vec2 viewport);
  void DrawCanvases(RenderDevice& device, Vec2 viewport);
  void DrawCanvasTree(RenderDevice& device, GameObject* g, Vec2 viewport);
  void DrawImage(RenderDevice& device, const Image& img, Rect r, float scale, float rot, float alpha);

  // What a frame draws, in scene order, gathered again only when the engine's structure
  // version moves (objects or components came or went, activity or parents changed).
  enum class Kind : uint8_t { Sprite, Line, Particles };
  struct WorldPart {
    Component* c;
    Kind kind;
  };
  struct Item {
    int order;
    size_t seq;
    const WorldPart* part;
  };
  void RefreshLists();
  uint64_t listsVersion_ = 0;
  std::vector<WorldPart> world_;
  std::vector<Canvas*> canvases_;          // every canvas of an active object, scene order
  std::vector<Item> items_;                // this frame's world, sorted
  std::vector<Canvas*> drawnCanvases_;     // this frame's canvases, sorted
  std::vector<Graphic*> graphics_;         // of the object being drawn
  std::map<int, std::vector<SpriteRenderer*>> liquids_;  // this frame's drops by group

  std::unordered_map<std::string, TexturePtr> textures_;  // null entries: failed, not retried
  const RenderDevice* textureDevice_ = nullptr;
  std::vector<PlacedDrop> placed_;
  // Seconds each lone drop has been alone, by the drop's handle (slot and generation): a new
  // drop never inherits the time of a dead one that lived in the same memory or slot.
  std::unordered_map<uint64_t, float> aloneFor_;
  float lastDrawTime_ = -1, frameDt_ = 0;
  bool firstDraw_ = true;
  bool waterDrawn_ = false;  // this frame, so particles can hide under it
  uint64_t preparedLoads_ = 0;  // the engine's scene load count at the last Prepare
  // A lasting number per lava drop, in the order they were first drawn, so the same drops
  // keep their bubbles from frame to frame and run to run.
  std::unordered_map<const SpriteRenderer*, uint32_t> markSeeds_;
  uint32_t nextMarkSeed_ = 0;
  std::vector<uint32_t> dropSeeds_;  // this frame's, beside placed_
  bool calmMotion_ = false;  // this frame's CalmMotion()
};

}  // namespace pf
