// ManagedList<Manager, T>: a manager's list of members that each stand in one manager's list
// at most (timers, tweens). It owns none of them; each side unlinks the other as it goes, so
// no list keeps a deleted member and no member a deleted manager. Header-only.
//
// A member T keeps `Manager* manager` (borrowed: the one manager listing it, or null) and
// `SlotListing managerListing` (where it stands in that list), and is friends with
// ManagedList<Manager, T>.
#pragma once

#include "foundation/ZvLogger.h"
#include "foundation/ZvSlotList.h"

namespace Zivuvuri {

template <class Manager, class T> class ManagedList {
public:
    using List = SlotList<T, MemberListing<T, &T::managerListing>>;

    ManagedList() = default;
    // The members still listed stay alive, listed nowhere.
    ~ManagedList() {
        for (T* member : list) member->manager = nullptr;
    }
    ManagedList(const ManagedList&) = delete;
    ManagedList& operator=(const ManagedList&) = delete;

    // Appends `member` to `owner`'s list. Scripts reach this directly, and a second listing
    // (here or by another manager) would outlive the member, whose destructor leaves only the
    // one manager it knows: a null member, or one listed already, is refused with
    // "<managerName>: refused a null <kind>\n" or "<managerName>: refused a <kind> already
    // listed by a <kind> manager\n".
    void add(Manager* owner, T* member, const char* managerName, const char* kind) {
        if (!member) {
            Logger::log("%s: refused a null %s\n", managerName, kind);
            return;
        }
        if (member->manager) {
            Logger::log("%s: refused a %s already listed by a %s manager\n", managerName, kind,
                        kind);
            return;
        }
        list.push_back(member);
        member->manager = owner;
    }
    // Takes it out, keeping the order of the rest, in constant time (amortised); nothing for a
    // member `owner` does not list.
    void remove(const Manager* owner, T* member) {
        if (!member || member->manager != owner) return;
        list.removeFirst(member);
        member->manager = nullptr;
    }

    List list; // listed
};

} // namespace Zivuvuri
