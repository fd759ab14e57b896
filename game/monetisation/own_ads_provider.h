#pragma once
// The game's own full-screen advert: a downloaded picture promoting another game, one for
// portrait and one for landscape screens, kept in the data folder. While it shows, every other
// root object is inactive and the banner hidden; a tap on the picture opens the store page. A
// picture counts as loaded only once it has decoded within the limits below.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/web_request.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/time/routine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/monetisation/ads_provider.h"

namespace game {

enum class ImageOrientation { vertical = 0, horizontal = 1 };

class OwnAdsProvider : public AdsProvider {
  public:
    static constexpr const char* kVerticalFile = "Data/verticalImage.png";
    static constexpr const char* kHorizontalFile = "Data/horizontalImage.png";
    // What a downloaded or stored picture may be.
    static constexpr engine::Texture::ImageLimits kImageLimits{8u << 20, 4096};

    engine::Ref<engine::Canvas> adCanvas;
    engine::Ref<engine::Image> imgVertical;
    engine::Ref<engine::Image> imgHorizontal;
    engine::Ref<engine::Image> activeImage;
    ImageOrientation orientation = ImageOrientation::vertical;
    std::string verticalImageURL;
    std::string horizontalImageURL;
    std::string imageUrl;
    bool updateImage = true;
    Callback closeCallback;
    bool imageLoaded = false;
    bool bannerWasShowing = false;
    std::string gameUrl;
    std::vector<engine::Ref<engine::GameObject>> hiddenRoots;
    std::vector<bool> rootStates;
    bool savedAudioPause = false;
    float savedTimeScale = 1;
    float savedVolume = 1;
    // Set once the world is paused for a show, cleared by Close.
    bool showing = false;
    // Called before each root is hidden; tests make a pause fail half-way with it.
    std::function<void(engine::GameObject&)> beforeHidingRoot;

    void Init() override;
    bool IsAdReady(AdKind kind) override;
    void ShowAd(AdKind kind, Callback callback) override;

    void LoadImage(bool update);
    // The stored picture at `name` in the data folder; none when missing or not an image.
    static std::shared_ptr<engine::Texture> LoadLocalTexture(std::string_view name);
    void OnImageDownloaded(const engine::WebResponse& download);
    void OnImageDownloadFailed(const engine::WebResponse& download);
    // Replaces the stored file `name` (a plain file name in "Data") with the bytes; false, with
    // the reason logged, when it cannot.
    bool StoreImage(const engine::WebResponse& download, const std::string& name);

    void PauseWorld();
    void ResumeWorld();
    // The root of every active object of the loaded scenes, each once, in discovery order.
    static std::vector<engine::GameObject*> CollectRoots();

    void GoToUrl();
    void Close();

    // The stored file for the orientation.
    const char* StoredName() const {
        return orientation == ImageOrientation::horizontal ? kHorizontalFile : kVerticalFile;
    }
    // Whether a link from the settings may be opened: absolute https with a host, no blanks or
    // control characters.
    static bool IsStoreAddress(std::string_view address);

    template <class V>
    void Fields(V& v) {
        AdsProvider::Fields(v);
        v("adCanvas", adCanvas);
        v("imgVertical", imgVertical);
        v("imgHorizontal", imgHorizontal);
        v("verticalImageURL", verticalImageURL);
        v("horizontalImageURL", horizontalImageURL);
        v("updateImage", updateImage);
        v("gameUrl", gameUrl);
    }

  private:
    void ShowPicture(std::shared_ptr<engine::Texture> texture);
    bool IsKeptRoot(const engine::GameObject& root) const;
    engine::Routine OpenLater(std::string url);
};

}  // namespace game
