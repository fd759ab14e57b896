// The requests made over libcurl, in libengine_net (opened by Net::Get on the first request).
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/net/web_request.h"

namespace engine {

namespace {

// Five redirects are followed; the sixth ends the request with an error.
constexpr int kMaxRedirects = 5;
constexpr size_t kMaxBodyBytes = size_t{64} << 20;  // outside input: never let it exhaust memory

// One transfer, shared by the request (main thread) and the worker. The worker owns every field
// until it sets `done`; after that only the main thread touches them.
struct Transfer {
    std::string url;  // the current address, after redirects
    std::string body;
    // Empty after a successful transfer.
    std::string error;
    long status = 0;
    int redirects = 0;
    // OnBody can only tell curl that it failed, so this flag carries the reason to Ended.
    bool tooLarge = false;
    NetSettings settings;
    CURL* easy = nullptr;
    // curl writes here through a raw pointer, so the Transfer must outlive its easy handle.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The atomics are the exception to the ownership rule: the main thread reads progress and sets
    // cancelled while the transfer runs.
    std::atomic<float> progress{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Checked before appending, so the body never grows past the limit. Returning fewer bytes than
    // were offered makes curl abort the transfer.
    if (t.body.size() + n > kMaxBodyBytes) {
        t.tooLarge = true;
        return 0;
    }
    t.body.append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    // The total is 0 while the length is unknown, and progress then keeps its last value. 250 of
    // 1000 bytes gives 0.25.
    if (total > 0)
        t.progress.store(std::min(1.0f, static_cast<float>(now) / static_cast<float>(total)),
                         std::memory_order_relaxed);
    // A nonzero result makes curl abort, so a cancel also takes effect in the middle of a
    // download.
    return t.cancelled.load(std::memory_order_relaxed) ? 1 : 0;
}

// Runs every transfer on one thread through a curl multi handle.
class Worker {
  public:
    Worker() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // The multi handle must exist before the thread starts, as Loop uses it at once.
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { Loop(); });
    }
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        // Cuts short the poll in Loop so that it sees stop_. The join must come before the
        // cleanup, because the thread uses multi_ until it returns.
        curl_multi_wakeup(multi_);
        thread_.join();
        curl_multi_cleanup(multi_);
    }

