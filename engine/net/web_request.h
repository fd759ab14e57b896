#pragma once
// Module net: HTTP GET requests over libcurl, polled from the main thread; builds on core only (libcurl is
// in libengine_net, opened on the first request).
//
// HTTP GET requests. A request runs off the main thread (over libcurl) and is polled from the main
// thread once a frame, so a slow server never holds a frame up. The engine sends no headers of its
// own. Tests replace how requests are made with SetFactory, to script progress and outcome.
//
// A request fails (a non-empty `error`) on a network failure, a status of 400 or more (or a
// redirect status without a target), a body shorter than announced, a cut connection, a
// connection not made within the connect time-out, and a stall longer than the stall time-out.
// Redirects are followed up to five times, over http and https only, never from https down to
// http; certificates are always checked.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// What a finished request left: a plain value the receiver may keep.
struct WebResponse {
    std::string url;    // as requested
    long status = 0;    // the last HTTP status; 0 when no response came
    std::string error;  // empty on success
    std::string bytes;  // the body received, also on an HTTP error
    // Drops the bytes; harmless to repeat.
    void Release() {
        bytes.clear();
        bytes.shrink_to_fit();
    }
};

class WebRequest {
  public:
    virtual ~WebRequest() = default;
    virtual const std::string& url() const = 0;
    virtual bool isDone() const = 0;
    // 0..1; 1 once done.
    virtual float downloadProgress() const = 0;
    // Empty while running and on success.
    virtual std::string error() const = 0;
    virtual long responseCode() const = 0;
    // The body; complete once done.
    virtual const std::string& bytes() const = 0;
    // Cancels a running transfer and drops the body; harmless to repeat. A cancelled request
    // reads as done with an error.
    virtual void Release() = 0;

    // The outcome as a value (with a copy of the bytes).
    WebResponse TakeResponse();
};

struct NetSettings {
    long connectTimeoutMs = 10000;
    // An error when no byte came for this long; there is no cap on the whole transfer.
    long stallTimeoutSeconds = 30;
};

class Net {
  public:
    using Factory = std::function<std::unique_ptr<WebRequest>(const std::string& url)>;

    // Starts a GET of `url`.
    static std::unique_ptr<WebRequest> Get(const std::string& url);

    // Tests: make requests with `factory` instead (an empty one restores the real requests).
    static void SetFactory(Factory factory);
    static NetSettings& settings();

    // Whether a redirect from `from` to `to` may be followed: http or https only, never from
    // https to http.
    static bool RedirectAllowed(const std::string& from, const std::string& to);
};

namespace detail {
// Whether `url` starts with "<scheme>://", the scheme in any case.
bool HasScheme(const std::string& url, std::string_view scheme);
}  // namespace detail

}  // namespace engine
