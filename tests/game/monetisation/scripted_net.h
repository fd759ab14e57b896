#pragma once
// Requests whose progress and outcome a test writes down in advance: each frame's progress read
// takes the next reading, and the request is done once every reading was taken.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/web_request.h"

namespace stash::testing {

struct RequestScript {
    std::vector<float> readings{0.5f};
    std::string error;  // of every attempt
    long status = 200;
    std::string bytes;
    bool never = false;  // never done (a stalled transfer that only a release ends)
    int failures = -1;   // with an error: only the first N attempts fail (-1: all)
};

class ScriptedNet {
  public:
    ScriptedNet() {
        engine::Net::SetFactory([this](const std::string& url) -> std::unique_ptr<engine::WebRequest> {
            requested.push_back(url);
            const auto it = scripts.find(url);
            RequestScript script = it == scripts.end() ? RequestScript{} : it->second;
            const int attempt = ++attempts[url];
            if (!script.error.empty() && script.failures >= 0 && attempt > script.failures)
                script.error.clear();
            return std::make_unique<Request>(url, script, released);
        });
    }
    ~ScriptedNet() { engine::Net::SetFactory({}); }
    ScriptedNet(const ScriptedNet&) = delete;
    ScriptedNet& operator=(const ScriptedNet&) = delete;

    std::map<std::string, RequestScript> scripts;
    std::vector<std::string> requested;  // every request made, in order
    std::map<std::string, int> attempts;
    std::shared_ptr<int> released = std::make_shared<int>(0);  // running requests cancelled

  private:
    class Request final : public engine::WebRequest {
      public:
        Request(std::string url, RequestScript script, std::shared_ptr<int> released)
            : url_(std::move(url)), script_(std::move(script)), released_(std::move(released)) {}
        ~Request() override { Release(); }
        const std::string& url() const override { return url_; }
        bool isDone() const override { return gone_ || (!script_.never && next_ >= script_.readings.size()); }
        float downloadProgress() const override {
            if (next_ < script_.readings.size()) return script_.readings[next_++];
            return script_.readings.empty() ? 0.0f : script_.readings.back();
        }
        std::string error() const override { return gone_ ? "released" : isDone() ? script_.error : ""; }
        long responseCode() const override { return isDone() ? script_.status : 0; }
        const std::string& bytes() const override { return script_.bytes; }
        void Release() override {
            if (gone_) return;
            if (!isDone()) ++*released_;
            gone_ = true;
            script_.bytes.clear();
        }

      private:
        std::string url_;
        RequestScript script_;
        std::shared_ptr<int> released_;
        mutable size_t next_ = 0;
        bool gone_ = false;
    };
};

}  // namespace stash::testing
