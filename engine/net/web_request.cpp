/*
 * Turns a URL into a request object that the caller owns and polls, and holds what all requests
 * share: the settings and an optional replacement factory. Net::Get asks the factory first and
 * otherwise looks up an entry point in a library at run time. When that lookup throws, the caller
 * still gets a request, already done, with the exception's text as its error.
 */
#include "engine/net/web_request.h"

#include <cctype>
#include <stdexcept>

#include "engine/core/plugin.h"

namespace engine {

namespace detail {

bool HasScheme(const std::string& url, std::string_view scheme) {
    // The 3 is the length of "://", so the loop and the compare below stay inside the string: for
    // "http" the url needs at least 7 characters.
    if (url.size() < scheme.size() + 3) return false;
    // Only the url is lowered, so `scheme` has to be passed in lower case.
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return url.compare(scheme.size(), 3, "://") == 0;
}

}  // namespace detail

namespace {

// A request that could not be made: done at once, with the reason.
class FailedRequest final : public WebRequest {
  public:
    FailedRequest(const std::string& url, std::string error) : url_(url), error_(std::move(error)) {}
    const std::string& url() const override { return url_; }
    bool isDone() const override { return true; }
    float downloadProgress() const override { return 1; }
    std::string error() const override { return error_; }
    long responseCode() const override { return 0; }
    const std::string& bytes() const override { return none_; }
    void Release() override {}

  private:
    std::string url_, error_, none_;
};

// A local static is built on first use, so SetFactory works whatever order static initialisers run
// in.
Net::Factory& CustomFactory() {
    static Net::Factory factory;
    return factory;
}

}  // namespace

WebResponse WebRequest::TakeResponse() {
    WebResponse response;
    response.url = url();
    response.status = responseCode();
    response.error = error();
    // Copies the body, so the request keeps its own until it is released.
    response.bytes = bytes();
    return response;
}

std::unique_ptr<WebRequest> Net::Get(const std::string& url) {
    if (CustomFactory()) return CustomFactory()(url);
    using Open = WebRequest* (*)(const std::string*);
    Open open = nullptr;
    try {
        open = reinterpret_cast<Open>(detail::PluginEntry("libengine_net.so", "stash_open_web_request"));
    } catch (const std::exception& e) {
        return std::make_unique<FailedRequest>(url, e.what());
    }
    return std::unique_ptr<WebRequest>(open(&url));
}

void Net::SetFactory(Factory factory) {
    CustomFactory() = std::move(factory);
}

NetSettings& Net::settings() {
    static NetSettings settings;
    return settings;
}

bool Net::RedirectAllowed(const std::string& from, const std::string& to) {
    using detail::HasScheme;
    const bool web = HasScheme(to, "http") || HasScheme(to, "https");
    return web && !(HasScheme(from, "https") && !HasScheme(to, "https"));
}

}  // namespace engine
