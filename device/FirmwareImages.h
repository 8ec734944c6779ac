#pragma once

#include <cstddef>
#include <cstdint>

namespace qvx::device {

// The built-in firmware images. They are placeholders with the exact layout of
// the real FPGA images (sizes, header fields, offsets); the real images come
// from the maker through the firmware-file option.
struct FirmwareImage {
    const uint8_t* data;
    size_t size;
};

FirmwareImage StandardFirmwareImage(); // 131,057 bytes
FirmwareImage PlusFirmwareImage(); // 342,094 bytes

// Bytes a download sends of each image (from the first 0xFF on).
constexpr size_t kStandardDownloadSize = 130954;
constexpr size_t kPlusDownloadSize = 341988;

// True for an image that carries our placeholder mark (also a copy read from a file).
bool IsPlaceholderImage(const uint8_t* data, size_t size);

} // namespace qvx::device
