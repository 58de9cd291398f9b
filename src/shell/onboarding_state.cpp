#include "shell/onboarding_state.h"

#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/json.h"
#include "shell/paths.h"

namespace kelvarium {

namespace fs = std::filesystem;

namespace {

// The truth value of a stored member: true for true, a non-zero number and a
// non-empty text, array or object.
bool truth_of(const Json& value) {
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0.0;
    if (value.is_string())
        return !value.get_ref<const std::string&>().empty();
    if (value.is_array() || value.is_object())
        return !value.empty();
    return false;
}

}  // namespace

fs::path OnboardingState::default_path() {
    return user_config_path().parent_path() / "onboarding_state.json";
}

OnboardingState::OnboardingState(std::optional<fs::path> path)
    : path_(path ? std::move(*path) : default_path()) {
    std::error_code ignored;
    if (path_.has_parent_path())
        fs::create_directories(path_.parent_path(), ignored);
    load();
}

std::optional<std::size_t> OnboardingState::index_of(std::string_view key) {
    for (std::size_t i = 0; i < KEYS.size(); ++i) {
        if (KEYS[i] == key)
            return i;
    }
    return std::nullopt;
}

bool OnboardingState::is_done(std::string_view key) const {
    const auto i = index_of(key);
    return i && flags_[*i];
}

void OnboardingState::load() {
    Json file;
    try {
        file = read_json_file(path_);
    } catch (const fs::filesystem_error&) {
        return;
    } catch (const DataFileError&) {
        return;
    }
    if (!file.is_object())
        return;
    for (std::size_t i = 0; i < KEYS.size(); ++i) {
        const auto it = file.find(std::string(KEYS[i]));
        flags_[i] = it != file.end() && truth_of(*it);
    }
}

bool OnboardingState::mark_done(std::string_view key) {
    const auto i = index_of(key);
    if (!i || flags_[*i])
        return false;
    flags_[*i] = true;
    write();
    return true;
}

void OnboardingState::write() const {
    Json state = Json::object();
    for (std::size_t i = 0; i < KEYS.size(); ++i)
        state[std::string(KEYS[i])] = flags_[i];
    try {
        // Only its owner need know which tours were seen.
        write_file_atomic(path_, dump_pretty(state), 0600);
    } catch (const fs::filesystem_error&) {
        // The flag holds for this run; the file keeps its old, complete
        // content and the tour shows again next time.
    }
}

}  // namespace kelvarium
