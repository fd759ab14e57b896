/*
 * Pins down a lock that counts requests: it allows while its list of requesters is empty, and
 * announces a change only when that list goes from empty to filled or back. The tests drive it
 * through Forbid, Allow and setForbidders, then compare the permission, the remaining requesters
 * and the callbacks heard. The later tests change the lock or its subscriptions from inside a
 * callback. They expect one transition to reach its listeners before the next is delivered, and
 * each transition to use the subscriptions present when it began.
 */
#include "game/world/character/forbidder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace game {
namespace {

using Strings = std::vector<std::string>;
using Requesters = std::vector<ForbidderBase::Requester>;

static_assert(!std::is_convertible_v<const Forbidder&, bool>, "only an explicit test reads the permission");
// Direct construction still has to work, because the tests read the lock through
// static_cast<bool>. Together the two assertions hold only for an explicit conversion.
static_assert(std::is_constructible_v<bool, const Forbidder&>);

// Subscribes `who` to both transitions, writing what it hears to `log`.
void Listen(ForbidderBase& f, Strings& log, const std::string& who) {
    // `who` is copied because the listener outlives this call, while `log` is held by reference
    // and must live as long as the events can fire.
    f.onDisallow.AddListener([&log, who] { log.push_back(who + ":disallow"); });
    f.onAllow.AddListener([&log, who] { log.push_back(who + ":allow"); });
}

TEST(ForbidderTest, RequestSequences) {
    struct Step {
        char op;   // 'F' forbid, 'A' allow
        char who;  // 'A', 'B'; 'C' never forbids
        bool allowAfter;
        std::string fired;  // the callback this step runs, if any
    };
    struct Row {
        std::string name;
        std::vector<Step> steps;
        // Repeats count and order matters: forbidding by A, B, A and then one allow by A drops the
        // front entry and leaves "BA".
        std::string remaining;  // who still forbids, in order
        int allows, disallows;
    };
    const std::vector<Row> rows = {
        {"allow by a stranger on an empty forbidder", {{'A', 'C', true, ""}}, "", 0, 0},
        {"one requester", {{'F', 'A', false, "disallow"}, {'A', 'A', true, "allow"}}, "", 1, 1},
        {"two requesters: the last allow releases",
         {{'F', 'A', false, "disallow"},
          {'F', 'B', false, ""},
          {'A', 'A', false, ""},
          {'A', 'B', true, "allow"}},
         "",
         1,
         1},
        {"repeats need as many allows",
         {{'F', 'A', false, "disallow"},
          {'F', 'A', false, ""},
          {'A', 'A', false, ""},
          {'A', 'A', true, "allow"},
          {'A', 'A', true, ""}},
         "",
         1,
         1},
        {"a stranger cannot release",
         {{'F', 'A', false, "disallow"}, {'A', 'C', false, ""}, {'A', 'A', true, "allow"}},
         "",
         1,
         1},
        {"the first request of a repeated requester goes",
         {{'F', 'A', false, "disallow"}, {'F', 'B', false, ""}, {'F', 'A', false, ""}, {'A', 'A', false, ""}},
         "BA",
         0,
         1},
        {"every cycle fires again",
         {{'F', 'A', false, "disallow"},
          {'A', 'A', true, "allow"},
          {'F', 'B', false, "disallow"},
          {'A', 'B', true, "allow"}},
         "",
         2,
         2},
    };
    // Requests are told apart by address, so a lock that compared the pointed-to values would mix
    // these three up.
    const int a = 0, b = 0, c = 0;  // equal values, distinct requesters
    const auto requester = [&](char who) -> const void* { return who == 'A' ? &a : who == 'B' ? &b : &c; };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Forbidder f;
        std::string fired;
        int allows = 0, disallows = 0;
        // Appending rather than assigning makes a double call within one step show up as
        // "allowallow" and fail the comparison.
        f.onAllow.AddListener([&] { fired += "allow", ++allows; });
        f.onDisallow.AddListener([&] { fired += "disallow", ++disallows; });
        ASSERT_TRUE(f) << "created allowing";
        for (size_t i = 0; i < row.steps.size(); ++i) {
            const Step& s = row.steps[i];
            SCOPED_TRACE(::testing::Message() << "step " << i << ": " << s.op << s.who);
            // Cleared before each step, so an empty expectation means this step ran no callback at
            // all.
            fired.clear();
            s.op == 'F' ? f.Forbid(requester(s.who)) : f.Allow(requester(s.who));
            EXPECT_EQ(f.IsAllow(), s.allowAfter);
            EXPECT_EQ(static_cast<bool>(f), s.allowAfter);
            EXPECT_EQ(fired, s.fired);
        }
        Requesters remaining;
        for (char who : row.remaining) remaining.push_back(requester(who));
        EXPECT_EQ(f.forbidders(), remaining);
        EXPECT_EQ(allows, row.allows);
        EXPECT_EQ(disallows, row.disallows);
    }
}

