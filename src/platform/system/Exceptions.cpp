/*
 * Raises the shared out-of-memory error as an exception.
 */
#include "platform/system/Exceptions.h"

namespace vcl {

// Control never returns; handlers for Exception also catch it.
void OutOfMemoryError() { throw EOutOfMemory(SOutOfMemory); }

}  // namespace vcl
