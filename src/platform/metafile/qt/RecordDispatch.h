#pragma once
// What the two players share between the record walk and their handlers: a
// dispatch row binds a record type to the struct that reads it and the handler
// that plays it. The row's smallest size is the struct's, checked before the
// struct is read, so a handler sees only fields that lie inside the record.
#include <array>
#include <cstdint>
#include <span>

#include "platform/metafile/RecordTrace.h"
#include "platform/metafile/RecordView.h"
#include "platform/metafile/qt/PlaybackState.h"

namespace vcl::mf {

struct TDispatchRow {
  std::uint32_t Type;
  void (*Play)(TPlaybackState&, const TRecordView&, TRecordTrace*);
};

// Reads the record into its struct and plays it; a record shorter than the
// struct's fixed fields is skipped.
template <typename TFields, void (*Handle)(TPlaybackState&, const TFields&)>
void PlayRecord(TPlaybackState& s, const TRecordView& record, TRecordTrace* trace) {
  const auto fixed = TFixedRecord<TFields::MinSize>::Of(record);
  if (!fixed) {
    if (trace) trace->TooShort(TFields::MinSize);
    return;
  }
  const TFields fields = TFields::Read(*fixed);
  if (trace) fields.Describe(*trace);
  Handle(s, fields);
}

template <typename TFields, void (*Handle)(TPlaybackState&, const TFields&)>
constexpr TDispatchRow Row(std::uint32_t type) {
  return {type, &PlayRecord<TFields, Handle>};
}

// A table's rows by key (below Keys): the record type, or a function's low byte.
template <std::size_t Keys>
class TDispatchIndex {
 public:
  template <typename KeyOf>
  TDispatchIndex(std::span<const TDispatchRow> rows, KeyOf keyOf) {
    for (const TDispatchRow& row : rows) rows_[keyOf(row.Type)] = &row;
  }
  // Plays a record through the row its key finds; a record without one is skipped.
  void Play(std::uint32_t key, TPlaybackState& s, const TRecordView& record, TRecordTrace* trace) const {
    if (key < Keys && rows_[key]) rows_[key]->Play(s, record, trace);
  }

 private:
  std::array<const TDispatchRow*, Keys> rows_{};
};

}  // namespace vcl::mf
