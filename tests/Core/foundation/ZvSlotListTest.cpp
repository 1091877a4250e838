// The list of borrowed members and its walk guard against a plain model of both: a vector per
// list, each listing with a token of its own, a walk by the rule as a copy of the tokens it
// began with (visited while still listed), a walk by position as an index into the vector.
// Random runs make every kind of change from inside walks at any depth, nested walks over
// either list among them, delete members (a new one is made at once, and usually takes the
// freed block) and destroy a list under its walks; the walks' visits and their view of the
// member just visited (still listed, deleted) must match the model's step by step.
#include "foundation/ZvSlotList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

using Zivuvuri::SlotList;
using Zivuvuri::SlotListing;

namespace {

// Tells the walks as it goes, as members do whose passes ask a walk whether it was deleted.
struct Member {
    ~Member() { Zivuvuri::WalkLink::deleting(this); }
    int id;
    int key; // what sorts go by
    mutable SlotListing listing;
};

struct MemberListing {
    static SlotListing& of(const Member* m) { return m->listing; }
    static void beforeMove(const void*) {}
};

using List = SlotList<Member, MemberListing>;
using Walk = List::Walk;

// One listing in the model: the member and the token of this listing.
struct Ref {
    Member* member;
    std::uint64_t token;
};

class WalkModel {
public:
    explicit WalkModel(unsigned seed) : rng(seed) {
        for (int k = 0; k < 2; k++) lists[k] = std::make_unique<List>();
        for (int i = 0; i < 6; i++) add(i % 2, make());
    }
    ~WalkModel() {
        for (int k = 0; k < 2; k++) lists[k].reset();
        for (Member* m : members) delete m;
    }

    // One outer walk over a random list, with changes made inside it; false on the first
    // step where the engine and the model part.
    void run(int steps) {
        for (int i = 0; i < steps && !::testing::Test::HasFailure(); i++) {
            walk(pick(2), 0);
            while (refs[0].size() + refs[1].size() < 4) add(pick(2), make());
            // The lists read as the model's vectors between walks.
            for (int k = 0; k < 2; k++) {
                ASSERT_EQ(lists[k]->size(), refs[k].size()) << where;
                for (size_t j = 0; j < refs[k].size(); j++)
                    ASSERT_EQ((*lists[k])[j], refs[k][j].member) << where << " list " << k;
            }
        }
    }

private:
    struct ModelWalk {
        int list;
        int generation; // of the list when the walk began: a list destroyed ends it
        Walk::Rule rule;
        bool backwards;
        std::vector<std::uint64_t> began; // AsBegun: the tokens in the order to visit
        size_t at = 0;
        std::uint64_t last = 0; // the token visited last, 0 before the first
        Member* lastMember = nullptr;
        bool lastDeleted = false; // the member visited last was deleted since
    };

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    Member* make() {
        Member* m = new Member{nextId++, pick(5), {}};
        members.push_back(m);
        return m;
    }
    void add(int k, Member* m) {
        lists[k]->push_back(m);
        refs[k].push_back({m, nextToken++});
    }
    bool listed(int k, std::uint64_t token) const {
        for (const Ref& r : refs[k])
            if (r.token == token) return true;
        return false;
    }

    // The model's next visit: the listing's token, 0 at the end.
    std::uint64_t next(ModelWalk& w) {
        w.last = 0;
        if (generation[w.list] != w.generation) return 0;
        const std::vector<Ref>& v = refs[w.list];
        if (w.rule == Walk::ByPosition) {
            if (w.at >= v.size()) return 0;
            return w.last = v[w.at++].token;
        }
        while (w.at < w.began.size()) {
            const std::uint64_t t = w.began[w.at++];
            if (listed(w.list, t)) return w.last = t;
        }
        return 0;
    }
    Member* memberOf(int k, std::uint64_t token) const {
        for (const Ref& r : refs[k])
            if (r.token == token) return r.member;
        return nullptr;
    }

