#pragma once

#include <cstdint>

namespace qvx::app::dataview {

// The text of a byte address, as the dump's row labels, the status bar's
// position and the CSV export's address column show it: eight decimal digits
// ("00070000"), or two groups of four upper-case hex digits ("0001:1170").
class AddressFormat {
public:
    explicit AddressFormat(bool decimal = false) : decimal_(decimal) {}

    bool IsDecimal() const { return decimal_; }
    // The text stays valid until the next call.
    const char* Format(std::uint32_t address);

private:
    bool decimal_;
    char text_[16] = {};
};

} // namespace qvx::app::dataview
