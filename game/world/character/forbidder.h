#pragma once
// A permission that any number of requesters can veto: allowed while nobody forbids. Requests
// count (two forbids by one requester need two allows), and listeners hear only the two
// transitions, so a mover can switch itself off and on without polling.
//
// A requester is any object, known by its address alone: it is never dereferenced, so a task or a
// component that is already gone can still be allowed again.
//
// The state changes at once, but a transition raised from inside a callback waits until the one
// being delivered has reached every listener: each listener hears the transitions in the order
// they happened and the last one it hears matches the state. Listeners added or removed from a
// callback take effect at the next transition.
#include <deque>
#include <vector>

#include "engine/data/event.h"

namespace game {

class ForbidderBase {
  public:
    using Requester = const void*;

    ForbidderBase() = default;
    // Listeners hold on to the forbidder, so it keeps one address for life.
    ForbidderBase(const ForbidderBase&) = delete;
    ForbidderBase& operator=(const ForbidderBase&) = delete;

    bool IsAllow() const { return forbidders_.empty(); }

    // Throws std::invalid_argument for a null requester.
    void Forbid(Requester requester);
    // Removes one request of `requester`; one that never forbade changes nothing.
    void Allow(Requester requester);

    // Who forbids now, in the order of their requests; the same requester may stand more than once.
    const std::vector<Requester>& forbidders() const { return forbidders_; }
    // Replaces the requests; a change between allowing and forbidding runs its callback as
    // Forbid and Allow would. Throws std::invalid_argument (changing nothing) on a null entry.
    void setForbidders(std::vector<Requester> requesters);

    engine::Event<> onAllow;
    engine::Event<> onDisallow;

  private:
    void Changed(bool wasAllowed);

    std::vector<Requester> forbidders_;
    std::deque<bool> pending_;  // transitions waiting for delivery: true for allow
    bool delivering_ = false;
};

class Forbidder : public ForbidderBase {
  public:
    explicit operator bool() const { return IsAllow(); }
};

}  // namespace game
