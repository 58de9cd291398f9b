#pragma once

#include "screens/simple_screen.h"

namespace kelvarium {

class AuthorsScreen : public SimpleScreen {
  public:
    explicit AuthorsScreen(App& app) : SimpleScreen(app, "Authors") {}
};

}  // namespace kelvarium
