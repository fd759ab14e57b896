#pragma once
// Forbids that a figure's routines hold across their waits. Routines stop when their object is
// deactivated, without reaching the steps that give their forbids back, so the figure cuts them
// short itself: it gives back every forbid still standing, once, and the later steps of a routine
// cut short take nothing.
#include <cstdint>

#include "game/world/character/forbidder.h"

namespace game {

class RoutineLocks {
  public:
    explicit RoutineLocks(const void* requester) : requester_(requester) {}

    // The epoch a routine starts in; it moves on whenever the routines are cut short.
    uint64_t epoch() const { return epoch_; }
    // Forbids `lock` for a routine started in `epoch`, unless the routines were cut short since (a
    // listener of an event or of a lock may disable the figure in the middle of a step). `held`
    // counts the forbids standing, so that each is given back once.
    void Take(Forbidder& lock, int& held, uint64_t epoch) {
        if (epoch != epoch_) return;
        ++held;  // counted first: a listener of the lock may cut the routines short at once
        lock.Forbid(requester_);
    }
    // Gives one standing forbid back; a lock already gone is only counted.
    void Give(Forbidder* lock, int& held) {
        if (held == 0) return;
        --held;
        if (lock) lock->Allow(requester_);
    }
    void GiveAll(Forbidder* lock, int& held) {
        while (held > 0) Give(lock, held);
    }
    // Voids the later steps of the routines running now.
    void CutShort() { ++epoch_; }

  private:
    const void* requester_;
    uint64_t epoch_ = 0;
};

}  // namespace game
