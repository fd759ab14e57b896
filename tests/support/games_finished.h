#pragma once
// The scores of the games reported finished to the publisher's analytics while it lives.
#include <vector>

#include "game/monetisation/publisher_analytics.h"

namespace stash::testing {

class GamesFinished {
  public:
    GamesFinished()
        : token_(game::PublisherAnalyticsManager::gameFinished().Add(
              [this](bool, float score, const std::string&, const game::ExtraData&) {
                  scores.push_back(score);
              })) {}
    ~GamesFinished() { game::PublisherAnalyticsManager::gameFinished().Remove(token_); }
    GamesFinished(const GamesFinished&) = delete;
    GamesFinished& operator=(const GamesFinished&) = delete;

    std::vector<float> scores;

  private:
    game::CallbackToken token_;
};

}  // namespace stash::testing
