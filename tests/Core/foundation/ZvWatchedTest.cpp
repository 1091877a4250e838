// Watched borrows and WatchedList against a plain model: objects live in a few fixed slots, so
// every object born after another died takes a freed object's address, and the model knows
// each object by a birth number the engine never sees. A borrow must read as its own object
// while that lives and as null afterwards, whoever is born in its place; a list must read as
// the objects listed and alive, in order, and stay within a bound of them however it is fed.
#include "foundation/ZvWatched.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <random>
#include <vector>

using Zivuvuri::AliveFlag;
using Zivuvuri::Watched;
using Zivuvuri::WatchedList;

namespace {

struct Thing {
    explicit Thing(int birth) : birth(birth) {}
    ~Thing() { alive.clear(); }
    std::shared_ptr<const bool> getAliveFlag() const { return alive.share(); }

    int birth;
    AliveFlag alive;
};

// Things in four slots: born() makes one in the slot of a dead one, or reuses none.
class Nursery {
public:
    Nursery() { std::fill(std::begin(born_), std::end(born_), 0); }
    ~Nursery() {
        for (int s = 0; s < Slots; s++)
            if (born_[s]) at(s)->~Thing();
    }
    Thing* bear(int slot) {
        if (born_[slot]) at(slot)->~Thing();
        born_[slot] = ++births;
        return new (storage[slot]) Thing(births);
    }
    void kill(int slot) {
        if (!born_[slot]) return;
        at(slot)->~Thing();
        born_[slot] = 0;
    }
    // The birth number of the thing alive in `slot`, 0 for none.
    int alive(int slot) const { return born_[slot]; }
    Thing* at(int slot) { return std::launder(reinterpret_cast<Thing*>(storage[slot])); }
    // The birth number of a thing alive at `p`, 0 when none is.
    int birthAt(const Thing* p) {
        for (int s = 0; s < Slots; s++)
            if (born_[s] && at(s) == p) return born_[s];
        return 0;
    }

    static constexpr int Slots = 4;

private:
    alignas(Thing) unsigned char storage[Slots][sizeof(Thing)];
    int born_[Slots];
    int births = 0;
};

} // namespace

// A borrow reads its own object, null once it goes, and never the newcomer born at its
// address; a copy reads the same; an empty borrow is neither.
TEST(Watched, ReadsItsObjectUntilItGoesAndNeverItsSuccessor) {
    Nursery nursery;
    Thing* first = nursery.bear(0);
    const Watched<Thing> watched(first);
    const Watched<Thing> copy = watched;
    EXPECT_EQ(watched.get(), first);
    EXPECT_FALSE(watched.lost());
    nursery.kill(0);
    Thing* successor = nursery.bear(0);
    ASSERT_EQ(successor, first); // born at the very address
    for (const Watched<Thing>* w : {&watched, &copy}) {
        EXPECT_EQ(w->get(), nullptr);
        EXPECT_TRUE(w->lost());
    }
    EXPECT_EQ(Watched<Thing>(successor).get(), successor);
    const Watched<Thing> none;
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_FALSE(none.lost());
}

// A copied object is another one: it has a flag of its own, and assigning one to another
// leaves each its own watchers.
TEST(Watched, ACopiedObjectLivesAndGoesOnItsOwn) {
    auto original = std::make_unique<Thing>(1);
    const Watched<Thing> ofOriginal(original.get());
    auto copy = std::make_unique<Thing>(*original);
    const Watched<Thing> ofCopy(copy.get());
    *copy = *original;
    copy.reset();
    EXPECT_EQ(ofOriginal.get(), original.get());
    EXPECT_TRUE(ofCopy.lost());
    auto other = std::make_unique<Thing>(2);
    const Watched<Thing> ofOther(other.get());
    *other = *original;
    original.reset();
    EXPECT_EQ(ofOther.get(), other.get());
    EXPECT_TRUE(ofOriginal.lost());
}

