/*
 * Writes one message as a plain-text file in the outbox folder, creating the folder on demand,
 * with To, Subject and a UTF-8 content type as its headers.
 */
#include "auth/mail_outbox.h"

#include "util/crypto.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace velmorant::server {

std::filesystem::path MailOutbox::deliver(const MailMessage& message) const {
    std::filesystem::create_directories(folder_);
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Names the file by milliseconds since the epoch plus a random suffix. The O_EXCL below fails
    // instead of overwriting if that name already exists.
    const std::filesystem::path file = folder_ / (std::to_string(now) + "-" + randomToken(6) + ".eml");
    const std::string text = "To: " + message.to + "\r\nSubject: " + message.subject +
                             "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + message.body;
    // The message carries a secret (a reset code): private to the service's user.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write to the mail outbox " + folder_.string());
    // A single write must take the whole text; a short write counts as failure. The descriptor is
    // closed before either error is thrown.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!written) throw std::runtime_error("cannot write to the mail outbox " + folder_.string());
    return file;
}

}  // namespace velmorant::server
