/*
 * Edits a line of text from the keyboard while its field has focus. All fields share focused_, so
 * focusing one takes the focus from another.
 */
#include "platform/render/render_input_field.h"

#include "platform/input/input.h"
#include "platform/render/render.h"

namespace pf {

Ref<InputField> InputField::focused_;

void InputField::SetText(const std::string& t) {
  text = t;
  if (Text* tc = textComponent.get()) tc->text = t;
}

void InputField::Update() {
  if (Input().GetMouseButtonDown(0)) {
    // Screen rects have their origin top-left; the pointer bottom-left.
    Vec2 p = Input().mousePosition();
    Vec2 topLeft{p.x, static_cast<float>(Screen().height) - p.y};
    RectTransform* rt = GetComponent<RectTransform>();
    // A press outside clears the focus only if this field holds it, so a field just focused by the
    // same press keeps it.
    if (rt && rt->ScreenRect().Contains(topLeft)) focused_ = this;
    else if (isFocused()) focused_.reset();
  }
  if (!isFocused()) return;
  std::string t = text;
  // Backspace comes before the typed text, so a full field can swap its last character within one
  // frame.
  if (Input().GetKeyDown(Key::Backspace) && !t.empty()) t.pop_back();
  for (char ch : Input().TypedText())
    if (ch >= 0x20 && ch < 0x7f && static_cast<int>(t.size()) < characterLimit) t.push_back(ch);  // plain ASCII
  if (t != text) SetText(t);
}

void InputField::OnDisable() {
  if (isFocused()) focused_.reset();
}

PF_REGISTER_COMPONENT(InputField) {
  t.Field("text", &InputField::text);
  t.Field("textComponent", &InputField::textComponent);
  t.Field("characterLimit", &InputField::characterLimit);
  t.Op("ActivateInputField", &InputField::ActivateInputField);
}

}  // namespace pf
