#pragma once
// A text account of the records a metafile walk met, one line a record: its
// number (the header is 1), the name of its type, its size in bytes, then the
// fields as the player decoded them. Tests compare it with a kept file, so a
// change in decoding shows as a readable difference.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/metafile/RecordFields.h"

namespace vcl {

class TRecordTrace {
 public:
  // Starts the line of one record.
  void Record(std::size_t number, std::string_view typeName, std::uint32_t type, std::size_t size);
  // A record its player skips because it is shorter than its fixed fields.
  void TooShort(std::size_t fixedSize);

  template <typename T>
    requires std::is_integral_v<T>
  TRecordTrace& operator()(std::string_view name, T value) {
    Name(name);
    text_ += std::to_string(value);
    return *this;
  }
  TRecordTrace& operator()(std::string_view name, double value);
  TRecordTrace& operator()(std::string_view name, TPointL value);
  TRecordTrace& operator()(std::string_view name, const TRectL& value);
  TRecordTrace& operator()(std::string_view name, const TPointList& points);
  // Text, quoted; characters outside printable ASCII as \u{hex}.
  TRecordTrace& operator()(std::string_view name, const std::u16string& text);
  template <typename T>
  TRecordTrace& operator()(std::string_view name, const std::vector<T>& values) {
    Name(name);
    text_ += '[';
    for (std::size_t i = 0; i < values.size(); ++i) text_ += (i ? " " : "") + std::to_string(values[i]);
    text_ += ']';
    return *this;
  }
  template <typename T>
  TRecordTrace& operator()(std::string_view name, const TValues<T>& values) {
    Name(name);
    text_ += '[';
    for (std::size_t i = 0; i < values.Count(); ++i) text_ += (i ? " " : "") + std::to_string(values[i]);
    text_ += ']';
    return *this;
  }
  // Colours, raster operations and flags read best in hexadecimal.
  TRecordTrace& Hex(std::string_view name, std::uint32_t value);
  // A field that is not there (outside the record, or not given).
  TRecordTrace& Missing(std::string_view name);

  // The lines so far, each ended by a line feed.
  std::string Text() const;

 private:
  void Name(std::string_view name);

  std::string text_;
};

}  // namespace vcl
