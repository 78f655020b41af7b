/*
 * Compares objects by identity, then content; null equals only null.
 */
#include "cf/object.h"

namespace vezel4::cf {

Object::~Object() = default;

bool equal(const Object* a, const Object* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a == b || a->isEqual(*b);
}

}  // namespace vezel4::cf
