/*
 * Keeps a document as a tree of texts and converts it from and to INFO, INI or XML. Reading runs
 * from Load through LoadFromText, which cleans the text, refuses directives and deep nesting,
 * parses into a separate tree and swaps that in at the end. Writing runs through WriteText for
 * both Save and SaveToText, with a repair step for INFO so that the result can be read again.
 * FirstChild and NextChild share one cursor, which a successful load clears.
 */
#include "server/settings/PropertyStore.h"

#include "libqvxcommon/core/TextEncoding.h"
#include "libqvxcommon/files/AtomicFile.h"
#include "libqvxcommon/files/ReadWholeFile.h"
#include "server/settings/DocumentNesting.h"
#include "server/settings/SettingsTrace.h"

#include <boost/property_tree/info_parser.hpp>
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <cstdint>
#include <sstream>
#include <sys/stat.h>

namespace qvx::app {

namespace pt = boost::property_tree;

namespace {

// The INFO reader's own idea of blank: ASCII white space only.
bool IsInfoBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The INFO reader obeys "#include" (it would open any file the document names);
// every other "#" directive is a parse error anyway, so any line that starts
// with "#" refuses the whole document before the reader sees it.
bool HasInfoDirective(std::string_view text, size_t& lineNumber)
{
    size_t line = 1;
    bool atLineStart = true;
    for (char c : text) {
        if (c == '\n') {
            ++line;
            atLineStart = true;
            continue;
        }
        if (!atLineStart)
            continue;
        if (IsInfoBlank(c))
            continue;
        if (c == '#') {
            lineNumber = line;
            return true;
        }
        atLineStart = false;
    }
    return false;
}

// Documents written on another system may end their lines with CR LF.
std::string WithoutCarriageReturns(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the CR directly before an LF is dropped; a CR elsewhere is data and stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

// Two lines that the INFO writer produces would not read back: a bare key that
// starts with "#" (it reads as a directive) and, after a quoted key, bare data
// that starts with a backslash (the reader takes it for a line continuation).
// Both get quotes; the escapes inside stay as the writer made them.
std::string MakeInfoLineReadable(std::string_view line)
{
    size_t first = 0;
    while (first < line.size() && line[first] == ' ')
        ++first;
    // Blank lines and lines that open or close a block hold no key, so there is nothing to quote.
    if (first == line.size() || line[first] == '{' || line[first] == '}')
        return std::string(line);

    std::string out(line.substr(0, first));
    size_t keyEnd = first;
    bool quotedKey = line[first] == '"';
    if (quotedKey) {
        // Finds the closing quote of the key. A backslash escapes the next character, but an
        // escaped backslash does not: in "a\\" the second backslash clears the flag, so the quote
        // after it ends the key.
        bool escaped = false;
        for (keyEnd = first + 1; keyEnd < line.size(); ++keyEnd) {
            if (!escaped && line[keyEnd] == '"') {
                ++keyEnd;
                break;
            }
            escaped = !escaped && line[keyEnd] == '\\';
        }
        out.append(line.substr(first, keyEnd - first));
    } else {
        while (keyEnd < line.size() && line[keyEnd] != ' ')
            ++keyEnd;
        const std::string_view key = line.substr(first, keyEnd - first);
        // A key that gets its quotes here counts as quoted from now on, so the data after it is
        // checked too: the line #a \x becomes "#a" "\x".
        quotedKey = key.front() == '#';
        if (quotedKey)
            out.append("\"").append(key).append("\"");
        else
            out.append(key);
    }
    std::string_view rest = line.substr(keyEnd);
    if (quotedKey && rest.size() > 1 && rest[0] == ' ' && rest[1] == '\\')
        out.append(" \"").append(rest.substr(1)).append("\"");
    else
        out.append(rest);
    return out;
}

// Repairs the writer's text line by line. The last line gets a newline only if it had one, so the
// text keeps its line structure.
std::string MakeInfoTextReadable(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 16);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        const bool newline = end != std::string::npos;
        if (!newline)
            end = text.size();
        out += MakeInfoLineReadable(std::string_view(text).substr(pos, end - pos));
        if (newline)
            out += '\n';
        pos = end + 1;
    }
    return out;
}

} // namespace