    void Add(std::shared_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(transfer));
        }
        // curl_multi_wakeup may be called from another thread, unlike the other multi calls, which
        // is why new work goes through incoming_ and not straight to curl.
        curl_multi_wakeup(multi_);
    }
    void Wake() { curl_multi_wakeup(multi_); }

  private:
    void Loop() {
        for (;;) {
            std::vector<std::shared_ptr<Transfer>> arrived;
            {
                // The lock covers only the swap, so Add never waits for network work.
                std::lock_guard lock(mutex_);
                if (stop_) break;
                arrived.swap(incoming_);
            }
            for (auto& t : arrived) Start(std::move(t));
            for (auto it = running_.begin(); it != running_.end();) {
                if (it->second->cancelled.load()) {
                    // This copy keeps the Transfer alive after the erase, which may drop the last
                    // other reference.
                    auto t = it->second;
                    it = running_.erase(it);
                    Finish(*t, "Request was released");
                } else {
                    ++it;
                }
            }
            int active = 0;
            curl_multi_perform(multi_, &active);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left))
                if (message->msg == CURLMSG_DONE) Ended(message->easy_handle, message->data.result);
            // Sleeps until a socket is ready or a wakeup comes, for 100 ms at most.
            curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
        }
        for (auto& [easy, t] : running_) Finish(*t, "Request was released");
        running_.clear();
    }

    // Sets up the handle on the worker thread. curl gets raw pointers into the Transfer, and the
    // entry in running_ keeps it alive while the transfer runs.
    void Start(std::shared_ptr<Transfer> t) {
        t->easy = curl_easy_init();
        if (!t->easy) {
            t->error = "Cannot start the request";
            t->done.store(true);
            return;
        }
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // followed here, where each hop is checked
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t->settings.connectTimeoutMs);
        // Fails a transfer that stays below 1 byte per second for the stall time. There is no
        // limit on the total time, so a slow but steady download may go on.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, t->settings.stallTimeoutSeconds);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        if (!detail::HasScheme(t->url, "http") && !detail::HasScheme(t->url, "https")) {
            Finish(*t, "Only http and https addresses are fetched: " + t->url);
            return;
        }
        curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
        curl_multi_add_handle(multi_, e);
        running_.emplace(e, std::move(t));
    }

    void Ended(CURL* easy, CURLcode result) {
        const auto it = running_.find(easy);
        if (it == running_.end()) return;
        std::shared_ptr<Transfer> t = it->second;
        // Taken out first: every path below either finishes the transfer or puts it back for the
        // next hop.
        running_.erase(it);
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &t->status);
        // Tested before the result, since curl would report only a general write error.
        if (t->tooLarge)
            return Finish(*t, "The body is larger than " + std::to_string(kMaxBodyBytes) + " bytes");
        if (result != CURLE_OK) {
            std::string error = curl_easy_strerror(result);
            if (t->errorBuffer[0]) error += std::string(": ") + t->errorBuffer;
            return Finish(*t, error);
        }
        char* next = nullptr;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &next);
        if (t->status >= 300 && t->status < 400 && next) {
            // Copied, because the string belongs to the easy handle, which is reused for the next
            // hop.
            const std::string target = next;
            if (t->redirects >= kMaxRedirects)
                return Finish(*t, "Too many redirects (more than " + std::to_string(kMaxRedirects) + ")");
            if (!Net::RedirectAllowed(t->url, target))
                return Finish(*t, "Redirect from " + t->url + " to " + target + " refused");
            // An easy handle has to leave the multi handle and be added again to run a second
            // time. The redirect's own body and progress are dropped, so only the final answer
            // counts.
            curl_multi_remove_handle(multi_, easy);
            ++t->redirects;
            t->url = target;
            t->body.clear();
            t->errorBuffer[0] = '\0';
            t->progress.store(0);
            curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
            curl_multi_add_handle(multi_, easy);
            running_.emplace(easy, std::move(t));
            return;
        }
        // Covers answers such as 304, which name no new address.
        if (t->status >= 300 && t->status < 400)
            return Finish(*t, "HTTP status " + std::to_string(t->status) + " without a place to go");
        if (t->status >= 400) return Finish(*t, "HTTP error " + std::to_string(t->status));
        // A body of unknown length never moved the progress, so it is set to full here.
        t->progress.store(1);
        Finish(*t, "");
    }

    void Finish(Transfer& t, std::string error) {
        if (t.easy) {
            curl_multi_remove_handle(multi_, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        t.error = std::move(error);
        // Must be the last write: the release store pairs with the acquire load in isDone, so a
        // main thread that sees true also sees the body, status and error.
        t.done.store(true, std::memory_order_release);
    }

    std::mutex mutex_;
    std::vector<std::shared_ptr<Transfer>> incoming_;
    bool stop_ = false;
    CURLM* multi_ = nullptr;
    std::map<CURL*, std::shared_ptr<Transfer>> running_;  // worker thread only
    std::thread thread_;
};

// Requests share one worker, and only they own it. When the last one goes the thread ends, and a
// later request starts a new one.
std::shared_ptr<Worker> SharedWorker() {
    static std::mutex mutex;
    static std::weak_ptr<Worker> current;
    std::lock_guard lock(mutex);
    std::shared_ptr<Worker> worker = current.lock();
    if (!worker) {
        worker = std::make_shared<Worker>();
        current = worker;
    }
    return worker;
}

class CurlRequest final : public WebRequest {
  public:
    explicit CurlRequest(const std::string& url) : url_(url), transfer_(std::make_shared<Transfer>()) {
        transfer_->url = url;
        // The settings are copied on the calling thread, so later changes do not affect this
        // request.
        transfer_->settings = Net::settings();
        worker_ = SharedWorker();
        worker_->Add(transfer_);
    }
    ~CurlRequest() override { Release(); }

    const std::string& url() const override { return url_; }
    // A released request counts as done, so code waiting on it does not wait forever.
    bool isDone() const override { return released_ || transfer_->done.load(std::memory_order_acquire); }
    float downloadProgress() const override {
        return released_ ? 0.0f : transfer_->progress.load(std::memory_order_relaxed);
    }
    std::string error() const override {
        if (released_) return "Request was released";
        return isDone() ? transfer_->error : std::string();
    }
    long responseCode() const override { return !released_ && isDone() ? transfer_->status : 0; }
    const std::string& bytes() const override {
        // Gives the returned reference something lasting to point to while there is no body to
        // show.
        static const std::string none;
        return !released_ && isDone() ? transfer_->body : none;
    }
    void Release() override {
        if (released_) return;
        released_ = true;
        // Does not wait for the worker, which drops the transfer on a later pass and holds its own
        // reference until then.
        transfer_->cancelled.store(true);
        worker_->Wake();
    }

  private:
    std::string url_;
    std::shared_ptr<Transfer> transfer_;
    // Keeps the thread running for this request. Destroying the last holder joins the thread, so
    // that destructor waits for the loop to end.
    std::shared_ptr<Worker> worker_;
    bool released_ = false;
};

}  // namespace

}  // namespace engine

// Looked up by Net::Get.
extern "C" __attribute__((visibility("default"))) engine::WebRequest* stash_open_web_request(
    const std::string* url) {
    // The caller owns the returned object. The address is copied, so the string need only last for
    // this call, but the pointer must not be null.
    return new engine::CurlRequest(*url);
}
