// The automata list, the tick pass, reaping and the automaton's base behaviour.
#include "automaton.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>

int ticks = 0;
automaton_list automata;
std::vector<automaton_list::iterator> dying_auto;

automaton::automaton() : born(ticks) {}

automaton::~automaton() {
    if (!listed) return;
    *anchor = nullptr;
    if (!queued) dying_auto.push_back(anchor);
}

namespace {

// One more, held at the int's end: a script may have stored INT_MAX in a counter.
int countedOn(int counter) { return counter < INT_MAX ? counter + 1 : counter; }

} // namespace

void automaton::tick() {
    if (done) return;
    if (age() > 0) frame = countedOn(frame);
    if (frame > rollover) {
        state = countedOn(state);
        rollover = 0;
    }
}

void automaton::die() {
    done = true;
    // Taken out first: a dispatcher's destructor may reach this automaton again.
    std::vector<Zivuvuri::EventDispatcher*> going;
    going.swap(owned);
    for (Zivuvuri::EventDispatcher* dispatcher : going) delete dispatcher;
    if (listed && !queued) {
        dying_auto.push_back(anchor);
        queued = true;
    }
}

void automaton::insert() {
    // Listed once: a second element would dangle after reaping erased the first.
    if (listed) return;
    automata.push_back(this);
    anchor = std::prev(automata.end());
    listed = true;
}

int automaton::age() const {
    // A script may set `born` anywhere in the int range; the age is held to it, with its sign.
    const long long age = static_cast<long long>(ticks) - born;
    return static_cast<int>(std::clamp<long long>(age, INT_MIN, INT_MAX));
}

void tick_automata() {
    for (auto it = automata.begin(); it != automata.end(); ++it)
        if (*it) (*it)->tick();
}

void reap_automata() {
    if (dying_auto.empty()) return;
    for (size_t i = 0; i < dying_auto.size(); ++i) {
        const automaton_list::iterator position = dying_auto[i];
        automaton* dead = *position;
        automata.erase(position);
        if (!dead) continue;
        dead->listed = false; // its destructor must not touch the erased position
        delete dead;
    }
    dying_auto.clear();
}
