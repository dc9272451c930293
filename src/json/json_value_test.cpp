/*
 * Exercises the JSON value model through its public calls, and for objects also through the index
 * fields themselves, which expect_index_consistent checks against the member arrays after puts and
 * erases. The make, object_of and array_of builders turn short codes into values for the equality
 * and schema tables. Each test owns its root through JsonPtr and hands raw or released pointers to
 * containers, which then own them. A fixture routes allocation through counting hooks, and an
 * allocation budget makes a chosen allocation fail, so failed puts and clones can be checked for
 * unchanged objects and for leaked blocks.
 */
#include "json/json_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace kestrow {
namespace {

// Wraps a new object so the test's tree is released when the JsonPtr leaves scope.
JsonPtr object() { return JsonPtr(json_new_object()); }

// Reads names by position, which is insertion order except where an erase has moved the last
// member into a gap.
std::vector<std::string> names_of(const JsonObject* o) {
  std::vector<std::string> names;
  for (size_t i = 0; i < json_object_count(o); ++i) names.emplace_back(json_object_name_at(o, i));
  return names;
}

// Every member must be reachable from its hash's home cell without crossing an empty cell, the cell
// positions must name the cells that point back, and no other cell may be used.
void expect_index_consistent(const JsonObject& o) {
  size_t capacity = o.cells.size();
  // For 16 cells this is 11 members and for 32 it is 22; a zero-cell object must have 0.
  ASSERT_EQ(o.member_capacity, capacity * 7 / 10);
  size_t used = 0;
  // Counting occupied cells against count catches stale cells that no member points to any more.
  for (int32_t cell : o.cells) used += cell != -1;
  ASSERT_EQ(used, o.count);
  for (size_t m = 0; m < o.count; ++m) {
    size_t cell = o.cell_positions[m];
    ASSERT_EQ(o.cells[cell], static_cast<int32_t>(m)) << "member " << m;
    // Masking with capacity - 1 gives the home cell only because capacity is a power of two: with
    // 16 cells a hash of 0x2B starts at 11 and walks 12, 13, 14, 15 and then wraps to 0.
    for (size_t c = o.hashes[m] & (capacity - 1); c != cell; c = (c + 1) & (capacity - 1)) {
      ASSERT_NE(o.cells[c], -1) << "member " << o.names[m].c_str() << " cut off from its home cell";
    }
    // Lookup by name must return the very pointer stored for the member, not just a value with the
    // same content.
    ASSERT_EQ(json_object_find(&o, o.names[m].c_str()), o.values[m]);
  }
}

TEST(JsonObject, GrowsAtSevenTenthsKeepingMemberOrder) {
  JsonPtr v = object();
  JsonObject* o = json_as_object(v.get());
  EXPECT_EQ(o->cells.size(), 0u);
  // A new object has no cells at all, so the lookup must cope with a zero-size table.
  EXPECT_EQ(json_object_find(o, "x"), nullptr);  // no cells yet: absent at once
  std::vector<std::string> expected;
  for (int i = 0; i < 12; ++i) {
    expected.push_back("m" + std::to_string(i));
    ASSERT_EQ(json_object_put_number(o, expected.back().c_str(), i), 0);
    // The first put creates 16 cells, room for 16 * 7 / 10 = 11 members; the twelfth put (i == 11)
    // exceeds that and doubles the table to 32.
    EXPECT_EQ(o->cells.size(), i == 0 ? 16u : i < 11 ? 16u : 32u) << "after member " << i + 1;
  }
  // 32 * 7 / 10 = 22.4, truncated to 22.
  EXPECT_EQ(o->member_capacity, 22u);
  EXPECT_EQ(names_of(o), expected);
  expect_index_consistent(*o);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(json_object_find_number(o, expected[i].c_str()), i);
}

TEST(JsonObject, PutReplacesInPlaceAndAppendsNewNames) {
  JsonPtr v = object();
  JsonObject* o = json_as_object(v.get());
  for (const char* name : {"Vendor", "Application", "Version", "Build"}) json_object_put_null(o, name);
  // Replacing keeps Version in third place instead of moving it to the end.
  ASSERT_EQ(json_object_put_number(o, "Version", 0.4), 0);
  ASSERT_EQ(json_object_put_string(o, "Comment", "Panel: 3 x 2"), 0);
  EXPECT_EQ(names_of(o), (std::vector<std::string>{"Vendor", "Application", "Version", "Build", "Comment"}));
  EXPECT_EQ(json_object_find_number(o, "Version"), 0.4);
  // A member's parent is the value that owns the object, not the JsonObject.
  EXPECT_EQ(json_parent_of(json_object_find(o, "Version")), v.get());
  EXPECT_EQ(json_object_find(o, "version"), nullptr);  // names are case-sensitive
  EXPECT_EQ(json_object_has_type(o, "Comment", JsonTypeString), 1);
  EXPECT_EQ(json_object_has_type(o, "Comment", JsonTypeNumber), 0);

  // The add of the reader refuses an existing name instead of replacing, and names with a zero byte.
  JsonPtr extra(json_new_null());
  // extra is never taken by the object, so the JsonPtr still releases it.
  EXPECT_EQ(json_object_add(o, "Vendor", 6, extra.get()), -1);
  EXPECT_EQ(json_object_add(o, "Ven\0dor", 7, extra.get()), -1);
  // With a length of 6 only "Vendor" is read, which already exists.
  ASSERT_EQ(json_object_add(o, "Vendorless", 6, extra.get()), -1);  // "Vendor" again: only 6 bytes count
  EXPECT_EQ(json_object_count(o), 5u);
}

TEST(JsonObject, EraseMovesTheLastMemberIntoTheGap) {
  JsonPtr v = object();
  JsonObject* o = json_as_object(v.get());
  for (const char* name : {"first", "second", "third"}) json_object_put_boolean(o, name, 1);
  ASSERT_EQ(json_object_erase(o, "first"), 0);
  // Erasing position 0 moved the last member, "third", into it.
  EXPECT_EQ(names_of(o), (std::vector<std::string>{"third", "second"}));
  EXPECT_EQ(json_object_erase(o, "first"), -1);
  expect_index_consistent(*o);
  ASSERT_EQ(json_object_erase_all(o), 0);
  EXPECT_EQ(json_object_count(o), 0u);
  // Emptying keeps the 16 cells and only clears them.
  EXPECT_EQ(o->cells.size(), 16u);  // capacities are kept
  EXPECT_EQ(json_object_find(o, "second"), nullptr);
}

// Random puts and erases against a reference map: the backward shift must keep every member reachable
// however the probe chains collide and wrap around the table's end.
TEST(JsonObject, IndexStaysConsistentUnderRandomPutsAndErases) {
  // A fixed seed makes the sequence of puts and erases the same on every run.
  std::mt19937 random(7);
  JsonPtr v = object();
  JsonObject* o = json_as_object(v.get());
  std::map<std::string, int> model;
  for (int step = 0; step < 4000; ++step) {
    // Drawing from 60 names makes repeats common, so puts often replace and erases often hit
    // existing members.
    std::string name = "k" + std::to_string(random() % 60);
    if (random() % 3 == 0) {
      // std::map::erase answers 1 when the name was present, which must match a successful erase
      // (0); an absent name must give -1.
      EXPECT_EQ(json_object_erase(o, name.c_str()), model.erase(name) ? 0 : -1);
    } else {
      ASSERT_EQ(json_object_put_number(o, name.c_str(), step), 0);
      model[name] = step;
    }
    // Checking every 50 steps catches a broken chain close to the operation that broke it.
    if (step % 50 == 0) expect_index_consistent(*o);
  }
  expect_index_consistent(*o);
  ASSERT_EQ(json_object_count(o), model.size());
  for (const auto& [name, number] : model) EXPECT_EQ(json_object_find_number(o, name.c_str()), number);
}

TEST(JsonObject, PathsCreateIntermediateObjectsAndStopAtNonObjects) {
  JsonPtr v = object();
  JsonObject* o = json_as_object(v.get());
  // Neither a nor a.b exists yet, so both are created as objects.
  ASSERT_EQ(json_object_put_path_string(o, "a.b.c", "deep"), 0);
  EXPECT_EQ(json_object_has_path_type(o, "a", JsonTypeObject), 1);
  EXPECT_EQ(json_object_has_path_type(o, "a.b", JsonTypeObject), 1);
  EXPECT_STREQ(json_object_find_path_string(o, "a.b.c"), "deep");
  // a.b already exists, so d joins c in the same object instead of a new object being made.
  ASSERT_EQ(json_object_put_path_number(o, "a.b.d", 2), 0);  // existing steps are followed
  EXPECT_EQ(json_object_count(json_object_find_path_object(o, "a.b")), 2u);

  ASSERT_EQ(json_object_put_number(o, "n", 1), 0);
  // n holds a number, so the path cannot pass through it and nothing is created.
  EXPECT_EQ(json_object_put_path_number(o, "n.b", 2), -1);
  EXPECT_EQ(json_object_find_path(o, "n.b"), nullptr);
  EXPECT_EQ(json_object_find_path(o, "a.x.c"), nullptr);
  // Erasing through a non-object fails just as finding through one does.
  EXPECT_EQ(json_object_erase_path(o, "n.b"), -1);
  EXPECT_EQ(json_object_erase_path(o, "a.b.c"), 0);
  EXPECT_EQ(json_object_has_path(o, "a.b.c"), 0);
  EXPECT_EQ(json_object_has_path(o, "a.b.d"), 1);
}

TEST(JsonObject, FailedPathPutDetachesTheValueAndAddsNothing) {
  JsonPtr v = object();
  JsonObject* o = json_as_object(v.get());
  JsonPtr cycle = object();
  // Putting an object into itself along a new path must fail without a trace.
  EXPECT_EQ(json_object_put_path(json_as_object(cycle.get()), "x.y", cycle.get()), -1);
  EXPECT_EQ(json_object_count(json_as_object(cycle.get())), 0u);
  EXPECT_EQ(json_parent_of(cycle.get()), nullptr);
  // A value that already has a parent is refused.
  JsonValue* inner = json_new_null();
  // From here o owns inner, and v's release frees it.
  ASSERT_EQ(json_object_put(o, "inner", inner), 0);
  // inner already has o as parent, so the path put refuses it and must not create "p" on the way.
  EXPECT_EQ(json_object_put_path(o, "p.q", inner), -1);
  EXPECT_EQ(json_object_has(o, "p"), 0);
}

TEST(JsonValue, TypedPutsReleaseValuesThatCannotBeMade) {
  JsonPtr v = object();
  JsonObject* o = json_as_object(v.get());
  json_object_put_number(o, "x", 1);
  // Non-finite numbers cannot become values at all.
  EXPECT_EQ(json_new_number(INFINITY), nullptr);
  EXPECT_EQ(json_new_number(NAN), nullptr);
  // The replacement fails, and the old member with 1 must survive.
  EXPECT_EQ(json_object_put_number(o, "x", -INFINITY), -1);
  EXPECT_EQ(json_object_put_string(o, "x", "\xC3\x28"), -1);
  EXPECT_EQ(json_object_put_string(o, nullptr, "a"), -1);
  EXPECT_EQ(json_object_find_number(o, "x"), 1);
  EXPECT_EQ(json_object_count(o), 1u);
}

TEST(JsonValue, AbsentInputsGiveNeutralResults) {
  EXPECT_EQ(json_type_of(nullptr), JsonTypeError);
  // The boolean view answers -1, not 0, for both absent and non-boolean values (see the string
  // below).
  EXPECT_EQ(json_as_boolean(nullptr), -1);
  EXPECT_EQ(json_as_number(nullptr), 0.0);
  EXPECT_EQ(json_string_length(nullptr), 0u);
  EXPECT_EQ(json_object_count(nullptr), 0u);
  EXPECT_EQ(json_object_put(nullptr, "a", nullptr), -1);
  EXPECT_EQ(json_array_push(nullptr, nullptr), -1);
  EXPECT_EQ(json_new_string(nullptr), nullptr);
  // Two absent values are not equal.
  EXPECT_EQ(json_equal(nullptr, nullptr), 0);
  // An absent schema pointer differs from a schema of null kind, which accepts anything.
  EXPECT_EQ(json_conforms(nullptr, nullptr), -1);
  json_delete(nullptr);
  JsonPtr s(json_new_string("text"));
  EXPECT_EQ(json_as_object(s.get()), nullptr);
  EXPECT_EQ(json_as_boolean(s.get()), -1);
  // Any nonzero flag is stored as 1.
  EXPECT_EQ(JsonPtr(json_new_boolean(42))->boolean, 1);
}

TEST(JsonValue, Utf8Test) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"plain", true},
      {std::string("a\0b", 3), true},
      {"\xE2\x82\xAC", true},       // euro sign, three bytes
      {"\xF0\x9F\x98\x80", true},   // four bytes
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xC3\x28", false},          // bad continuation
      {"\xC0\xAF", false},          // overlong slash
      {"\xE0\x80\xAF", false},      // overlong, three bytes
      {"\xF0\x80\x80\xAF", false},  // overlong, four bytes
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false},  // invalid lead
      {"\x80", false},              // lone continuation
      {"\xE2\x82", false},          // cut short
  };
  // Each case is checked twice: the validator directly, and string creation, which must refuse
  // exactly the invalid bytes.
  for (const Case& c : cases) {
    EXPECT_EQ(json_is_valid_utf8(c.bytes.data(), c.bytes.size()), c.valid) << testing::PrintToString(c.bytes);
    JsonPtr s(json_new_string_n(c.bytes.data(), c.bytes.size()));
    EXPECT_EQ(s != nullptr, c.valid);
    if (s) {
      // Reading back with the stored length keeps an embedded zero byte, which a c_str()
      // comparison would cut off.
      EXPECT_EQ(std::string(json_as_string(s.get()), json_string_length(s.get())), c.bytes);
    }
  }
}

