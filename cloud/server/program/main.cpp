// velmorant-cloud: serves the cloud service from a data folder until SIGINT or SIGTERM.

#include "backend/velmorant_backend.h"
#include "cloud_server.h"
#include "program/command_line.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>

int main(int argc, char** argv) {
    using namespace velmorant::server;
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.showHelp) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (!line.error.empty()) {
        std::fprintf(stderr, "velmorant-cloud: %s\n%s", line.error.c_str(), usageText().c_str());
        return 2;
    }

    // The signals are taken by this thread alone: every thread the server starts inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    CloudServer server(line.config);
    installVelmorantBackend(server);
    try {
        server.start();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmorant-cloud: %s\n", error.what());
        return 1;
    }
    std::printf("velmorant-cloud listening on %s (data in %s)\n", server.baseUrl().c_str(),
                line.config.dataFolder.string().c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::printf("velmorant-cloud stopping\n");
    std::fflush(stdout);
    server.stop();
    return 0;
}