TEST(ForbidderTest, NullIsNoRequester) {
    Forbidder f;
    EXPECT_THROW(f.Forbid(nullptr), std::invalid_argument);
    // The throw must come before anything is stored, or the lock would stay shut with a requester
    // nobody can name.
    EXPECT_TRUE(f.forbidders().empty());
    f.Allow(nullptr);  // never forbade: nothing happens
    EXPECT_TRUE(f);
}

TEST(ForbidderTest, SettingTheRequestersFiresOnlyOnATransition) {
    Forbidder f;
    Strings heard;
    Listen(f, heard, "L");
    const int a = 0, b = 0;
    // Three entries arrive at once, yet the lock shuts only once, so one disallow is heard.
    f.setForbidders({&a, &b, &a});
    EXPECT_FALSE(f);
    f.setForbidders({&b});
    // The previous call replaced the list instead of adding to it, so `a` is a stranger here and
    // its allow changes nothing.
    f.Allow(&a);
    EXPECT_EQ(f.forbidders(), (Requesters{&b}));
    // The null comes after a valid entry, so the whole list has to be checked before the old one
    // is touched.
    EXPECT_THROW(f.setForbidders({&a, nullptr}), std::invalid_argument);
    EXPECT_EQ(f.forbidders(), (Requesters{&b})) << "a refused list changes nothing";
    f.setForbidders({});
    EXPECT_TRUE(f);
    EXPECT_EQ(heard, (Strings{"L:disallow", "L:allow"}));
}

TEST(ForbidderTest, ListenerAllowsInsideItsOwnCallback) {
    Forbidder f;
    const int self = 0;
    Strings heard;
    // Runs while the disallow is still being delivered; the allow it causes has to wait until the
    // mover has heard the disallow.
    f.onDisallow.AddListener([&] { f.Allow(&self); });
    Listen(f, heard, "mover");  // subscribed after the one that lifts the lock
    f.Forbid(&self);
    EXPECT_TRUE(f);
    // Heard in the order they happened, so a mover that follows the lock ends switched on.
    EXPECT_EQ(heard, (Strings{"mover:disallow", "mover:allow"}));
}

TEST(ForbidderTest, NestedTransitionsReachEveryListenerInOrder) {
    Forbidder f;
    const int a = 0, b = 0;
    Strings heard;
    // False only for the first round: `a` locks and is released, `b` locks again, and the second
    // disallow then asks for nothing, leaving `b` as the sole requester.
    bool relocked = false;
    f.onDisallow.AddListener([&] {
        heard.push_back("first:disallow");
        if (!relocked) f.Allow(&a);
        // Checked right after the nested Allow returns: had it delivered its event at once,
        // "first:allow" would already be last.
        EXPECT_EQ(heard.back(), "first:disallow") << "a nested transition waits for this delivery";
    });
    f.onAllow.AddListener([&] {
        heard.push_back("first:allow");
        if (!relocked) relocked = true, f.Forbid(&b);
    });
    Listen(f, heard, "second");
    f.Forbid(&a);
    EXPECT_FALSE(f);
    EXPECT_EQ(f.forbidders(), (Requesters{&b}));
    EXPECT_EQ(heard, (Strings{"first:disallow", "second:disallow", "first:allow", "second:allow",
                              "first:disallow", "second:disallow"}));
}

TEST(ForbidderTest, SubscriptionsFromACallbackTakeEffectAtTheNextTransition) {
    Forbidder f;
    const int a = 0;
    Strings heard;
    // Captured by reference because the ids are assigned only after the lambda is built; both are
    // set before Forbid first runs it.
    engine::EventBase::ListenerId selfId = 0, otherId = 0;
    selfId = f.onDisallow.AddListener([&] {
        heard.push_back("self");
        f.onDisallow.RemoveListener(selfId);
        f.onDisallow.RemoveListener(otherId);
        f.onDisallow.AddListener([&] { heard.push_back("added"); });
    });
    otherId = f.onDisallow.AddListener([&] { heard.push_back("other"); });

    f.Forbid(&a);
    EXPECT_EQ(heard, (Strings{"self", "other"})) << "the list as it was when the transition began";
    heard.clear();
    // The lock must open first, since a second Forbid on a shut lock is no transition and would
    // call nobody.
    f.Allow(&a);
    f.Forbid(&a);
    EXPECT_EQ(heard, (Strings{"added"}));
}

TEST(ForbidderTest, ListenerAddedDuringATransitionHearsTheNestedOne) {
    Forbidder f;
    const int a = 0;
    Strings heard;
    f.onDisallow.AddListener([&] {
        // Subscribed before the Allow below starts the nested transition, so it belongs to that
        // transition's listeners although the outer one is still running.
        f.onAllow.AddListener([&] { heard.push_back("allow"); });
        f.Allow(&a);
    });
    f.Forbid(&a);
    EXPECT_EQ(heard, (Strings{"allow"}));
}

}  // namespace
}  // namespace game
