#pragma once
// A document reader that notes every path read through it: what an access decision rested on.

#include <velmorant/store/storage_engine.h>

#include <set>
#include <string>

namespace velmorant::server {

class RecordingReader final : public store::DocumentReader {
public:
    explicit RecordingReader(store::DocumentReader& inner) : inner_(inner) {}

    // Missing documents count too: one that appears may change the decision.
    std::optional<store::Document> get(const store::ResourcePath& path) override {
        paths_.insert(path.toString());
        return inner_.get(path);
    }

    std::set<std::string> takePaths() { return std::move(paths_); }

private:
    store::DocumentReader& inner_;
    std::set<std::string> paths_;
};

}  // namespace velmorant::server