    void walk(int k, int depth) {
        const bool byPosition = pick(3) == 0;
        ModelWalk mw{k,
                     generation[k],
                     byPosition ? Walk::ByPosition : Walk::AsBegun,
                     !byPosition && pick(2) == 0,
                     {}};
        for (const Ref& r : refs[k]) mw.began.push_back(r.token);
        if (mw.backwards) std::reverse(mw.began.begin(), mw.began.end());
        Walk w(*lists[k], mw.rule, mw.backwards ? Walk::Backwards : Walk::Forwards);
        stack.push_back(&mw);
        struct Pop {
            std::vector<ModelWalk*>& stack;
            ~Pop() { stack.pop_back(); }
        } pop{stack};
        const std::string label = std::string(byPosition ? "by position" : "listed") +
                                  (mw.backwards ? " backwards" : "") + " over list " +
                                  std::to_string(k) + " at depth " + std::to_string(depth);
        for (;;) {
            Member* seen = w.next();
            const std::uint64_t token = next(mw);
            Member* expected = token ? memberOf(k, token) : nullptr;
            ASSERT_EQ(seen, expected) << where << ": " << label;
            if (!seen) {
                EXPECT_EQ(w.listGone(), generation[k] != mw.generation) << where << ": " << label;
                return;
            }
            mw.lastMember = seen;
            mw.lastDeleted = false;
            w.peek(0);
            w.peek(1);
            const int changes = pick(4);
            for (int c = 0; c < changes; c++) {
                change(depth);
                if (::testing::Test::HasFailure()) return;
            }
            // The member just visited, while its listing stands (compared as an address only:
            // it may have been deleted).
            const bool stands = generation[k] == mw.generation && listed(k, mw.last);
            ASSERT_EQ(w.current(), stands ? seen : nullptr) << where << ": " << label;
            // What the member's own pass would ask, as the innermost walk again.
            ASSERT_EQ(Zivuvuri::WalkLink::giving(seen), stands ? &w : nullptr)
                << where << ": " << label;
            // Deleted, as against taken out, whatever was born at its address since.
            ASSERT_EQ(w.givenDeleted(), mw.lastDeleted) << where << ": " << label;
        }
    }

    void change(int depth) {
        const int k = pick(2);
        std::vector<Ref>& v = refs[k];
        List& list = *lists[k];
        switch (pick(depth < 3 ? 11 : 10)) {
        case 0:
        case 1:
            where = "a new member added";
            add(k, make());
            break;
        case 2: {
            // Listed again, here or in the other list: searched for from now on.
            where = "a member listed again";
            if (!members.empty()) add(k, members[pick(static_cast<int>(members.size()))]);
            break;
        }
        case 3: {
            where = "every listing of a member taken out";
            if (v.empty()) break;
            Member* m = v[pick(static_cast<int>(v.size()))].member;
            list.removeAll(m);
            v.erase(std::remove_if(v.begin(), v.end(), [&](const Ref& r) { return r.member == m; }),
                    v.end());
            break;
        }
        case 4: {
            where = "a member's first listing taken out";
            if (v.empty()) break;
            Member* m = v[pick(static_cast<int>(v.size()))].member;
            list.removeFirst(m);
            v.erase(std::find_if(v.begin(), v.end(), [&](const Ref& r) { return r.member == m; }));
            break;
        }
        case 5: {
            // Deleted: it leaves both lists first, as members do; a new member is made at
            // once, where the allocator usually hands back the same block.
            where = "a member deleted";
            if (members.empty()) break;
            const size_t i = static_cast<size_t>(pick(static_cast<int>(members.size())));
            Member* m = members[i];
            for (int j = 0; j < 2; j++) {
                lists[j]->removeAll(m);
                refs[j].erase(std::remove_if(refs[j].begin(), refs[j].end(),
                                             [&](const Ref& r) { return r.member == m; }),
                              refs[j].end());
            }
            members.erase(members.begin() + static_cast<long>(i));
            for (ModelWalk* mw : stack)
                if (mw->lastMember == m) mw->lastDeleted = true;
            delete m;
            Member* reborn = make();
            if (pick(2)) add(k, reborn);
            break;
        }
        case 6: {
            where = "sorted";
            for (Member* m : members) m->key = pick(5);
            const auto less = [](const Member* a, const Member* b) { return a->key < b->key; };
            list.stableSort(less);
            std::stable_sort(v.begin(), v.end(),
                             [&](const Ref& a, const Ref& b) { return less(a.member, b.member); });
            break;
        }
        case 7:
            // A read by position closes the holes up.
            where = "read by position";
            if (!v.empty()) {
                const size_t i = static_cast<size_t>(pick(static_cast<int>(v.size())));
                ASSERT_EQ(list[i], v[i].member) << where;
            }
            break;
        case 8:
            if (pick(8) > 0) break;
            where = "cleared";
            list.clear();
            v.clear();
            break;
        case 9:
            if (pick(10) > 0) break;
            // The list goes with its owner: every walk over it ends.
            where = "destroyed";
            lists[k] = std::make_unique<List>();
            v.clear();
            generation[k]++;
            break;
        case 10:
            where = "a nested walk";
            walk(k, depth + 1);
            break;
        }
    }

