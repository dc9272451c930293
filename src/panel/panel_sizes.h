#pragma once
// Sizes that the analysis and the writers must agree on: the analysis puts apertures and tools of these
// diameters into the layer headers, and the writers look them up again by the same diameters.

namespace kestrow {

/// Apertures and drill tools are looked up by diameter within this many millimetres.
constexpr double kSizeMatchTolerance = 0.02;

/// The registration holes the eC stencil frame gets in the paste layers (mm).
constexpr double kEcStencilHole = 5.0;

/// The registration holes the eC system needs in the non-plated drill file (mm).
constexpr double kEcRegistrationDrill = 3.0;

/// The line that traces a stencil frame's outline in the paste layers (mm).
constexpr double kStencilOutlineWidth = 0.1;

}  // namespace kestrow
