/*
 * A collision with an object tagged "Stone" copies the look of buttonPressed onto the button's own
 * sprite, then makes bodyToActive dynamic. The two steps are independent, so a button without a
 * pressed look still frees its body.
 */
#include "puzzle/TriggerButton.h"

#include "platform/physics/physics.h"
#include "platform/render/render.h"

using namespace pf;

PF_REGISTER_COMPONENT(TriggerButton) {
  t.Field("buttonPressed", &TriggerButton::buttonPressed);
  t.Field("bodyToActive", &TriggerButton::bodyToActive);
}

void TriggerButton::OnCollisionEnter2D(const Collision2D& c) {
  if (!c.otherObject || !c.otherObject->CompareTag("Stone")) return;
  SpriteRenderer* own = GetComponent<SpriteRenderer>();
  // A look that points at the button's own sprite has nothing to copy.
  if (SpriteRenderer* look = buttonPressed.get(); own && look && look != own) {
    own->shape = look->shape;
    own->size = look->size;
    own->cornerRadius = look->cornerRadius;
    own->points = look->points;
    own->color = look->color;
    own->outlineColor = look->outlineColor;
    own->outlineWidth = look->outlineWidth;
    own->image = look->image;
  }
  if (Rigidbody2D* rb = bodyToActive.get()) rb->SetBodyType(RigidbodyType2D::Dynamic);
}
