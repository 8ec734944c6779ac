// The saved form of a shared store: any file reads without harm, and what it reads
// writes back in a form that reads back the same.

#include "viewer/lua/SharedStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    qvx::app::SharedStore store;
    store.ReadText(in);
    std::ostringstream first;
    store.WriteText(first);

    qvx::app::SharedStore again;
    std::istringstream back(first.str());
    again.ReadText(back);
    std::ostringstream second;
    again.WriteText(second);
    if (first.str() != second.str() || store.Size() != again.Size()) {
        std::abort();
    }
    return 0;
}
