#include "driver/input_loading.h"

#include <optional>
#include <utility>

#include "driver/archive_inputs.h"
#include "excellon/excellon_file.h"
#include "excellon/excellon_load.h"
#include "gerber/gerber_file.h"
#include "layers/input_files.h"
#include "layers/layer_name.h"
#include "layers/member_files.h"
#include "layers/non_layer.h"
#include "layers/report.h"
#include "layers/text.h"

namespace kestrow {

namespace {

// How much of a file's start tells a document or a picture from a layer.
constexpr size_t kHeadBytes = 4096;

// A file that is no layer is left out with a warning that says what it is.
void leave_out(const std::string& arg, const char* what, const char* told_by, const InputTargets& run) {
  report(Warning, "File '%s' is %s, not a layer: it is left out.", arg.c_str(), what);
  run.inputs.push_back({nullptr, arg, "left out", told_by});
}

}  // namespace

bool names_file(const LayerOverride& layer, std::string_view name) {
  return equals_ignore_case(layer.file, name) || equals_ignore_case(layer.file, base_name_of(name));
}

const LayerOverride* override_for(const PanelSettings& settings, std::string_view name) {
  for (const LayerOverride& layer : settings.layer_overrides) {
    if (names_file(layer, name)) return &layer;
  }
  return nullptr;
}

bool load_input(const std::string& arg, const PanelSettings& settings, const InputTargets& run) {
  LayerStore& store = run.layers;
  if (store.find(arg) != nullptr) {
    report(Warning, "File '%s' is included multiple times, it is skipped.", arg.c_str());
    return true;
  }
  // Opened before any reader looks at it, and only when it is a regular file: a FIFO would block the run, a
  // device never end. A file that cannot be read is named by the loader it reaches.
  InputBytes input = open_input(arg);
  if (*input.kind != '\0') {
    report(Error, "File '%s' is %s, not a regular file; it is not read.", arg.c_str(), input.kind);
    return false;
  }
  if (!input.member) run.input_paths.push_back(arg);
  if (is_archive_name(arg)) {
    return load_archive(arg, std::move(input), store, run.archives,
                        [&](const std::string& member) { return load_input(member, settings, run); });
  }
  if (input.ok()) {
    JsonPtr document;
    switch (jobfile_check(arg, input, &document)) {
      case JobFileCheck::Broken: return false;
      case JobFileCheck::NotLayer: run.inputs.push_back({nullptr, arg, "left out", "content"}); return true;
      case JobFileCheck::JobFile:
        // The document holds all the run needs of the file, while the files it lists are loaded.
        FileBytes().swap(input.bytes);
        run.inputs.push_back({nullptr, arg, "job file", "content"});
        if (!jobfile_load(store, arg, document.get())) return false;
        jobfile_prepare_output(run.job, arg, std::move(document));
        run.job_paths.push_back(arg);
        return true;
      case JobFileCheck::NotJobFile: break;
    }
  }
  if (const LayerOverride* layer = override_for(settings, arg)) {
    return layer->drill ? excellon_load(store, arg, std::move(input), std::nullopt)
                        : load_gerber_file(store, arg, std::move(input), std::nullopt);
  }
  // Asked before the drill test: a file that is neither a drill nor a Gerber file ends the run.
  if (input.ok()) {
    switch (load_placement(arg, input, run.placements)) {
      case PlacementLoad::Loaded: run.inputs.push_back({nullptr, arg, "placement", "content"}); return true;
      case PlacementLoad::Broken: return false;
      case PlacementLoad::NotPlacement: break;
    }
  }
  if (auto non_layer = non_layer_kind(arg, input.head(kHeadBytes))) {
    leave_out(arg, non_layer->what, non_layer->by_name ? "name" : "content", run);
    return true;
  }
  if (input.ok() && excellon_is_drill_file(arg, input.head(kDrillTestBytes))) {
    return excellon_load(store, arg, std::move(input), std::nullopt);
  }
  // An archive brings the other files of its board set along (a read-me, a drawing): one that is neither
  // kind of layer is left out, where a file the user named ends the run.
  if (const std::string_view head = input.head(kHeadBytes); input.member && !begins_as_gerber(head)) {
    leave_out(arg, is_plain_text(head) ? "a text file" : "data of an unknown kind", "content", run);
    return true;
  }
  return load_gerber_file(store, arg, std::move(input), std::nullopt);
}

}  // namespace kestrow
