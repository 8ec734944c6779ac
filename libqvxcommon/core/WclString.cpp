/*
 * Copies text into a fixed slot and reads it back within the slot's length limit.
 */
#include "libqvxcommon/core/WclString.h"

#include "libqvxcommon/core/TextEncoding.h"

#include <wx/string.h>

#include <cstring>
#include <stdexcept>

namespace qvx::common {

// view_ refers to storage_, so storage_ must stay declared first: members are initialised in
// declaration order.
TextArg::TextArg(const wxString& text) : storage_(ToUtf8(text)), view_(storage_) {}

void WclString::Set(const TextArg& text)
{
    const std::string_view bytes = text.Utf8();
    if (bytes.size() >= Capacity())
        throw std::out_of_range("WclString: Out of range");
    std::memcpy(bytes_, bytes.data(), bytes.size());
    bytes_[bytes.size()] = '\0';
}

std::string_view WclString::View() const
{
    return std::string_view(bytes_, strnlen(bytes_, MaxLength));
}

wxString WclString::ToWx() const
{
    return ToWxString(View());
}

} // namespace qvx::common
