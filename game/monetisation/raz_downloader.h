#pragma once
// Fetches remote files for the adverts: requests wait in one queue shared by every downloader, at
// most one starts per frame, a URL already being fetched is refused, and a failed fetch is tried
// four times in all, one second of real time apart. The callback gets the finished request as a
// value; it comes once, and never after the downloader is gone (its transfers are cancelled).
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/web_request.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

class RAZDownloader : public engine::Behaviour {
  public:
    using Callback = std::function<void(const engine::WebResponse&)>;
    // Reads the request's last reported progress; keeps working after the downloader is gone.
    using ProgressQuery = std::function<float()>;

    struct DownloadRequest {
        std::string url;
        Callback onSuccess;
        Callback onError;
        float progress = 0;
        float lastLoggedProgress = -0.1f;
        uint64_t id = 0;  // shown in the progress lines
    };

    // The one class-level queue, safe from any thread.
    class PendingQueue {
      public:
        void Enqueue(std::shared_ptr<DownloadRequest> request);
        std::shared_ptr<DownloadRequest> TryDequeue();
        size_t Count() const;
        void Clear();

      private:
        mutable std::mutex mutex_;
        std::deque<std::shared_ptr<DownloadRequest>> queue_;
    };

    // URLs (as given) whose download has left the queue and not yet ended.
    std::vector<std::string> inProgress;

    // The current downloader: the instance, else any in the scene, else one made on a new object
    // "Downloader".
    static RAZDownloader& Instance();
    static engine::Ref<RAZDownloader> instance;
    static PendingQueue& pending();

    // Queues a GET of `url`; an empty query (and nothing queued) when the URL is in progress.
    ProgressQuery Download(const std::string& url, Callback onSuccess, Callback onError);
    bool FileIsDownloading(const std::string& url) const;

    void Awake() override;
    void Update() override;

  private:
    engine::Routine DownloadCoroutine(std::shared_ptr<DownloadRequest> request);
    void ReportProgress(DownloadRequest& request, float p);
    void RemoveInProgress(const std::string& url);
    void Call(const Callback& callback, const engine::WebResponse& response, const std::string& url);
};

}  // namespace game
