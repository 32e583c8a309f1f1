#include "toolkit/form_layout.h"

#include <utility>
#include <vector>

namespace toolkit {

namespace {

// Filled by static objects before main(); a function's static, so that it
// exists whichever object file's initialisers run first.
std::vector<std::pair<const char*, FormSetup>>& registry() {
    static std::vector<std::pair<const char*, FormSetup>> setups;
    return setups;
}

}  // namespace

FormSetup compiledLayoutOf(const QString& formClassName) {
    for (const auto& [name, setup] : registry())
        if (formClassName == QLatin1StringView(name)) return setup;
    return nullptr;
}

FormLayoutRegistration::FormLayoutRegistration(const char* formClassName, FormSetup setup) {
    registry().emplace_back(formClassName, setup);
}

}  // namespace toolkit
