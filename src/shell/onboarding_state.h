// Which first-run tours the user has finished or skipped, remembered across
// runs in "onboarding_state.json" beside the user's configuration. Flags only
// go from false to true; deleting the file starts both tours again. When the
// folder or the file cannot be written the program runs on and simply does
// not remember.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

namespace kelvarium {

class OnboardingState {
  public:
    // The valid keys, in the order in which the file lists them.
    static constexpr std::array<std::string_view, 2> KEYS = {"menu_done", "demo_done"};

    // Loads `path`, by default "onboarding_state.json" in the folder of the
    // user's configuration file; creates that folder when it is missing.
    explicit OnboardingState(std::optional<std::filesystem::path> path = std::nullopt);

    // False for a key that is not valid.
    bool is_done(std::string_view key) const;
    bool menu_done() const { return flags_[0]; }
    bool demo_done() const { return flags_[1]; }

    // Sets the flag and rewrites the file. True when this changed the state;
    // false (and nothing written) for an invalid key or one already done.
    bool mark_done(std::string_view key);

    const std::filesystem::path& path() const { return path_; }
    static std::filesystem::path default_path();

  private:
    static std::optional<std::size_t> index_of(std::string_view key);
    void load();
    void write() const;

    std::filesystem::path path_;
    std::array<bool, KEYS.size()> flags_{};
};

}  // namespace kelvarium
