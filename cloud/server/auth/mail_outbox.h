#pragma once
// Outgoing mail, written as files to an outbox folder for a mail relay (or a person) to pick up.

#include <filesystem>
#include <string>

namespace velmorant::server {

struct MailMessage {
    std::string to;
    std::string subject;
    std::string body;
};

class MailOutbox {
public:
    explicit MailOutbox(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Writes one message file readable by the owner only; returns its path.
    std::filesystem::path deliver(const MailMessage& message) const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace velmorant::server
