#pragma once
// Confining a process that reads bytes from outside (a picture decoder, the
// thumbnailer) before it reads any: no new privileges, a system-call
// allow-list (anything else kills it, or is refused where a library tries
// it in passing), read-only access to a few folders where the kernel can
// restrict paths, and limits on memory and processor time.
// The allow-list is libseccomp's; Landlock and the limits are system calls.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

// What a confined process may still do besides computing in its own memory,
// exchanging messages and sealed memory over the descriptors it holds, and
// ending.
struct TConfinement {
  // Files it may open, read only, and only beneath these folders (the fonts a
  // metafile's text needs). Empty: it opens nothing. Opening is allowed only
  // where the kernel restricts it to these folders.
  std::vector<std::string> ReadOnlyFolders;
  // Its address space in bytes; 0 for no limit (a sanitizer's shadow memory
  // needs far more address space than the program ever uses).
  std::uint64_t AddressSpaceBytes = 0;
  // Processor time in seconds; the system stops it when that is used up.
  unsigned ProcessorSeconds = 0;
  // It starts children that confine themselves further (the decoder
  // server): it may fork, watch and reap them, and confine a child.
  bool MayStartDecoders = false;
};

// Whether an address-space limit can be set: the sanitizers' shadow memory
// takes far more address space than any limit that fits the program.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool AddressSpaceLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool AddressSpaceLimitWorks = false;
#else
inline constexpr bool AddressSpaceLimitWorks = true;
#endif
#else
inline constexpr bool AddressSpaceLimitWorks = true;
#endif

// Confines the calling process, all its threads, for the rest of its life.
// Raises EOSError when any part cannot be applied: a process that asked to
// be confined never goes on unconfined. Restricting paths where the kernel
// has no Landlock is not an error: opening files then stays refused.
void Confine(const TConfinement& confinement);

// What a process that reads one picture of `pictureBytes` bytes may do: room
// for the largest picture the readers accept (a bitmap of 2 GiB of pixels, a
// JPEG decoder's 1 GiB of working memory and its bitmap), its bytes and the
// libraries; PictureReaderSeconds of processor time; reading the fonts'
// folders when it draws text, and nothing else.
inline constexpr unsigned PictureReaderSeconds = 30;
TConfinement PictureReaderConfinement(std::size_t pictureBytes, bool drawsText);

// Whether the kernel restricts paths for unprivileged processes (Landlock).
bool PathRestrictionAvailable();

}  // namespace vcl
