/*
 * Loads one picture from the data folder or the web and shows it full screen over a paused game.
 * Init picks the orientation and calls LoadImage, which ends in ShowPicture and imageLoaded once a
 * picture has decoded. ShowAd then saves and changes the world through PauseWorld and turns the
 * canvas on. Close reverses this through ResumeWorld, which also answers the stored callback, and
 * GoToUrl is a Close that opens the store page as well. The `showing` flag ties these together: a
 * second show is refused while it is set, and closing does nothing without it.
 */
#include "game/monetisation/own_ads_provider.h"

#include <algorithm>
#include <exception>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/platform/application.h"
#include "engine/platform/data_files.h"
#include "engine/platform/screen.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "game/core/logger.h"
#include "game/monetisation/ads_config.h"
#include "game/monetisation/ads_controller.h"
#include "game/monetisation/raz_downloader.h"

namespace game {

namespace {

void Say(const std::string& line) {
    Logger::Instance().Log(line);
}

// A square screen counts as upright, and so does a height of 0, which is tested first to avoid the
// division.
bool Wide() {
    return engine::Screen::height() > 0 &&
           float(engine::Screen::width()) / float(engine::Screen::height()) > 1;
}

// A view without a copy: the text has to outlive the span.
std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Accepts null, so references left unset in the scene are simply skipped.
void SetObjectActive(engine::Component* component, bool active) {
    if (component) component->gameObject().SetActive(active);
}

// A sprite over the whole texture, pivot at its lower-left corner.
std::shared_ptr<engine::Sprite> WholeSprite(std::shared_ptr<engine::Texture> texture) {
    // The size is read before the texture is moved into the sprite; afterwards the pointer would
    // be empty.
    const engine::Rect rect(0, 0, float(texture->width()), float(texture->height()));
    return engine::Sprite::Create(std::move(texture), rect, engine::Vector2(0, 0));
}

// Refuses whatever could lead out of the folder the name is later joined to: "a.png" passes, while
// "../a.png" and "..\a.png" fail on their separators.
bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool HttpAddress(const std::string& address) {
    return engine::detail::HasScheme(address, "https") || engine::detail::HasScheme(address, "http");
}

}  // namespace

bool OwnAdsProvider::IsStoreAddress(std::string_view address) {
    if (!engine::detail::HasScheme(std::string(address), "https")) return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be refused
    // as control characters.
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    const std::string_view rest = address.substr(8);
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    // An @ is refused because the text before it is user information, which can look like the host
    // while the real host follows. A leading colon means a port without a host.
    return !host.empty() && host.find('@') == std::string_view::npos && host[0] != ':';
}

// Settings replace the scene's values first, then non-empty addresses from the advert config
// replace the picture addresses.
void OwnAdsProvider::Init() {
    if (AdsSettings* s = settings.get()) {
        gameUrl = s->GetValue("GAMEURL", gameUrl);
        updateImage = s->GetValue("UPDATEIMAGE", updateImage);
        ReadChance();
    }
    const AdsConfig& config = AdsConfig::Current();
    if (!config.verticalImageURL.empty()) verticalImageURL = config.verticalImageURL;
    if (!config.horizontalImageURL.empty()) horizontalImageURL = config.horizontalImageURL;
    SetObjectActive(adCanvas.get(), false);
    SetObjectActive(imgVertical.get(), false);
    SetObjectActive(imgHorizontal.get(), false);
    // The orientation is fixed here and has to be set before LoadImage, because StoredName depends
    // on it. A later turn of the device does not change the chosen image object.
    orientation = Wide() ? ImageOrientation::horizontal : ImageOrientation::vertical;
    activeImage = orientation == ImageOrientation::horizontal ? imgHorizontal : imgVertical;
    LoadImage(updateImage);
    initialized = true;
}

// With `update` set, the stored picture is ignored and a new one is downloaded. Otherwise a stored
// picture that decodes ends the work here, without any request.
void OwnAdsProvider::LoadImage(bool update) {
    engine::Log::Error(std::string("!!!!!!!!!!!![OwnAdsProvider.Initialize] update image ") +
                       TrueFalse(update));
    imageUrl = Wide() ? horizontalImageURL : verticalImageURL;
    if (!update && engine::DataFiles::Exists(StoredName())) {
        engine::Log::Error("!!!!!!!!!!!![OwnAdsProvider.Initialize] load local image");
        if (auto texture = LoadLocalTexture(StoredName())) {
            ShowPicture(std::move(texture));
            imageLoaded = true;
            return;
        }
        // A stored copy that does not decode is no picture: fetch a fresh one.
        engine::Log::Warning(std::string("[OwnAdsProvider] the stored picture ") + StoredName() +
                             " is not an image; it is deleted and downloaded again");
        // A failed delete is only logged, so the download below still gets its chance.
        try {
            engine::DataFiles::Delete(StoredName());
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[OwnAdsProvider] cannot delete ") + StoredName() + ": " +
                               e.what());
        }
    }
    if (imageUrl.empty()) {
        engine::Log::Info("[OwnAdsProvider] no picture address is set; the own advert stays off");
        return;
    }
    if (!HttpAddress(imageUrl)) {
        engine::Log::Error("[OwnAdsProvider.DownloadError] " + imageUrl + " is not an http or https address");
        return;
    }
    // The identifier is joined on without a separator, so the configured address has to end where
    // it belongs. imageUrl is assigned anew on each call, so the suffix does not pile up.
    imageUrl += engine::Application::identifier() + "&market=android";
    // The download may outlast this provider; the Ref then yields null and the answer is dropped.
    engine::Ref<OwnAdsProvider> self(this);
    RAZDownloader::Instance().Download(
        imageUrl,
        [self](const engine::WebResponse& download) {
            if (OwnAdsProvider* p = self.get()) p->OnImageDownloaded(download);
        },
        [self](const engine::WebResponse& download) {
            if (OwnAdsProvider* p = self.get()) p->OnImageDownloadFailed(download);
        });
}