// An object that lives on as another (renew): those who watched it before see it gone, those
// who watch it after see it alive.
TEST(Watched, RenewingEndsTheOldWatchesAndServesNewOnes) {
    Thing thing(1);
    const Watched<Thing> before(&thing);
    thing.alive.renew();
    const Watched<Thing> after(&thing);
    EXPECT_TRUE(before.lost());
    EXPECT_EQ(after.get(), &thing);
    thing.alive.renew();
    EXPECT_TRUE(after.lost());
    EXPECT_EQ(Watched<Thing>(&thing).get(), &thing);
}

// Random runs against the model, fed by push_back (every listing kept, in order) or by insert
// (each object once, in the order of its first listing): deaths and births in the slots
// between the calls. Every read matches the model, and a list fed by insert holds at most
// twice the objects that can be alive at once and 16, whichever way they come (alternating
// ones never meet the duplicate check of the last entry).
TEST(WatchedList, MatchesAModelWithObjectsBornAtFreedAddresses) {
    for (const bool inserting : {false, true}) {
        for (unsigned seed = 1; seed <= 40; seed++) {
            SCOPED_TRACE(::testing::Message()
                         << (inserting ? "insert" : "push_back") << ", seed " << seed);
            std::mt19937 rng(seed);
            auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
            Nursery nursery;
            WatchedList<Thing> list;
            std::vector<int> model; // birth numbers listed, in order
            for (int s = 0; s < Nursery::Slots; s++) nursery.bear(s);
            for (int step = 0; step < 400 && !::testing::Test::HasFailure(); step++) {
                const int slot = pick(Nursery::Slots);
                switch (pick(16)) {
                case 0: nursery.kill(slot); break;
                case 1: nursery.bear(slot); break;
                default: {
                    const int birth = nursery.alive(slot);
                    if (!birth) break;
                    const bool listed = std::count(model.begin(), model.end(), birth) > 0;
                    if (inserting) {
                        list.insert(nursery.at(slot));
                        if (!listed) model.push_back(birth);
                    } else {
                        list.push_back(nursery.at(slot));
                        model.push_back(birth);
                    }
                }
                }
                // The model's listings of the living, as the list should read them.
                std::vector<int> expected;
                for (int birth : model) {
                    bool lives = false;
                    for (int s = 0; s < Nursery::Slots; s++) lives |= nursery.alive(s) == birth;
                    if (lives) expected.push_back(birth);
                }
                std::vector<int> read;
                for (Thing* t : list.live()) read.push_back(nursery.birthAt(t));
                if (inserting) {
                    // Between tidies an object may be listed again; each reads once, first
                    // where it was first listed.
                    std::vector<int> once;
                    for (int birth : read)
                        if (std::find(once.begin(), once.end(), birth) == once.end())
                            once.push_back(birth);
                    EXPECT_EQ(once, expected) << "step " << step;
                    EXPECT_LE(list.size(), 2 * Nursery::Slots + 16) << "step " << step;
                } else {
                    EXPECT_EQ(read, expected) << "step " << step;
                    ASSERT_EQ(list.size(), expected.size());
                    for (size_t i = 0; i < expected.size(); i++)
                        EXPECT_EQ(nursery.birthAt(list[i]), expected[i]);
                }
                for (int s = 0; s < Nursery::Slots; s++) {
                    const int birth = nursery.alive(s);
                    const bool listed = birth && std::find(expected.begin(), expected.end(),
                                                           birth) != expected.end();
                    EXPECT_EQ(list.contains(nursery.at(s)), listed) << "slot " << s;
                }
            }
        }
    }
}

// Holders listed in turn, as every child names the mask it is given: the list keeps each once
// in time, and does not grow with the listings.
TEST(WatchedList, ListingsInTurnKeepTheListWithinItsBound) {
    Thing a(1), b(2), c(3);
    WatchedList<Thing> list;
    for (int i = 0; i < 3000; i++) {
        list.insert(i % 2 ? &b : &a);
        if (i % 7 == 0) list.insert(&c);
        ASSERT_LE(list.size(), 2u * 3 + 16) << "after " << i + 1 << " listings";
    }
    std::vector<Thing*> once;
    for (Thing* t : list.live())
        if (std::find(once.begin(), once.end(), t) == once.end()) once.push_back(t);
    EXPECT_EQ(once, (std::vector<Thing*>{&a, &c, &b}));
}
