#pragma once
// An HTTP server on 127.0.0.1 at a port the system picks, for tests of downloads. It serves routes
// the test sets, counts the requests per path, and stops (joining its thread) when destroyed.
// Every wait inside it is bounded, so a test can never hang on it.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace stash::testing {

class LoopbackServer {
  public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&, int attempt)>;

    LoopbackServer() {
        server_.set_keep_alive_max_count(1);
        server_.set_read_timeout(5, 0);
        server_.set_write_timeout(5, 0);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Handler handler;
            int attempt = 0;
            {
                std::lock_guard lock(mutex_);
                attempt = ++hits_[request.path];
                targets_[request.path] = request.target;
                const auto it = routes_.find(request.path);
                if (it != routes_.end()) handler = it->second;
            }
            if (handler)
                handler(request, response, attempt);
            else
                response.status = 404;
        });
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 500 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~LoopbackServer() {
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void Route(const std::string& path, Handler handler) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(handler);
    }
    // A fixed answer on every attempt.
    void Serve(const std::string& path, int status, const std::string& body) {
        Route(path, [status, body](const httplib::Request&, httplib::Response& r, int) {
            r.status = status;
            r.set_content(body, "text/plain");
        });
    }

    int Hits(const std::string& path) const {
        std::lock_guard lock(mutex_);
        const auto it = hits_.find(path);
        return it == hits_.end() ? 0 : it->second;
    }
    // The query of the last request to `path`.
    std::string LastTarget(const std::string& path) const {
        std::lock_guard lock(mutex_);
        const auto it = targets_.find(path);
        return it == targets_.end() ? "" : it->second;
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }
    // True once the server is being stopped: handlers that hold a connection open end then.
    bool stopping() const { return stopping_; }

    // A port on which nothing listens (bound, then closed again).
    static int ClosedPort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        if (fd >= 0) ::close(fd);
        return port;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Handler> routes_;
    std::map<std::string, int> hits_;
    std::map<std::string, std::string> targets_;
};

}  // namespace stash::testing