// Gives null for a missing file, a failed read and a failed decode alike, so LoadImage needs just
// one test before it downloads afresh.
std::shared_ptr<engine::Texture> OwnAdsProvider::LoadLocalTexture(std::string_view name) {
    std::optional<std::string> bytes;
    try {
        bytes = engine::DataFiles::Read(name);
    } catch (const std::exception& e) {
        engine::Log::Warning("[OwnAdsProvider] cannot read " + std::string(name) + ": " + e.what());
        return nullptr;
    }
    if (!bytes) return nullptr;
    auto texture = std::make_shared<engine::Texture>(2, 2, engine::TextureFormat::RGB24, false);
    // DecodeImage reports through its text: an empty one means success, anything else is the
    // reason for the refusal.
    const std::string problem = texture->DecodeImage(Bytes(*bytes), kImageLimits);
    if (!problem.empty()) {
        engine::Log::Warning("[OwnAdsProvider] " + std::string(name) + ": " + problem);
        return nullptr;
    }
    return texture;
}

// The picture is decoded before it is stored, so bytes that are not an image never replace a good
// stored copy. The folder prefix "Data/", 5 characters, is cut from the stored name because
// StoreImage adds it again.
void OwnAdsProvider::OnImageDownloaded(const engine::WebResponse& download) {
    Say("Image downloaded!!!!!!!!!!!");
    try {
        auto texture = std::make_shared<engine::Texture>(2, 2, engine::TextureFormat::RGB24, false);
        const std::string problem = texture->DecodeImage(Bytes(download.bytes), kImageLimits);
        if (!problem.empty()) {
            Say("[OwnAdsProvider.DownloadError] " + download.url + " not an image: " + problem);
            return;
        }
        // A failed store is logged there; the picture still shows.
        StoreImage(download, std::string(StoredName()).substr(5));
        imageLoaded = true;
        // Taken now because the next statements move the texture away.
        const float pictureAspect = float(texture->width()) / float(texture->height());
        ShowPicture(std::move(texture));
        if (engine::Canvas* canvas = adCanvas.get())
            if (auto* scaler = canvas->gameObject().GetComponent<engine::CanvasScaler>()) {
                scaler->referenceResolution = orientation == ImageOrientation::horizontal
                                                  ? engine::Vector2(1920, 1080)
                                                  : engine::Vector2(1080, 1920);
                const float screenAspect = engine::Screen::height() > 0 ? float(engine::Screen::width()) /
                                                                              float(engine::Screen::height())
                                                                        : 1.0f;
                // Compares the shapes of picture and screen. A 1080 by 1920 picture (0.56) on a
                // 1080 by 2340 screen (0.46) is relatively wider and gives 0; on a 1536 by 2048
                // screen (0.75) it gives 1.
                scaler->matchWidthOrHeight = pictureAspect > screenAspect ? 0.0f : 1.0f;
            }
    } catch (const std::exception& e) {
        // Nothing is thrown back into the downloader.
        Say(std::string("[OwnAdsProvider.DownloadError] ") + download.url + " not an image: " + e.what());
    }
}

