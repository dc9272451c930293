/*
 * Keeps each object's members in four parallel arrays in insertion order (names, values, hashes,
 * cell positions) and finds them through a table of member indices, probed linearly from hash &
 * mask. append_member grows the table before it would pass 7/10 full, and probe_member serves both
 * lookup and insertion. remove_member moves the last member into the freed position, then shifts
 * later cells back so that no probe sequence is broken. cell_positions is the link from a member
 * back to its cell, and both removal steps rely on it.
 */
#include "json/json_member_index.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kestrow::json_detail {
namespace {

// Doubles the cell table (at least 16 cells) and re-indexes every member in member order. Every
// allocation happens before the object is touched, so a failure leaves it as it was.
void grow(JsonObject& object) {
  // The cell count stays a power of two, so & mask can replace a modulo. From 16 cells the object
  // takes 11 members (16 * 7 / 10); doubling to 32 allows 22.
  size_t capacity = std::max<size_t>(16, object.cells.size() * 2);
  size_t members = capacity * 7 / 10;
  JsonVector<int32_t> cells(capacity, kEmptyCell);
  object.names.reserve(members);
  object.values.reserve(members);
  object.hashes.reserve(members);
  object.cell_positions.reserve(members);
  size_t mask = capacity - 1;
  for (size_t m = 0; m < object.count; ++m) {
    // Members are placed again in member order, each at the first free cell from its home.
    // cell_positions must follow, because removal finds a member's cell through it.
    size_t cell = object.hashes[m] & mask;
    while (cells[cell] != kEmptyCell) cell = (cell + 1) & mask;
    cells[cell] = static_cast<int32_t>(m);
    object.cell_positions[m] = static_cast<uint32_t>(cell);
  }
  object.cells.swap(cells);
  object.member_capacity = members;
}

}  // namespace

// Starts at 5381 and, for each byte, multiplies by 33 and adds the byte, wrapping at 32 bits: "a"
// gives 5381 * 33 + 97 = 177670. Stopping at a zero byte gives a name the same hash as its
// zero-terminated prefix; the probe still compares the full length.
uint32_t member_name_hash(const char* name, size_t length) {
  uint32_t hash = 5381;
  for (size_t i = 0; i < length; ++i) {
    auto byte = static_cast<unsigned char>(name[i]);
    if (byte == 0) break;
    hash = hash * 33u + byte;
  }
  return hash;
}

MemberProbe probe_member(const JsonObject& object, const char* name, size_t length, uint32_t hash) {
  size_t capacity = object.cells.size();
  size_t mask = capacity - 1;
  // Walks at most capacity cells from the home cell. The first empty cell ends the search, because
  // insertion never skips one, and it is also where a new member would go. The stored hash is
  // compared before the bytes. With no cells the loop does not run, and the default {-1, -1} comes
  // back.
  for (size_t i = 0; i < capacity; ++i) {
    size_t cell = ((hash & mask) + i) & mask;
    int32_t member = object.cells[cell];
    if (member == kEmptyCell) return {static_cast<int64_t>(cell), -1};
    const JsonText& candidate = object.names[static_cast<size_t>(member)];
    if (object.hashes[static_cast<size_t>(member)] == hash && candidate.size() == length &&
        std::memcmp(candidate.data(), name, length) == 0) {
      return {static_cast<int64_t>(cell), member};
    }
  }
  return {};
}

JsonValue* find_member(const JsonObject* object, const char* name, size_t length) {
  if (object == nullptr || name == nullptr) return nullptr;
  MemberProbe found = probe_member(*object, name, length, member_name_hash(name, length));
  return found.member < 0 ? nullptr : object->values[static_cast<size_t>(found.member)];
}

void append_member(JsonObject& object, JsonText&& name, uint32_t hash, JsonValue* value) {
  // The check runs before the new member is counted: with 16 cells and 11 members, the twelfth
  // append first doubles the table. An object with no cells has member_capacity 0, so its first
  // append grows the table to 16 cells.
  if (object.count >= object.member_capacity) grow(object);
  MemberProbe slot = probe_member(object, name.data(), name.size(), hash);
  if (slot.cell < 0) throw std::bad_alloc();  // cannot happen below the 7/10 fill
  // The member arrays have room for member_capacity entries, so these do not allocate.
  object.names.push_back(std::move(name));
  object.values.push_back(value);
  object.hashes.push_back(hash);
  object.cell_positions.push_back(static_cast<uint32_t>(slot.cell));
  // The cell stores the index the member gets, which is count before the increment.
  object.cells[static_cast<size_t>(slot.cell)] = static_cast<int32_t>(object.count);
  ++object.count;
  value->parent = object.owner;
}

JsonValue* remove_member(JsonObject& object, size_t position) {
  size_t capacity = object.cells.size();
  size_t mask = capacity - 1;
  size_t erased_cell = object.cell_positions[position];
  JsonValue* value = object.values[position];
  size_t last = object.count - 1;
  if (position != last) {
    object.names[position] = std::move(object.names[last]);
    object.values[position] = object.values[last];
    object.hashes[position] = object.hashes[last];
    object.cell_positions[position] = object.cell_positions[last];
    // The moved member keeps its cell; only the index stored in that cell changes to the new
    // position.
    object.cells[object.cell_positions[position]] = static_cast<int32_t>(position);
  }
  object.names.pop_back();
  object.values.pop_back();
  object.hashes.pop_back();
  object.cell_positions.pop_back();
  --object.count;

  size_t hole = erased_cell;
  for (size_t step = 1; step < capacity; ++step) {
    size_t j = (erased_cell + step) & mask;
    int32_t member = object.cells[j];
    if (member == kEmptyCell) break;
    size_t home = object.hashes[static_cast<size_t>(member)] & mask;
    // A cell at j may move into the hole only if the hole lies on its probe path, cyclically from
    // home up to j. Without wrap (j > hole) that means home <= hole or home > j; with wrap (j <
    // hole) it means home <= hole and home > j. Example with 16 cells: the hole is at 5, and a
    // member at 6 with home 5 moves to 5, making 6 the hole; a member with home 6 stays where it
    // is.
    if ((j > hole && (home <= hole || home > j)) || (j < hole && home <= hole && home > j)) {
      object.cells[hole] = member;
      object.cell_positions[static_cast<size_t>(member)] = static_cast<uint32_t>(hole);
      hole = j;
    }
  }
  // The scan stops at the first empty cell, so only the last hole left behind is emptied.
  object.cells[hole] = kEmptyCell;
  return value;
}

JsonValue* pop_last_member(JsonObject& object) {
  // The cells still name the removed positions afterwards, so the table is fit only for
  // clear_members or release.
  if (object.count == 0) return nullptr;
  JsonValue* value = object.values.back();
  object.values.pop_back();
  object.names.pop_back();
  object.hashes.pop_back();
  object.cell_positions.pop_back();
  --object.count;
  return value;
}

void clear_members(JsonObject& object) {
  object.names.clear();
  object.values.clear();
  object.hashes.clear();
  object.cell_positions.clear();
  // Emptying every cell keeps the table's size and member_capacity, so refilling up to the same
  // count does not grow it.
  std::fill(object.cells.begin(), object.cells.end(), kEmptyCell);
  object.count = 0;
}

}  // namespace kestrow::json_detail
