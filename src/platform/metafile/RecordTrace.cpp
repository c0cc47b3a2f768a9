/*
 * Builds the trace in one growing string. Record opens a line, and every later call appends to
 * whichever line is last, so a record's fields must follow its own Record call and come before the
 * next. The field calls write a name through Name, then the value, and return the trace so that
 * they can be chained.
 */
#include "platform/metafile/RecordTrace.h"

#include <cstdio>

namespace vcl {

void TRecordTrace::Record(std::size_t number, std::string_view typeName, std::uint32_t type, std::size_t size) {
  // The line feed goes before a record, not after it, which leaves the line open for its fields.
  if (!text_.empty()) text_ += '\n';
  text_ += std::to_string(number) + ' ';
  if (typeName.empty())
    text_ += "type-" + std::to_string(type);
  else
    text_ += typeName;
  text_ += ' ' + std::to_string(size);
}

void TRecordTrace::TooShort(std::size_t fixedSize) {
  text_ += " skipped: shorter than its " + std::to_string(fixedSize) + " fixed bytes";
}

void TRecordTrace::Name(std::string_view name) {
  text_ += ' ';
  text_ += name;
  text_ += '=';
}

TRecordTrace& TRecordTrace::operator()(std::string_view name, double value) {
  Name(name);
  char buffer[32];
  // Six significant digits are kept: 1234567.0 gives 1.23457e+06, so smaller differences don't
  // show.
  std::snprintf(buffer, sizeof buffer, "%g", value);
  text_ += buffer;
  return *this;
}

TRecordTrace& TRecordTrace::operator()(std::string_view name, TPointL value) {
  Name(name);
  text_ += '(' + std::to_string(value.X) + ',' + std::to_string(value.Y) + ')';
  return *this;
}

TRecordTrace& TRecordTrace::operator()(std::string_view name, const TRectL& value) {
  Name(name);
  text_ += '(' + std::to_string(value.Left) + ',' + std::to_string(value.Top) + ")-(" +
           std::to_string(value.Right) + ',' + std::to_string(value.Bottom) + ')';
  return *this;
}

TRecordTrace& TRecordTrace::operator()(std::string_view name, const TPointList& points) {
  Name(name);
  text_ += '[';
  for (std::size_t i = 0; i < points.Count(); ++i)
    text_ += (i ? " (" : "(") + std::to_string(points[i].X) + ',' + std::to_string(points[i].Y) + ')';
  text_ += ']';
  return *this;
}

TRecordTrace& TRecordTrace::operator()(std::string_view name, const std::u16string& text) {
  Name(name);
  text_ += '"';
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      text_ += static_cast<char>(c);
    } else {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\u{%X}", static_cast<unsigned>(c));
      text_ += buffer;
    }
  }
  text_ += '"';
  return *this;
}

TRecordTrace& TRecordTrace::Hex(std::string_view name, std::uint32_t value) {
  Name(name);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", value);
  text_ += buffer;
  return *this;
}

TRecordTrace& TRecordTrace::Missing(std::string_view name) {
  Name(name);
  // Unquoted, so it differs from a text field holding "none".
  text_ += "none";
  return *this;
}

// The last line feed goes on a copy, so tracing can continue afterwards; an empty trace stays
// empty.
std::string TRecordTrace::Text() const { return text_.empty() ? text_ : text_ + '\n'; }

}  // namespace vcl