TEST(JsonArray, PushAssignEraseKeepOrderAndOwnership) {
  JsonPtr v(json_new_array());
  JsonArray* a = json_as_array(v.get());
  for (int i = 0; i < 20; ++i) ASSERT_EQ(json_array_push_number(a, i), 0);
  // The test expects 20 pushes to leave room for 32 elements.
  EXPECT_EQ(a->items.capacity(), 32u);
  // Array erasure shifts the later elements down, keeping their order: the array now holds 1 to
  // 19.
  ASSERT_EQ(json_array_erase(a, 0), 0);
  ASSERT_EQ(json_array_assign_string(a, 0, "one"), 0);
  EXPECT_STREQ(json_array_at_string(a, 0), "one");
  // After the shift and the assignment, index 1 holds the number 2.
  EXPECT_EQ(json_array_at_number(a, 1), 2);
  EXPECT_EQ(json_array_count(a), 19u);
  // 19 elements remain, so 19 is one past the end for reading, assigning and erasing alike.
  EXPECT_EQ(json_array_at(a, 19), nullptr);
  EXPECT_EQ(json_array_assign_null(a, 19), -1);
  EXPECT_EQ(json_array_erase(a, 19), -1);
  EXPECT_EQ(json_array_at_boolean(a, 0), -1);

  JsonValue* element = json_array_at(a, 3);
  EXPECT_EQ(json_parent_of(element), v.get());
  // element's parent is v, so pushing it again is refused.
  EXPECT_EQ(json_array_push(a, element), -1);  // already owned
  EXPECT_EQ(json_array_push(a, v.get()), -1);  // would hold itself
  ASSERT_EQ(json_array_erase_all(a), 0);
  EXPECT_EQ(json_array_count(a), 0u);
}