// Only logs: nothing is retried, and imageLoaded keeps its value.
void OwnAdsProvider::OnImageDownloadFailed(const engine::WebResponse& download) {
    Say("[OwnAdsProvider.DownloadError]");
    Say("[DownloadError] " + download.url + " failed:" + download.error);
}

bool OwnAdsProvider::StoreImage(const engine::WebResponse& download, const std::string& name) {
    try {
        // Thrown inside the try on purpose of the flow: a bad name is logged and answered with
        // false like any failed write.
        if (!IsPlainFileName(name)) throw std::invalid_argument("\"" + name + "\" is not a plain file name");
        engine::DataFiles::CreateFolder("Data");
        const std::string stored = "Data/" + name;
        Say("Store to " + engine::DataFiles::Resolve(stored).string());
        // The replace is atomic, so the old picture stays until the new one is whole.
        if (engine::DataFiles::Exists(stored)) Say("Delete file");
        Say("Write file");
        engine::DataFiles::WriteAtomically(stored, download.bytes);
        return true;
    } catch (const std::exception& e) {
        Say(std::string("Exception: ") + e.what());
        return false;
    }
}

// The sprite goes to the image chosen in Init; without one the picture is dropped.
void OwnAdsProvider::ShowPicture(std::shared_ptr<engine::Texture> texture) {
    if (engine::Image* image = activeImage.get()) image->sprite = WholeSprite(std::move(texture));
}

// A chance of 0 or less switches this advert off, and only interstitials are offered. ShowAd
// repeats the same conditions for callers that did not ask first.
bool OwnAdsProvider::IsAdReady(AdKind kind) {
    return kind == AdKind::interstitial && chance > 0 && imageLoaded && !showing;
}

void OwnAdsProvider::ShowAd(AdKind kind, Callback callback) {
    if (showing) {
        Answer(callback, false);
        return;
    }
    if (!initialized) Init();
    if (!initialized) return;
    if (!(chance > 0 && kind == AdKind::interstitial && imageLoaded)) return;
    closeCallback = std::move(callback);
    // When PauseWorld throws it has already put the world back, so only the callback is cleared
    // here, and `showing` was not yet set.
    try {
        PauseWorld();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Exception ") + e.what());
        closeCallback = nullptr;
        return;
    }
    showing = true;
    AdsController* controller = AdsController::Existing();
    // Asked before HideBanner, since afterwards the answer would no longer tell whether
    // ResumeWorld has a banner to bring back.
    bannerWasShowing = controller && controller->IsBannerShowing();
    if (controller) controller->HideBanner();
    SetObjectActive(adCanvas.get(), true);
    SetObjectActive(activeImage.get(), true);
}

// Inactive roots are left out, so they are neither hidden nor switched on by the resume.
std::vector<engine::GameObject*> OwnAdsProvider::CollectRoots() {
    std::vector<engine::GameObject*> roots;
    for (engine::Scene* scene : engine::SceneManager::GetLoadedScenes()) {
        if (!scene) continue;
        for (engine::GameObject* root : scene->GetRootGameObjects())
            if (root && root->activeInHierarchy() &&
                std::find(roots.begin(), roots.end(), root) == roots.end())
                roots.push_back(root);
    }
    return roots;
}

// Keeps two roots active during a show: the one holding this provider, which has to go on running,
// and the downloader's, if there is a downloader.
bool OwnAdsProvider::IsKeptRoot(const engine::GameObject& root) const {
    if (&root == &const_cast<OwnAdsProvider*>(this)->transform().root().gameObject()) return true;
    RAZDownloader* downloader = RAZDownloader::instance.get();
    return downloader && &root == &downloader->transform().root().gameObject();
}

