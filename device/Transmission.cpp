/*
 * Sends the line settings of one of three protocols to the analyzer as a text command. Each typed
 * overload builds the text from its parameter set and returns what SendCommand reports. The
 * overload with a kind picks one of them.
 */
#include "device/Analyzer.h"

#include "libqvxcommon/core/ProtocolParameters.h"

namespace qvx::device {

bool Analyzer::SendTransmission(const common::UartParameters& p)
{
    return SendCommand(
        AsyncTransmissionText(static_cast<uint32_t>(p.bitrate), p.dataBits, p.parity, p.invert, p.revert));
}

bool Analyzer::SendTransmission(const common::SsiParameters& p)
{
    return SendCommand(SsiTransmissionText(static_cast<uint32_t>(p.bitrate), p.bits, p.delay, p.doubleTransmission));
}

bool Analyzer::SendTransmission(const common::ManchesterParameters& p)
{
    return SendCommand(ManchesterTransmissionText(static_cast<uint32_t>(p.bitrate), p.msbFirst, p.type));
}

// Reads just the set that kind selects, so the other two may hold anything. An unknown kind sends
// nothing and gives false.
bool Analyzer::SendTransmission(int kind, const common::UartParameters& uart, const common::SsiParameters& ssi,
                                const common::ManchesterParameters& manchester)
{
    switch (kind) {
        case common::TransmissionUart: return SendTransmission(uart);
        case common::TransmissionSsi: return SendTransmission(ssi);
        case common::TransmissionManchester: return SendTransmission(manchester);
        default: return false;
    }
}

} // namespace qvx::device