TEST(JsonValue, DeletingAHeldValueTakesItOutOfItsContainer) {
  JsonPtr v = object();
  JsonObject* o = json_as_object(v.get());
  for (const char* name : {"a", "b", "c"}) json_object_put_null(o, name);
  // Deleting a member takes it out as an erase would, so "c" moves into the first place.
  json_delete(json_object_find(o, "a"));
  EXPECT_EQ(names_of(o), (std::vector<std::string>{"c", "b"}));
  expect_index_consistent(*o);
  JsonValue* list = json_new_array();
  json_object_put(o, "list", list);
  json_array_push_number(json_as_array(list), 1);
  json_array_push_number(json_as_array(list), 2);
  // Deleting an array element shifts the rest, leaving the single number 2 at index 0.
  json_delete(json_array_at(json_as_array(list), 0));
  ASSERT_EQ(json_array_count(json_as_array(list)), 1u);
  EXPECT_EQ(json_array_at_number(json_as_array(list), 0), 2);
}

TEST(JsonValue, CloneIsDeepAndEqual) {
  JsonPtr v = object();
  JsonObject* o = json_as_object(v.get());
  json_object_put_path_string(o, "a.b", "x");
  // The explicit length stores a zero byte inside the string, which the copy must keep (length 3
  // below).
  json_object_put_string_n(o, "z", "a\0b", 3);
  JsonValue* list = json_new_array();
  json_object_put(o, "list", list);
  json_array_push_boolean(json_as_array(list), 0);
  json_array_push_null(json_as_array(list));
  JsonPtr copy(json_clone(v.get()));
  ASSERT_NE(copy, nullptr);
  // The copy is a new root, not attached to v's parent.
  EXPECT_EQ(json_parent_of(copy.get()), nullptr);
  EXPECT_EQ(json_equal(v.get(), copy.get()), 1);
  EXPECT_EQ(names_of(json_as_object(copy.get())), names_of(o));
  EXPECT_EQ(json_object_find_string_length(json_as_object(copy.get()), "z"), 3u);
  // Changing the copy's nested member must not reach the original, which shows nested objects were
  // copied and not shared.
  json_object_put_path_string(json_as_object(copy.get()), "a.b", "changed");
  EXPECT_STREQ(json_object_find_path_string(o, "a.b"), "x");
  EXPECT_EQ(json_equal(v.get(), copy.get()), 0);
}

