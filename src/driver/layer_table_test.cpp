/*
 * Tests the layer table's text and the renumbering of name-derived copper. A helper creates store
 * files with a given function, source and tool. The first test mixes layer and non-layer rows over
 * several add_new_layer_rows calls and compares every aligned line. The second checks which file
 * becomes the bottom copper.
 */
#include "driver/layer_table.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

// The returned pointer lets tests inspect the file after settle_numbered_copper changes it.
LayerFile* add(LayerStore& store, const char* name, FileType type, std::optional<std::string> function,
               FunctionSource source, const char* tool = "") {
  LayerFile* file = store.create(name, type);
  file->file_function = std::move(function);
  file->function_source = source;
  file->named_by = tool;
  return file;
}

// One aligned line a file, in the order the run met them (the store keeps Gerber files newest first).
TEST(LayerTable, OneAlignedLineAFileInTheOrderMet) {
  LayerStore store;
  std::vector<InputRow> rows;
  size_t seen = 0;
  // The brace order is layer, name, kind, decided_by.
  rows.push_back({nullptr, "board.gbrjob", "job file", "content"});
  add(store, "board.gm1", FileType::Gerber, "Profile,NP", FunctionSource::JobFile);
  add(store, "board-PTH.drl", FileType::Drill, "Plated,*,PTH", FunctionSource::Name, "name");
  add(store, "board.gtl", FileType::Gerber, "Copper,L1,Top", FunctionSource::Attribute);
  add_new_layer_rows(store, seen, rows);
  add(store, "l2_gnd.art", FileType::Gerber, "Copper,L*,Inr", FunctionSource::Name, "Allegro");
  add(store, "top.art", FileType::Gerber, "Legend,Top", FunctionSource::HeaderComment, "Allegro");
  add(store, "odd.gbr", FileType::Gerber, std::nullopt, FunctionSource::None);
  add(store, "notes.gbr", FileType::Gerber, "Other", FunctionSource::Option);
  add(store, "holes.drl", FileType::Drill, "Plated,*,PTH", FunctionSource::Assumed);
  add_new_layer_rows(store, seen, rows);
  rows.push_back({nullptr, "board.apr", "left out", "name"});
  // With no new files since the last call, this adds no row, so the left-out row stays last.
  add_new_layer_rows(store, seen, rows);
  // The eight files created carry sequence numbers 0 to 7.
  EXPECT_EQ(seen, 8u);
  // The file column is as wide as "board-PTH.drl". A file with no source shows "unknown" and "-",
  // while a hand-set "Other" shows "other".
  const std::vector<std::string> expected = {
      "file           kind          side   function       decided by",
      "board.gbrjob   job file      -      -              content",
      "board.gm1      profile       -      Profile,NP     job file",
      "board-PTH.drl  plated drill  -      Plated,*,PTH   name",
      "board.gtl      copper        top    Copper,L1,Top  attribute",
      "l2_gnd.art     copper        inner  Copper,L*,Inr  name (Allegro)",
      "top.art        legend        top    Legend,Top     header comment (Allegro)",
      "odd.gbr        unknown       -      -              -",
      "notes.gbr      other         -      Other          -layer",
      "holes.drl      plated drill  -      Plated,*,PTH   content (no plating mark)",
      "board.apr      left out      -      -              name",
  };
  EXPECT_EQ(layer_table_lines(rows), expected);
}

// Zuken's highest copper number of the set is the bottom; a set with only "Conductive-1" has none.
TEST(LayerTable, ZukenBottomCopperIsTheHighestNumber) {
  LayerStore store;
  add(store, "b_Conductive-1.gbr", FileType::Gerber, "Copper,L1,Top,Signal", FunctionSource::Name, "Zuken");
  LayerFile* inner = add(store, "b_Conductive-2.gbr", FileType::Gerber, "Copper,L2,Inr", FunctionSource::Name, "Zuken");
  LayerFile* bottom =
      add(store, "b_Conductive-4.gbr", FileType::Gerber, "Copper,L4,Inr", FunctionSource::Name, "Zuken");
  // Numbered copper from elsewhere is left alone.
  LayerFile* other = add(store, "x.gbr", FileType::Gerber, "Copper,L9,Inr", FunctionSource::Attribute);
  // Layer 1 never beats the starting 1, layer 4 beats layer 2, and x.gbr's attribute source gives
  // 0.
  settle_numbered_copper(store);
  EXPECT_EQ(inner->file_function, "Copper,L2,Inr");
  EXPECT_EQ(bottom->file_function, "Copper,L4,Bot,Signal");
  EXPECT_EQ(other->file_function, "Copper,L9,Inr");

  LayerStore single;
  LayerFile* top =
      add(single, "Conductive-1.gbr", FileType::Gerber, "Copper,L1,Top,Signal", FunctionSource::Name, "Zuken");
  // Layer 1 is the only number, so no file qualifies and the top layer keeps its function.
  settle_numbered_copper(single);
  EXPECT_EQ(top->file_function, "Copper,L1,Top,Signal");
}

}  // namespace
}  // namespace kestrow
