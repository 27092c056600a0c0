#include "app/game_manager.hpp"

namespace app {

void GameManager::resetClassState(int screenWidth, int screenHeight) {
    holdingFinger = false;
    overUISelectable = false;
    overSlider = false;
    spoofEyeLooking = true;
    eyeSpoofPosition = {float(screenWidth / 2), float(screenHeight / 2)};
}

} // namespace app