JsonPtr make(const std::string& what) {
  // A tiny builder for the comparison tables: n<number>, s<text>, b<0|1>, null, {} and [] forms below.
  if (what == "null") return JsonPtr(json_new_null());
  // "n1.0000005" gives 1.0000005; a bare "s" gives an empty string, which the schema table uses as
  // "any string".
  if (what[0] == 'n') return JsonPtr(json_new_number(std::strtod(what.c_str() + 1, nullptr)));
  if (what[0] == 's') return JsonPtr(json_new_string(what.c_str() + 1));
  // Only '1' after 'b' makes true; unknown codes give nullptr.
  if (what[0] == 'b') return JsonPtr(json_new_boolean(what[1] == '1'));
  return nullptr;
}

JsonPtr object_of(std::initializer_list<std::pair<const char*, const char*>> members) {
  JsonPtr v = object();
  for (const auto& [name, value] : members) json_object_put(json_as_object(v.get()), name, make(value).release());
  return v;
}

JsonPtr array_of(std::initializer_list<const char*> items) {
  JsonPtr v(json_new_array());
  for (const char* item : items) json_array_push(json_as_array(v.get()), make(item).release());
  return v;
}

TEST(JsonValue, Equality) {
  // The numbers differ by 5e-7, inside the 1e-6 tolerance; 1.000002 differs by 2e-6 and is outside
  // it.
  EXPECT_EQ(json_equal(make("n1.0").get(), make("n1.0000005").get()), 1);
  EXPECT_EQ(json_equal(make("n1.0").get(), make("n1.000002").get()), 0);
  EXPECT_EQ(json_equal(make("n1").get(), make("s1").get()), 0);
  EXPECT_EQ(json_equal(make("null").get(), make("null").get()), 1);
  EXPECT_EQ(json_equal(make("b1").get(), make("b0").get()), 0);
  EXPECT_EQ(json_equal(make("sab").get(), make("sab").get()), 1);
  EXPECT_EQ(json_equal(make("sab").get(), make("sabc").get()), 0);
  // Member order does not matter; element order does.
  EXPECT_EQ(json_equal(object_of({{"a", "n1"}, {"b", "s2"}}).get(), object_of({{"b", "s2"}, {"a", "n1"}}).get()), 1);
  EXPECT_EQ(json_equal(object_of({{"a", "n1"}}).get(), object_of({{"a", "n1"}, {"b", "n1"}}).get()), 0);
  EXPECT_EQ(json_equal(object_of({{"a", "n1"}}).get(), object_of({{"c", "n1"}}).get()), 0);
  EXPECT_EQ(json_equal(array_of({"n1", "n2"}).get(), array_of({"n1", "n2"}).get()), 1);
  EXPECT_EQ(json_equal(array_of({"n1", "n2"}).get(), array_of({"n2", "n1"}).get()), 0);
}

