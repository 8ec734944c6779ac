/*
 * Works out the numbers and text of a frame ruler: limits for the settings, pixels per bit, edits
 * and a settings label. RecordRulerSettings makes the record's settings; the Min and Max edits
 * derive the live rate from those, not from the live value. Edits do not apply the limits, so a
 * live value can lie outside them until the Shown functions clamp it for display.
 */
#include "views/signal/core/FrameRuler.h"

#include <algorithm>

namespace qvx::app::signal {

FrameRulerSettings RecordRulerSettings(std::int32_t transmission, std::int32_t bitRate, std::int32_t dataBits,
                                       std::int32_t parity, std::int32_t modelCode)
{
    FrameRulerSettings s;
    s.transmission = transmission;
    s.bitRate = bitRate;
    s.dataBits = dataBits;
    s.parity = parity;
    s.bitRateMin = 1;
    s.bitRateMax = modelCode == 3 ? 20000000 : 1000000;
    switch (transmission) {
        case 0:
            s.dataBitsMin = 5;
            s.dataBitsMax = 9;
            break;
        case 1:
            s.dataBitsMin = 5;
            s.dataBitsMax = 63;
            break;
        case 2:
            s.dataBitsMin = 8;
            s.dataBitsMax = 8;
            // Replaces the model's limit set above, for model 3 too, so it has to come after it.
            s.bitRateMax = 4000000;
            break;
        default: break;
    }
    return s;
}

double BitWidth(std::int32_t bitRate, std::int64_t timeBase)
{
    if (bitRate == 0)
        return 1.0;
    return 1e9 / (static_cast<double>(bitRate) * static_cast<double>(timeBase));
}

void RulerToMinimum(FrameRulerSettings& live, const FrameRulerSettings& record)
{
    // The cast cuts the fraction off: 50 gives 48.5 and then 48. A rate of 1 becomes 0, which
    // BitWidth handles apart.
    live.bitRate = static_cast<std::int32_t>(record.bitRate * 0.97);
}

void RulerToMaximum(FrameRulerSettings& live, const FrameRulerSettings& record)
{
    live.bitRate = static_cast<std::int32_t>(record.bitRate * 1.03);
}

void RulerDataBits(FrameRulerSettings& live, const FrameRulerSettings& record, std::int32_t dataBits)
{
    live.dataBits = dataBits;
    if (live.transmission == 0)
        live.parity = live.dataBits < 9 ? record.parity : 0;
}

std::int32_t ShownBitRate(const FrameRulerSettings& s)
{
    // std::clamp needs a lower bound that is not above the upper one, hence the inner maximum.
    return std::clamp(s.bitRate, s.bitRateMin, std::max(s.bitRateMin, s.bitRateMax));
}

std::int32_t ShownDataBits(const FrameRulerSettings& s)
{
    return std::clamp(s.dataBits, s.dataBitsMin, std::max(s.dataBitsMin, s.dataBitsMax));
}

std::string LineSettingsText(std::int32_t transmission, std::int32_t bitRate, std::int32_t dataBits,
                             std::int32_t parity)
{
    if (transmission != 0)
        return std::to_string(bitRate) + " Bps, " + std::to_string(dataBits) + " Bits";
    static const char kLetters[] = "NOEMS";
    // Parity 2 gives E; the settings' default of -1 gives X.
    const char letter = parity >= 0 && parity < 5 ? kLetters[parity] : 'X';
    return std::to_string(bitRate) + " " + std::to_string(dataBits) + letter + "1";
}

} // namespace qvx::app::signal
