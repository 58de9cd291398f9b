#pragma once

#include "screens/simple_screen.h"

namespace kelvarium {

class DemoScreen : public SimpleScreen {
  public:
    explicit DemoScreen(App& app) : SimpleScreen(app, "Demo") {}
};

}  // namespace kelvarium
