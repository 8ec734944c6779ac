#pragma once

#include <memory>
#include <string>
#include <vector>

// An argc/argv pair that lives as long as the builder, for option parsers.
class ArgvBuilder {
public:
    explicit ArgvBuilder(std::vector<std::string> words) : storage(std::move(words))
    {
        for (auto& w : storage) {
            pointers.push_back(w.data());
        }
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(storage.size()); }
    char** argv() { return pointers.data(); }

private:
    std::vector<std::string> storage;
    std::vector<char*> pointers;
};
