// Automata and the frame's tick pass and reaping: counters frame by frame, deferred removal in
// the order of death, owned dispatchers deleted at once, automata inserted during the pass,
// and the guards (dying twice, dying uninserted, deleted while listed by a script).
#include "automaton.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> deleted; // names, in order of deletion
std::vector<std::string> ran;     // names, for each tick that ran (not done)

// An automaton that notes its ticks and deletion and may act during its tick.
struct Probe : automaton {
    explicit Probe(std::string name) : name(std::move(name)) {}
    ~Probe() override { deleted.push_back(name); }
    void tick() override {
        const bool wasDone = done;
        automaton::tick();
        if (!wasDone) {
            ticked.push_back(frame);
            ran.push_back(name);
        }
        if (onTick && !wasDone) onTick();
    }
    std::string name;
    std::vector<int> ticked; // frame after each tick that ran
    std::function<void()> onTick;
};

struct Owned : Zivuvuri::EventDispatcher {
    explicit Owned(bool* gone) : gone(gone) {}
    ~Owned() override { *gone = true; }
    bool* gone;
};

// One frame of the game without its core.
void frame() {
    ++ticks;
    tick_automata();
    reap_automata();
}

class Automata : public ::testing::Test {
protected:
    void SetUp() override {
        deleted.clear();
        ran.clear();
    }
    void TearDown() override {
        for (automaton* a : automata) delete a;
        automata.clear();
        dying_auto.clear();
        ticks = 0;
    }
};

} // namespace

TEST_F(Automata, CountersFrameByFrame) {
    auto* atStart = new Probe("start"); // born 0
    atStart->insert();
    struct Row {
        int frame, state, rollover;
    } expected[] = {{1, 0, 1}, {2, 1, 0}, {3, 2, 0}, {4, 3, 0}};
    Probe* later = nullptr;
    for (const Row& row : expected) {
        frame();
        EXPECT_EQ(atStart->frame, row.frame) << "frame " << ticks;
        EXPECT_EQ(atStart->state, row.state) << "frame " << ticks;
        EXPECT_EQ(atStart->rollover, row.rollover) << "frame " << ticks;
        if (ticks == 2) {
            // Inserted during frame 2 outside the pass: born 2, ticked from frame 3 with age 1.
            later = new Probe("later");
            later->insert();
        }
    }
    EXPECT_EQ(later->born, 2);
    EXPECT_EQ(later->age(), 2);
    EXPECT_EQ(later->ticked, (std::vector<int>{1, 2}));
    // A script raising rollover again holds state until frame passes it.
    atStart->rollover = 6;
    frame();
    frame();
    EXPECT_EQ(atStart->state, 3);
    frame();
    EXPECT_EQ(atStart->state, 4);
}

TEST_F(Automata, AnAutomatonInsertedDuringThePassIsTickedInItWithAgeZero) {
    auto* parent = new Probe("parent");
    parent->insert();
    Probe* child = nullptr;
    parent->onTick = [&] {
        if (child) return;
        child = new Probe("child");
        child->insert();
    };
    frame();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->ticked, (std::vector<int>{0})); // ticked in the same pass, frame stays 0
    frame();
    EXPECT_EQ(child->ticked, (std::vector<int>{0, 1}));
}

TEST_F(Automata, DeathIsDeferredToReapingInTheOrderOfDeath) {
    auto* a = new Probe("a");
    auto* b = new Probe("b");
    auto* c = new Probe("c");
    auto* d = new Probe("d");
    for (Probe* p : {a, b, c, d}) p->insert();
    bool ownedGone = false;
    c->owned.push_back(new Owned(&ownedGone));
    c->owned.push_back(nullptr);
    bool ownedGoneWhenDTicked = false;
    d->onTick = [&] { ownedGoneWhenDTicked = ownedGone; };
    a->onTick = [&] {
        c->die(); // later in the list: its tick is skipped, its owned dispatcher goes now
        b->die();
    };
    frame();
    EXPECT_TRUE(ownedGoneWhenDTicked);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "d"})); // the dead ones' ticks return at once
    EXPECT_EQ(deleted, (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(automata.size(), 2u);
    EXPECT_TRUE(dying_auto.empty());
}

TEST_F(Automata, DyingTwiceOrUninsertedIsReapedAtMostOnce) {
    auto* twice = new Probe("twice");
    twice->insert();
    twice->die();
    twice->die();
    EXPECT_EQ(dying_auto.size(), 1u);
    Probe loose("loose"); // never inserted: marked done, never queued nor reaped
    bool ownedGone = false;
    loose.owned.push_back(new Owned(&ownedGone));
    loose.die();
    EXPECT_TRUE(loose.done);
    EXPECT_TRUE(ownedGone);
    frame();
    EXPECT_EQ(deleted, (std::vector<std::string>{"twice"}));
    EXPECT_TRUE(automata.empty());
}

TEST_F(Automata, AnAutomatonDeletedWhileListedLeavesANullElementThatReapingErases) {
    auto* a = new Probe("a");
    auto* b = new Probe("b");
    auto* c = new Probe("c");
    for (Probe* p : {a, b, c}) p->insert();
    a->onTick = [&] { // as a script's delete row would
        delete b;
        a->onTick = nullptr;
    };
    frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(automata.size(), 2u);
    // Dead first, then deleted before reaping: erased once, not deleted twice.
    c->onTick = [&] {
        a->die();
        delete a;
    };
    frame();
    EXPECT_EQ(deleted, (std::vector<std::string>{"b", "a"}));
    ASSERT_EQ(automata.size(), 1u);
    EXPECT_EQ(automata.front(), c);
    EXPECT_TRUE(dying_auto.empty());
}

TEST_F(Automata, ReapingAlsoReapsWhatDiesWhileItReaps) {
    auto* keeper = new Probe("keeper");
    auto* other = new Probe("other");
    keeper->insert();
    other->insert();
    struct Killer : Probe {
        Killer(automaton* victim) : Probe("killer"), victim(victim) {}
        ~Killer() override { delete victim; } // a listed automaton, deleted from a destructor
        automaton* victim;
    };
    auto* killer = new Killer(other);
    killer->insert();
    killer->die();
    frame();
    EXPECT_EQ(deleted, (std::vector<std::string>{"other", "killer"}));
    ASSERT_EQ(automata.size(), 1u);
    EXPECT_EQ(automata.front(), keeper);
}
