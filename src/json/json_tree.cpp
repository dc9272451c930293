/*
 * Builds and tears down trees of JsonValue nodes: each object or array value owns a separate
 * container whose owner field points back at it, and each held child keeps a parent link. Every
 * maker reports allocation failure as nullptr instead of an exception, and the string and number
 * makers also refuse invalid UTF-8 and non-finite numbers. Copying recurses with a depth count and
 * gives up past kJsonMaxDepth, while releasing walks the tree without recursion through the parent
 * links. Insertions in json_value.cpp pass can_insert first, and json_delete detaches a value from
 * its container before release_tree frees it, so no container keeps a freed child.
 */
#include "json/json_tree.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "json/json_member_index.h"

namespace kestrow {
namespace json_detail {
namespace {

// Turns an exception from json_create into nullptr, so each maker built on this reports allocation
// failure by return value; only the type field is set here.
JsonValue* new_value(int type) {
  try {
    JsonValue* value = json_create<JsonValue>();
    value->type = type;
    return value;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Releases one value's own storage; its children must already be gone.
void destroy_node(JsonValue* value) {
  json_destroy(value->object);
  json_destroy(value->array);
  json_destroy(value);
}

// Takes the last child out of a container value without releasing it; nullptr when there is none.
JsonValue* take_last_child(JsonValue* value) {
  if (value->object != nullptr) {
    if (JsonValue* child = pop_last_member(*value->object)) return child;
  }
  if (value->array != nullptr && !value->array->items.empty()) {
    JsonValue* child = value->array->items.back();
    value->array->items.pop_back();
    return child;
  }
  return nullptr;
}

JsonValue* clone_at(const JsonValue* value, int depth);

// Copies each child one level deeper, keeping member and item order; on false the caller deletes
// `to`, which takes every child already appended along with it.
bool clone_children(const JsonValue* from, JsonValue* to, int depth) {
  if (from->type == JsonTypeObject) {
    const JsonObject& source = *from->object;
    for (size_t m = 0; m < source.count; ++m) {
      JsonValue* child = clone_at(source.values[m], depth + 1);
      if (child == nullptr) return false;
      try {
        JsonText name(source.names[m]);
        // The stored hash is reused, so the name is not hashed again.
        append_member(*to->object, std::move(name), source.hashes[m], child);
      } catch (const std::exception&) {
        // The child is not held by `to` yet, so it would be lost unless freed here.
        json_delete(child);
        return false;
      }
    }
  } else if (from->type == JsonTypeArray) {
    for (JsonValue* item : from->array->items) {
      JsonValue* child = clone_at(item, depth + 1);
      // A failed clone gives nullptr here, which json_delete ignores; a failed push leaves the
      // child unheld, so it is freed.
      if (child == nullptr || json_array_push(to->array, child) != 0) {
        json_delete(child);
        return false;
      }
    }
  }
  return true;
}

JsonValue* clone_at(const JsonValue* value, int depth) {
  // Past kJsonMaxDepth the whole copy fails, because this nullptr travels up through every
  // clone_children call.
  if (value == nullptr || depth > kJsonMaxDepth) return nullptr;
  JsonValue* copy = nullptr;
  switch (value->type) {
    case JsonTypeNull: return json_new_null();
    case JsonTypeNumber: return json_new_number(value->number);
    case JsonTypeBoolean: return json_new_boolean(value->boolean);
    case JsonTypeString:
      copy = new_value(JsonTypeString);
      if (copy == nullptr) return nullptr;
      try {
        copy->text = value->text;  // copied as it is, without the UTF-8 test
      } catch (const std::exception&) {
        json_delete(copy);
        return nullptr;
      }
      return copy;
    case JsonTypeObject: copy = json_new_object(); break;
    case JsonTypeArray: copy = json_new_array(); break;
    default: return nullptr;
  }
  // A failed json_new_object or json_new_array leaves copy null, which is returned as failure.
  if (copy != nullptr && !clone_children(value, copy, depth)) {
    json_delete(copy);
    return nullptr;
  }
  return copy;
}

}  // namespace

// Climbs the parent links from owner; for example, putting value a into the object of its
// grandchild c meets a two steps up from c, so the answer is true.
bool would_cycle(const JsonValue* owner, const JsonValue* value) {
  for (const JsonValue* v = owner; v != nullptr; v = v->parent) {
    if (v == value) return true;
  }
  return false;
}

bool can_insert(const JsonValue* owner, const JsonValue* value) {
  // A value held elsewhere must be detached first; a nullptr value is refused before any parent
  // link is read.
  return value != nullptr && value->parent == nullptr && !would_cycle(owner, value);
}

void detach(JsonValue* value) {
  JsonValue* parent = value->parent;
  if (parent == nullptr) return;
  // The search compares pointers, so it finds the one slot holding this value; object members
  // leave through the member index by position, and array items keep their order.
  if (parent->type == JsonTypeObject) {
    JsonObject& object = *parent->object;
    for (size_t m = 0; m < object.count; ++m) {
      if (object.values[m] == value) {
        remove_member(object, m);
        break;
      }
    }
  } else if (parent->type == JsonTypeArray) {
    auto& items = parent->array->items;
    auto it = std::find(items.begin(), items.end(), value);
    if (it != items.end()) items.erase(it);
  }
  value->parent = nullptr;
}

// Children are taken out of their containers one at a time, walking down and back up through the parent
// links, so that no depth of nesting can exhaust the stack.
void release_tree(JsonValue* value) {
  JsonValue* current = value;
  while (current != nullptr) {
    JsonValue* child = take_last_child(current);
    if (child != nullptr) {
      // The link is set again so the walk can climb back to current once the child's own children
      // are gone.
      child->parent = current;
      current = child;
      continue;
    }
    // The root's parent is never followed, so the walk stops at value even when its parent link
    // still names a former container, as after a replace in json_object_put.
    JsonValue* up = current == value ? nullptr : current->parent;
    destroy_node(current);
    current = up;
  }
}

}  // namespace json_detail

using namespace json_detail;

void JsonDeleter::operator()(JsonValue* value) const { json_delete(value); }

// --- Creating and releasing ---

JsonValue* json_new_object() {
  JsonValue* value = new_value(JsonTypeObject);
  if (value == nullptr) return nullptr;
  try {
    value->object = json_create<JsonObject>();
  } catch (const std::exception&) {
    destroy_node(value);
    return nullptr;
  }
  // This back-link is what insertions copy into each child's parent field.
  value->object->owner = value;
  return value;
}

JsonValue* json_new_array() {
  JsonValue* value = new_value(JsonTypeArray);
  if (value == nullptr) return nullptr;
  try {
    value->array = json_create<JsonArray>();
  } catch (const std::exception&) {
    destroy_node(value);
    return nullptr;
  }
  value->array->owner = value;
  return value;
}

JsonValue* json_new_string(const char* text) {
  if (text == nullptr) return nullptr;
  return json_new_string_n(text, std::strlen(text));
}

JsonValue* json_new_string_n(const char* text, size_t length) {
  // Invalid UTF-8 fails before any allocation; zero bytes pass the test, so a string may hold
  // them.
  if (text == nullptr || !json_is_valid_utf8(text, length)) return nullptr;
  JsonValue* value = new_value(JsonTypeString);
  if (value == nullptr) return nullptr;
  try {
    value->text.assign(text, length);
  } catch (const std::exception&) {
    destroy_node(value);
    return nullptr;
  }
  return value;
}

JsonValue* json_new_number(double number) {
  // NaN and infinities are refused, so every stored number is finite.
  if (!std::isfinite(number)) return nullptr;
  JsonValue* value = new_value(JsonTypeNumber);
  if (value != nullptr) value->number = number;
  return value;
}

JsonValue* json_new_boolean(int flag) {
  JsonValue* value = new_value(JsonTypeBoolean);
  // Any nonzero flag is stored as 1; for example 5 becomes 1.
  if (value != nullptr) value->boolean = flag != 0 ? 1 : 0;
  return value;
}

JsonValue* json_new_null() { return new_value(JsonTypeNull); }

JsonValue* json_clone(const JsonValue* value) { return clone_at(value, 0); }

void json_delete(JsonValue* value) {
  if (value == nullptr) return;
  // A value still held by a container leaves it first, so the container holds no released value.
  detach(value);
  release_tree(value);
}

bool json_is_valid_utf8(const char* text, size_t length) {
  if (text == nullptr) return length == 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  // Each sequence is read by its lead byte: C0 and C1 are refused because their two-byte forms are
  // overlong, and F5 upwards because they would pass U+10FFFF.
  while (i < length) {
    unsigned lead = bytes[i];
    size_t size;
    uint32_t code;
    uint32_t minimum;
    if (lead <= 0x7F) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      size = 2, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      size = 3, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      size = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    // A sequence cut short by the end of the text fails.
    if (length - i < size) return false;
    for (size_t k = 1; k < size; ++k) {
      unsigned next = bytes[i + k];
      if (next < 0x80 || next > 0xBF) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, code points past U+10FFFF and UTF-16 surrogates; for example E0 80
    // 80 builds 0, which is under 0x800, and ED A0 80 builds 0xD800.
    if (code < minimum || code >= 0x110000 || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += size;
  }
  return true;
}
}  // namespace kestrow
