#pragma once
// The one walk over each format's record envelopes, shared by the checks that
// accept a metafile and by its players: each record's size is checked (at
// least its envelope, inside the bytes left, and for enhanced metafiles a
// multiple of 4) before the record is handed on, and the walk stops at the
// end record. With a trace, each record met is written to it first.
#include <cstddef>
#include <cstdint>

#include "platform/metafile/RecordTrace.h"
#include "platform/metafile/RecordTypes.h"
#include "platform/metafile/RecordView.h"
#include "platform/system/ByteReader.h"

namespace vcl {

enum class TWalkEnd {
  EndRecord,  // the end record was met
  EndOfData,  // the bytes ran out exactly at a record's end, with no end record
  Malformed,  // a record's envelope is broken, or a part of one is left over
};

struct TWalkResult {
  TWalkEnd End;
  TRecordView EndRecord;  // the end record when one was met
};

// Enhanced metafile records, the header first, in `total` bytes: 32-bit type
// and size, a size of at least 8 bytes. `visit(type, record)` is called for
// every record before the end record.
template <typename Visit>
TWalkResult WalkEnhancedRecords(const std::uint8_t* data, std::size_t total, TRecordTrace* trace, Visit&& visit) {
  std::size_t pos = 0, number = 0;
  while (total - pos >= 8) {
    const std::uint32_t type = TByteReader::Load<std::uint32_t>(data + pos);
    const std::uint32_t size = TByteReader::Load<std::uint32_t>(data + pos + 4);
    if (size < 8 || size % 4 != 0 || size > total - pos) return {TWalkEnd::Malformed, {}};
    if (trace) trace->Record(++number, EnhancedRecordName(type), type, size);
    if (type == emr::Eof) return {TWalkEnd::EndRecord, TRecordView(data + pos, size)};
    visit(type, TRecordView(data + pos, size));
    pos += size;
  }
  return {pos == total ? TWalkEnd::EndOfData : TWalkEnd::Malformed, {}};
}

// Windows metafile records after the 18-byte header: 32-bit size in 16-bit
// words, 16-bit function, a size of at least 3 words. `visit(function,
// record)` is called for every record before the end record.
template <typename Visit>
TWalkResult WalkWindowsRecords(const std::uint8_t* data, std::size_t total, TRecordTrace* trace, Visit&& visit) {
  std::size_t pos = meta::HeaderBytes, number = 0;
  while (pos < total) {
    if (total - pos < meta::RecordHeaderBytes) return {TWalkEnd::Malformed, {}};
    const std::uint64_t size = std::uint64_t{TByteReader::Load<std::uint32_t>(data + pos)} * 2;
    const std::uint16_t function = TByteReader::Load<std::uint16_t>(data + pos + 4);
    if (size < meta::RecordHeaderBytes || size > total - pos) return {TWalkEnd::Malformed, {}};
    if (trace) trace->Record(++number, WindowsRecordName(function), function, static_cast<std::size_t>(size));
    if (function == meta::Eof) return {TWalkEnd::EndRecord, TRecordView(data + pos, static_cast<std::size_t>(size))};
    visit(function, TRecordView(data + pos, static_cast<std::size_t>(size)));
    pos += static_cast<std::size_t>(size);
  }
  return {TWalkEnd::EndOfData, {}};
}

}  // namespace vcl
