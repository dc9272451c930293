// Reading a whole XML document from a stream, a descriptor or a path into a buffer the document owns.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "xml/xml_reader.h"

namespace kestrow {

namespace {

// Parses the bytes where they lie and then moves them into the document, so the tree's pointers
// into them stay valid as long as the document; if no document comes back, `bytes` frees them on
// return. buffer_length is set to -1, which the tests check for documents read from files and
// streams.
XmlDocumentPtr parse_owned(std::unique_ptr<char[]> bytes, std::size_t length) {
  XmlDocumentPtr document = parse_xml_buffer(bytes.get(), length);
  if (!document) return nullptr;
  document->owned_buffer = std::move(bytes);
  document->buffer_length = -1;
  return document;
}

}  // namespace

XmlDocumentPtr parse_xml_stream(std::FILE* file) {
  if (!file) return nullptr;
  constexpr std::size_t kBlock = 1024;
  // The buffer grows by one block each time fread fills it, and a short read (end of file or
  // error) ends the loop. Example: for 2500 bytes the reads fill 1024 and then 2048 bytes, and the
  // third read gives 452 bytes into 3072, so length is 2500. A failed allocation leaves `bytes`
  // null and the loop ends.
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[kBlock]);
  std::size_t capacity = kBlock;
  std::size_t length = 0;
  while (bytes) {
    std::size_t got = std::fread(bytes.get() + length, 1, capacity - length, file);
    length += got;
    if (length < capacity) break;
    std::unique_ptr<char[]> grown(new (std::nothrow) char[capacity + kBlock]);
    if (grown) std::memcpy(grown.get(), bytes.get(), length);
    bytes = std::move(grown);
    capacity += kBlock;
  }
  if (!bytes) return nullptr;
  return parse_owned(std::move(bytes), length);
}

XmlDocumentPtr parse_xml_descriptor(int descriptor) {
  if (descriptor < 0) return nullptr;
  struct stat status;
  if (fstat(descriptor, &status) != 0 || status.st_size < 0) return nullptr;
  auto size = static_cast<std::size_t>(status.st_size);
  // A zero-size file still gets a one-byte allocation and reaches the parser with length 0.
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[size + 1]);
  if (!bytes) return nullptr;
  // One read may deliver less than asked (pipes, signals): keep reading up to the size fstat gave.
  std::size_t length = 0;
  while (length < size) {
    ssize_t got = read(descriptor, bytes.get() + length, size - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return nullptr;
    // The file held fewer bytes than fstat reported, so only what was read is parsed.
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  return parse_owned(std::move(bytes), length);
}

XmlDocumentPtr parse_xml_file(const char* path) {
  if (!path) return nullptr;
  int descriptor = open(path, O_RDONLY);
  if (descriptor < 0) return nullptr;
  XmlDocumentPtr document = parse_xml_descriptor(descriptor);
  // The descriptor is closed whether or not parsing succeeded, because the document owns its own
  // copy of the bytes.
  close(descriptor);
  return document;
}

}  // namespace kestrow
