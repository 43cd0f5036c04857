#pragma once
// One of the app's texts (app/l10n) in its three languages, as the build copies it for the service
// (cmake/alert_texts.cmake). Placeholders keep the app's message form: "{vehicle}", and
// "{count, plural, =1{...} other{# ...}}" for counted texts.

#include <string_view>

namespace velmorant::server {

struct LocalizedText {
    std::string_view key;  // the text's name in app/l10n
    std::string_view es;
    std::string_view en;
    std::string_view pt;

    // "en" and "pt" give their text; any other language the Spanish one.
    constexpr std::string_view in(std::string_view language) const {
        if (language == "en") return en;
        if (language == "pt") return pt;
        return es;
    }
};

}  // namespace velmorant::server
