/*
 * Turns libjpeg's fatal errors into C++ exceptions. The callbacks installed in a decoder's error
 * manager carry a fatal error by longjmp back to the guarded call, which then hands the manager's
 * msg_code to RaiseJpegError; that picks the exception and renumbers the code through the table.
 * The jump buffer must have been set by a setjmp whose frame is still active whenever libjpeg
 * runs, since the jump lands there.
 */
#include "picture/JpegErrors.h"

#include <cstring>
#include <string>

#include <jerror.h>

namespace vcl {

namespace {

// libjpeg 6b's error messages with their numbers. The entries name the library's
// codes, so a library that numbers its messages differently still reports these.
struct TCodePair {
  int Library;
  int Classic;
};
constexpr TCodePair kClassicCodes[] = {
    {JERR_ARITH_NOTIMPL, 1},         {JERR_BAD_ALIGN_TYPE, 2},
    {JERR_BAD_ALLOC_CHUNK, 3},       {JERR_BAD_BUFFER_MODE, 4},
    {JERR_BAD_COMPONENT_ID, 5},      {JERR_BAD_DCT_COEF, 6},
    {JERR_BAD_DCTSIZE, 7},           {JERR_BAD_HUFF_TABLE, 8},
    {JERR_BAD_IN_COLORSPACE, 9},     {JERR_BAD_J_COLORSPACE, 10},
    {JERR_BAD_LENGTH, 11},           {JERR_BAD_LIB_VERSION, 12},
    {JERR_BAD_MCU_SIZE, 13},         {JERR_BAD_POOL_ID, 14},
    {JERR_BAD_PRECISION, 15},        {JERR_BAD_PROGRESSION, 16},
    {JERR_BAD_PROG_SCRIPT, 17},      {JERR_BAD_SAMPLING, 18},
    {JERR_BAD_SCAN_SCRIPT, 19},      {JERR_BAD_STATE, 20},
    {JERR_BAD_STRUCT_SIZE, 21},      {JERR_BAD_VIRTUAL_ACCESS, 22},
    {JERR_BUFFER_SIZE, 23},          {JERR_CANT_SUSPEND, 24},
    {JERR_CCIR601_NOTIMPL, 25},      {JERR_COMPONENT_COUNT, 26},
    {JERR_CONVERSION_NOTIMPL, 27},   {JERR_DAC_INDEX, 28},
    {JERR_DAC_VALUE, 29},            {JERR_DHT_INDEX, 30},
    {JERR_DQT_INDEX, 31},            {JERR_EMPTY_IMAGE, 32},
    {JERR_EMS_READ, 33},             {JERR_EMS_WRITE, 34},
    {JERR_EOI_EXPECTED, 35},         {JERR_FILE_READ, 36},
    {JERR_FILE_WRITE, 37},           {JERR_FRACT_SAMPLE_NOTIMPL, 38},
    {JERR_HUFF_CLEN_OVERFLOW, 39},   {JERR_HUFF_MISSING_CODE, 40},
    {JERR_IMAGE_TOO_BIG, 41},        {JERR_INPUT_EMPTY, 42},
    {JERR_INPUT_EOF, 43},            {JERR_MISMATCHED_QUANT_TABLE, 44},
    {JERR_MISSING_DATA, 45},         {JERR_MODE_CHANGE, 46},
    {JERR_NOTIMPL, 47},              {JERR_NOT_COMPILED, 48},
    {JERR_NO_BACKING_STORE, 49},     {JERR_NO_HUFF_TABLE, 50},
    {JERR_NO_IMAGE, 51},             {JERR_NO_QUANT_TABLE, 52},
    {JERR_NO_SOI, 53},               {JERR_OUT_OF_MEMORY, 54},
    {JERR_QUANT_COMPONENTS, 55},     {JERR_QUANT_FEW_COLORS, 56},
    {JERR_QUANT_MANY_COLORS, 57},    {JERR_SOF_DUPLICATE, 58},
    {JERR_SOF_NO_SOS, 59},           {JERR_SOF_UNSUPPORTED, 60},
    {JERR_SOI_DUPLICATE, 61},        {JERR_SOS_NO_SOF, 62},
    {JERR_TFILE_CREATE, 63},         {JERR_TFILE_READ, 64},
    {JERR_TFILE_SEEK, 65},           {JERR_TFILE_WRITE, 66},
    {JERR_TOO_LITTLE_DATA, 67},      {JERR_UNKNOWN_MARKER, 68},
    {JERR_VIRTUAL_BUG, 69},          {JERR_WIDTH_OVERFLOW, 70},
    {JERR_XMS_READ, 71},             {JERR_XMS_WRITE, 72},
};

// Never returns to libjpeg: the guarded call that led here resumes and throws.
void ErrorExit(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<TJpegErrorManager*>(cinfo->err);
  // The ERREXIT macros store msg_code before they call error_exit, so the code is still there
  // after the jump. The 1 makes setjmp return non-zero, which the guarded call tells from its
  // first, direct return of 0.
  std::longjmp(manager->Jump, 1);
}

// Warnings come through here too; doing nothing lets decoding go on, for example after data that
// ends early, and leaves num_warnings uncounted.
void EmitMessage(j_common_ptr, int) {}
void OutputMessage(j_common_ptr) {}
void FormatMessage(j_common_ptr, char* buffer) {
  if (buffer) buffer[0] = '\0';
}
void ResetErrorManager(j_common_ptr cinfo) {
  cinfo->err->num_warnings = 0;
  cinfo->err->msg_code = 0;
}

}  // namespace

// Jump is left unset, because each guarded call fills it anew. The message table pointers stay
// null, which works since FormatMessage looks up no text.
void InitJpegErrorManager(TJpegErrorManager& manager) {
  std::memset(&manager.Public, 0, sizeof manager.Public);
  manager.Public.error_exit = ErrorExit;
  manager.Public.emit_message = EmitMessage;
  manager.Public.output_message = OutputMessage;
  manager.Public.format_message = FormatMessage;
  manager.Public.reset_error_mgr = ResetErrorManager;
}

// Searches by value, so the order of the table does not matter. JERR_INPUT_EMPTY, for instance,
// gives 42 whatever number the library in use has for it.
int ClassicJpegMessageCode(int libraryCode) {
  for (const TCodePair& pair : kClassicCodes)
    if (pair.Library == libraryCode) return pair.Classic;
  return libraryCode;
}

void RaiseJpegError(int libraryCode) {
  // The memory limit shows as a missing backing store: this decoder has none.
  if (libraryCode == JERR_OUT_OF_MEMORY || libraryCode == JERR_NO_BACKING_STORE)
    throw EOutOfMemory(SOutOfMemory);
  // The memory codes have left above, so their classic numbers 49 and 54 do not appear in this
  // message.
  throw EJPEG("JPEG error #" + std::to_string(ClassicJpegMessageCode(libraryCode)));
}

}  // namespace vcl
