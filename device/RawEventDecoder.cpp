/*
 * Clears what past items left in the decoder; the carry, held by the caller, stays as it is.
 */
#include "device/RawEventDecoder.h"

namespace qvx::device {

void RawEventDecoder::Reset()
{
    lastLogic_ = lastValid_ = line4Level_ = pending_[0] = pending_[1] = 0;
}

} // namespace qvx::device
