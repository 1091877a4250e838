// Event borrows no row reaches (headless): a screen told of an event its sender dispatched
// before going, with a new entity built in the sender's very memory, so no allocator's luck
// decides whether a check by address would be fooled.
#include "screens/ZvScreen.h"
#include "screens/ZvScreenEntity.h"

#include <gtest/gtest.h>

#include <new>

using namespace Zivuvuri;

namespace {

// An entity in memory the test owns, so the next one is born at the same address.
struct ReusableEntity {
    ScreenEntity* make() { return new (storage) ScreenEntity(); }
    void destroy() { reinterpret_cast<ScreenEntity*>(storage)->~ScreenEntity(); }
    alignas(ScreenEntity) unsigned char storage[sizeof(ScreenEntity)];
};

} // namespace

// A screen finds the sender of a ScreenEvent among its entities by the event's dispatcher: an
// event kept past its sender names none, so it moves neither the newcomer at the sender's
// address nor anyone else.
TEST(TimeLifetimes, AnEventKeptPastItsSenderMovesNoNewcomerAtItsAddress) {
    Screen screen;
    ScreenEntity below;
    screen.addChild(&below);
    ReusableEntity memory;
    ScreenEntity* sender = screen.addChild(memory.make());
    ScreenEvent kept;
    sender->dispatchEventNoDelete(&kept, ScreenEvent::SCREEN_EVENT_TO_BOTTOM);
    ASSERT_EQ(screen.children.back(), &below); // the screen took it from the sender

    screen.removeChild(sender);
    memory.destroy();
    ScreenEntity* newcomer = screen.addChild(memory.make());
    ASSERT_EQ(static_cast<void*>(newcomer), static_cast<void*>(sender));
    screen.handleEvent(&kept);
    EXPECT_EQ(screen.children.back(), newcomer);
    EXPECT_EQ(kept.getDispatcher(), nullptr);

    screen.removeChild(newcomer);
    memory.destroy();
    screen.removeChild(&below);
}
