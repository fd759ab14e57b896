/*
 * Keeps a list of requesters that forbid something and raises onAllow or onDisallow when the
 * overall answer flips. Each change to the list compares the answer before and after, and Changed
 * delivers the flips in order.
 */
#include "game/world/character/forbidder.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace game {

void ForbidderBase::Forbid(Requester requester) {
    if (!requester) throw std::invalid_argument("Forbidder: a requester must not be null");
    const bool wasAllowed = IsAllow();
    // Repeats are kept, and Allow removes one entry per call, so two calls by one requester need
    // two to undo.
    forbidders_.push_back(requester);
    Changed(wasAllowed);
}

void ForbidderBase::Allow(Requester requester) {
    const auto it = std::find(forbidders_.begin(), forbidders_.end(), requester);
    if (it == forbidders_.end()) return;
    const bool wasAllowed = IsAllow();
    forbidders_.erase(it);
    Changed(wasAllowed);
}

void ForbidderBase::setForbidders(std::vector<Requester> requesters) {
    if (std::find(requesters.begin(), requesters.end(), nullptr) != requesters.end())
        throw std::invalid_argument("Forbidder: a requester must not be null");
    const bool wasAllowed = IsAllow();
    forbidders_ = std::move(requesters);
    Changed(wasAllowed);
}

void ForbidderBase::Changed(bool wasAllowed) {
    if (IsAllow() == wasAllowed) return;
    pending_.push_back(IsAllow());
    if (delivering_) return;  // the outer delivery picks it up once its listeners are through

    // Resets the flag even when a listener throws; left set, it would make later flips queue up
    // without being delivered.
    struct Delivering {
        ForbidderBase& self;
        explicit Delivering(ForbidderBase& f) : self(f) { self.delivering_ = true; }
        ~Delivering() {
            self.delivering_ = false;
            self.pending_.clear();
        }
    } scope(*this);
    while (!pending_.empty()) {
        const bool allow = pending_.front();
        pending_.pop_front();
        (allow ? onAllow : onDisallow).Invoke();
    }
}

}  // namespace game