TEST(JsonValue, SchemaConformance) {
  JsonPtr schema = object_of({{"Path", "s"}, {"Any", "null"}});
  // Extra members are allowed, order does not matter, and the null-kind "Any" accepts a number.
  EXPECT_EQ(json_conforms(schema.get(), object_of({{"Any", "n3"}, {"Path", "sx"}, {"More", "b1"}}).get()), 0);
  // Every schema member must be present in the value.
  EXPECT_EQ(json_conforms(schema.get(), object_of({{"Path", "sx"}}).get()), -1);                 // too few
  EXPECT_EQ(json_conforms(schema.get(), object_of({{"Path", "n1"}, {"Any", "n1"}}).get()), -1);  // type
  EXPECT_EQ(json_conforms(make("null").get(), array_of({"n1"}).get()), 0);
  EXPECT_EQ(json_conforms(array_of({}).get(), array_of({"n1", "sx"}).get()), 0);
  // A one-element array schema describes every element by kind, so 1 and 2 both match the number
  // 0.
  EXPECT_EQ(json_conforms(array_of({"n0"}).get(), array_of({"n1", "n2"}).get()), 0);
  // The text element does not match the number element of the schema.
  EXPECT_EQ(json_conforms(array_of({"n0"}).get(), array_of({"n1", "sx"}).get()), -1);
  EXPECT_EQ(json_conforms(make("s").get(), make("n1").get()), -1);
}

