/*
 * Builds two placeholder images in the bit-file layout and recognises such images by their mark.
 * Each image is assembled on the first call of its function and kept in a static vector, so the
 * returned pointer stays valid after the call and later calls give the same bytes. BuildImage
 * writes the header fields first, because the data length depends on how long they turned out.
 */
#include "device/FirmwareImages.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace qvx::device {

namespace {

constexpr char kPlaceholderMark[] = "QVX-PLACEHOLDER-IMAGE";

void PutField(std::vector<uint8_t>& image, char key, const std::string& text)
{
    // The length goes out high byte first: "3s200tq144" has 10 characters, so 11 is stored as 00
    // 0B.
    const size_t length = text.size() + 1; // with its terminating zero
    image.push_back(static_cast<uint8_t>(key));
    image.push_back(static_cast<uint8_t>(length >> 8));
    image.push_back(static_cast<uint8_t>(length));
    image.insert(image.end(), text.begin(), text.end());
    image.push_back(0);
}

// A bit-file with the real header layout: preamble, fields 'a' to 'd', then 'e'
// with the configuration data (0xFF bytes, the sync word, our mark, filler).
std::vector<uint8_t> BuildImage(const std::string& design, const std::string& part, const std::string& date,
                                const std::string& time, size_t totalSize, size_t leadingFF)
{
    static const uint8_t preamble[13] = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    std::vector<uint8_t> image(preamble, preamble + sizeof preamble);
    PutField(image, 'a', design + ";HW_TIMEOUT=FALSE;UserID=0xFFFFFFFF");
    PutField(image, 'b', part);
    PutField(image, 'c', date);
    PutField(image, 'd', time);
    // The 5 covers the 'e' key and its four length bytes. The standard header takes 100 bytes, so
    // the length is 131057 - 100 - 5 = 130952, or 00 01 FF 88. The 0xFF in it is the image's
    // first, two bytes before the data, which gives kStandardDownloadSize its 130954. totalSize
    // must exceed the header, as the subtraction is unsigned.
    const size_t dataSize = totalSize - image.size() - 5;
    image.push_back('e');
    for (int shift = 24; shift >= 0; shift -= 8)
        image.push_back(static_cast<uint8_t>(dataSize >> shift));
    image.insert(image.end(), leadingFF, 0xFF);
    for (uint8_t b : {0xAA, 0x99, 0x55, 0x66})
        image.push_back(b);
    image.insert(image.end(), kPlaceholderMark, kPlaceholderMark + sizeof kPlaceholderMark);
    // Filler without 0xFF bytes, so nothing looks like a second sync sequence.
    uint32_t x = 0x2F6E2B1u;
    while (image.size() < totalSize) {
        x = x * 1103515245u + 12345u;
        image.push_back(static_cast<uint8_t>((x >> 16) % 0xFF));
    }
    return image;
}

} // namespace

FirmwareImage StandardFirmwareImage()
{
    static const std::vector<uint8_t> image = BuildImage("qvxb.ncd", "3s200tq144", "2019/03/14", "10:21:07", 131057, 4);
    return {image.data(), image.size()};
}

FirmwareImage PlusFirmwareImage()
{
    static const std::vector<uint8_t> image =
        BuildImage("qvxc.ncd", "6slx9tqg144", "2021/09/30", "15:42:55", 342094, 16);
    return {image.data(), image.size()};
}

bool IsPlaceholderImage(const uint8_t* data, size_t size)
{
    if (!data)
        return false;
    // The mark starts at byte 113 of the standard image and 126 of the plus image, so the first
    // 512 bytes are enough.
    const size_t window = std::min<size_t>(size, 512);
    const auto* end = data + window;
    // The - 1 leaves the terminating zero out of the match; a window shorter than the mark yields
    // end, hence false.
    return std::search(data, end, kPlaceholderMark, kPlaceholderMark + sizeof kPlaceholderMark - 1) != end;
}

} // namespace qvx::device
