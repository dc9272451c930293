// The accessors of the value model: views of a value, member lookup by name and by path, changing objects
// and arrays, and comparing trees. Creating, copying and releasing trees is in json_tree.cpp, the member
// index in json_member_index.cpp.
#include "json/json_value.h"

#include <cmath>
#include <cstring>

#include "json/json_member_index.h"
#include "json/json_tree.h"

namespace kestrow {
namespace {

using json_detail::append_member;
using json_detail::can_insert;
using json_detail::detach;
using json_detail::find_member;
using json_detail::member_name_hash;
using json_detail::MemberProbe;
using json_detail::probe_member;
using json_detail::release_tree;
using json_detail::would_cycle;

// Runs a typed put/push: the value made by `make` is released again when `insert` fails.
template <class Insert>
int insert_new(JsonValue* value, Insert insert) {
  // A null value means the maker refused the input or ran out of memory; an insert that fails
  // leaves the value unheld, so it is deleted here and the caller never has to free it.
  if (value == nullptr) return -1;
  if (insert(value) != 0) {
    json_delete(value);
    return -1;
  }
  return 0;
}

// Compares two trees recursively, giving 1 or 0; nesting past kJsonMaxDepth counts as unequal.
int equal_at(const JsonValue* a, const JsonValue* b, int depth) {
  if (a == nullptr || b == nullptr || depth > kJsonMaxDepth) return 0;
  if (a->type != b->type) return 0;
  switch (a->type) {
    case JsonTypeNull: return 1;
    case JsonTypeString: return a->text == b->text ? 1 : 0;
    // Numbers count as equal when closer than 1e-6, so 1.0 and 1.0000005 are equal while 1.0 and
    // 1.000002 are not.
    case JsonTypeNumber: return std::fabs(a->number - b->number) < 1e-6 ? 1 : 0;
    case JsonTypeBoolean: return a->boolean == b->boolean ? 1 : 0;
    // Objects are compared by name, not position: the counts must agree and every member of a must
    // be found in b with an equal value, so member order does not matter.
    case JsonTypeObject: {
      const JsonObject& x = *a->object;
      if (x.count != b->object->count) return 0;
      for (size_t m = 0; m < x.count; ++m) {
        const JsonValue* other = find_member(b->object, x.names[m].data(), x.names[m].size());
        if (!equal_at(x.values[m], other, depth + 1)) return 0;
      }
      return 1;
    }
    // Arrays must match item by item in the same order.
    case JsonTypeArray: {
      const auto& x = a->array->items;
      const auto& y = b->array->items;
      if (x.size() != y.size()) return 0;
      for (size_t i = 0; i < x.size(); ++i) {
        if (!equal_at(x[i], y[i], depth + 1)) return 0;
      }
      return 1;
    }
    default: return 0;
  }
}

int conforms_at(const JsonValue* schema, const JsonValue* value, int depth) {
  // Returns 0 when value fits schema and -1 otherwise; a missing value fails even where the schema
  // node is null.
  if (schema == nullptr || value == nullptr || depth > kJsonMaxDepth) return -1;
  // A null schema node accepts a value of any type.
  if (schema->type == JsonTypeNull) return 0;
  // For strings, numbers and booleans only the type is checked, not the content.
  if (schema->type != value->type) return -1;
  if (schema->type == JsonTypeObject) {
    const JsonObject& s = *schema->object;
    // Extra members in value are allowed; with fewer members than the schema it cannot hold all
    // the schema's names, so this fails early.
    if (value->object->count < s.count) return -1;
    for (size_t m = 0; m < s.count; ++m) {
      const JsonValue* member = find_member(value->object, s.names[m].data(), s.names[m].size());
      if (conforms_at(s.values[m], member, depth + 1) != 0) return -1;
    }
  } else if (schema->type == JsonTypeArray && !schema->array->items.empty()) {
    for (const JsonValue* item : value->array->items) {
      if (conforms_at(schema->array->items.front(), item, depth + 1) != 0) return -1;
    }
  }
  return 0;
}

}  // namespace

// --- Value views ---

int json_type_of(const JsonValue* value) { return value == nullptr ? JsonTypeError : value->type; }

JsonObject* json_as_object(const JsonValue* value) {
  return value != nullptr && value->type == JsonTypeObject ? value->object : nullptr;
}

JsonArray* json_as_array(const JsonValue* value) {
  return value != nullptr && value->type == JsonTypeArray ? value->array : nullptr;
}

const char* json_as_string(const JsonValue* value) {
  return value != nullptr && value->type == JsonTypeString ? value->text.c_str() : nullptr;
}

size_t json_string_length(const JsonValue* value) {
  // Gives the full length even when the text holds zero bytes, where the C string from
  // json_as_string would stop.
  return value != nullptr && value->type == JsonTypeString ? value->text.size() : 0;
}

// 0.0 is both the result for a missing or non-number value and a number that may really be stored.
double json_as_number(const JsonValue* value) {
  return value != nullptr && value->type == JsonTypeNumber ? value->number : 0.0;
}

int json_as_boolean(const JsonValue* value) {
  // -1 marks a missing or non-boolean value, apart from the 0 and 1 of a stored boolean.
  return value != nullptr && value->type == JsonTypeBoolean ? value->boolean : -1;
}

JsonValue* json_parent_of(const JsonValue* value) { return value == nullptr ? nullptr : value->parent; }

// --- Lookup ---

JsonValue* json_object_find(const JsonObject* object, const char* name) {
  if (name == nullptr) return nullptr;
  return find_member(object, name, std::strlen(name));
}

const char* json_object_find_string(const JsonObject* object, const char* name) {
  return json_as_string(json_object_find(object, name));
}

size_t json_object_find_string_length(const JsonObject* object, const char* name) {
  return json_string_length(json_object_find(object, name));
}

double json_object_find_number(const JsonObject* object, const char* name) {
  return json_as_number(json_object_find(object, name));
}

JsonObject* json_object_find_object(const JsonObject* object, const char* name) {
  return json_as_object(json_object_find(object, name));
}

JsonArray* json_object_find_array(const JsonObject* object, const char* name) {
  return json_as_array(json_object_find(object, name));
}

int json_object_find_boolean(const JsonObject* object, const char* name) {
  return json_as_boolean(json_object_find(object, name));
}

JsonValue* json_object_find_path(const JsonObject* object, const char* path) {
  if (path == nullptr) return nullptr;
  // Each dot ends a step that must name an object member; for example "a.b.c" looks up a, then b
  // inside it, then c. A missing or non-object step gives nullptr, and a name that itself holds a
  // dot cannot be reached.
  while (object != nullptr) {
    const char* dot = std::strchr(path, '.');
    if (dot == nullptr) return find_member(object, path, std::strlen(path));
    object = json_as_object(find_member(object, path, static_cast<size_t>(dot - path)));
    path = dot + 1;
  }
  return nullptr;
}

const char* json_object_find_path_string(const JsonObject* object, const char* path) {
  return json_as_string(json_object_find_path(object, path));
}

size_t json_object_find_path_string_length(const JsonObject* object, const char* path) {
  return json_string_length(json_object_find_path(object, path));
}

double json_object_find_path_number(const JsonObject* object, const char* path) {
  return json_as_number(json_object_find_path(object, path));
}

JsonObject* json_object_find_path_object(const JsonObject* object, const char* path) {
  return json_as_object(json_object_find_path(object, path));
}

JsonArray* json_object_find_path_array(const JsonObject* object, const char* path) {
  return json_as_array(json_object_find_path(object, path));
}

int json_object_find_path_boolean(const JsonObject* object, const char* path) {
  return json_as_boolean(json_object_find_path(object, path));
}

int json_object_has(const JsonObject* object, const char* name) {
  return json_object_find(object, name) != nullptr ? 1 : 0;
}

int json_object_has_path(const JsonObject* object, const char* path) {
  return json_object_find_path(object, path) != nullptr ? 1 : 0;
}

// The exact type code must match; a missing member gives 0 for any type.
int json_object_has_type(const JsonObject* object, const char* name, int type) {
  const JsonValue* value = json_object_find(object, name);
  return value != nullptr && value->type == type ? 1 : 0;
}

int json_object_has_path_type(const JsonObject* object, const char* path, int type) {
  const JsonValue* value = json_object_find_path(object, path);
  return value != nullptr && value->type == type ? 1 : 0;
}

size_t json_object_count(const JsonObject* object) { return object == nullptr ? 0 : object->count; }

const char* json_object_name_at(const JsonObject* object, size_t index) {
  if (object == nullptr || index >= object->count) return nullptr;
  return object->names[index].c_str();
}

JsonValue* json_object_value_at(const JsonObject* object, size_t index) {
  if (object == nullptr || index >= object->count) return nullptr;
  return object->values[index];
}

JsonValue* json_object_owner(const JsonObject* object) { return object == nullptr ? nullptr : object->owner; }

// --- Changing objects ---

int json_object_put(JsonObject* object, const char* name, JsonValue* value) {
  // The value must be free to insert (see can_insert); the hash is worked out once and used both
  // to probe and to append.
  if (object == nullptr || name == nullptr || !can_insert(object->owner, value)) return -1;
  size_t length = std::strlen(name);
  uint32_t hash = member_name_hash(name, length);
  MemberProbe found = probe_member(*object, name, length, hash);
  // An existing name keeps its position: the new value takes the slot and the old tree is released
  // only after leaving it, so the object never holds a freed value.
  if (found.member >= 0) {
    JsonValue*& slot = object->values[static_cast<size_t>(found.member)];
    JsonValue* old = slot;
    slot = value;
    value->parent = object->owner;
    release_tree(old);
    return 0;
  }
  try {
    append_member(*object, JsonText(name, length), hash, value);
  } catch (const std::exception&) {
    return -1;
  }
  return 0;
}

int json_object_add(JsonObject* object, const char* name, size_t length, JsonValue* value) {
  if (object == nullptr || name == nullptr || !can_insert(object->owner, value)) return -1;
  // Zero bytes are refused before hashing, so a name read back as a C string loses nothing.
  if (std::memchr(name, 0, length) != nullptr) return -1;  // names are zero-terminated texts
  uint32_t hash = member_name_hash(name, length);
  // Unlike json_object_put, a name already present is refused instead of replaced.
  if (object->cells.size() > 0 && probe_member(*object, name, length, hash).member >= 0) return -1;
  try {
    append_member(*object, JsonText(name, length), hash, value);
  } catch (const std::exception&) {
    return -1;
  }
  return 0;
}

int json_object_put_string(JsonObject* object, const char* name, const char* text) {
  // Each typed put makes a fresh value and hands it to json_object_put; on failure insert_new
  // deletes it, so nothing leaks.
  return insert_new(json_new_string(text), [&](JsonValue* v) { return json_object_put(object, name, v); });
}

int json_object_put_string_n(JsonObject* object, const char* name, const char* text, size_t length) {
  return insert_new(json_new_string_n(text, length), [&](JsonValue* v) { return json_object_put(object, name, v); });
}

int json_object_put_number(JsonObject* object, const char* name, double number) {
  return insert_new(json_new_number(number), [&](JsonValue* v) { return json_object_put(object, name, v); });
}

int json_object_put_boolean(JsonObject* object, const char* name, int flag) {
  return insert_new(json_new_boolean(flag), [&](JsonValue* v) { return json_object_put(object, name, v); });
}

int json_object_put_null(JsonObject* object, const char* name) {
  return insert_new(json_new_null(), [&](JsonValue* v) { return json_object_put(object, name, v); });
}

// Existing steps are followed; from the first missing step on, the chain of new objects is built from
// the innermost outwards and hooked in last, so a failure leaves the object as it was.
int json_object_put_path(JsonObject* object, const char* path, JsonValue* value) {
  if (object == nullptr || path == nullptr || !can_insert(object->owner, value)) return -1;
  const char* dot = std::strchr(path, '.');
  while (dot != nullptr) {
    JsonValue* step = find_member(object, path, static_cast<size_t>(dot - path));
    if (step == nullptr) break;
    // A step that is not an object fails, as does a step that value itself is or lies above, since
    // putting value there would make the tree hold itself.
    if (step->type != JsonTypeObject || would_cycle(step, value)) return -1;
    object = step->object;
    path = dot + 1;
    dot = std::strchr(path, '.');
  }
  // Every step existed, so the last name is put into the innermost object, replacing any member
  // already there.
  if (dot == nullptr) return json_object_put(object, path, value);

  // The remaining steps become views into path; all but the last lack a terminating zero, which is
  // why json_object_add with an explicit length is used below.
  JsonVector<std::string_view> steps;
  try {
    for (const char* p = path;;) {
      const char* d = std::strchr(p, '.');
      if (d == nullptr) {
        steps.emplace_back(p);
        break;
      }
      steps.emplace_back(p, static_cast<size_t>(d - p));
      p = d + 1;
    }
  } catch (const std::exception&) {
    return -1;
  }
  JsonValue* chain = value;
  bool ok = true;
  // Builds from the innermost name outwards; for "a.b.c" with a missing, k = 2 wraps value as {c:
  // value}, k = 1 wraps that as {b: {c: value}}, and steps[0] then hooks it in as a. A dot was
  // found, so there are at least two steps and the loop stops at k = 1 without wrapping below
  // zero.
  for (size_t k = steps.size() - 1; ok && k >= 1; --k) {
    JsonValue* holder = json_new_object();
    ok = holder != nullptr && json_object_add(holder->object, steps[k].data(), steps[k].size(), chain) == 0;
    // A holder that could not take chain holds nothing yet and is freed alone; chain keeps its
    // previous value.
    if (holder != nullptr && !ok) json_delete(holder);
    if (ok) chain = holder;
  }
  // The first step was missing, so adding it cannot meet a duplicate; the target object changes
  // only here.
  if (ok) ok = json_object_add(object, steps[0].data(), steps[0].size(), chain) == 0;
  if (!ok) {
    // Taking value out of its holder first keeps it alive while the chain is deleted, so the
    // caller still owns it.
    detach(value);
    if (chain != value) json_delete(chain);
    return -1;
  }
  return 0;
}

int json_object_put_path_string(JsonObject* object, const char* path, const char* text) {
  return insert_new(json_new_string(text), [&](JsonValue* v) { return json_object_put_path(object, path, v); });
}

int json_object_put_path_string_n(JsonObject* object, const char* path, const char* text, size_t length) {
  return insert_new(json_new_string_n(text, length),
                    [&](JsonValue* v) { return json_object_put_path(object, path, v); });
}

int json_object_put_path_number(JsonObject* object, const char* path, double number) {
  return insert_new(json_new_number(number), [&](JsonValue* v) { return json_object_put_path(object, path, v); });
}

int json_object_put_path_boolean(JsonObject* object, const char* path, int flag) {
  return insert_new(json_new_boolean(flag), [&](JsonValue* v) { return json_object_put_path(object, path, v); });
}

int json_object_put_path_null(JsonObject* object, const char* path) {
  return insert_new(json_new_null(), [&](JsonValue* v) { return json_object_put_path(object, path, v); });
}

int json_object_erase(JsonObject* object, const char* name) {
  if (object == nullptr || name == nullptr) return -1;
  size_t length = std::strlen(name);
  MemberProbe found = probe_member(*object, name, length, member_name_hash(name, length));
  if (found.member < 0) return -1;
  // remove_member gives back the taken value, whose tree is then released.
  release_tree(json_detail::remove_member(*object, static_cast<size_t>(found.member)));
  return 0;
}

int json_object_erase_path(JsonObject* object, const char* path) {
  if (path == nullptr) return -1;
  // Walks the steps as json_object_find_path does; only the last name is erased, and -1 comes back
  // when a step is missing or not an object.
  while (object != nullptr) {
    const char* dot = std::strchr(path, '.');
    if (dot == nullptr) return json_object_erase(object, path);
    object = json_as_object(find_member(object, path, static_cast<size_t>(dot - path)));
    path = dot + 1;
  }
  return -1;
}

int json_object_erase_all(JsonObject* object) {
  if (object == nullptr) return -1;
  // release_tree does not take values out of the object, so the members are cleared only after
  // every tree is gone, leaving no freed pointer behind.
  for (JsonValue* value : object->values) release_tree(value);
  json_detail::clear_members(*object);
  return 0;
}

// --- Arrays ---

JsonValue* json_array_at(const JsonArray* array, size_t index) {
  if (array == nullptr || index >= array->items.size()) return nullptr;
  return array->items[index];
}

const char* json_array_at_string(const JsonArray* array, size_t index) {
  return json_as_string(json_array_at(array, index));
}

size_t json_array_at_string_length(const JsonArray* array, size_t index) {
  return json_string_length(json_array_at(array, index));
}

double json_array_at_number(const JsonArray* array, size_t index) {
  return json_as_number(json_array_at(array, index));
}

JsonObject* json_array_at_object(const JsonArray* array, size_t index) {
  return json_as_object(json_array_at(array, index));
}

JsonArray* json_array_at_array(const JsonArray* array, size_t index) {
  return json_as_array(json_array_at(array, index));
}

int json_array_at_boolean(const JsonArray* array, size_t index) { return json_as_boolean(json_array_at(array, index)); }

size_t json_array_count(const JsonArray* array) { return array == nullptr ? 0 : array->items.size(); }

JsonValue* json_array_owner(const JsonArray* array) { return array == nullptr ? nullptr : array->owner; }

int json_array_push(JsonArray* array, JsonValue* value) {
  if (array == nullptr || !can_insert(array->owner, value)) return -1;
  auto& items = array->items;
  try {
    // Growth is done by hand with a floor of 16, so capacity goes 0, 16, 32, 64; a failed reserve
    // leaves the array as it was and returns -1.
    if (items.size() >= items.capacity()) items.reserve(std::max<size_t>(16, items.capacity() * 2));
    items.push_back(value);
  } catch (const std::exception&) {
    return -1;
  }
  // The parent is set only after the push succeeded, so a failed push leaves value unheld for the
  // caller.
  value->parent = array->owner;
  return 0;
}

int json_array_push_string(JsonArray* array, const char* text) {
  return insert_new(json_new_string(text), [&](JsonValue* v) { return json_array_push(array, v); });
}

int json_array_push_string_n(JsonArray* array, const char* text, size_t length) {
  return insert_new(json_new_string_n(text, length), [&](JsonValue* v) { return json_array_push(array, v); });
}

int json_array_push_number(JsonArray* array, double number) {
  return insert_new(json_new_number(number), [&](JsonValue* v) { return json_array_push(array, v); });
}

int json_array_push_boolean(JsonArray* array, int flag) {
  return insert_new(json_new_boolean(flag), [&](JsonValue* v) { return json_array_push(array, v); });
}

int json_array_push_null(JsonArray* array) {
  return insert_new(json_new_null(), [&](JsonValue* v) { return json_array_push(array, v); });
}

int json_array_assign(JsonArray* array, size_t index, JsonValue* value) {
  if (array == nullptr || index >= array->items.size() || !can_insert(array->owner, value)) return -1;
  // As in json_object_put, the new value takes the slot first and the old tree is released
  // afterwards.
  JsonValue* old = array->items[index];
  array->items[index] = value;
  value->parent = array->owner;
  release_tree(old);
  return 0;
}

int json_array_assign_string(JsonArray* array, size_t index, const char* text) {
  return insert_new(json_new_string(text), [&](JsonValue* v) { return json_array_assign(array, index, v); });
}

int json_array_assign_string_n(JsonArray* array, size_t index, const char* text, size_t length) {
  return insert_new(json_new_string_n(text, length), [&](JsonValue* v) { return json_array_assign(array, index, v); });
}

int json_array_assign_number(JsonArray* array, size_t index, double number) {
  return insert_new(json_new_number(number), [&](JsonValue* v) { return json_array_assign(array, index, v); });
}

int json_array_assign_boolean(JsonArray* array, size_t index, int flag) {
  return insert_new(json_new_boolean(flag), [&](JsonValue* v) { return json_array_assign(array, index, v); });
}

int json_array_assign_null(JsonArray* array, size_t index) {
  return insert_new(json_new_null(), [&](JsonValue* v) { return json_array_assign(array, index, v); });
}

int json_array_erase(JsonArray* array, size_t index) {
  if (array == nullptr || index >= array->items.size()) return -1;
  JsonValue* old = array->items[index];
  // Later items move down one place, so erasing index 1 of [a, b, c] leaves [a, c].
  array->items.erase(array->items.begin() + static_cast<std::ptrdiff_t>(index));
  release_tree(old);
  return 0;
}

int json_array_erase_all(JsonArray* array) {
  if (array == nullptr) return -1;
  // All trees are released before the vector is cleared, for the same reason as in
  // json_object_erase_all.
  for (JsonValue* item : array->items) release_tree(item);
  array->items.clear();
  return 0;
}

void json_array_shrink(JsonArray* array) {
  // A vector already at its capacity is left alone; otherwise the items are copied into a new
  // vector built from the range and swapped in, and the old storage goes with the temporary.
  if (array == nullptr || array->items.size() == array->items.capacity()) return;
  try {
    JsonVector<JsonValue*> exact(array->items.begin(), array->items.end());
    array->items.swap(exact);
  } catch (const std::exception&) {
    // Keeping the larger storage is harmless.
  }
}

// --- Comparing ---

int json_equal(const JsonValue* a, const JsonValue* b) { return equal_at(a, b, 0); }

// 0 means value fits schema and -1 that it does not, unlike json_equal, where 1 means equal.
int json_conforms(const JsonValue* schema, const JsonValue* value) { return conforms_at(schema, value, 0); }

}  // namespace kestrow
