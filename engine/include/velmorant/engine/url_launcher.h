#pragma once
// The "url_launcher" plugin: hands an address ("tel:", "geo:", "https:") to the application the
// desktop chose for its scheme. Plain C++ so every host can serve it; the Linux host publishes a
// std::shared_ptr<velmorant::engine::UrlLauncher>.

#include <functional>
#include <string>

namespace velmorant::engine {

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Whether an installed application says it handles the address's scheme; `done` runs once, on
    // the UI thread.
    virtual void canLaunch(std::string address, std::function<void(bool)> done) = 0;
    // Opens the address outside the app; `done` runs once, on the UI thread, with whether it opened.
    virtual void launch(std::string address, std::function<void(bool)> done) = 0;
};

}  // namespace velmorant::engine
