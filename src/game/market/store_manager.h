/*
 * Gives the store component its editor-set widgets and the methods that open tabs and act on item
 * taps. The lists for one box tab run in parallel: entry i of the pictures, of the advert overlays
 * and of that tab's counts in GameConstants belong to the same item.
 */
#pragma once
// The store: sweet and luxury packing boxes unlocked by two rewarded adverts
// each, and special gifts of 7 and 14 ad-free days for 5 and 10 adverts.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui.h"

// A picture an image can show, with its own size.
struct StorePicture {
    std::string sprite;
    glm::vec2 size{100.0f, 100.0f};
};

class StoreManager : public engine::Component {
    CONFECTORY_COMPONENT(StoreManager)
  public:
    // Editor-set.
    engine::Handle<engine::Image> selectedItemRender;
    // The length of this list is also the offset of the luxury boxes in selectedBoxIndex, so
    // adding a picture renumbers the luxury boxes, a selection already stored included.
    std::vector<StorePicture> sweetRenders;
    std::vector<StorePicture> luxuaryRenders;
    engine::Handle<engine::GameObject> spacialGiftRenders;
    StorePicture selectedBtnBg;
    StorePicture normalBtnBg;
    engine::Handle<engine::RectTransform> sweetBtn, luxuaryBtn, spacialBtn;
    // Each entry is the overlay on an item button; the button itself is the overlay's parent.
    std::vector<engine::Handle<engine::GameObject>> sweetAdBtns;
    std::vector<engine::Handle<engine::GameObject>> luxuaryAdBtns;
    // Unlike the two lists above, these are the item buttons themselves.
    std::vector<engine::Handle<engine::GameObject>> spacialAdBtns;
    engine::Handle<engine::GameObject> sweetPanelBtns, luxuaryPanelBtns, spacialPanelBtns;

    static constexpr int kAdsPerBox = 2;
    static constexpr float kTabWidth = 490.0f;
    static constexpr float kOpenTabHeight = 280.0f;
    static constexpr float kClosedTabHeight = 220.0f;

    void OnEnable() override;

    void SetSweetPanelBtns();
    void SetLuxuaryPanelBtns();
    void SetSpacialPanelBtns();
    void SelectSweetBtn(int index);
    void SelectLuxuaryBtn(int index);
    void SelectSpacialBtn(int index);

  private:
    void DisableAllPanels();
    // With nativeSize false the picture is swapped without a call to resize the image.
    void ShowPreview(const StorePicture& picture, bool nativeSize);
    void SetBoxPanel(const engine::Handle<engine::GameObject>& panel,
                     const engine::Handle<engine::RectTransform>& tab,
                     const std::vector<engine::Handle<engine::GameObject>>& overlays,
                     const std::vector<int32_t>& counts);
    void SelectBox(bool luxury, int index);
    void RequestBoxAdvert(bool luxury, int index);
    int SweetCount() const { return static_cast<int>(sweetRenders.size()); }
};
