#pragma once
// Files that come with a board set but are no layer of it: the CAD tools' reports, aperture lists, old
// job files, design and netlist files, documents and pictures. They are left out of the panel, each with the reason.

#include <optional>
#include <string_view>

namespace kestrow {

/// What a file that is no layer is, and whether its name or its content told.
struct NonLayer {
  const char* what;  // e.g. "an aperture list"
  bool by_name = false;
};

/// Decides from a file's name and its first bytes (`head`) whether it is a known kind of file that is no
/// layer: a PDF or PostScript document or a picture (PNG, JPEG, GIF, TIFF) by the bytes it begins with, a
/// text report (".rep", ".drr", ".rul", ".ldp", ".gpi", ".dri", or a name holding "report" with
/// neither Gerber statements nor drill commands), an aperture list (".apr", ".gap", ".apt", ".tool", or
/// lines of D-codes with shape names), an X2 job file in Gerber syntax ("%TF.FileFunction,JobInfo*%"), a
/// Specctra design file (".dsn"), a board design file (".pcb") or an IPC-D-356 netlist (".ipc"). Nothing for
/// any other file.
std::optional<NonLayer> non_layer_kind(std::string_view path, std::string_view head);

/// Whether a file's first bytes (`head`) are plain text: printable characters (UTF-8 included), blanks and
/// line ends, no other control character.
bool is_plain_text(std::string_view head);

}  // namespace kestrow
