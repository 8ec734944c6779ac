#pragma once

#include <cstdint>
#include <string>

namespace qvx::app::dataview {

// The plain-text form of copied bytes: one line per row of the dump, with the
// row's address, one cell per byte and the row's characters:
//
//   00000010 |         .41 :42 ... | AB...
//
// A cell is the input's mark ('.' input A, ':' input B) and the low 8 bits of
// the value in the data radix (two lower-case hex digits or three decimal
// ones); a line starts at an address that the bytes per line divide, so a
// copy that starts inside a row begins with empty cells and its columns line
// up with the dump. Lines end with a line feed. The characters are ASCII:
// 0x20..0x7E as they are, every other byte (controls, DEL, 0x80..0xFF) ".".
//
// Fed in record order with Add, read once with Text.
class HexDump {
public:
    HexDump(std::uint32_t startPosition, std::uint32_t bytesPerLine, int addressRadix, int dataRadix);
    virtual ~HexDump() = default;

    // 10 and 16 are accepted; anything else leaves the radix and gives false.
    bool SetAddressRadix(int radix);
    virtual bool SetDataRadix(int radix);

    void Add(std::uint16_t value, bool inputB);
    // Finishes the last line (once) and returns the whole document.
    const std::string& Text();

    // The most a document of `count` bytes from `startPosition` can take, to
    // refuse a copy before any of it is built.
    virtual std::uint64_t SizeBound(std::uint64_t count) const;

protected:
    virtual void PutEmpty();
    virtual void Put(std::uint16_t value, bool inputB);
    virtual void PutAddress();
    virtual void EndLine();
    virtual void Finish();
    virtual void Start();

    void AppendValue(std::uint16_t value);
    std::uint64_t LinesFor(std::uint64_t count) const;

    std::uint32_t position_;
    std::uint32_t bytesPerLine_;
    std::string asciiLine_;
    bool started_ = false;
    bool finished_ = false;
    std::string output_;
    int dataRadix_ = 16;
    int addressRadix_ = 16;
    int valueWidth_ = 2;
    std::string emptyCell_;
};

// The same layout as a Rich Text document in which each byte's input shows by
// colour (input A dark red, input B blue), in bold 10-point Courier New. In
// its character column the RTF specials "\", "{" and "}" are escaped.
class RTFHexDump : public HexDump {
public:
    RTFHexDump(std::uint32_t startPosition, std::uint32_t bytesPerLine, int addressRadix, int dataRadix);

    bool SetDataRadix(int radix) override;
    std::uint64_t SizeBound(std::uint64_t count) const override;

    static const char* Header();

protected:
    void Put(std::uint16_t value, bool inputB) override;
    void EndLine() override;
    void Finish() override;
};

} // namespace qvx::app::dataview
