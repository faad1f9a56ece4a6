/*
 * Turns click bindings written in assets into checked values and runs them on a click. Set matches
 * a binding's operation and argument kind against the type registry while loading, and defers the
 * one check that needs the resolved target. InvokeBindings finds component and operation again by
 * name on every run, since the target may have changed or gone since then. Click does not ask
 * IsInteractable; that is left to its caller.
 */
#include "platform/render/render_button.h"

#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/render/render_fields.h"

namespace pf {

namespace {

// True when `c` is of the named type or derives from it.
bool IsOfType(const Component* c, const std::string& name) {
  for (const TypeInfo* t = c->typeInfo(); t; t = t->hasBase ? Registry::Get().Find(t->baseType) : nullptr) {
    if (t->name == name) return true;
    if (!t->hasBase) break;
  }
  return false;
}

// The first match wins, so a binding cannot reach a second component of the same type on one
// object.
Component* FindComponentOfType(const GameObject* o, const std::string& name) {
  for (Component* c : o->GetComponents<Component>())
    if (IsOfType(c, name)) return c;
  return nullptr;
}

}  // namespace

bool FieldTraits<ButtonBinding>::Set(ButtonBinding& f, const Var& v, FieldContext& ctx, std::string& err) {
  if (!v.IsObject()) { err = "a click binding is an object, got " + v.KindName(); return false; }
  if (!CheckFieldKeys(v, {"target", "component", "op", "arg", "argObject"}, err)) return false;
  // Starts from defaults, so a key missing from this object leaves nothing of an earlier value
  // behind.
  f = ButtonBinding{};
  const Var* target = v.Find("target");
  const Var* comp = v.Find("component");
  const Var* op = v.Find("op");
  if (!target || !comp || !op || !comp->IsString() || !op->IsString()) {
    err = "a click binding needs \"target\" (path), \"component\" and \"op\" (names)";
    return false;
  }
  f.component = comp->AsString();
  f.op = op->AsString();
  if (const Var* a = v.Find("arg")) f.arg = *a;
  // Check the operation and its argument now, so a wrong button fails the load, not the click.
  OpArg kind = OpArg::None;
  // GameObject is handled by hand, without the registry; SetActive is its one operation.
  if (f.component == "GameObject") {
    if (f.op != "SetActive") { err = "GameObject bindings support only SetActive"; return false; }
    kind = OpArg::Bool;
  } else {
    const TypeInfo* t = Registry::Get().Find(f.component);
    if (!t) { err = "unknown component type \"" + f.component + "\""; return false; }
    const OpInfo* info = t->FindOp(f.op);
    if (!info) { err = f.component + " has no button operation \"" + f.op + "\""; return false; }
    kind = info->arg;
  }
  bool argOk = true;
  // A missing "arg" leaves f.arg null, which only None and Component accept: GameObject.SetActive
  // without it fails with "takes a bool "arg"".
  switch (kind) {
    case OpArg::None: argOk = f.arg.IsNull(); break;
    case OpArg::Int: argOk = f.arg.IsInt(); break;
    case OpArg::Bool: argOk = f.arg.IsBool(); break;
    case OpArg::Float: argOk = f.arg.IsNumber(); break;
    case OpArg::String: argOk = f.arg.IsString(); break;
    case OpArg::Component: argOk = f.arg.IsNull() && v.Find("argObject"); break;
  }
  if (!argOk) {
    // Indexed by the numeric value of OpArg, so the texts must keep the enum's order.
    static const char* const kNames[] = {"no argument", "an int \"arg\"", "a bool \"arg\"", "a number \"arg\"",
                                         "a string \"arg\"", "an \"argObject\""};
    err = f.component + "." + f.op + " takes " + kNames[static_cast<int>(kind)];
    return false;
  }
  std::string base = ctx.jsonPath;
  ctx.jsonPath = base + "/target";
  if (!FieldTraits<Ref<GameObject>>::Set(f.target, *target, ctx, err)) return false;
  if (const Var* ao = v.Find("argObject")) {
    ctx.jsonPath = base + "/argObject";
    if (!FieldTraits<Ref<GameObject>>::Set(f.argObject, *ao, ctx, err)) return false;
  }
  ctx.jsonPath = base;
  if (ctx.defer && f.component != "GameObject") {
    // Runs after the target's reference is resolved (deferred calls run in order).
    ButtonBinding* slot = &f;
    // The call keeps the address of f, so the binding must not move before the deferred calls run,
    // as it would if its vector grew. A null target passes here and is logged when the binding is
    // run.
    ctx.defer([slot](std::string& e) {
      GameObject* g = slot->target.get();
      if (g && !FindComponentOfType(g, slot->component)) {
        e = "object \"" + g->Path() + "\" has no " + slot->component;
        return false;
      }
      return true;
    });
  }
  return true;
}

Var FieldTraits<ButtonBinding>::Get(const ButtonBinding& f) {
  Var o = Var::MakeObject();
  o.Set("target", FieldTraits<Ref<GameObject>>::Get(f.target));
  o.Set("component", Var(f.component));
  o.Set("op", Var(f.op));
  if (!f.arg.IsNull()) o.Set("arg", f.arg);
  if (f.argObject.IsSet()) o.Set("argObject", FieldTraits<Ref<GameObject>>::Get(f.argObject));
  return o;
}

// A new Ref field in ButtonBinding has to be added here too, or it keeps pointing at the unmapped
// object.
void FieldTraits<ButtonBinding>::Remap(ButtonBinding& f, const std::function<Object*(Object*)>& map) {
  FieldTraits<Ref<GameObject>>::Remap(f.target, map);
  FieldTraits<Ref<GameObject>>::Remap(f.argObject, map);
}

// The walk starts at the button's own object, so a CanvasGroup beside the button counts as well.
// Disabled groups have no say.
bool Button::IsInteractable() const {
  if (!interactable) return false;
  for (const GameObject* o = gameObject(); o; o = o->transform().parent())
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
      if (g->enabled() && !g->interactable) return false;
  return true;
}

void InvokeBindings(const std::vector<ButtonBinding>& list, const std::string& who) {
  // A copy: an operation may change the bindings or destroy their owner.
  std::vector<ButtonBinding> bindings = list;
  for (const ButtonBinding& b : bindings) {
    // Resolved at its own turn, because an earlier binding in the list may have destroyed this
    // target. A failed binding is logged and the rest still run.
    GameObject* target = b.target.get();
    if (!target) {
      LogError(who + ": the target of " + b.component + "." + b.op + " is gone");
      continue;
    }
    if (b.component == "GameObject" && b.op == "SetActive") {
      target->SetActive(b.arg.AsBool());
      continue;
    }
    // Set checked the operation on the named type; here it is sought on the component's actual
    // type, which may derive from that one.
    Component* c = FindComponentOfType(target, b.component);
    const TypeInfo* t = c ? c->typeInfo() : nullptr;
    const OpInfo* op = t ? t->FindOp(b.op) : nullptr;
    if (!op) {
      LogError(who + ": no " + b.component + "." + b.op + " on " + target->Path());
      continue;
    }
    Component* arg = nullptr;
    if (op->arg == OpArg::Component) {
      GameObject* ao = b.argObject.get();
      if (ao)
        for (Component* cc : ao->GetComponents<Component>())
          if (!op->accepts || op->accepts(cc)) { arg = cc; break; }
      // The call below still goes ahead with a null component, so such operations have to cope
      // with null.
      if (!arg) LogError(who + ": " + b.component + "." + b.op + " gets no component of its type");
    }
    op->call(*c, b.arg, arg);
  }
}

void Button::Click() {
  // Copies: an operation may change the listeners or destroy this button.
  std::vector<std::function<void()>> listeners = listeners_;
  // Last use of the button's members: InvokeBindings copies onClick before the first operation
  // runs, and the loop below needs only the local list.
  InvokeBindings(onClick, "button " + (gameObject() ? gameObject()->Path() : std::string("?")));
  for (auto& fn : listeners)
    if (fn) fn();
}

// Assets refer to these names, so renaming an operation makes the bindings that use it fail to
// load.
PF_REGISTER_COMPONENT(Button) {
  t.Field("interactable", &Button::interactable);
  t.Field("onClick", &Button::onClick);
  t.Op("Click", &Button::Click);
  t.Op("SetInteractable", &Button::SetInteractable);
}

}  // namespace pf
