#pragma once
// A line turned back to front under the code page of text files. Single-byte
// and double-byte code pages reverse byte for byte, so a double-byte character
// comes out with its two bytes swapped. Under UTF-8 every character stands
// reversed: a valid sequence keeps its bytes in order and moves as one, and
// bytes that form no valid sequence reverse one by one.
#include <string>
#include <string_view>

namespace vcl {

std::string ReverseLine(std::string_view line);
// The same into `reversed`, whose storage is reused from line to line.
void ReverseLineInto(std::string_view line, std::string& reversed);

}  // namespace vcl
