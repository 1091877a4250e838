// automaton: the base of every unit the game ticks once per frame (the terminal, rooms,
// character displays), the global list of automata in insertion order, the queue of positions
// that die during a frame, and the frame counter. An automaton is deleted only by reaping, at
// the end of the tick pass of the frame it died in (or by a script, see the destructor).
#pragma once

#include "foundation/ZvEventDispatcher.h"

#include <list>
#include <vector>

class automaton;

using automaton_list = std::list<automaton*>;

// Frames counted: 0 during start-up, one more at the start of every frame.
extern int ticks;
// Every inserted automaton, in insertion order. An element is null once its automaton was
// deleted while still listed; the tick pass skips it and reaping erases it.
extern automaton_list automata;
// Positions queued for reaping, in the order they were queued.
extern std::vector<automaton_list::iterator> dying_auto;

class automaton : public Zivuvuri::EventHandler {
public:
    automaton();
    // Destroys `owned` without deleting what it holds (die does). An automaton deleted while
    // it is listed, as a script can do, leaves its element null and queued, so the list never
    // holds a dangling pointer.
    ~automaton() override;

    // Unless done: counts `frame` once the automaton is older than 0 frames; past `rollover`,
    // advances `state` and sets `rollover` to 0 (so state then grows every tick). Both
    // counters stop at INT_MAX.
    virtual void tick();
    // Sets `done`, deletes the owned dispatchers at once and queues the automaton for
    // reaping. It is queued once however often it dies, and only while it is listed (an
    // automaton never inserted is never reaped). Overrides call it.
    virtual void die();
    // Appends the automaton to `automata` and keeps its position in `anchor`; an automaton
    // already listed keeps its one position (scripts can insert any automaton again).
    // Overrides call it first.
    virtual void insert();

    // ticks - born, held to the int range.
    int age() const;

    bool done = false;
    int born; // `ticks` at construction
    int frame = 0;
    int state = 0;
    int rollover = 1;
    automaton_list::iterator anchor;               // own position in `automata`, set by insert
    std::vector<Zivuvuri::EventDispatcher*> owned; // screens and scenes; deleted by die

private:
    friend void reap_automata();
    bool listed = false; // in `automata` and not reaped yet
    bool queued = false; // its position is in `dying_auto`
};

// The tick pass: every listed automaton from the first to the end, the end read again after
// every step, so automata inserted during the pass are ticked in it too.
void tick_automata();
// Reaping: for each queued position in queue order (positions queued meanwhile included),
// erases it from `automata` and deletes its automaton when there is one; then empties the queue.
void reap_automata();
