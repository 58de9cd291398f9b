#pragma once

#include "screens/simple_screen.h"

namespace kelvarium {

class TutorialScreen : public SimpleScreen {
  public:
    explicit TutorialScreen(App& app) : SimpleScreen(app, "Tutorial") {}
};

}  // namespace kelvarium
