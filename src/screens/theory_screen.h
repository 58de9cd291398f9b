#pragma once

#include "screens/simple_screen.h"

namespace kelvarium {

class TheoryScreen : public SimpleScreen {
  public:
    explicit TheoryScreen(App& app) : SimpleScreen(app, "Theory") {}
};

}  // namespace kelvarium
