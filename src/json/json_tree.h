#pragma once
// The life-cycle of value trees inside the JSON module: which value may go into a container, how a value
// leaves one, and how a whole tree is released. The public creating, copying and releasing operations are
// declared in json_value.h and built on these.

#include "json/json_value.h"

namespace kestrow::json_detail {

/// Whether putting `value` into the container owned by `owner` would make the tree hold itself.
bool would_cycle(const JsonValue* owner, const JsonValue* value);

/// Whether `value` may go into the container owned by `owner`: it is present, held by no container yet,
/// and not `owner` itself or one of its ancestors (the tree would hold itself).
bool can_insert(const JsonValue* owner, const JsonValue* value);

/// Takes `value` out of its container without releasing it.
void detach(JsonValue* value);

/// Releases a tree whose root no container holds any more, at any depth, without recursion.
void release_tree(JsonValue* value);

}  // namespace kestrow::json_detail
