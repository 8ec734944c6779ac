#pragma once

#include <boost/property_tree/ptree.hpp>

#include <optional>
#include <string>
#include <vector>
#include <string_view>

namespace qvx::app {

// A tree of dotted text keys with text values, kept in one of three file formats,
// and one cursor for listing the children of a key.
class PropertyStore {
public:
    enum Format { Info = 0, Ini = 1, Xml = 2 };

    // 1 ini, 2 XML, any other value INFO.
    explicit PropertyStore(int format = Info);

    int GetFormat() const { return format_; }

    // Empty text when any part of the path is missing.
    std::string GetString(const std::string& key) const;
    // Missing nodes are created at the end of their parent's children.
    void PutString(const std::string& key, const std::string& value);
    // Without a dot: every top-level node of that name; with one: the first
    // matching child of the first top-level node. Returns the number removed.
    int Remove(const std::string& key);
    // Removes the first node at a dotted path of any depth, with its subtree.
    bool RemovePath(const std::string& key);

    // One enumeration at a time; an empty text ends it.
    std::string FirstChild(const std::string& key);
    std::string NextChild();
    // The names of the children of a dotted path, in document order, in one
    // walk (the enumeration above starts each step from the first child).
    std::vector<std::string> Children(const std::string& key) const;

    // Replaces the tree only when the whole document was read; false otherwise,
    // and the previous tree stays.
    bool Load(const std::string& fileName);
    bool LoadFromText(std::string_view text);

    // Adds the default "Comment" when there is none, writes a temporary file
    // beside the target and renames it over the target, so a failed write
    // leaves the old file as it was.
    bool Save(const std::string& fileName);
    // The document text Save would write (the "Comment" is added here too).
    std::string SaveToText();

    const boost::property_tree::ptree& Tree() const { return tree_; }

    static constexpr const char* DefaultComment = "VORNIKA Lintavo project file";

private:
    bool WriteText(std::string& out, std::string& error);
    std::string ChildAtCursor();

    int format_;
    boost::property_tree::ptree tree_;
    // The running enumeration: its key (none when it ended) and position.
    std::optional<std::string> cursorKey_;
    size_t cursorIndex_ = 0;
};

} // namespace qvx::app