TEST(JsonValue, DeletingAVeryDeepTreeDoesNotRecurse) {
  JsonPtr root(json_new_array());
  // Each round wraps the current root in a new array, building 200001 nested arrays.
  for (int i = 0; i < 200000; ++i) {
    JsonValue* outer = json_new_array();
    ASSERT_EQ(json_array_push(json_as_array(outer), root.release()), 0);
    root.reset(outer);
  }
  // The recursive operations refuse what is deeper than the reader accepts, instead of exhausting the stack.
  EXPECT_EQ(json_clone(root.get()), nullptr);
  EXPECT_EQ(json_equal(root.get(), root.get()), 0);
  // Releasing the 200001 levels must complete without exhausting the stack.
  root.reset();
}

// --- The allocation hook ---

long g_live_blocks = 0;
// 0 makes every further allocation fail; a positive value counts the allocations still allowed.
long g_allocations_left = -1;  // -1: no limit

// Counts blocks handed out so a leak shows up as a nonzero total after all trees are released.
void* counting_allocate(size_t size) {
  if (g_allocations_left == 0) return nullptr;
  if (g_allocations_left > 0) --g_allocations_left;
  ++g_live_blocks;
  return std::malloc(size);
}

void counting_release(void* block) {
  --g_live_blocks;
  std::free(block);
}

struct JsonAllocatorTest : testing::Test {
  void SetUp() override {
    g_live_blocks = 0;
    g_allocations_left = -1;
    // Resetting the counters in SetUp keeps each test's count independent of earlier tests.
    json_set_allocator(counting_allocate, counting_release);
  }
  void TearDown() override { json_set_allocator(nullptr, nullptr); }
};

TEST_F(JsonAllocatorTest, EveryBlockGoesThroughTheHookAndComesBack) {
  JsonPtr v = object();
  for (int i = 0; i < 40; ++i) {
    // Long names and texts make each member need blocks of its own, so more than 40 blocks must be
    // live.
    json_object_put_path_string(json_as_object(v.get()), ("group.member_with_a_long_name" + std::to_string(i)).c_str(),
                                "a text long enough to need its own block");
  }
  EXPECT_GT(g_live_blocks, 40);
  JsonPtr copy(json_clone(v.get()));
  v.reset();
  copy.reset();
  // Both trees, the clone included, went through the hooks and gave back every block.
  EXPECT_EQ(g_live_blocks, 0);
}

// Whatever allocation fails, an operation answers failure and leaves the object as it was.
TEST_F(JsonAllocatorTest, FailedAllocationsLeaveObjectsUnchanged) {
  // Each budget lets that many allocations succeed, so failure is injected at every allocation
  // step of the put, from the first onward.
  for (long budget = 0; budget < 60; ++budget) {
    g_allocations_left = -1;
    JsonPtr v = object();
    JsonObject* o = json_as_object(v.get());
    // 11 members fill all 11 places of 16 cells, so the next member also forces growth to 32
    // cells.
    for (int i = 0; i < 11; ++i) json_object_put_null(o, ("m" + std::to_string(i)).c_str());
    g_allocations_left = budget;
    int result = json_object_put_path_string(o, "new_member_name_that_is_long.inner_name_that_is_long",
                                             "a long enough text value");
    g_allocations_left = -1;
    // A large enough budget lets the put succeed with both objects created.
    if (result == 0) {
      EXPECT_EQ(json_object_count(o), 12u);
    } else {
      EXPECT_EQ(json_object_count(o), 11u) << "budget " << budget;
      EXPECT_EQ(json_object_has(o, "new_member_name_that_is_long"), 0);
    }
    expect_index_consistent(*o);
    JsonPtr copy;
    // The clone runs under the same budget; it may fail, but any copy it returns must be complete.
    g_allocations_left = budget;
    copy.reset(json_clone(v.get()));
    g_allocations_left = -1;
    if (copy) {
      EXPECT_EQ(json_equal(copy.get(), v.get()), 1);
    }
  }
  // Blocks from every round, including failed attempts, must all have come back.
  EXPECT_EQ(g_live_blocks, 0);
}

}  // namespace
}  // namespace kestrow
