/*
 * Collects the running game's state into one JSON document and writes it to a file. Build reads
 * the engine, settings, registry, physics and focus as they stand at the call, so two dumps can
 * differ if the game moves on in between. Write opens the file first and calls Build only when
 * that worked. When there is no AdManager, "config" is still set, to an empty Var.
 */
#include "app/StateDump.h"

#include <fstream>

#include "ads/AdManager.h"
#include "ads/Ad_Configs.h"
#include "platform/core/engine.h"
#include "platform/os/clipboard.h"
#include "platform/os/os.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/render/scene_renderer.h"
#include "platform/store/settings.h"
#include "ui/KeyFocus.h"

using namespace pf;

Var StateDump::Build(int w, int h, const FrameStats* frameStats, double pixelsPerPoint) {
  Var doc = Var::MakeObject();
  doc.Set("scene", Var(engine().ActiveSceneName()));
  Var settings = Var::MakeObject();
  for (const auto& e : Settings().All()) {
    Var entry = Var::MakeObject();
    entry.Set("kind", Var(SettingsStore::KindName(e.kind)));
    // Only the value field that matches the kind is read; storing the kind beside it lets a reader
    // tell an int 1 from a float 1.
    switch (e.kind) {
      case SettingsStore::Kind::Int: entry.Set("value", Var(e.intValue)); break;
      case SettingsStore::Kind::Float: entry.Set("value", Var(e.floatValue)); break;
      case SettingsStore::Kind::String: entry.Set("value", Var(e.stringValue)); break;
    }
    settings.Set(e.key, entry);
  }
  doc.Set("settings", settings);
  Var statics = Var::MakeObject();
  for (const auto& [name, get] : Registry::Get().Statics()) statics.Set(name, get());
  doc.Set("statics", statics);
  // The configuration record as the game holds it now (designers' values and the document's).
  if (AdManager* ad = AdManager::instance) doc.Set("config", ad->Config().Dump());
  else doc.Set("config", Var());
  Var texts = Var::MakeObject();
  // Only texts that are enabled on active objects are listed. The object's path is the key, so
  // renaming or moving an object in the hierarchy changes what a script must look up.
  engine().ForEachObject([&](GameObject* g) {
    if (!g->activeInHierarchy()) return;
    if (Text* t = g->GetComponent<Text>(); t && t->enabled()) texts.Set(g->Path(), Var(t->text));
  });
  doc.Set("texts", texts);
  // What the game asked of the system: links opened, vibrations, the quit.
  Var os = Var::MakeObject();
  Var requests = Var::MakeArray();
  for (const std::string& r : OS::Get().Requests()) requests.push_back(Var(r));
  os.Set("requests", requests);
  os.Set("quit", Var(OS::Get().QuitRequested()));
  os.Set("clipboard", Var(Clipboard::Text()));
  doc.Set("os", os);
  // Stored as a string because many JSON readers hold numbers as doubles, which would round a
  // large hash.
  doc.Set("physicsHash", Var(std::to_string(Physics2D::StateHash())));
  Var screen = SceneRenderer::DumpScreen(w, h);
  screen.Set("pixelsPerPoint", Var(pixelsPerPoint));
  doc.Set("screen", screen);
  // The keyboard focus: what Enter would press, and whether the ring shows.
  Var focus = Var::MakeObject();
  Rect ring;
  // Only the returned flag goes into the document; the rectangle is filled for the call and then
  // dropped.
  focus.Set("visible", Var(KeyFocus::Get().Ring(ring)));
  GameObject* f = KeyFocus::Get().Focused();
  focus.Set("object", f ? Var(f->Path()) : Var());
  Var targets = Var::MakeArray();
  for (const KeyFocus::Target& t : KeyFocus::Targets()) targets.push_back(Var(t.object->Path()));
  focus.Set("targets", targets);
  doc.Set("focus", focus);
  if (frameStats) doc.Set("frameStats", frameStats->ToVar());
  return doc;
}

// Truncates `path` in place, so a reader could catch it half written. A caller whose file is read
// while the game runs writes to another name and renames it, as LiveDump does.
bool StateDump::Write(const std::string& path, int w, int h, std::string& err, const FrameStats* frameStats,
                      double pixelsPerPoint) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    err = "cannot write " + path;
    return false;
  }
  f << Build(w, h, frameStats, pixelsPerPoint).ToJson(2) << "\n";
  if (!f) {
    err = "cannot write " + path;
    return false;
  }
  return true;
}
