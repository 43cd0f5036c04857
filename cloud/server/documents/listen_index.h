#pragma once
// Which live targets one commit may concern, found without looking at unrelated targets.
//
// A query target is filed under its collection and the values its equality filters pin
// (`dealershipId == "d1"`); a changed document reaches it only when its old or new fields carry
// those values. A document target is filed under its path. And every target is filed under the
// documents its last access decision read (a member document, a conversation), so a commit that
// changes one of those decides that target again, and only then.

#include <velmorant/store/query.h>
#include <velmorant/store/write.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace velmorant::server {

// What a commit means for one target.
struct TargetConcern {
    bool decision = false;  // a document its access decision read changed: decide again
    bool result = false;    // a change may enter, leave or alter its result
};

// One session's side: told of the commits that concern some of its targets, by target id.
class ListenSink {
public:
    virtual ~ListenSink() = default;
    virtual void onCommit(const store::CommitResult& result, const std::map<std::int64_t, TargetConcern>& targets) = 0;
};

// What a query target is filed like, without its values: its filters' fields and operators and its
// order-bys. Each distinct one on a collection costs that collection's commits a look-up.
std::string queryShapeOf(const store::Query& query);

// Belongs to the I/O thread, like the store. A sink is removed (removeSink) before it is destroyed.
class ListenIndex {
public:
    void addQuery(ListenSink& sink, std::int64_t targetId, const store::Query& query);
    void addDocument(ListenSink& sink, std::int64_t targetId, const store::ResourcePath& path);
    // The documents (paths) the target's latest access decision read, replacing earlier ones.
    void setDecisionReads(ListenSink& sink, std::int64_t targetId, std::set<std::string> paths);
    void remove(ListenSink& sink, std::int64_t targetId);
    // Drops every target of the sink; it is not told of commits afterwards.
    void removeSink(ListenSink& sink);

    // Tells each sink of the targets the commit concerns. A sink may add or remove targets (its
    // own or others') meanwhile: removed sinks are not told.
    void dispatch(const store::CommitResult& result);

    std::size_t targetCount() const { return targets_.size(); }

private:
    struct Ref {
        ListenSink* sink;
        std::int64_t targetId;
        auto operator<=>(const Ref&) const = default;
    };
    // The fields a query pins, in order; the empty list for a query that pins none.
    using Shape = std::vector<store::FieldPath>;
    struct Filed {
        std::string collection;  // query targets
        Shape shape;
        std::string key;
        std::string document;  // document targets
        std::set<std::string> reads;
    };
    void collect(const store::DocumentChange& change, std::map<Ref, TargetConcern>& concerned) const;
    void unfile(const Ref& ref, const Filed& filed);

    std::map<Ref, Filed> targets_;
    // collection → shape → pinned values → targets
    std::map<std::string, std::map<Shape, std::map<std::string, std::set<Ref>>>> queries_;
    std::map<std::string, std::set<Ref>> documents_;
    std::map<std::string, std::set<Ref>> reads_;
};

}  // namespace velmorant::server