void OwnAdsProvider::PauseWorld() {
    // Saved before anything changes, as both the failure path below and ResumeWorld restore from
    // these values.
    savedVolume = engine::AudioListener::volume();
    savedAudioPause = engine::AudioListener::pause();
    savedTimeScale = engine::Time::timeScale();
    std::vector<engine::Ref<engine::GameObject>> roots;
    std::vector<bool> states;
    try {
        // Normal volume, sound and time let the advert run even when the game was muted or halted
        // at a time scale of 0.
        engine::AudioListener::setVolume(1);
        engine::AudioListener::setPause(false);
        engine::Time::setTimeScale(1);
        for (engine::GameObject* root : CollectRoots()) {
            // Object and state are noted before the root is hidden, so a failure during hiding
            // also restores that root. Kept roots are listed too, which keeps both lists in step
            // by index.
            roots.emplace_back(root);
            states.push_back(root->activeSelf());
            if (IsKeptRoot(*root)) continue;
            if (beforeHidingRoot) beforeHidingRoot(*root);
            root->SetActive(false);
        }
    } catch (...) {
        // A pause that fails half-way puts back what it changed.
        for (size_t i = 0; i < roots.size(); ++i)
            if (engine::GameObject* root = roots[i].get(); root && !IsKeptRoot(*root))
                root->SetActive(states[i]);
        engine::AudioListener::setVolume(savedVolume);
        engine::AudioListener::setPause(savedAudioPause);
        engine::Time::setTimeScale(savedTimeScale);
        throw;
    }
    // The members take over the lists only when every root has been handled; a failed pause leaves
    // them untouched.
    hiddenRoots = std::move(roots);
    rootStates = std::move(states);
}

void OwnAdsProvider::ResumeWorld() {
    engine::AudioListener::setVolume(savedVolume);
    engine::AudioListener::setPause(savedAudioPause);
    engine::Time::setTimeScale(savedTimeScale);
    for (size_t i = 0; i < hiddenRoots.size() && i < rootStates.size(); ++i) {
        // A root destroyed during the show gives null here and is skipped.
        engine::GameObject* root = hiddenRoots[i].get();
        if (!root || IsKeptRoot(*root)) continue;
        root->SetActive(rootStates[i]);
    }
    hiddenRoots.clear();
    rootStates.clear();
    if (bannerWasShowing)
        if (AdsController* controller = AdsController::Existing()) controller->ShowTopBanner();
    // The callback is moved out and the member cleared before the call. A callback that starts
    // another show can then store its own without losing it.
    Callback callback = std::move(closeCallback);
    closeCallback = nullptr;
    Answer(callback, true);
}

// Close clears `showing`, so a second tap finds nothing to do and the page opens once. An address
// that is refused still closes the advert.
void OwnAdsProvider::GoToUrl() {
    if (!showing) return;
    if (IsStoreAddress(gameUrl))
        StartCoroutine(OpenLater(gameUrl));
    else
        engine::Log::Warning("[OwnAdsProvider] the store page \"" + gameUrl +
                             "\" is not an https address; nothing is opened");
    Close();
}

// Takes the address by value because the coroutine goes on after GoToUrl has returned. The short
// wait lets Close finish before the page opens.
engine::Routine OwnAdsProvider::OpenLater(std::string url) {
    co_await engine::WaitForSeconds{0.1f};
    engine::Application::OpenURL(url);
}

void OwnAdsProvider::Close() {
    if (!showing) return;
    // Cleared first, and the picture is hidden before ResumeWorld, because the callback answered
    // there may start a new show. Hiding afterwards would switch that one off.
    showing = false;
    SetObjectActive(activeImage.get(), false);
    SetObjectActive(adCanvas.get(), false);
    ResumeWorld();
}

ENGINE_REGISTER(OwnAdsProvider) {
    type.Op("GoToUrl", &OwnAdsProvider::GoToUrl);
    type.Op("Close", &OwnAdsProvider::Close);
}

}  // namespace game