// Unknown numbers become INFO here, so the default branches of the format switches below stand for
// INFO alone.
PropertyStore::PropertyStore(int format) : format_(format == Ini || format == Xml ? format : Info) {}

std::string PropertyStore::GetString(const std::string& key) const
{
    const auto node = tree_.get_child_optional(pt::ptree::path_type(key, '.'));
    return node ? node->data() : std::string();
}

void PropertyStore::PutString(const std::string& key, const std::string& value)
{
    // An existing node gets new data and keeps its children.
    tree_.put(pt::ptree::path_type(key, '.'), value);
}

int PropertyStore::Remove(const std::string& key)
{
    const auto dot = key.find('.');
    // Erasing by key takes out all top-level nodes of that name and returns their number, which
    // may be 0.
    if (dot == std::string::npos)
        return static_cast<int>(tree_.erase(key));

    auto parent = tree_.find(key.substr(0, dot));
    if (parent == tree_.not_found())
        return 0;
    pt::ptree& children = parent->second;
    // The name is the whole rest after the first dot and is compared as it stands: "A.B.C" looks
    // under "A" for a child called "B.C". Use RemovePath for deeper nodes.
    const std::string childName = key.substr(dot + 1);
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->first == childName) {
            // The erased iterator is no longer valid, so the loop must end here.
            children.erase(it);
            return 1;
        }
    }
    return 0;
}

bool PropertyStore::RemovePath(const std::string& key)
{
    // The last dot parts the parent from the child: "A.B.C" removes "C" below "A.B". Without a dot
    // the parent is the root.
    const auto dot = key.rfind('.');
    pt::ptree* parent = &tree_;
    if (dot != std::string::npos) {
        auto node = tree_.get_child_optional(pt::ptree::path_type(key.substr(0, dot), '.'));
        if (!node)
            return false;
        parent = &*node;
    }
    const auto child = parent->find(dot == std::string::npos ? key : key.substr(dot + 1));
    if (child == parent->not_found())
        return false;
    // Erasing by iterator removes one node; erasing by name would take its namesakes along.
    parent->erase(parent->to_iterator(child));
    return true;
}

std::string PropertyStore::FirstChild(const std::string& key)
{
    // An empty key is a valid start and lists the top level; a running enumeration is dropped.
    cursorKey_ = key;
    cursorIndex_ = 0;
    return ChildAtCursor();
}

std::string PropertyStore::NextChild()
{
    // No enumeration was started, or the last one has reached its end.
    if (!cursorKey_)
        return {};
    ++cursorIndex_;
    return ChildAtCursor();
}

std::vector<std::string> PropertyStore::Children(const std::string& key) const
{
    const pt::ptree* node = &tree_;
    if (!key.empty()) {
        const auto child = tree_.get_child_optional(pt::ptree::path_type(key, '.'));
        node = child ? &*child : nullptr;
    }
    // The names are copies, so a caller may change the tree while it goes through them. A missing
    // path gives an empty list.
    std::vector<std::string> names;
    if (node != nullptr) {
        names.reserve(node->size());
        for (const auto& child : *node)
            names.push_back(child.first);
    }
    return names;
}

// The cursor is a key and a position rather than an iterator, so that changes
// to the tree during an enumeration can never leave it dangling.
std::string PropertyStore::ChildAtCursor()
{
    // The node is looked up anew at each step. If it has gone, or the position is past the last
    // child, the cursor is cleared and further NextChild calls return an empty text.
    const pt::ptree* node = &tree_;
    if (!cursorKey_->empty()) {
        const auto child = tree_.get_child_optional(pt::ptree::path_type(*cursorKey_, '.'));
        node = child ? &*child : nullptr;
    }
    if (node == nullptr || cursorIndex_ >= node->size()) {
        cursorKey_.reset();
        return {};
    }
    auto it = node->begin();
    std::advance(it, static_cast<std::ptrdiff_t>(cursorIndex_));
    return it->first;
}

