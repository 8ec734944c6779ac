/*
 * Builds numbered file names and creates the first one that is free. CreateNewFile lets open
 * itself test each name from NumberedFileName, so no other process can take the name between a
 * check and the creation. SplitExtension supplies the stem and extension that the number goes
 * between.
 */
#include "libqvxcommon/files/FreeFileName.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qvx::common {

std::string NumberedFileName(const std::string& stem, const std::string& extension, NameSuffixStyle style, long long n)
{
    if (n == 0)
        return stem + extension;
    const std::string number = std::to_string(n);
    if (style == NameSuffixStyle::Dash)
        return stem + "-" + number + extension;
    return stem + "(" + number + ")" + extension;
}

void SplitExtension(const std::string& path, std::string& stem, std::string& extension)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // In "a.b/name" the last dot is at 1 and the name starts at 4, so there is no extension.
    if (dot == std::string::npos || dot <= nameStart) {
        stem = path;
        extension.clear();
        return;
    }
    stem = path.substr(0, dot);
    extension = path.substr(dot);
}

NewFile CreateNewFile(const std::string& stem, const std::string& extension, NameSuffixStyle style, long long& counter,
                      int flags, unsigned mode, int maxTries)
{
    NewFile file;
    const int openFlags = flags | O_CREAT | O_EXCL | O_CLOEXEC;
    long long n = 0;
    for (int tries = 0; tries <= maxTries; ++tries) {
        file.path = NumberedFileName(stem, extension, style, n);
        file.fd = ::open(file.path.c_str(), openFlags, static_cast<mode_t>(mode));
        if (file.fd >= 0) {
            counter = n;
            return file;
        }
        // Only a taken name is worth another try; a missing folder or a lack of rights would fail
        // for each number.
        if (errno != EEXIST) {
            file.error = errno;
            return file;
        }
        // The plain name is tried first on each call. With counter 1 and "x.log" taken, the next
        // try in Dash style is "x-2.log". On failure counter keeps its old value.
        n = n == 0 ? counter + 1 : n + 1;
    }
    file.error = EEXIST;
    return file;
}

} // namespace qvx::common
