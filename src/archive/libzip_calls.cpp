#include "archive/libzip_calls.h"

#if !defined(KESTROW_LIBZIP_LINKED)
#include <dlfcn.h>
#if !defined(KESTROW_LIBZIP_SONAME)
#error "The build names the libzip to load (KESTROW_LIBZIP_SONAME) or links it in (KESTROW_LIBZIP_LINKED)."
#endif
#endif

namespace kestrow {

#if defined(KESTROW_LIBZIP_LINKED)

LibzipLoad load_libzip(const char*) {
  LibzipLoad load;
#define KESTROW_LIBZIP_LINK(name) load.calls.name = &::name;
  KESTROW_LIBZIP_FUNCTIONS(KESTROW_LIBZIP_LINK)
#undef KESTROW_LIBZIP_LINK
  return load;
}

// Linked in: there is no library to name.
constexpr const char* kLibrary = nullptr;

#else

namespace {

// The loader's reason for the last failure on this thread.
std::string loader_reason() {
  const char* reason = dlerror();
  return reason != nullptr ? reason : "no reason given";
}

LibzipLoad not_loaded(const char* library, const std::string& reason) {
  LibzipLoad load;
  load.failure = std::string("the zip library ") + library + " cannot be loaded (" + reason + ")";
  return load;
}

}  // namespace

LibzipLoad load_libzip(const char* library) {
  // Its own symbols stay out of the global scope: nothing else of the process is to bind to them.
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return not_loaded(library, loader_reason());
  LibzipLoad load;
#define KESTROW_LIBZIP_LOOKUP(name)                                                    \
  load.calls.name = reinterpret_cast<decltype(load.calls.name)>(dlsym(handle, #name)); \
  if (load.calls.name == nullptr) {                                                    \
    const std::string reason = loader_reason();                                        \
    dlclose(handle);                                                                   \
    return not_loaded(library, reason);                                                \
  }
  KESTROW_LIBZIP_FUNCTIONS(KESTROW_LIBZIP_LOOKUP)
#undef KESTROW_LIBZIP_LOOKUP
  return load;
}

constexpr const char* kLibrary = KESTROW_LIBZIP_SONAME;

#endif

const LibzipLoad& libzip_load() {
  static const LibzipLoad load = load_libzip(kLibrary);
  return load;
}

}  // namespace kestrow
