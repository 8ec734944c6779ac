// The table box: what a template's out function draws. Without a box list (in an
// engine's state) text and space do nothing; hexdata needs the telegram being rendered.

#include "views/protocol/core/LuaProtocolModules.h"
#include "views/protocol/core/ProtocolPointers.h"
#include "views/protocol/core/Telegram.h"
#include "views/protocol/core/TemplateBox.h"

#include <algorithm>
#include <cstdio>

namespace qvx::protocol {

namespace {

BoxList* Boxes(lua_State* L)
{
    return const_cast<BoxList*>(qvx::app::LuaHostPointerTo<BoxList>(L, pointers::kBoxes));
}

std::int32_t Colour(long long value)
{
    // Keeps the low 32 bits, so a script's 0xFFFFFFFF and -1 both end up as -1, the value a
    // missing colour gets in ReadBoxFields.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(value)));
}

std::int32_t Width(long long value)
{
    // Clamps before narrowing, so an outsized width becomes 1000000 or -1000000 and does not wrap
    // into an unrelated number.
    if (value > 1000000)
        return 1000000;
    if (value < -1000000)
        return -1000000;
    return static_cast<std::int32_t>(value);
}

// The fields box.text reads, as plain values that live on the Lua stack.
struct BoxFields {
    const char* caption = nullptr;
    std::size_t captionLength = 0;
    const char* text = nullptr;
    std::size_t textLength = 0;
    std::int32_t fg = -1;
    std::int32_t bg = -1;
    std::int32_t width = 0;
};

void ReadBoxFields(lua_State* L, BoxFields& f)
{
    f.caption = FieldText(L, 1, "caption", f.captionLength);
    f.text = FieldText(L, 1, "text", f.textLength);
    f.fg = Colour(FieldInteger(L, 1, "fg", -1));
    f.bg = Colour(FieldInteger(L, 1, "bg", -1));
    // One field carries both units: em is stored negated and px as given, and em wins when a
    // script passes both. With em = 5 and px = 40 the width is -5.
    bool hasEm = false;
    const long long em = FieldInteger(L, 1, "em", 0, &hasEm);
    const long long px = FieldInteger(L, 1, "px", 0);
    f.width = hasEm ? Width(-em) : Width(px);
}

// At most kMaxBoxTextBytes (and the bytes that end a cut sequence) of a text.
void AssignCut(std::string& to, const char* text, std::size_t length)
{
    to.assign(text, std::min(length, kMaxBoxTextBytes + 1));
    CutText(to, kMaxBoxTextBytes);
}

// Holds the C++ objects of a box and makes no Lua call, because a Lua error may jump out without
// running destructors; noexcept and the catch keep exceptions out of Lua's frames. A non-null text
// replaces the text field, and boxes beyond kMaxBoxes are dropped silently.
void Append(BoxList* boxes, const BoxFields& f, const std::string* text, std::int32_t kind) noexcept
{
    if (boxes->size() >= kMaxBoxes)
        return;
    try {
        TemplateBox box;
        if (f.caption != nullptr)
            AssignCut(box.caption, f.caption, f.captionLength);
        if (text != nullptr)
            AssignCut(box.text, text->data(), text->size());
        else if (f.text != nullptr)
            AssignCut(box.text, f.text, f.textLength);
        box.fg = f.fg;
        box.bg = f.bg;
        box.width = f.width;
        box.kind = kind;
        boxes->push_back(std::move(box));
    } catch (...) {
        // out of memory: the box is dropped
    }
}

int Text(lua_State* L)
{
    BoxList* boxes = Boxes(L);
    if (boxes == nullptr || lua_type(L, 1) != LUA_TTABLE) {
        return 0;
    }
    BoxFields f;
    ReadBoxFields(L, f);
    Append(boxes, f, nullptr, TemplateBox::kBox);
    return 0;
}

// The hexadecimal list of entries pos .. pos + len - 1; with max below len the middle
// is elided: the first max/2 values, a marker with the count, the last max/2 - 1.
bool HexDataText(const Telegram& t, long long pos, long long len, long long max, bool hasMax, int width) noexcept
{
    try {
        std::string& out = ScratchText();
        out.clear();
        const long long size = static_cast<long long>(t.Size());
        // pos counts from 1. With 10 entries, pos 8 and len 3 just fit (7 + 3 = 10), while len 4
        // makes the caller fall back to the text field. A len of 0 passes and gives an empty text.
        if (pos < 1 || len < 0 || pos - 1 >= size || pos - 1 + len > size) {
            return false;
        }
        // These two values form an empty range, so nothing is elided unless max applies. With len
        // 10 and max 4 the range is 2 to 8: two values, a marker saying 7, then the last value.
        long long elideFirst = len;
        long long elideLast = -1;
        if (hasMax && max >= 0 && max < len) {
            elideFirst = max / 2;
            elideLast = len - max / 2;
            // Needed for max 0 or 1, where max / 2 is 0 and the range would end at len, making the
            // marker count one too many.
            if (elideLast > len - 1)
                elideLast = len - 1;
        }
        char digits[32];
        for (long long j = 0; j < len; ++j) {
            if (j >= elideFirst && j <= elideLast) {
                if (j == elideFirst) {
                    std::snprintf(digits, sizeof digits, "%lld", elideLast - elideFirst + 1);
                    out += " ...[";
                    out += digits;
                    out += "]...";
                }
                continue;
            }
            // Each value is padded with zeros and followed by a space, 0x41 at width 3 giving "041
            // ". The caller's limit of 16 digits keeps it within the buffer.
            std::snprintf(digits, sizeof digits, "%0*x ", width, t.Data(static_cast<std::size_t>(pos - 1 + j)));
            out += digits;
            if (out.size() > kMaxBoxTextBytes)
                break; // the box keeps no more than this

        }
        return true;
    } catch (...) {
        return false;
    }
}

int HexData(lua_State* L)
{
    BoxList* boxes = Boxes(L);
    const Telegram* t = pointers::Current(L);
    if (boxes == nullptr || t == nullptr || lua_type(L, 1) != LUA_TTABLE) {
        return 0;
    }
    BoxFields f;
    ReadBoxFields(L, f);
    const long long pos = FieldInteger(L, 1, "pos", 1);
    const long long len = FieldInteger(L, 1, "len", 0);
    bool hasMax = false;
    const long long max = FieldInteger(L, 1, "max", 0, &hasMax);
    long long width = FieldInteger(L, 1, "width", 3);
    if (width < 1)
        width = 1;
    if (width > 16)
        width = 16;
    // The scratch text is a shared buffer, so it is copied into the box at once, before another
    // call overwrites it.
    if (HexDataText(*t, pos, len, max, hasMax, static_cast<int>(width))) {
        Append(boxes, f, &ScratchText(), TemplateBox::kBox);
    } else {
        Append(boxes, f, nullptr, TemplateBox::kBox);
    }
    return 0;
}

int Space(lua_State* L)
{
    BoxList* boxes = Boxes(L);
    if (boxes == nullptr || lua_type(L, 1) != LUA_TTABLE) {
        return 0;
    }
    BoxFields f;
    bool hasPx = false;
    bool hasEm = false;
    const long long px = FieldInteger(L, 1, "px", 0, &hasPx);
    const long long em = FieldInteger(L, 1, "em", 0, &hasEm);
    // Here px wins over em, the reverse of ReadBoxFields, and -1 stands when neither is given.
    f.width = hasPx ? Width(px) : hasEm ? Width(-em) : -1;
    Append(boxes, f, nullptr, TemplateBox::kSpace);
    return 0;
}

int Colours(lua_State* L)
{
    BoxSettings* settings = pointers::Settings(L);
    if (settings == nullptr || lua_type(L, 1) != LUA_TTABLE) {
        return 0;
    }
    const auto fg = Colour(FieldInteger(L, 1, "fg", 0));
    const auto bg = Colour(FieldInteger(L, 1, "bg", -1));
    settings->SetDefaultColours(fg, bg);
    return 0;
}

void AddColour(BoxSettings* settings, const char* key, std::size_t length, std::int32_t colour) noexcept
{
    try {
        settings->colours[std::string(key, length)] = colour;
    } catch (...) {
        // out of memory: the entry is dropped
    }
}

int Setup(lua_State* L)
{
    BoxSettings* settings = pointers::Settings(L);
    if (settings == nullptr || lua_type(L, 1) != LUA_TTABLE) {
        return 0;
    }
    // Each call sets both values, so leaving one out puts back 0 or 2; the colour map is replaced
    // only when colours is a table.
    settings->SetAlpha(FieldInteger(L, 1, "alpha", 0));
    settings->SetLineCount(FieldInteger(L, 1, "lines", 2));
    lua_getfield(L, 1, "colours");
    if (lua_type(L, -1) == LUA_TTABLE) {
        // An absolute index, since the pushes in the loop shift the relative ones.
        const int table = lua_gettop(L);
        settings->colours.clear();
        lua_pushnil(L);
        while (lua_next(L, table) != 0) {
            // A copy of the key: tolstring on a number key would confuse lua_next.
            lua_pushvalue(L, -2);
            std::size_t length = 0;
            const char* key = nullptr;
            if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
                key = lua_tolstring(L, -1, &length);
            }
            int isnum = 0;
            // The stack holds key, value, key copy, so -2 is the value. Entries without an integer
            // value or with a key that is neither string nor number are skipped; key 5 is stored
            // as "5".
            const lua_Integer value = lua_tointegerx(L, -2, &isnum);
            if (key != nullptr && isnum) {
                AddColour(settings, key, length, Colour(value));
            }
            // Drops the copy and the value but leaves the key, which lua_next needs to find the
            // next entry.
            lua_pop(L, 2);
        }
    }
    lua_pop(L, 1);
    return 0;
}

} // namespace

void LuaOpenBox(lua_State* L)
{
    static const luaL_Reg functions[] = {
        {"text", Text},       {"hexdata", HexData}, {"space", Space},
        {"colours", Colours}, {"setup", Setup},     {nullptr, nullptr},
    };
    luaL_newlib(L, functions);
    lua_setglobal(L, "box");
}

} // namespace qvx::protocol
