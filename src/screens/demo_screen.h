#pragma once

#include "screens/simple_screen.h"

namespace kelvarium {

class DemoScreen : public SimpleScreen {
  public:
    explicit DemoScreen(App& app) : SimpleScreen(app, "Demo") {}

    // Called by the menu when its tour has run to its end and it has
    // switched here: the demo tour starts at the next opportunity.
    void queue_onboarding_from_menu() { _pending_onboarding = true; }

    // Whether the demo tour waits to start; it does from construction on.
    bool _pending_onboarding = true;
};

}  // namespace kelvarium
