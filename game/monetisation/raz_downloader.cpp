/*
 * Runs downloads as engine coroutines and hands each result to a callback. Download just queues a
 * request; Update takes it out, lists its URL as in progress and starts DownloadCoroutine, which
 * polls the transfer, retries on error, calls one of the two callbacks and takes the URL off the
 * list. The queue, the coroutine and the progress query share ownership of the request.
 */
#include "game/monetisation/raz_downloader.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/data/registry.h"
#include "engine/data/resources.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/monetisation/raz_logger.h"

namespace game {

namespace {

constexpr const char* kRoutine = "[Downloader.DownloadCoroutine] ";
constexpr int kRetries = 3;
constexpr float kRetryWaitSeconds = 1;

std::atomic<uint64_t> nextRequestId{1};

// "5", "12.5": the shortest form, whatever the locale.
std::string Percent(float p) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, p * 100.0f);
    return std::string(buffer, result.ptr);
}

// Takes the URL off the downloader's list when a routine is stopped before its end (the object was
// deactivated), so the URL can be fetched again.
struct InProgressEntry {
    engine::Ref<RAZDownloader> owner;
    std::string url;
    // Passed in as a function because RemoveInProgress is private to the downloader; the lambda
    // that calls it is written inside a member, which has access.
    std::function<void(RAZDownloader&, const std::string&)> remove;
    bool removed = false;
    void Remove() {
        // The routine calls Remove at its end and the destructor calls it again; without this
        // check the second call could take off the entry of another download of the same URL.
        if (removed) return;
        removed = true;
        if (RAZDownloader* d = owner.get()) remove(*d, url);
    }
    ~InProgressEntry() { Remove(); }
};

}  // namespace

engine::Ref<RAZDownloader> RAZDownloader::instance;

void RAZDownloader::PendingQueue::Enqueue(std::shared_ptr<DownloadRequest> request) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(request));
}

std::shared_ptr<RAZDownloader::DownloadRequest> RAZDownloader::PendingQueue::TryDequeue() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return nullptr;
    auto request = std::move(queue_.front());
    queue_.pop_front();
    return request;
}

size_t RAZDownloader::PendingQueue::Count() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void RAZDownloader::PendingQueue::Clear() {
    std::lock_guard lock(mutex_);
    queue_.clear();
}

RAZDownloader::PendingQueue& RAZDownloader::pending() {
    static PendingQueue queue;
    return queue;
}

RAZDownloader& RAZDownloader::Instance() {
    if (!instance) instance = engine::FindObjectOfType<RAZDownloader>();
    if (!instance) instance = &engine::GameObject::Create("Downloader").AddComponent<RAZDownloader>();
    return *instance;
}

void RAZDownloader::Awake() {
    // The first downloader stays the instance and a later one destroys itself.
    if (instance && instance.get() != this) {
        engine::Destroy(*this);
        return;
    }
    instance = this;
}

RAZDownloader::ProgressQuery RAZDownloader::Download(const std::string& url, Callback onSuccess,
                                                     Callback onError) {
    if (FileIsDownloading(url)) return {};
    auto request = std::make_shared<DownloadRequest>();
    request->url = url;
    request->onSuccess = std::move(onSuccess);
    request->onError = std::move(onError);
    request->id = nextRequestId.fetch_add(1);
    pending().Enqueue(request);
    return [request]() { return request->progress; };
}

bool RAZDownloader::FileIsDownloading(const std::string& url) const {
    return std::find(inProgress.begin(), inProgress.end(), url) != inProgress.end();
}

void RAZDownloader::Update() {
    if (auto request = pending().TryDequeue()) {
        inProgress.push_back(request->url);
        StartCoroutine(DownloadCoroutine(std::move(request)));
    }
}

void RAZDownloader::RemoveInProgress(const std::string& url) {
    // Erases a single entry. Two requests for one URL can be queued before either starts, which
    // lists it twice, and each routine then removes one.
    const auto it = std::find(inProgress.begin(), inProgress.end(), url);
    if (it != inProgress.end()) inProgress.erase(it);
}

void RAZDownloader::ReportProgress(DownloadRequest& request, float p) {
    request.progress = p;
    // Logs about once per tenth. From the initial -0.1, a progress of 0.02 is logged and stored as
    // 0; 0.07 is skipped; 0.13 is logged and stored as 0.1. A value below the stored one means a
    // retry began again, and is logged too.
    if (p < request.lastLoggedProgress || p >= request.lastLoggedProgress + 0.1f) {
        RAZLogger::Log("[Downloader " + std::to_string(request.id) + "] download progress " + Percent(p) +
                       "%");
        request.lastLoggedProgress = std::trunc(p * 10.0f) / 10.0f;
    }
}

void RAZDownloader::Call(const Callback& callback, const engine::WebResponse& response,
                         const std::string& url) {
    // Exceptions from the callback stop here, so the routine still reaches its clean-up.
    if (!callback) return;
    try {
        callback(response);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(kRoutine) + "Callback for " + url + " failed: " + e.what(), this);
    } catch (...) {
        engine::Log::Error(std::string(kRoutine) + "Callback for " + url + " failed", this);
    }
}

engine::Routine RAZDownloader::DownloadCoroutine(std::shared_ptr<DownloadRequest> request) {
    InProgressEntry entry{this, request->url,
                          [](RAZDownloader& d, const std::string& url) { d.RemoveInProgress(url); }};
    // The trimmed form is used for the transfer and the logs, while the in-progress list keeps the
    // URL as given, so the entry above must use request->url to find it.
    const std::string url(engine::TrimBlanks(request->url));
    RAZLogger::Log(std::string(kRoutine) + "Download file : " + url);

    // The request lives in this frame: stopping the routine (the downloader destroyed or hidden)
    // destroys it, which cancels the transfer, and no callback follows.
    std::unique_ptr<engine::WebRequest> web;
    // The captures live in the lambda object, not in the coroutine it returns, so it is kept in a
    // named local that outlasts both awaits.
    auto attempt = [&]() -> engine::Routine {
        web = engine::Net::Get(url);
        float lastProgress = 0;
        while (!web->isDone()) {
            const float p = web->downloadProgress();
            // After 0.10, a progress of 0.105 is ignored and 0.12 is reported; a fall is reported
            // at once.
            if (p > lastProgress + 0.01f || p < lastProgress) {
                lastProgress = p;
                ReportProgress(*request, p);
            }
            co_await engine::NextFrame{};
        }
    };
    co_await attempt();
    int retries = 0;
    while (!web->error().empty() && retries < kRetries) {
        ++retries;
        RAZLogger::Log(std::string(kRoutine) + std::to_string(retries) + " error: " + web->error());
        web->Release();
        co_await engine::WaitForSecondsRealtime{kRetryWaitSeconds};
        co_await attempt();
    }

    const engine::WebResponse response = web->TakeResponse();
    if (response.error.empty()) {
        RAZLogger::Log(std::string(kRoutine) + "Download finished " + url);
        Call(request->onSuccess, response, url);
    } else {
        RAZLogger::Log(std::string(kRoutine) + "Last error: " + response.error);
        Call(request->onError, response, url);
    }

    // A progress query may keep the request; it need not keep what the callbacks hold.
    request->onSuccess = nullptr;
    request->onError = nullptr;
    // Comes after the callback, so a callback that asks for the same URL again is still refused.
    entry.Remove();
    // An exception from the release must not keep the routine from unloading unused assets.
    try {
        web->Release();
    } catch (...) {
    }
    engine::Resources::UnloadUnusedAssets();
}

ENGINE_REGISTER(RAZDownloader) {}

}  // namespace game