bool PropertyStore::Load(const std::string& fileName)
{
    // A project comes from anywhere: a FIFO or a device under its name would
    // block the reading or never end.
    struct stat info {};
    // If stat fails, for instance because the file does not exist, the reading below is still
    // tried and reports the error.
    if (::stat(fileName.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        SettingsTrace("Cannot read document " + fileName + ": is not a regular file");
        return false;
    }
    const qvx::common::WholeFile file = qvx::common::ReadWholeFile(fileName, SIZE_MAX);
    if (!file.ok) {
        SettingsTrace("Cannot read document " + fileName + ": " + file.error);
        return false;
    }
    return LoadFromText(file.bytes);
}

bool PropertyStore::LoadFromText(std::string_view text)
{
    // Projects written by the older Windows programs hold Windows-1252 texts;
    // the tree holds UTF-8 only.
    const std::string clean =
        WithoutCarriageReturns(format_ == Xml ? std::string(text) : qvx::common::ToUtf8Text(text));
    // This check runs on the cleaned text and before the parser, since an include would be carried
    // out during parsing.
    if (format_ == Info) {
        size_t line = 0;
        if (HasInfoDirective(clean, line)) {
            SettingsTrace("Document refused: directive in line " + std::to_string(line));
            return false;
        }
    }
    // Parsing fills a separate tree; an error half way through leaves tree_ and the cursor as they
    // were.
    pt::ptree fresh;
    try {
        const std::string deepText = "nested deeper than " + std::to_string(kMaxDocumentDepth) + " levels";
        if (format_ == Info) {
            // The depth is checked on the text before the reader builds a node. A result of 0
            // means that the depth is fine; otherwise the line goes into a parser error, so that
            // the catch below reports it like a syntax error.
            if (const std::size_t line = InfoLineNestedTooDeep(clean, kMaxDocumentDepth))
                throw pt::info_parser_error(deepText, "", line);
        } else if (format_ == Xml) {
            if (const std::size_t line = XmlLineNestedTooDeep(clean, kMaxDocumentDepth))
                throw pt::xml_parser_error(deepText, "", line);
        }
        std::istringstream in(clean);
        switch (format_) {
            case Ini: pt::read_ini(in, fresh); break;
            case Xml: pt::read_xml(in, fresh); break;
            default: pt::read_info(in, fresh); break;
        }
    } catch (const std::exception& e) {
        SettingsTrace(std::string("Document not read: ") + e.what());
        return false;
    }
    tree_.swap(fresh);
    // The cursor's position belonged to the replaced tree.
    cursorKey_.reset();
    return true;
}

bool PropertyStore::WriteText(std::string& out, std::string& error)
{
    // This changes the tree itself, so the added comment stays even if the writing below fails.
    if (GetString("Comment").empty())
        PutString("Comment", DefaultComment);
    try {
        std::ostringstream stream;
        switch (format_) {
            case Ini: pt::write_ini(stream, tree_); break;
            // With an indent of 0 the writer puts no white space between the elements.
            // LoadFromText reads XML without trimming, so such white space would come back as
            // data.
            case Xml: pt::write_xml(stream, tree_, pt::xml_writer_make_settings<std::string>(' ', 0, "utf-8")); break;
            default: pt::write_info(stream, tree_, pt::info_writer_make_settings(' ', 4)); break;
        }
        out = format_ == Info ? MakeInfoTextReadable(stream.str()) : stream.str();
        return true;
    } catch (const std::exception& e) {
        // The writers throw for trees that their format cannot hold, such as an INI tree deeper
        // than section and key. In that case out is left untouched.
        error = e.what();
        return false;
    }
}

std::string PropertyStore::SaveToText()
{
    std::string text;
    std::string error;
    if (!WriteText(text, error))
        SettingsTrace("Document not written: " + error);
    // Empty after a failure, which is reported in the trace only.
    return text;
}

bool PropertyStore::Save(const std::string& fileName)
{
    std::string text;
    std::string error;
    // The text is complete before the file is touched, so a tree that cannot be written leaves the
    // old file alone.
    if (!WriteText(text, error)) {
        SettingsTrace("Document not written: " + error);
        return false;
    }
    if (!qvx::common::WriteFileAtomically(fileName, text, error)) {
        SettingsTrace("Cannot save document " + fileName + ": " + error);
        return false;
    }
    return true;
}

} // namespace qvx::app