    std::mt19937 rng;
    std::unique_ptr<List> lists[2];
    std::vector<Ref> refs[2];
    int generation[2] = {0, 0};
    std::vector<Member*> members;  // owned: every member made and not deleted
    std::vector<ModelWalk*> stack; // the walks under way, innermost last
    int nextId = 0;
    std::uint64_t nextToken = 1;
    std::string where = "the start";
};

TEST(SlotListWalks, EveryWalkMatchesTheModelWhateverChangesUnderIt) {
    for (unsigned seed = 1; seed <= 400 && !::testing::Test::HasFailure(); seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        WalkModel model(seed);
        model.run(25);
    }
}

// The ways a walk under the rule can be fooled, one each, beside the random runs: a member
// added where trailing holes were dropped, a member moved by a sort, a member born at the
// address of one taken out.
TEST(SlotListWalks, AWalkByTheRuleVisitsWhatItBeganWithOnly) {
    Member a{0, 2, {}}, b{1, 1, {}}, c{2, 0, {}}, d{3, 0, {}};
    {
        // Taking out the last two, then adding one, during a walk backwards from the last.
        List list;
        for (Member* m : {&a, &b, &c}) list.push_back(m);
        std::vector<int> seen;
        Walk w(list, Walk::AsBegun, Walk::Backwards);
        while (Member* m = w.next()) {
            seen.push_back(m->id);
            if (m == &c) {
                list.removeAll(&c);
                list.removeAll(&b);
                list.push_back(&d);
            }
        }
        EXPECT_EQ(seen, (std::vector<int>{2, 0}));
    }
    {
        // A sort during the walk moves the members it has still to visit.
        List list;
        for (Member* m : {&a, &b, &c}) list.push_back(m);
        std::vector<int> seen;
        Walk w(list);
        while (Member* m = w.next()) {
            seen.push_back(m->id);
            if (m == &a)
                list.stableSort([](const Member* x, const Member* y) { return x->key < y->key; });
        }
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(list, (std::vector<Member*>{&c, &b, &a}));
    }
    {
        // A walk by position visits what comes, and passes over the member that would move
        // into the place of one taken out at or before it.
        List list;
        for (Member* m : {&a, &b, &c}) list.push_back(m);
        std::vector<int> seen;
        Walk w(list, Walk::ByPosition);
        while (Member* m = w.next()) {
            seen.push_back(m->id);
            if (m == &a) {
                list.removeAll(&a);
                list.push_back(&d);
            }
        }
        EXPECT_EQ(seen, (std::vector<int>{0, 2, 3}));
    }
}

} // namespace
