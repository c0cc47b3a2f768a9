#pragma once
// Memory the program holds, kept for its next big buffers: whole large pages
// of buffers that went, moved (not copied) to where a buffer makes bytes
// usable, so that writing them costs no fault and no fresh memory. Only the
// big buffers use it; see BigBuffer.h for why.
#include <cstddef>
#include <functional>

namespace vcl::spare_pages {

// Whether pages are kept at all; turning it off gives them back. While they
// are kept, `whenKept` runs after each donation (for the owner of the
// spares to give them back later).
void Keep(bool keep, std::function<void()> whenKept = {});
bool Kept();

// Takes the mapped, writable pages [at, at + size) (whole, aligned large
// pages, one mapping of the caller's) as spares. False when spares are not
// kept: the caller unmaps them.
bool Donate(char* at, std::size_t size);

// Takes the mapping [at, at + size) of a memory file, to be unmapped when
// the spares go back rather than now: the last mapping of a memory file frees
// the file's memory as it goes, a cost the load that lets a picture go should
// not wait for. False when spares are not kept: the caller unmaps it.
bool Retire(char* at, std::size_t size);

// Where spares go in a range when they do not fill it: next to what its
// owner writes first.
enum class TFrom {
  Low,   // the range's start, for bytes written upwards
  High,  // the range's end, for bytes written downwards (a buffer growing at its front)
};

// Moves spare pages into [at, at + size), aligned large pages of a mapping of
// the caller's that are not usable yet, from the end `from` says, zeroing them
// if asked. Returns how many bytes were placed; the rest of the range (at its
// other end) is the caller's to make usable.
std::size_t Place(char* at, std::size_t size, TFrom from, bool zero);

// Gives every spare page back to the system.
void Release();
// The bytes held as spares now, and placed from spares since the start.
std::size_t Bytes();
std::size_t Placed();

}  // namespace vcl::spare_pages
