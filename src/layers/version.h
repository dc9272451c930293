#pragma once
// The program's version. It is set once, as the project version in the top CMakeLists.txt, which passes it to
// every compilation as KESTROW_VERSION.

namespace kestrow {

#ifndef KESTROW_VERSION
#error "KESTROW_VERSION comes from the top CMakeLists.txt"
#endif

/// The version shown in the banner and written into the panel job file.
constexpr double kVersion = KESTROW_VERSION;

#define KESTROW_VERSION_TEXT_OF(v) #v
#define KESTROW_VERSION_TEXT(v) KESTROW_VERSION_TEXT_OF(v)
/// The same version as written in CMakeLists.txt, for "kestrow --version".
constexpr const char* kVersionText = KESTROW_VERSION_TEXT(KESTROW_VERSION);
#undef KESTROW_VERSION_TEXT
#undef KESTROW_VERSION_TEXT_OF

}  // namespace kestrow
