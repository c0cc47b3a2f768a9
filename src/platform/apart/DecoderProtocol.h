#pragma once
// What the window and the picture decoders say to each other. The window
// talks to the decoder server over its control socket: a request, carrying
// the picture's bytes in sealed memory and the socket of the job, and the
// server's word that a decoder was started for it (its process, as a
// descriptor the window can signal and watch) and, later, how it ended. The
// decoder answers once on the job's socket: plain numbers and, in sealed
// memory of its own, the pixels of up to two bitmaps (a big bitmap's rows in
// a memory file of their own). All are fixed records
// of this program's own build; the window checks every field before it uses one.
#include <cstdint>

namespace vcl {

inline constexpr std::uint32_t DecoderProtocolMagic = 0x56444331;  // "VDC1"

// The jobs a decoder does, one a process.
enum class TDecoderJob : std::uint32_t {
  ReadBitmap = 1,  // a bitmap file into its bitmap
  ReadJpegHeader,  // a JPEG file's size
  DecodeJpeg,      // a JPEG file into its bitmap, in the pixel format asked for
  ReadIcon,        // an icon file's type and the size of the image it shows
  MakeIcon,        // that image made into an icon: colour and mask
  ReadMetafile,    // a metafile checked as the kind loads it, and its size
  PlayMetafile,    // a metafile played onto a surface of the window's pixels
};

struct TDecoderRequest {
  std::uint32_t Magic = DecoderProtocolMagic;
  TDecoderJob Job = TDecoderJob::ReadBitmap;
  // DecodeJpeg: 0 for 24 bits, 1 for 8 bits with a palette.
  std::int32_t PixelFormat = 0;
  // PlayMetafile: the surface, Width x Height logical pixels of DeviceScale
  // device pixels each, filled with Background (0x00BBGGRR) where the window
  // shows it, and the rectangle the metafile fills, both ends inclusive.
  std::int32_t Width = 0, Height = 0;
  double DeviceScale = 1.0;
  std::uint32_t Background = 0;
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The server's word on the control socket.
enum class TDecoderEvent : std::uint32_t {
  Started = 1,  // a decoder is running the request's job; its process descriptor comes along
  Ended,        // that decoder has ended, with the wait status given
};

struct TDecoderControl {
  std::uint32_t Magic = DecoderProtocolMagic;
  TDecoderEvent Event = TDecoderEvent::Started;
  std::int32_t ProcessId = 0;
  std::int32_t Status = 0;  // Ended: as waitpid gives it
};

// Where a bitmap lies: its colour table (4 bytes an entry) at Offset of the
// answer's memory, then its rows, top row first, each padded to 4 bytes; or,
// when RowsApart is k > 0, the rows at the start of the k-th memory file
// sent after the answer's memory (a big bitmap's rows, as the decoder wrote
// them).
struct TDibShape {
  std::int32_t Width = 0, Height = 0, BitsPerPixel = 0;
  std::uint32_t PaletteCount = 0;
  std::uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0, AlphaMask = 0;
  std::uint32_t HasAlpha = 0;
  std::uint32_t RowsApart = 0;
  std::uint64_t Offset = 0;
};

inline constexpr unsigned MaxAnswerBitmaps = 2;

struct TDecoderAnswer {
  std::uint32_t Magic = DecoderProtocolMagic;
  // A failure is raised in the window as the reader raised it, after the
  // bitmaps of the answer were taken (a JPEG keeps what its decoding stored).
  std::uint32_t Failed = 0;
  char FailureClass[32] = {};
  std::int32_t FailureCode = 0;
  char FailureMessage[1024] = {};
  // The picture's size as the kind reports it, and the kind's own numbers:
  // an icon file's type; whether decoding a JPEG made a palette.
  std::int32_t Width = 0, Height = 0;
  std::int32_t IconType = 0;
  std::uint32_t MadePalette = 0;
  std::uint32_t BitmapCount = 0;
  TDibShape Bitmaps[MaxAnswerBitmaps];
};

}  // namespace vcl
