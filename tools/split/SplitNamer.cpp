/*
 * Builds each output name as the prefix plus a suffix made from a running counter or from local
 * time. The counter advances on every call, also in DateTime mode, where the suffix ignores it.
 */
#include "tools/split/SplitNamer.h"

#include <cstdio>
#include <ctime>

namespace qvx::app {

std::string SplitNamer::MakeSplitSuffix(uint64_t seconds)
{
    uint64_t n = counter_++;
    std::string suffix;
    switch (mode_) {
        case Numeric:
            suffix.assign(static_cast<std::size_t>(length_), '0');
            // Filled from the right: with length 2, 7 gives "07" and 123 gives "23", as higher
            // digits are dropped.
            for (int i = length_ - 1; i >= 0; --i) {
                suffix[static_cast<std::size_t>(i)] = static_cast<char>('0' + n % 10);
                n /= 10;
            }
            break;
        case DateTime: {
            std::time_t t = static_cast<std::time_t>(seconds);
            std::tm local{};
            char buffer[64];
            // Files within the same second get equal names here; SplitFiles tells them apart with
            // "(n)".
            if (localtime_r(&t, &local))
                std::snprintf(buffer, sizeof buffer, "%4d%02d%02d-%02dh%02dm%02ds", local.tm_year + 1900,
                              local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
            else
                std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(seconds));
            suffix = buffer;
            break;
        }
        default:
            suffix.assign(static_cast<std::size_t>(length_), 'a');
            // Base 26 with 'a' as zero: with length 2, 27 gives "bb" and 676 starts again at "aa".
            for (int i = length_ - 1; i >= 0; --i) {
                suffix[static_cast<std::size_t>(i)] = static_cast<char>('a' + n % 26);
                n /= 26;
            }
            break;
    }
    lastSuffix_ = suffix;
    return prefix_ + suffix;
}

} // namespace qvx::app
