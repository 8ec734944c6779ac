/*
 * Turns the recording's settings and the analyzer's identity into one fixed-size block of header
 * text. The settings fill a RecordHeader first, the transmission then picks the matching protocol
 * parameters, and the finished header is written as text and padded. A refused serial number,
 * firmware text or config path, or a failed write or padding, gives an empty string instead of a
 * partial header.
 */
#include "recorder/BuildRecordHeader.h"

#include "libqvxcommon/core/RecordHeader.h"
#include "libqvxcommon/core/Version.h"
#include "recorder/Args.h"
#include "recorder/SerialFormat.h"

namespace qvx::app {

using common::RecordHeader;

int HeaderEventMask(const Args& args)
{
    // Only the low eight signal bits pass, so a wider mask cannot set the two data flags: a signal
    // mask of 0x103 with only data B recorded gives 0x03 | 0x200 = 0x203.
    return (args.GetSignalMask() & 0xFF) | (args.IsRecordDataA() ? 0x100 : 0) | (args.IsRecordDataB() ? 0x200 : 0);
}

std::string BuildRecordHeader(int modelCode, const std::string& serialNumber, const std::string& firmwareText,
                              const Args& args, std::int64_t startTime)
{
    const SerialFormat format(args.GetBitRate(), args.GetDataFormat());
    // At nine data bits the analyzer takes no parity bit.
    const int parity = args.IsNineBit() ? 0 : format.parity;
    // The start time keeps its low 32 bits and is widened without a sign, so it is never negative
    // here: -1 becomes 4294967295, and 4294967301 becomes 5.
    RecordHeader header(common::GetVersionText(true), modelCode, format.bitRate, format.dataBits, parity,
                        HeaderEventMask(args), static_cast<std::int64_t>(static_cast<std::uint32_t>(startTime)));
    if (!header.SetSerialNumber(serialNumber) || !header.SetFirmware(firmwareText)) {
        return {};
    }
    header.SetBusWiring(args.GetWiring());
    header.SetAuxIo(0, args.GetAuxIo(0));
    header.SetAuxIo(1, args.GetAuxIo(1));

    switch (args.GetTransmission()) {
        case TransmissionSsi: {
            common::SsiParameters ssi;
            ssi.bitrate = args.GetBitRate();
            ssi.bits = args.GetFrameBits();
            ssi.delay = args.IsClockDelay() ? 1 : 0;
            ssi.doubleTransmission = args.IsDoubledFrame();
            header.SetDataLength(args.GetFrameBits());
            header.SetTransmission(common::TransmissionSsi);
            header.SetProtocolParams(common::TransmissionSsi, &ssi);
            break;
        }
        case TransmissionManchester1:
        case TransmissionManchester2:
        case TransmissionManchesterT0:
        case TransmissionManchesterT1: {
            common::ManchesterParameters manchester;
            manchester.bitrate = args.GetBitRate();
            manchester.msbFirst = args.IsMsbFirst();
            // All four variants share one transmission value in the header, so only this field
            // still tells them apart.
            manchester.type = ManchesterType(args.GetTransmission());
            header.SetTransmission(common::TransmissionManchester);
            header.SetProtocolParams(common::TransmissionManchester, &manchester);
            break;
        }
        default: {
            // The line format itself is in the bit rate, data length and parity fields.
            const common::UartParameters uart;
            header.SetTransmission(common::TransmissionUart);
            header.SetProtocolParams(common::TransmissionUart, &uart);
            break;
        }
    }
    for (int i = 0; i < RecordHeader::RegionCount; ++i) {
        common::Region cleared{};
        cleared.Clear();
        header.SetRegion(i, cleared);
    }

    // The tools down the chain read the same configuration file.
    if (!header.SetConfigFile(args.ConfigPath().utf8_string())) {
        return {};
    }
    std::string text;
    if (!header.Write(text)) {
        return {};
    }
    common::RecordHeaderBlock block{};
    if (!common::PadHeaderText(text, block)) {
        return {};
    }
    // The size is passed because the padding holds zero bytes; from the pointer alone the string
    // would end at the first of them.
    return std::string(block.data(), block.size());
}

} // namespace qvx::app
